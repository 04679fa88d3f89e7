// The reduction's solver behind a solve marker {t, x0} (newton.h), which
// shows a message at every failure.
#include "eval/solver.h"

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
  showMessage(ev.ui, ev.ws, message, ev.ws.functions[slot].name);
}

}  // namespace

std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start) {
  assert(!ev.speculative && "a direct evaluation solves by itself");
  std::array<Token, kMaxTokens> work;  // each call's reduced copy of the body
  auto valueAt = [&](double x, double& y) {
    args[marker] = x;
    std::optional<double> value = callCustomFunction(ev, slot, args, work.data());
    y = value.value_or(0.0);
    return value.has_value();
  };
  NewtonResult result = newtonIteration(target, start, ev.settings.solvedif, ev.settings.iterations, valueAt);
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
