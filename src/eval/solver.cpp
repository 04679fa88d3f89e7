// The reduction's solver behind a solve marker {t, x0} (newton.h), which
// shows a message at every failure.
#include "eval/solver.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "eval/newton.h"
#include "eval/reduction.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

void reportBodyFailure(Evaluation& ev, MessageFor<std::string> message, int16_t slot) {
  if (ev.halted) return;  // the bound that stopped it has been reported
  showMessage(ev.ui, ev.ws, message, ev.ws.functions[slot].name.str());
}

// Whether the reduced copy of a body that failed holds an error value
// (else it did not reduce to a number).
bool holdsErrorValue(const Evaluation& ev, const Token* work) {
  if (ev.halted) return false;  // a bound stopped it before the reduction
  int left = std::clamp<int>(ev.ws.remainingTokens, 0, kMaxTokens);
  return std::any_of(work, work + left, [](const Token& token) { return token.kind == kind::error; });
}

// Custom function "slot"'s value at "args" for a trace: the call made once
// more, apart from the evaluation's bounds and without a message, as the
// solve's own calls there have been shown.
std::optional<double> valueApart(Evaluation& ev, int16_t slot, const double* args) {
  SilentUserInterface silent;
  Evaluation apart{ev.ws, ev.settings, silent};
  apart.depth = ev.depth;
  std::array<Token, kMaxTokens> work;
  return callCustomFunction(apart, slot, args, work.data());
}

// Records in "trace" how the solve of custom function "slot" at "args"
// (the marker's at "marker") ended with "result", and keeps it in "kept":
// after the solves inside it, as the last one that ended.
void keepTrace(Evaluation& ev, SolveTrace& trace, SolveTrace& kept, const NewtonResult& result, int16_t slot,
               double* args, int marker) {
  traceEnd(trace, result);
  if (result.end == NewtonEnd::root) {
    args[marker] = result.x;
    if (std::optional<double> value = valueApart(ev, slot, args)) trace.residual = *value - trace.target;
  }
  kept = std::move(trace);
}

}  // namespace

std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start) {
  assert(!ev.speculative && "a direct evaluation solves by itself");
  double difference = ev.settings.solvedif;
  int iterations = ev.settings.iterations;
  SolveTrace* kept = ev.ui.solveTrace();
  std::optional<SolveTrace> trace;
  if (kept)
    trace = startTrace(ev.ws.functions[slot].name, args, ev.ws.functions[slot].parameterCount, marker, target,
                       start, difference, iterations);
  std::array<Token, kMaxTokens> work;  // each call's reduced copy of the body
  auto valueAt = [&](double x, double& y) {
    args[marker] = x;
    std::optional<double> value = callCustomFunction(ev, slot, args, work.data());
    y = value.value_or(0.0);
    if (!value && trace) traceNoValue(*trace, x, holdsErrorValue(ev, work.data()));
    return value.has_value();
  };
  NewtonResult result = trace ? newtonIteration(target, start, difference, iterations, valueAt, TracedSteps{*trace})
                              : newtonIteration(target, start, difference, iterations, valueAt);
  if (trace) keepTrace(ev, *trace, *kept, result, slot, args, marker);
  const char* name = ev.ws.functions[slot].name.c_str();
  switch (result.end) {
    case NewtonEnd::root: return result.x;
    case NewtonEnd::noValue: reportBodyFailure(ev, MessageId::solveNoValue, slot); break;
    case NewtonEnd::noNearbyValue: reportBodyFailure(ev, MessageId::solveNoNearbyValue, slot); break;
    case NewtonEnd::flat: showMessage(ev.ui, ev.ws, MessageId::solveFlat, name); break;
    case NewtonEnd::iterationLimit: showMessage(ev.ui, ev.ws, MessageId::iterationLimit, name); break;
  }
  return std::nullopt;
}

}  // namespace calcorra
