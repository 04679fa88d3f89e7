// muparser doing the jobs of W3 and W5 as a user of it would do them, in
// the same program and runs as Calcorra's side (bench_formulas.cpp).  Each
// peer checks that it computes what Calcorra computes.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "peer.h"
#include "workloads.h"

namespace bench {
namespace {

using namespace calcorra;

// W3's chain for the peer, its dependency order, and the values Calcorra's
// recalculation gives its variables: built once, since the framework calls
// a benchmark again for each trial of its iteration count.
struct CheckedChain {
  RecalculationCase c = recalculationCase(kRecalculationFormulas);
  std::unique_ptr<PeerChain> peer = peerChain(c);
  std::vector<int> order = dependencyOrder(*peer);
  std::vector<double> calcorra;
};

CheckedChain& checkedChain() {
  static CheckedChain chain = [] {
    CheckedChain built;
    computeChain(*built.peer, built.order);
    auto session = formulaSession(false);
    for (const std::string& line : built.c.calcorraLines) session->enter(line);
    for (const std::string& name : built.c.variableNames) {
      const Variable& v = session->ws.variables[*findVariable(session->ws, name)];
      built.calcorra.push_back(v.known ? v.value : NAN);
    }
    return built;
  }();
  return chain;
}

// Whether the peer's values are Calcorra's.
bool agrees(const CheckedChain& chain) {
  for (size_t k = 0; k < chain.calcorra.size(); ++k)
    if (!sameValue(chain.peer->values[k], chain.calcorra[k])) return false;
  return true;
}

// ---- W3: the recalculation ----

// What a spreadsheet does after x changed: each formula once, in dependency
// order (found beforehand from what each formula reads), and each value
// written as its result text, in Calcorra's default form ("%.14f", written
// the fastest standard way).
void peerRecalculationInOrder(benchmark::State& state) {
  CheckedChain& chain = checkedChain();
  PeerChain& peer = *chain.peer;
  std::vector<std::string> texts(peer.parsers.size());
  int change = 0;
  for (auto _ : state) {
    peer.session->x = changedX(change++);
    for (int k : chain.order) {
      double value = peer.values[size_t(k)] = peer.parsers[size_t(k)]->Eval();
      std::array<char, 400> text;  // 309 integer digits at most, the point and 14 decimals
      auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 14);
      texts[size_t(k)].assign(text.data(), error == std::errc() ? end : text.data());
    }
    benchmark::ClobberMemory();
  }
  peer.session->x = kX;
  computeChain(peer, chain.order);
  if (chain.order.size() != peer.parsers.size() || !agrees(chain)) state.SkipWithError("muparser and Calcorra disagree");
}

// ---- W5: the points of a plot ----

// The plotted body evaluated at the plotter's 640 points.
void peerPlotEvaluations(benchmark::State& state) {
  const PlotCase& c = plotCase();
  PeerSession session;
  session.define(c.function);
  PeerFunction& w = *session.functions.back();
  auto calcorra = formulaSession(true);
  calcorra->enter(c.function.line);
  calcorra->enter(c.function.name + "(0.37)");
  w.parameters[0] = 0.37;
  if (!sameValue(w.body.Eval(), calcorra->ws.lastResult)) {
    state.SkipWithError("muparser and Calcorra disagree");
    return;
  }
  double dx = 2 * c.xRange / (kPlotPoints - 1);
  for (auto _ : state) {
    w.parameters[0] = -c.xRange;
    for (int i = 0; i < kPlotPoints; ++i, w.parameters[0] += dx) benchmark::DoNotOptimize(w.body.Eval());
    benchmark::ClobberMemory();
  }
}

int registerAll() {
  benchmark::RegisterBenchmark("W3_recalculation/muparser_in_order", peerRecalculationInOrder)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("W5_plot/muparser_evaluations", peerPlotEvaluations)->Unit(benchmark::kMicrosecond);
  return 0;
}

const int registered = registerAll();

}  // namespace
}  // namespace bench
