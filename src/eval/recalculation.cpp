#include "eval/recalculation.h"

#include <algorithm>
#include <vector>

#include "eval/compiled_form.h"
#include "eval/evaluation.h"
#include "eval/evaluation_state.h"
#include "eval/reduction.h"
#include "eval/speculation.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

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

// ---- one recalculation ----
//
// A recalculation may evaluate a formula once per pass.  A known variable's
// value does not change while it runs: so what the direct evaluation of a
// formula left stands again at its next evaluation until the variable whose
// being unknown stopped it becomes known.
//
// A formula's result text shows its last evaluation; the texts made before
// it are replaced unseen.  So when formatting cannot run out of memory (the
// budget holds a result text of the longest kind for every formula), the
// text of a failed evaluation is made only once the passes are over: what
// the evaluation left is kept until then, and dropped when the formula is
// evaluated again.

struct Recalculation {
  Workspace& ws;
  const Settings& settings;
  UserInterface& ui;
  ResultFormatter format;
  std::vector<std::optional<LeadingPart>> leadingParts;  // by formula, from its last direct evaluation
  bool lateTexts;                              // failed evaluations are formatted once the passes are over
  std::vector<std::vector<Token>> remainders;  // by formula: what a failed evaluation left, not yet formatted
  std::vector<bool> pending;
};

Recalculation startRecalculation(Workspace& ws, const Settings& settings, UserInterface& ui,
                                 ResultFormatter format) {
  size_t formulas = size_t(ws.lastFormula + 1);
  bool roomForAllTexts = ws.memory.available() >= int64_t(kMaxResultLength + 1) * int64_t(formulas);
  return {ws,
          settings,
          ui,
          format,
          std::vector<std::optional<LeadingPart>>(formulas),
          roomForAllTexts,
          std::vector<std::vector<Token>>(formulas),
          std::vector<bool>(formulas, false)};
}

bool evaluateInRecalculation(Recalculation& r, int16_t index) {
  r.pending[index] = false;  // a new evaluation replaces what an earlier one left
  int16_t count = copyIntoBuffer(r.ws, index);
  Evaluation ev{r.ws, r.settings, r.ui};
  std::optional<LeadingPart>& part = r.leadingParts[index];
  if (!part || !stillStands(r.ws, *part)) {
    Program scratch;
    part = evaluateLeadingPart(ev, formulaForm(r.ws, index, scratch));
  }
  return evaluateFrom(ev, *part, r.ws.formulas[index].tokens.data(), r.ws.tokenBuffer.data(), count);
}

// Makes formula "index"'s result text from what its last evaluation left:
// now, or after a failure possibly once the passes are over.
void formatInRecalculation(Recalculation& r, int16_t index, bool succeeded) {
  if (succeeded || !r.lateTexts) {
    r.format(r.ws, r.settings, r.ui, index);
    return;
  }
  r.remainders[index].assign(r.ws.tokenBuffer.begin(), r.ws.tokenBuffer.begin() + r.ws.remainingTokens);
  r.pending[index] = true;
}

// Makes the result texts still to be made, then leaves the TokenBuffer and
// remainingTokens as the last evaluation left them.
void formatPendingResults(Recalculation& r) {
  if (std::none_of(r.pending.begin(), r.pending.end(), [](bool p) { return p; })) return;
  int16_t lastCount = r.ws.remainingTokens;
  std::vector<Token> last(r.ws.tokenBuffer.begin(), r.ws.tokenBuffer.begin() + lastCount);
  for (int16_t index = 0; index < int16_t(r.pending.size()); ++index) {
    if (!r.pending[index]) continue;
    const std::vector<Token>& remainder = r.remainders[index];
    std::copy(remainder.begin(), remainder.end(), r.ws.tokenBuffer.begin());
    r.ws.remainingTokens = int16_t(remainder.size());
    r.format(r.ws, r.settings, r.ui, index);
    r.pending[index] = false;
  }
  std::copy(last.begin(), last.end(), r.ws.tokenBuffer.begin());
  r.ws.remainingTokens = lastCount;
}

// One pass over the dependent formulas whose variable is still unknown;
// true when some variable got its value.
bool deriveDependentVariables(Recalculation& r) {
  bool changed = false;
  for (int16_t index = 0; index <= r.ws.lastFormula; ++index) {
    const Formula& formula = r.ws.formulas[index];
    Variable* variable = isDependent(formula) ? definedVariable(r.ws, formula) : nullptr;
    if (variable == nullptr || variable->known) continue;
    if (!r.ui.workGoesOn(index, r.ws.lastFormula + 1)) break;
    bool succeeded = evaluateInRecalculation(r, index);
    if (succeeded) {
      assign(r.ws, *variable, r.ws.lastResult);
      changed = true;
    }
    formatInRecalculation(r, index, succeeded);
  }
  return changed;
}

}  // namespace

void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format) {
  if (ws.stepStatus == StepStatus::outOfResources) {
    dropNewestFormula(ws);
    ws.stepStatus = StepStatus::failed;
    return;
  }
  if (ws.stepStatus != StepStatus::ready || ws.lastFormula < 0) return;
  int16_t index = ws.lastFormula;
  const Formula& formula = ws.formulas[index];
  if (formula.varRefs != kConstantFormula && formula.varRefs != kAssignmentFormula) return;
  bool assignment = formula.varRefs == kAssignmentFormula;
  if (evaluateFormula(ws, settings, ui, index) && assignment)
    if (Variable* variable = definedVariable(ws, formula)) assign(ws, *variable, ws.lastResult);
  // A bare assignment (x = 5) only gives the variable its value, and a
  // structural failure keeps nothing.
  if ((assignment && formula.tokens.size() == 1) || ws.stepStatus != StepStatus::ready) {
    dropNewestFormula(ws);
    return;
  }
  format(ws, settings, ui, index);
}

void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format) {
  for (int16_t index = 0; index <= ws.lastFormula; ++index)
    if (isDependent(ws.formulas[index]))
      if (Variable* variable = definedVariable(ws, ws.formulas[index])) variable->known = 0;
  Recalculation r = startRecalculation(ws, settings, ui, format);
  while (deriveDependentVariables(r)) {
  }
  formatPendingResults(r);
  for (int16_t index = 0; index <= ws.lastFormula; ++index) {
    if (ws.formulas[index].varRefs != kOpenFormula) continue;
    if (!ui.workGoesOn(index, ws.lastFormula + 1)) break;
    evaluateInRecalculation(r, index);
    format(ws, settings, ui, index);
  }
  ui.workEnded();
}

}  // namespace calcorra
