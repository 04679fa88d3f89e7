#!/usr/bin/env bash
# Prints the include edges between the folders of src/ ("from -> to" with
# the number of include lines) and fails on an edge that goes up the order
# below, or that names a folder the order leaves out.  A folder includes
# only the folders before it; main.cpp stands above them all.
set -euo pipefail
cd "$(dirname "$0")/../src"
order=(base formula eval io graph colon session screen display view shell main)

rank() {
  local i
  for i in "${!order[@]}"; do
    if [[ ${order[$i]} == "$1" ]]; then echo "$i"; return; fi
  done
  echo -1
}

# "from to" for each include line between two folders.
edges() {
  grep -rHo '^#include "[a-z_]*/' --include='*.h' --include='*.cpp' . |
    sed -E 's|^\./||; s|^main\.cpp:|main/main.cpp:|; s|^([a-z_]+)/[^:]*:#include "([a-z_]+)/$|\1 \2|' |
    awk '$1 != $2'
}

status=0
while read -r count from to; do
  verdict=""
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  if ((from_rank < 0 || to_rank < 0)); then
    verdict="  <- a folder outside the order"
    status=1
  elif ((to_rank > from_rank)); then
    verdict="  <- upward"
    status=1
  fi
  printf '%-8s -> %-8s %3d%s\n' "$from" "$to" "$count" "$verdict"
done < <(edges | sort | uniq -c)

if ((status != 0)); then
  echo "include order broken; the order is: ${order[*]}" >&2
fi
exit "$status"
