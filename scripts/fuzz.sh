#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number
# of seconds (default 60), starting from its kept corpus of regression cases.
# The seed is fixed (CALCORRA_FUZZ_SEED, default 1) so that a run can be
# repeated exactly; set another to explore further.
set -euo pipefail
cd "$(dirname "$0")/.."
# Any sanitizer report ends the target with a failure, and so the run.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=halt_on_error=1
seconds=${1:-60}
# The targets run the interpreter's portable dispatch, as the sanitizer build does.
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCALCORRA_FUZZ=ON -DCALCORRA_TESTS=OFF -DCALCORRA_BENCH=OFF \
  -DCALCORRA_JUMP_TABLE=OFF
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $name for ${seconds}s"
  "$target" -seed="${CALCORRA_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
