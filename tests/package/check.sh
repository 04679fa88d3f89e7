#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh builds: its files and
# control fields, and the program and the completions as installed, run
# from the package unpacked into a temporary folder (no system install).
# Usage: check.sh [PACKAGE]   (default: the one in build-release/)
set -uo pipefail
deb=${1:+$(realpath -- "$1")}
cd "$(dirname "$0")/../.."
deb=${deb:-$(ls build-release/calcorra_*.deb 2>/dev/null)}
if [ ! -f "$deb" ]; then
  echo "package: no package to check (bash scripts/package.sh builds it)"
  exit 1
fi
passed=0
failed=0

# check NAME COMMAND...: counts COMMAND's success or failure under NAME.
check() {
  local name=$1
  shift
  if "$@" 2>/dev/null; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

contains() { [[ $1 == *"$2"* ]]; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
listing=$(dpkg-deb -c "$deb")$'\n'
program=$root/usr/bin/calcorra
listed() { contains "$listing" " ./$1"$'\n'; }
installed_as() { listed "$1" && cmp -s "$root/$1" "$2"; }  # PATH SOURCE
# Compressed as Debian compresses, with neither name nor time.
installed_compressed() { listed "$1" && cmp -s "$root/$1" <(gzip -9n -c "$2"); }

check "program listed" listed usr/bin/calcorra
installed=(
  usr/share/calcorra/calcorra.hlp                   data/calcorra.hlp
  usr/share/doc/calcorra/examples/config            data/config.example
  usr/share/doc/calcorra/copyright                  data/debian/copyright
  usr/share/lintian/overrides/calcorra              data/debian/lintian-overrides
  usr/share/bash-completion/completions/calcorra    data/completions/calcorra.bash
  usr/share/zsh/vendor-completions/_calcorra        data/completions/_calcorra
  usr/share/fish/vendor_completions.d/calcorra.fish data/completions/calcorra.fish
)
for ((at = 0; at < ${#installed[@]}; at += 2)); do
  check "${installed[at]} from ${installed[at + 1]}" installed_as "${installed[at]}" "${installed[at + 1]}"
done
check "manual page compressed" installed_compressed usr/share/man/man1/calcorra.1.gz data/calcorra.1
check "changelog compressed" installed_compressed usr/share/doc/calcorra/changelog.gz data/debian/changelog
check "program stripped" contains "$(file -b "$program")" ", stripped"
check "help file looked for where installed" grep -q -a -F /usr/share/calcorra "$program"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
check "package name" [ "$(field Package)" = calcorra ]
check "section" [ "$(field Section)" = math ]
check "maintainer" contains "$(field Maintainer)" "Calcorra developers"
check "long description" [ "$(field Description | wc -l)" -gt 1 ]
check "depends on the C library" contains "$(field Depends)" "libc6 ("
check "changelog names the version" [ "$(head -n 1 data/debian/changelog)" = "calcorra ($version) unstable; urgency=medium" ]

# The program as installed.
check "--version" [ "$("$program" --version)" = "calcorra $version" ]
report=$(cd "$work" && echo '2+3' | "$program" --batch 0 2>&1)
check "batch exit status" [ $? -eq 0 ]
check "batch report" contains "$report" " 1: 2+3 --> 5.00000000000000"

# The completions offer every option that --help lists.
options=$("$program" --help | grep -o -E '^  (-[a-zA-Z], )?--[a-z-]+' | grep -o -E -- '--[a-z-]+$')
check "--help lists options" [ -n "$options" ]
for option in $options; do
  check "bash offers $option" grep -q -e "$option\b" "$root/usr/share/bash-completion/completions/calcorra"
  check "zsh offers $option" grep -q -E -e "$option[[}]" "$root/usr/share/zsh/vendor-completions/_calcorra"
  check "fish offers $option" grep -q -e "-l ${option#--}\b" "$root/usr/share/fish/vendor_completions.d/calcorra.fish"
done

# complete LINE: the bash completion's offers, sorted, for the last word of
# the command line LINE (an empty word after a final space).
mkdir -p "$work/files/folder"
touch "$work/files/work.dat" "$work/files/notes.txt"
complete_line() {
  (cd "$work/files" && bash -c '
    compopt() { :; }  # works only while bash itself completes
    source "$1"
    set -f
    COMP_WORDS=($2)
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _calcorra
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -s -d " "' - \
    "$root/usr/share/bash-completion/completions/calcorra" "$1")
}
completions=(
  "calcorra --"                "--batch --help --modern --no-title --version"
  "calcorra --n"               "--no-title"
  "calcorra "                  "folder work.dat"
  "calcorra w"                 "work.dat"
  "calcorra --batch "          "folder work.dat"
  "calcorra work.dat "         "--batch --help --modern --no-title --version"
  "calcorra work.dat --"       "--batch --help --modern --no-title --version"
  "calcorra --help "           ""
  "calcorra -V "               ""
)
for ((at = 0; at < ${#completions[@]}; at += 2)); do
  check "bash completes '${completions[at]}'" [ "$(complete_line "${completions[at]}")" = "${completions[at + 1]}" ]
done

# The other shells read their files, where they are installed.
fish_completes() {  # LINE: fish's offers for LINE, sorted, without the user's configuration
  (cd "$work/files" && HOME=$work XDG_CONFIG_HOME=$work/config fish -c \
    "source '$root/usr/share/fish/vendor_completions.d/calcorra.fish'; complete -C '$1'" | cut -f 1 | sort | paste -s -d " ")
}
if command -v zsh >/dev/null; then
  check "zsh reads its completion" zsh -n "$root/usr/share/zsh/vendor-completions/_calcorra"
fi
if command -v fish >/dev/null; then
  check "fish completes 'calcorra --'" [ "$(fish_completes "calcorra --")" = "--batch --help --modern --no-title --version" ]
  check "fish completes 'calcorra w'" [ "$(fish_completes "calcorra w")" = "work.dat" ]
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
