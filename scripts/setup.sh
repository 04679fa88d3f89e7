#!/usr/bin/env bash
# Installs the Debian packages that Calcorra's build, tests and benchmarks need.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libncurses-dev libchafa-dev libglib2.0-dev libpcre2-dev libsixel-dev libpng-dev zlib1g-dev
  libgtest-dev libbenchmark-dev libmuparser-dev
  clang libclang-rt-14-dev tmux
  dpkg-dev file
  bc calc
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
