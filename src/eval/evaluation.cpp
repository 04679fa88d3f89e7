// Which way an evaluation goes (README.md): the compiled form run directly
// where the array allows it, else its leading part and the reduction, or
// the reduction alone.
#include "eval/evaluation.h"

#include <algorithm>
#include <cassert>

#include "eval/compiled_form.h"
#include "eval/evaluation_state.h"
#include "eval/reduction.h"
#include "eval/speculation.h"

namespace calcorra {

namespace {

// Evaluates "tokens", a fresh copy of "source" compiled as "program": its
// leading part directly, the rest by the reduction.
bool evaluateByParts(Evaluation& ev, std::span<const Operation> program, const Token* source, Token* tokens,
                     int16_t& count) {
  if (!ev.direct || ev.speculative) return reduceTokens(ev, tokens, count);
  return evaluateFrom(ev, evaluateLeadingPart(ev, program), source, tokens, count);
}

// evaluateByParts for a "program" compiled whole: the whole tried first,
// without the leading parts' bookkeeping, unless "stoppedBy", the unknown
// variable that stopped the last run (-1 for none), would stop it again.
// (Inlined into evaluateFormula, whose common case it is.)
[[gnu::always_inline]] inline bool evaluateWhole(Evaluation& ev, std::span<const Operation> program,
                                                 bool customCalls, const Token* source, Token* tokens,
                                                 int16_t& count, int16_t& stoppedBy) {
  assert(ev.direct && !ev.speculative && compilesWhole(program, count));
  if (stoppedBy < 0 || knownValue(ev.ws, stoppedBy)) {
    if (double value; evaluateWholeDirectly(ev, program, customCalls, nullptr, value)) {
      storeValueOf(tokens[0], source, count, value);
      count = 1;
      return true;
    }
    ev.direct = true;  // the failure may have cleared it
  }
  LeadingPart part = evaluateLeadingPart(ev, program);  // makes the whole's custom calls again
  stoppedBy = part.unknownVariable;
  return evaluateFrom(ev, part, source, tokens, count);
}

// Evaluates "tokens", a fresh copy of "source" compiled as "program"; true
// when one number is left.  The direct run reads "source": freshly stored
// tokens reach loads only slowly.
bool evaluateCompiled(Evaluation& ev, std::span<const Operation> program, const Token* source, Token* tokens,
                      int16_t& count) {
  if (ev.direct && !ev.speculative && compilesWhole(program, count)) {
    int16_t noRunBefore = -1;
    return evaluateWhole(ev, program, makesCustomCalls(program), source, tokens, count, noRunBefore);
  }
  return evaluateByParts(ev, program, source, tokens, count);
}

// evaluateFormula for a formula whose form is not kept, apart so that the
// room for compiling stays off the common path.
[[gnu::noinline]] bool compileAndEvaluate(Evaluation& ev, int16_t index, int16_t count) {
  Program scratch;
  return evaluateCompiled(ev, formulaForm(ev.ws, index, scratch), ev.ws.formulas[index].tokens.data(),
                          ev.ws.tokenBuffer.data(), count);
}

bool holdsFunction(const Workspace& ws, int16_t slot) {
  return slot >= 0 && slot < kTableSlots && !ws.functions[slot].name.empty();
}

}  // namespace

bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count) {
  Evaluation ev{ws, settings, ui};
  if (kReductionOnly || count > kMaxTokens) return reduceTokens(ev, tokens, count);
  Program program;
  compileTokens(ws, tokens, count, 0, LeadingParts::every, program);
  return evaluateCompiled(ev, program.view(), tokens, tokens, count);
}

bool evaluateFormula(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  int16_t count = copyIntoBuffer(ws, index);
  Evaluation ev{ws, settings, ui};
  if (kReductionOnly) return reduceTokens(ev, ws.tokenBuffer.data(), count);
  const Formula& formula = ws.formulas[index];
  CompiledForm& kept = keptForms(ws).formulas[index];
  if (!keptFor(kept, formula.tokens, 0)) return compileAndEvaluate(ev, index, count);
  // A kept form is a whole expression.
  return evaluateWhole(ev, kept.operations, kept.customCalls, formula.tokens.data(), ws.tokenBuffer.data(), count,
                       kept.stoppedBy);
}

BodyEvaluator::BodyEvaluator(const Workspace& ws, int16_t slot) : slot_(slot) {
  if (kReductionOnly || !holdsFunction(ws, slot)) return;
  const CustomFunction& function = ws.functions[slot];
  Program body;
  compileTokens(ws, function.body.data(), bodyLength(function), function.parameterCount, LeadingParts::wholeOnly, body);
  if (!compilesWhole(body.view(), bodyLength(function))) return;
  program_.assign(body.operations, body.operations + body.count);
  customCalls_ = makesCustomCalls(program_);
}

BodyEvaluator::~BodyEvaluator() = default;

bool BodyEvaluator::evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, const double* args,
                             double& value) {
  if (!holdsFunction(ws, slot_)) return false;
  Evaluation ev{ws, settings, ui};
  if (!program_.empty() && evaluateWholeDirectly(ev, program_, customCalls_, args, value)) return true;
  const CustomFunction& function = ws.functions[slot_];
  int16_t count = int16_t(bodyLength(function));
  copyBody(function, args, count, work_.data());
  if (!calcorra::evaluate(ws, settings, ui, work_.data(), count)) return false;
  value = ws.lastResult;
  return true;
}

}  // namespace calcorra
