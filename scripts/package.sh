#!/usr/bin/env bash
# Builds the release program for /usr into build-release/ (or the folder
# given) and packs it there as a Debian package, calcorra_VERSION_ARCH.deb,
# whose path it prints last.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-release}
# -O2, as Debian builds its packages and as the benchmarks measure the
# program; g++ 12 at -O3 warns falsely of overlapping copies in string
# concatenation (-Wrestrict).
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX=/usr -DCALCORRA_TESTS=OFF -DCALCORRA_BENCH=OFF
rm -f "$dir"/calcorra_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/calcorra_*.deb
