#!/usr/bin/env bash
# Sets up, checks the include order of the source folders, builds and runs
# every test: the suite; the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer; the suite once more evaluating by the
# reduction alone, with its assertions on; the Debian package, built and
# checked; the fuzz targets for a bounded time each.  The sanitizer build
# and the fuzz targets run the interpreter's portable dispatch.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/include_order.sh

bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

bash scripts/build.sh build-sanitize -DCALCORRA_SANITIZE=address,undefined -DCALCORRA_BENCH=OFF \
  -DCALCORRA_JUMP_TABLE=OFF
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

bash scripts/build.sh build-reduction -DCALCORRA_REDUCTION_ONLY=ON -DCALCORRA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"
ctest --test-dir build-reduction --output-on-failure -j "$jobs"

bash scripts/package.sh
bash tests/package/check.sh

bash scripts/fuzz.sh "${CALCORRA_FUZZ_SECONDS:-60}"
