#include "eval/recalculation.h"

#include <algorithm>

#include "eval/evaluator.h"
#include "formula/workspace.h"
#include "io/format.h"

namespace calcorra {

namespace {

bool isDependent(const Formula& formula) { return formula.varRefs > 0; }

// The variable a formula defines, or nullptr.
Variable* definedVariable(Workspace& ws, const Formula& formula) {
  if (formula.dependentVar < 0 || formula.dependentVar >= kTableSlots) return nullptr;
  return &ws.variables[formula.dependentVar];
}

void assign(Workspace& ws, Variable& variable, double value) {
  variable.value = value;
  variable.known = 1;
  ws.variablesChanged = true;
}

void dropNewestFormula(Workspace& ws) {
  releaseFormula(ws, ws.formulas[ws.lastFormula]);
  --ws.lastFormula;
}

// One pass over the dependent formulas whose variable is still unknown;
// true when some variable got its value.
bool deriveDependentVariables(Workspace& ws, const Settings& settings, UserInterface& ui) {
  bool changed = false;
  for (int16_t index = 0; index <= ws.lastFormula; ++index) {
    const Formula& formula = ws.formulas[index];
    Variable* variable = isDependent(formula) ? definedVariable(ws, formula) : nullptr;
    if (variable == nullptr || variable->known) continue;
    if (evaluateFormula(ws, settings, ui, index)) {
      assign(ws, *variable, ws.lastResult);
      changed = true;
    }
    formatResult(ws, settings, ui, index);
  }
  return changed;
}

}  // namespace

bool evaluateFormula(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  const Formula& formula = ws.formulas[index];
  int16_t count = int16_t(std::min<size_t>(formula.tokens.size(), kMaxTokens));
  std::copy_n(formula.tokens.begin(), count, ws.tokenBuffer.begin());
  ws.currentFormula = index;
  return evaluate(ws, settings, ui, ws.tokenBuffer.data(), count);
}

void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui) {
  if (ws.stepStatus == 3) {
    dropNewestFormula(ws);
    ws.stepStatus = 1;
    return;
  }
  if (ws.stepStatus != 0 || ws.lastFormula < 0) return;
  int16_t index = ws.lastFormula;
  const Formula& formula = ws.formulas[index];
  if (formula.varRefs != kConstantFormula && formula.varRefs != kAssignmentFormula) return;
  bool assignment = formula.varRefs == kAssignmentFormula;
  if (evaluateFormula(ws, settings, ui, index) && assignment)
    if (Variable* variable = definedVariable(ws, formula)) assign(ws, *variable, ws.lastResult);
  // A bare assignment (x = 5) only gives the variable its value, and a
  // structural failure keeps nothing.
  if ((assignment && formula.tokens.size() == 1) || ws.stepStatus != 0) {
    dropNewestFormula(ws);
    return;
  }
  formatResult(ws, settings, ui, index);
}

void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui) {
  for (int16_t index = 0; index <= ws.lastFormula; ++index)
    if (isDependent(ws.formulas[index]))
      if (Variable* variable = definedVariable(ws, ws.formulas[index])) variable->known = 0;
  while (deriveDependentVariables(ws, settings, ui)) {
  }
  for (int16_t index = 0; index <= ws.lastFormula; ++index) {
    if (ws.formulas[index].varRefs != kOpenFormula) continue;
    evaluateFormula(ws, settings, ui, index);
    formatResult(ws, settings, ui, index);
  }
}

}  // namespace calcorra
