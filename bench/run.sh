#!/usr/bin/env bash
# Builds the benchmarks and runs them all, Calcorra and its peers side by
# side in the same runs, and prints one table: for each workload and peer,
# the median time per operation of each side, the ratio Calcorra / peer
# (the median of the runs' ratios) and the lowest and highest ratio of the
# runs.  A workload that counts bytes (bench_terminal's "bytes" counter:
# what reaches the terminal) has a second row that holds the bytes the
# same way.
#
#   bash bench/run.sh                      # 5 runs of 10 short repetitions each
#   bash bench/run.sh --benchmark_filter=W3 --benchmark_repetitions=3
#
# Further arguments go to the benchmark programs; the filter also chooses
# whether the whole-process row (W7_batch, bench/batch.sh) runs.  BENCH_RUNS
# sets the number of runs (default 5), BENCH_BUILD the build folder
# (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build}
runs=${BENCH_RUNS:-5}
export BENCH_BUILD=$build
bash scripts/build.sh "$build" >/dev/null
results=$(mktemp)
order=$(mktemp)
trap 'rm -f "$results" "$order"' EXIT
filter=.
for argument in "$@"; do
  case $argument in --benchmark_filter=*) filter=${argument#--benchmark_filter=} ;; esac
done

# Each run of a program gives each benchmark the median of its
# repetitions, kept as "run,<workload>/<side>,nanoseconds,bytes" (bytes
# empty where it counts none).  The repetitions of all workloads of a
# program run in random order, so that a drift in the machine's speed falls
# on both sides of a ratio alike.  Each program runs several times, since
# where its code, stack and heap fall differs from one run to the next,
# and so, by some percent, does its speed.  The table keeps the order in
# which the workloads are listed.
programs=(bench_formulas bench_terminal)
for program in "${programs[@]}"; do
  "./$build/bench/$program" --benchmark_list_tests "$@" 2>/dev/null >>"$order" || true
done
if [ -s "$order" ]; then
  for ((run = 1; run <= runs; ++run)); do
    for program in "${programs[@]}"; do
      "./$build/bench/$program" --benchmark_repetitions=10 --benchmark_min_time=0.05 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_format=csv "$@" 2>/dev/null |
        awk -F, -v run="$run" '
          function nanoseconds(time, unit) {
            if (unit == "us") return time * 1e3
            if (unit == "ms") return time * 1e6
            if (unit == "s") return time * 1e9
            return time
          }
          $1 == "name" { for (i = 1; i <= NF; ++i) if ($i == "\"bytes\"") bytes = i }
          $1 ~ /_median"$/ {
            name = $1
            gsub(/"/, "", name)
            sub(/_median$/, "", name)
            print run "," name "," nanoseconds($3, $5) "," (bytes ? $bytes : "")
          }' >>"$results"
    done
  done
fi
if [[ W7_batch/calcorra =~ $filter ]]; then
  printf '%s\n' W7_batch/calcorra W7_batch/bc W7_batch/calc >>"$order"
  bash bench/batch.sh "$runs" >>"$results"
fi

awk -F, '
  function shown(value, kind) {
    if (value == "") return "-"
    if (kind == "bytes") {
      if (value < 1e3) return sprintf("%.1f B", value)
      if (value < 1e6) return sprintf("%.2f KB", value / 1e3)
      return sprintf("%.2f MB", value / 1e6)
    }
    if (value < 1e3) return sprintf("%.1f ns", value)
    if (value < 1e6) return sprintf("%.2f us", value / 1e3)
    return sprintf("%.2f ms", value / 1e6)
  }
  # The median of the "count" values in "values" (sorted in place).
  function median(values, count,    i, j, v) {
    for (i = 2; i <= count; ++i) {
      v = values[i]
      for (j = i - 1; j >= 1 && values[j] > v; --j) values[j + 1] = values[j]
      values[j + 1] = v
    }
    if (count == 0) return ""
    return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
  }
  # The median over the runs of the "kind" (time or bytes) of side "side" of workload "w".
  function medianOf(kind, w, side,    r, n, values) {
    n = 0
    for (r = 1; r <= runs; ++r) if ((kind, w, side, r) in value) values[++n] = value[kind, w, side, r]
    return median(values, n)
  }
  # The row of the "kind" of workload "w" against "peer" ("" for none).
  function row(w, peer, kind,    r, n, ratios, ratio, spread, key, name, prefix, goal, peerIs) {
    n = 0
    for (r = 1; r <= runs; ++r)
      if (peer != "" && (kind, w, "calcorra", r) in value && (kind, w, peer, r) in value && value[kind, w, peer, r] > 0)
        ratios[++n] = value[kind, w, "calcorra", r] / value[kind, w, peer, r]
    ratio = n ? sprintf("%.2f", median(ratios, n)) : "-"
    spread = n ? sprintf("%.2f-%.2f", ratios[1], ratios[n]) : "-"
    name = kind == "bytes" ? w ", bytes" : w
    prefix = substr(w, 1, 2)
    key = (name, peer) in target ? name : prefix  # the target of the row itself, else of its group
    goal = (key, peer) in target ? sprintf("<= %.1f", target[key, peer]) : name in limit ? "<= " limit[name] : "-"
    peerIs = peer == "" ? "-" : (prefix, peer) in label ? label[prefix, peer] : peer in label ? label[peer] : peer
    printf "| %-18s | %10s | %10s | %-29s | %5s | %-11s | %-6s |\n", name, shown(medianOf(kind, w, "calcorra"), kind),
      shown(peer == "" ? "" : medianOf(kind, w, peer), kind), peerIs, ratio, spread, goal
  }
  BEGIN {
    label["muparser"] = "muparser"
    label["W2", "muparser"] = "muparser, all variables known"
    label["muparser_in_order"] = "muparser, 199 evals and texts"
    label["without_functions"] = "the same without functions"
    label["evaluations"] = "640 own evals"
    label["muparser_evaluations"] = "muparser, 640 evals"
    label["png"] = "the picture as PNG"
    label["bc"] = "bc -l, 200 lines"
    label["calc"] = "calc, 200 lines"
    target["W1", "muparser"] = 1.0; target["W1_short", "muparser"] = 1.5; target["W3", "muparser_in_order"] = 1.5; target["W4", "muparser"] = 1.0
    target["W5", "evaluations"] = 1.5; target["W5_kitty, bytes", "png"] = 2.0; target["W7", "calc"] = 0.8; target["W9", "without_functions"] = 2.0
    limit["W8_echo, bytes"] = "12 B"; limit["W8_escape"] = "30 ms"
  }
  FNR == NR {  # the list of benchmarks, "<workload>/<side>"
    split($0, part, "/")
    if (!(part[1] in sides)) { sides[part[1]] = 0; order[++count] = part[1] }
    if (part[2] != "calcorra") peers[part[1], ++sides[part[1]]] = part[2]
    next
  }
  {  # run, "<workload>/<side>", nanoseconds, bytes
    split($2, part, "/")
    value["time", part[1], part[2], $1] = $3
    if ($4 != "") { value["bytes", part[1], part[2], $1] = $4; counted[part[1]] = 1 }
    if ($1 > runs) runs = $1
  }
  END {
    printf "| %-18s | %10s | %10s | %-29s | %5s | %-11s | %-6s |\n", "Workload", "Calcorra", "Peer", "Peer is", "Ratio", "Spread", "Target"
    printf "|%s|%s|%s|%s|%s|%s|%s|\n", "--------------------", "-----------:", "-----------:", "-------------------------------", "------:", "-------------", "--------"
    for (i = 1; i <= count; ++i) {
      w = order[i]
      for (k = 1; k <= (w in counted ? 2 : 1); ++k) {
        kind = k == 1 ? "time" : "bytes"
        if (sides[w] == 0) row(w, "", kind)
        for (p = 1; p <= sides[w]; ++p) row(w, peers[w, p], kind)
      }
    }
  }
' "$order" "$results"
