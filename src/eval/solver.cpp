// The solver behind a solve marker {t, x0}: Newton's iteration with a
// forward-difference derivative, "solvedif" as the relative difference and
// the stopping tolerance, "iterations" as the most steps.
#include <array>
#include <cmath>

#include "eval/evaluation.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/settings.h"

namespace calcorra {

namespace {

// The function's value at "args" by the reduction, in a copy of its own.
[[gnu::noinline]] std::optional<double> valueByReduction(Evaluation& ev, int16_t slot, const double* args) {
  std::array<Token, kMaxTokens> work;
  return callCustomFunction(ev, slot, args, work.data());
}

// The function's value with the marked argument set to "x", or none.
// (Inlined: the direct evaluation's call, which needs no copy, is most of
// a solve.)
[[gnu::always_inline]] inline std::optional<double> valueAt(Evaluation& ev, int16_t slot, double* args, int marker,
                                                            double x) {
  args[marker] = x;
  if (!ev.speculative) return valueByReduction(ev, slot, args);
  double value;
  if (!makeDirectCall(ev, slot, args, value)) return std::nullopt;
  return value;
}

// Every failure of a solve shows a message, except during a direct
// evaluation, which gives up at it and leaves the message to the reduction.
bool reporting(const Evaluation& ev) { return !ev.speculative; }

void reportBodyFailure(Evaluation& ev, int16_t number, int16_t slot) {
  if (ev.halted || !reporting(ev)) return;  // a bound that stopped it has been reported
  showMessage(ev.ui, ev.ws, number, "Evaluation halted: custom function '%s' error.",
              ev.ws.functions[slot].name.c_str());
}

}  // namespace

std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start) {
  const double difference = ev.settings.solvedif;
  const char* name = ev.ws.functions[slot].name.c_str();
  double x = start;
  double step = 0.0;
  int count = 0;
  do {
    std::optional<double> y0 = valueAt(ev, slot, args, marker, x);
    if (!y0) {
      reportBodyFailure(ev, 130, slot);
      return std::nullopt;
    }
    double xh = x != 0.0 ? x * (1 + difference) : difference;
    double h = x != 0.0 ? x * difference : difference;
    std::optional<double> y1 = valueAt(ev, slot, args, marker, xh);
    if (!y1) {
      reportBodyFailure(ev, 140, slot);
      return std::nullopt;
    }
    step = ((target - *y0) * h) / (*y1 - *y0);
    if (!std::isfinite(step)) {
      // A flat stretch (y1 equal to y0) or an overflow gives no direction
      // to go; x is an answer only when it already gives the target.
      if (*y0 == target) return x;
      if (reporting(ev))
        showMessage(ev.ui, ev.ws, 145, "Evaluation halted: custom function '%s' is flat; no solution found.",
                    name);
      return std::nullopt;
    }
    x = x + step;
    ++count;
  } while (std::fabs(step) > difference && count < ev.settings.iterations);
  if (count == ev.settings.iterations) {
    if (reporting(ev)) showMessage(ev.ui, ev.ws, 150, "Iteration limit reached for '%s'.", name);
    return std::nullopt;
  }
  return x;
}

}  // namespace calcorra
