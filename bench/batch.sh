#!/usr/bin/env bash
# W7: 200 dependent lines in batch mode, against bc -l and calc given the
# same 200 lines in their own syntax.  Each program is timed as a whole
# process, as a user waits for it: it starts, reads the lines from its
# standard input, computes, writes every value and ends.  Prints what
# run.sh reads: "block,W7_batch/<program>,nanoseconds", each program's
# median time in each block of rounds.
#
#   bash bench/batch.sh [BLOCKS [ROUNDS]]     # default 5 blocks of 40 rounds
#
# BENCH_BUILD names the build folder (default build), built beforehand.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build}
blocks=${1:-5}
rounds=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# v0 = 1.37, then v<k> = sqrt(v<k-1>*3+sin(v<k-1>)+k): each line reads the
# one before it, and the values grow with k, so every line counts in the
# last value.  Calcorra's report shows each value; bc shows an assignment's
# value when it is in parentheses, calc when it is printed.
{
  echo "v0 = 1.37"
  for ((k = 1; k < 200; ++k)); do echo "v$k = sqrt(v$((k - 1))*3+sin(v$((k - 1)))+$k)"; done
} >"$work/calcorra.txt"
sed 's/sin(/s(/; s/.*/(&)/' "$work/calcorra.txt" >"$work/bc.txt"
sed 's/^/print /' "$work/calcorra.txt" >"$work/calc.txt"

calcorra=("./$build/calcorra" --batch 0)
bc=(bc -l)
calc=(calc -p)

# The three must compute the same value of v199, to 12 digits, and Calcorra
# must show no message.
last_calcorra=$("${calcorra[@]}" <"$work/calcorra.txt" 2>"$work/messages" | grep -o 'v199:[^ ]*' | cut -d: -f2)
last_bc=$("${bc[@]}" <"$work/bc.txt" | tail -n 1)
last_calc=$("${calc[@]}" <"$work/calc.txt" | tail -n 1)
if [ -s "$work/messages" ] ||
  ! awk -v a="$last_calcorra" -v b="$last_bc" -v c="$last_calc" 'BEGIN {
      exit !(a != "" && (a - b) ^ 2 <= (1e-12 * b) ^ 2 && (a - c) ^ 2 <= (1e-12 * c) ^ 2) }'; then
  echo "batch.sh: Calcorra ($last_calcorra), bc ($last_bc) and calc ($last_calc) disagree" >&2
  exit 1
fi

"./$build/bench/process_timer" "$blocks" "$rounds" \
  W7_batch/calcorra "$work/calcorra.txt" "${calcorra[@]}" -- \
  W7_batch/bc "$work/bc.txt" "${bc[@]}" -- \
  W7_batch/calc "$work/calc.txt" "${calc[@]}"
