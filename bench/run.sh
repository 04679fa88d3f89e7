#!/usr/bin/env bash
# Builds the benchmarks and runs them all, Calcorra and its peer side by side
# in the same runs, and prints one table: each workload's time per operation
# (the fastest of all repetitions), the peer's, and the ratio Calcorra / peer.
#
#   bash bench/run.sh                      # 3 runs of 10 short repetitions each
#   bash bench/run.sh --benchmark_filter=W3 --benchmark_repetitions=3
#
# Further arguments go to the benchmark program; BENCH_BUILD names another
# build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build}
bash scripts/build.sh "$build" >/dev/null
results=$(mktemp)
order=$(mktemp)
trap 'rm -f "$results" "$order"' EXIT
# The repetitions of all workloads run in random order, so that a drift in
# the machine's speed falls on both sides of a ratio alike, and many short
# ones give each side more chances of a quiet moment on a shared machine.
# The program runs three times: where its code, stack and heap fall differs
# from one run to the next, and so, by some percent, does its speed.  The
# table keeps the order in which the workloads are listed.
"./$build/bench/bench_formulas" --benchmark_list_tests "$@" >"$order"
for run in 1 2 3; do
  "./$build/bench/bench_formulas" --benchmark_repetitions=10 --benchmark_min_time=0.05 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" >>"$results" 2>/dev/null
done

awk -F, '
  function nanoseconds(time, unit) {
    if (unit == "us") return time * 1e3
    if (unit == "ms") return time * 1e6
    if (unit == "s") return time * 1e9
    return time
  }
  function shown(ns) {
    if (ns == "") return "-"
    if (ns < 1e3) return sprintf("%.1f ns", ns)
    if (ns < 1e6) return sprintf("%.2f us", ns / 1e3)
    return sprintf("%.2f ms", ns / 1e6)
  }
  FNR == NR {  # the list of benchmarks, "<workload>/<side>"
    split($0, part, "/")
    if (!(part[1] in seen)) { seen[part[1]] = 1; order[++count] = part[1] }
    next
  }
  $1 ~ /_min"$/ {
    name = $1
    gsub(/"/, "", name)
    sub(/_min$/, "", name)
    split(name, part, "/")
    ns = nanoseconds($3, $5)
    key = part[1] SUBSEP part[2]
    if (!(key in time) || ns < time[key]) time[key] = ns
  }
  END {
    target["W1"] = 1.0; target["W1_short"] = 1.5; target["W3"] = 1.5; target["W4"] = 1.0; target["W5"] = 1.5
    printf "| %-18s | %12s | %12s | %-13s | %7s | %-7s |\n", "Workload", "Calcorra", "Peer", "Peer is", "Ratio", "Target"
    printf "|%s|%s|%s|%s|%s|%s|\n", "--------------------", "--------------", "--------------", "---------------", "---------", "---------"
    for (i = 1; i <= count; ++i) {
      w = order[i]
      ours = time[w, "calcorra"]
      peer = ""
      kind = "-"
      if ((w, "muparser") in time) { peer = time[w, "muparser"]; kind = "muparser" }
      if ((w, "evaluations") in time) { peer = time[w, "evaluations"]; kind = "640 own evals" }
      ratio = peer != "" && peer > 0 ? sprintf("%.2f", ours / peer) : "-"
      prefix = w in target ? w : substr(w, 1, 2)
      goal = prefix in target ? sprintf("<= %.1f", target[prefix]) : "-"
      printf "| %-18s | %12s | %12s | %-13s | %7s | %-7s |\n", w, shown(ours), shown(peer), kind, ratio, goal
    }
  }
' "$order" "$results"
