/*
 * Copies the whole workspace, evaluates the one formula there and passes its number back;
 * formulaValue takes the same path with a silent interface and turns failure into an empty
 * optional.
 */
#include "colon/scratch_evaluation.h"

#include <memory>

#include "eval/evaluation.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

bool evaluateOnCopy(const Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index,
                    double& value) {
  auto scratch = std::make_unique<Workspace>(ws);
  // "value" is written only past this test, so after false the caller's variable is as it was.
  if (!evaluateFormula(*scratch, settings, ui, index) || scratch->remainingTokens != 1) return false;
  value = scratch->lastResult;
  return true;
}

std::optional<double> formulaValue(const Workspace& ws, const Settings& settings, int16_t index) {
  SilentUserInterface silent;
  // Needs no initial value: it is read only after true, when it has been written.
  double value;
  if (!evaluateOnCopy(ws, settings, silent, index, value)) return std::nullopt;
  return value;
}

}  // namespace calcorra
