// Calcorra's evaluator and muparser side by side.  Each workload is
// registered as "<workload>/calcorra" and "<workload>/<peer>", here or in
// bench_peers.cpp; run.sh pairs them into one table.  Calcorra is timed
// after the definitions step (per evaluateFormula, which copies the
// formula's tokens into the TokenBuffer and reduces them), muparser after
// its parse (per Eval).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <cstdio>
#include <filesystem>

#include "eval/evaluation.h"
#include "eval/recalculation.h"
#include "graph/plotter.h"
#include "io/format.h"
#include "io/workspace_file.h"
#include "peer.h"
#include "workloads.h"

namespace bench {
namespace {

using namespace calcorra;

double peerValue(const std::string& expression) {
  auto session = peerSession();
  return peerParser(*session, expression)->Eval();
}

// ---- W1 and W2: single evaluations ----

void calcorraFormula(benchmark::State& state, const FormulaCase& c, bool yKnown) {
  auto session = formulaSession(yKnown);
  session->enter(c.calcorra);
  int16_t index = session->ws.lastFormula;
  bool reduced = evaluateFormula(session->ws, session->settings, session->ui, index);
  if (reduced != yKnown || (yKnown && !sameValue(session->ws.lastResult, peerValue(c.peer)))) {
    state.SkipWithError("Calcorra and muparser disagree");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluateFormula(session->ws, session->settings, session->ui, index));
    benchmark::ClobberMemory();
  }
}

void peerFormula(benchmark::State& state, const FormulaCase& c) {
  auto session = peerSession();
  auto parser = peerParser(*session, c.peer);
  for (auto _ : state) {
    benchmark::DoNotOptimize(parser->Eval());
    benchmark::ClobberMemory();
  }
}

// ---- W3: the worst full recalculation ----

// A session holding W3's chain.
std::unique_ptr<Session> recalculationSession(const RecalculationCase& c) {
  auto session = formulaSession(false);  // y would take a variable slot
  for (const std::string& line : c.calcorraLines) session->enter(line);
  return session;
}

// Whether the recalculation settled the chain to muparser's values for the
// x it has now.
bool settledAsPeer(const Session& session, const RecalculationCase& c) {
  auto peer = peerChain(c);
  peer->session->x = session.ws.variables[*findVariable(session.ws, "x")].value;
  computeChain(*peer, dependencyOrder(*peer));
  for (size_t k = 0; k < c.variableNames.size(); ++k) {
    const Variable& v = session.ws.variables[*findVariable(session.ws, c.variableNames[k])];
    if (!v.known || !sameValue(v.value, peer->values[k])) return false;
  }
  return session.ui.messagesShown() == 0;
}

// The work after a change: x takes a new value, and the recalculation
// derives every variable of the chain again and makes every result text.
void calcorraRecalculation(benchmark::State& state) {
  RecalculationCase c = recalculationCase(kRecalculationFormulas);
  auto session = recalculationSession(c);
  double& x = session->ws.variables[*findVariable(session->ws, "x")].value;
  int change = 0;
  for (auto _ : state) {
    x = changedX(change++);
    recalculate(session->ws, session->settings, session->ui, formatResult);
    benchmark::ClobberMemory();
  }
  if (!settledAsPeer(*session, c)) state.SkipWithError("recalculation did not settle as muparser's");
}

// A recalculation in which nothing changed since the one before: every
// formula's earlier outcome and text are taken again, nothing evaluated.
void calcorraReplay(benchmark::State& state) {
  RecalculationCase c = recalculationCase(kRecalculationFormulas);
  auto session = recalculationSession(c);
  for (auto _ : state) {
    recalculate(session->ws, session->settings, session->ui, formatResult);
    benchmark::ClobberMemory();
  }
  if (!settledAsPeer(*session, c)) state.SkipWithError("recalculation did not settle as muparser's");
}

// ---- W4: a solve ----

// The steps Newton's iteration makes for "value" (the body at x) from the
// solve case's start, as the solver makes them; the root, or none.
template <class Value>
std::optional<double> newton(const Settings& settings, const SolveCase& s, Value value, int& steps) {
  double x = s.start, step = 0.0;
  steps = 0;
  do {
    double y0 = value(x);
    double xh = x != 0.0 ? x * (1 + settings.solvedif) : settings.solvedif;
    double h = x != 0.0 ? x * settings.solvedif : settings.solvedif;
    double y1 = value(xh);
    step = ((s.target - y0) * h) / (y1 - y0);
    x = x + step;
    ++steps;
  } while (std::fabs(step) > settings.solvedif && steps < settings.iterations);
  if (steps == settings.iterations) return std::nullopt;
  return x;
}

void calcorraSolve(benchmark::State& state) {
  const SolveCase& s = solveCase();
  auto session = formulaSession(true);
  session->enter(s.function.line);
  session->enter(s.formula);
  int16_t index = session->ws.lastFormula;
  int16_t slot = *findFunction(session->ws, s.function.name);
  int steps = 0;
  BodyEvaluator body(session->ws, slot);
  std::optional<double> root = newton(session->settings, s, [&](double x) {
    double y = 0.0;
    body.evaluate(session->ws, session->settings, session->ui, &x, y);
    return y;
  }, steps);
  if (!evaluateFormula(session->ws, session->settings, session->ui, index) || !root ||
      session->ws.lastResult != *root) {
    state.SkipWithError("the solve does not converge as expected");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluateFormula(session->ws, session->settings, session->ui, index));
    benchmark::ClobberMemory();
  }
}

void peerSolve(benchmark::State& state) {
  const SolveCase& s = solveCase();
  auto session = peerSession();
  PeerFunction function;
  session->prepare(function.body);
  function.body.DefineVar("x", &function.parameters[0]);
  function.body.SetExpr(s.function.peerBody);
  function.body.Eval();
  Settings settings;
  auto value = [&](double x) {
    function.parameters[0] = x;
    return function.body.Eval();
  };
  // The same Newton steps as Calcorra's solve makes.
  int steps = 0, calcorraSteps = 0;
  auto session2 = formulaSession(true);
  session2->enter(s.function.line);
  int16_t slot = *findFunction(session2->ws, s.function.name);
  BodyEvaluator body(session2->ws, slot);
  newton(session2->settings, s, [&](double x) {
    double y = 0.0;
    body.evaluate(session2->ws, session2->settings, session2->ui, &x, y);
    return y;
  }, calcorraSteps);
  newton(settings, s, value, steps);
  if (steps != calcorraSteps) {
    state.SkipWithError("muparser makes other Newton steps");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(newton(settings, s, value, steps));
    benchmark::ClobberMemory();
  }
}

// ---- W5: one plotter pass ----

// Shows nothing and ends the graph at once: Enter after the first pass.
class EndingDisplay : public GraphDisplay {
 public:
  void show(const GraphicsState&) override {}
  int16_t readKey() override { return key::enter; }
};

void calcorraPlot(benchmark::State& state) {
  const PlotCase& c = plotCase();
  auto session = formulaSession(true);
  session->enter(c.function.line);
  int16_t slot = *findFunction(session->ws, c.function.name);
  GraphicsState g;
  EndingDisplay display;
  for (auto _ : state) {
    plotGraph(g, session->ws, session->settings, display, slot, -c.xRange, c.xRange, autoBound, autoBound);
    benchmark::ClobberMemory();
  }
  if (g.width != kPlotPoints) state.SkipWithError("the plotter did not choose 640 columns");
}

// What the pass is held against: 640 plain evaluations of the body at the
// same points, by a body evaluator made for each pass, as the plotter makes
// one.
void calcorraPlotEvaluations(benchmark::State& state) {
  const PlotCase& c = plotCase();
  auto session = formulaSession(true);
  session->enter(c.function.line);
  int16_t slot = *findFunction(session->ws, c.function.name);
  double dx = 2 * c.xRange / (kPlotPoints - 1);
  for (auto _ : state) {
    BodyEvaluator body(session->ws, slot);
    double x = -c.xRange, y = 0.0;
    for (int i = 0; i < kPlotPoints; ++i, x += dx)
      benchmark::DoNotOptimize(body.evaluate(session->ws, session->settings, session->ui, &x, y));
    benchmark::ClobberMemory();
  }
}

// ---- W6: the workspace file ----

void calcorraSave(benchmark::State& state) {
  auto session = fullSession();
  std::string file = (std::filesystem::temp_directory_path() / "calcorra-bench.dat").string();
  for (auto _ : state) {
    if (!saveWorkspace(session->ws, session->settings, session->ui, file)) state.SkipWithError("save failed");
  }
  std::remove(file.c_str());
}

void calcorraLoad(benchmark::State& state) {
  auto session = fullSession();
  std::string file = (std::filesystem::temp_directory_path() / "calcorra-bench-load.dat").string();
  saveWorkspace(session->ws, session->settings, session->ui, file);
  auto loaded = std::make_unique<Session>();
  for (auto _ : state) {
    if (!loadWorkspace(loaded->ws, loaded->settings, loaded->ui, file)) state.SkipWithError("load failed");
  }
  if (loaded->ws.lastFormula != session->ws.lastFormula) state.SkipWithError("the loaded workspace differs");
  std::remove(file.c_str());
}

// ---- W9: an Enter and its undo snapshot ----

// "x = " and a new value entered, as batch mode enters it: the undo
// snapshot, the assignment and the recalculation of W7's first lines.
void calcorraEnter(benchmark::State& state, bool functions) {
  auto session = enterSession(functions);
  std::vector<std::string> lines;
  for (int change = 0; change < 100; ++change) lines.push_back(assignmentOfX(changedX(change)));
  size_t next = 0;
  for (auto _ : state) {
    session->enter(lines[next]);
    next = (next + 1) % lines.size();
    benchmark::ClobberMemory();
  }
  if (session->ws.lastFormula != kEnterChain - 1) state.SkipWithError("the chain did not stay as entered");
}

// ---- registration ----

// Registers "function" as "name", with the fastest of its repetitions among
// the statistics: a shared machine only ever slows a repetition down.
template <class... Arguments>
benchmark::internal::Benchmark* add(const std::string& name, Arguments&&... arguments) {
  return benchmark::RegisterBenchmark(name.c_str(), std::forward<Arguments>(arguments)...)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

int registerAll() {
  for (const FormulaCase& c : formulaCases()) {
    add("W1_" + c.name + "/calcorra", calcorraFormula, c, true);
    add("W1_" + c.name + "/muparser", peerFormula, c);
  }
  for (const FormulaCase& c : formulaCases()) {
    add("W2_" + c.name + "/calcorra", calcorraFormula, c, false);
    add("W2_" + c.name + "/muparser", peerFormula, c);
  }
  add("W2_spread/calcorra", calcorraFormula, spreadUnknownCase(), false);
  add("W2_spread/muparser", peerFormula, spreadUnknownCase());
  add("W3_recalculation/calcorra", calcorraRecalculation)->Unit(benchmark::kMicrosecond);
  add("W3_replay/calcorra", calcorraReplay)->Unit(benchmark::kMicrosecond);
  add("W4_solve/calcorra", calcorraSolve);
  add("W4_solve/muparser", peerSolve);
  add("W5_plot/calcorra", calcorraPlot)->Unit(benchmark::kMicrosecond);
  add("W5_plot/evaluations", calcorraPlotEvaluations)->Unit(benchmark::kMicrosecond);
  add("W6_save/calcorra", calcorraSave)->Unit(benchmark::kMicrosecond);
  add("W6_load/calcorra", calcorraLoad)->Unit(benchmark::kMicrosecond);
  add("W9_enter/calcorra", calcorraEnter, true)->Unit(benchmark::kMicrosecond);
  add("W9_enter/without_functions", calcorraEnter, false)->Unit(benchmark::kMicrosecond);
  return 0;
}

const int registered = registerAll();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
