#include "eval/recalculation.h"

#include <algorithm>
#include <bit>

#include "eval/compiled_form.h"
#include "eval/evaluation.h"
#include "eval/evaluation_state.h"
#include "eval/reading_records.h"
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

// A set of formulas by slot.
class FormulaSet {
 public:
  void add(int index) { words_[size_t(index) / 64] |= bit(index); }
  void remove(int index) { words_[size_t(index) / 64] &= ~bit(index); }
  bool has(int index) const { return (words_[size_t(index) / 64] & bit(index)) != 0; }
  void addAll(const FormulaSet& other) {
    for (size_t w = 0; w < kWords; ++w) words_[w] |= other.words_[w];
  }
  // The lowest member from "from" on, or -1.
  int next(int from) const {
    if (from >= kTableSlots) return -1;
    size_t w = size_t(from) / 64;
    uint64_t word = words_[w] & (~uint64_t(0) << (from % 64));
    while (word == 0) {
      if (++w == kWords) return -1;
      word = words_[w];
    }
    return int(w * 64) + std::countr_zero(word);
  }
  // The highest member below "below", or -1.
  int previous(int below) const {
    for (int w = (below - 1) / 64; below > 0 && w >= 0; --w) {
      uint64_t word = words_[size_t(w)];
      if (w == (below - 1) / 64 && below % 64 != 0) word &= (uint64_t(1) << (below % 64)) - 1;
      if (word != 0) return w * 64 + 63 - std::countl_zero(word);
    }
    return -1;
  }

 private:
  static constexpr size_t kWords = (kTableSlots + 63) / 64;
  static uint64_t bit(int index) { return uint64_t(1) << (index % 64); }
  std::array<uint64_t, kWords> words_{};
};

// ---- the recalculation by reading records ----
//
// It leaves what the plain passes (below) leave, with less work:
// - a visit replays an earlier outcome that still holds (reading_records.h)
//   instead of evaluating, and keeps a result text that is still current;
// - when the budget holds a longest text for every formula, so that no
//   text can fail, a failure's text is deferred to the end of the passes
//   (only the last one is seen);
// - a failure that showed nothing and left lastResult alone is visited
//   again only once a variable it reads is derived: until then it would
//   fail alike.  That needs deferred texts.

struct Recalculation {
  Workspace& ws;
  const Settings& settings;
  UserInterface& ui;
  ResultFormatter format;
  ReadingRecords& records;
  RecalculationTables& tables;
  Environment environment;  // its stepStatus taken at each evaluation
  ResultFormat textFormat;  // nothing here changes it
  bool deferTexts;          // failures get their texts once the passes are over
  FormulaSet deferred{};    // the failures whose texts wait
  FormulaSet underived{};   // the dependent formulas whose variable is unknown
  bool stopped = false;
};

int16_t formulaCount(const Workspace& ws) { return int16_t(ws.lastFormula + 1); }

// Calls "visit" for each open formula in table order while the user
// interface lets the work go on.
template <class Visit>
void visitOpenFormulas(const Workspace& ws, UserInterface& ui, Visit visit) {
  for (int16_t index = 0; index <= ws.lastFormula; ++index) {
    if (ws.formulas[index].varRefs != kOpenFormula) continue;
    if (!ui.workGoesOn(index, formulaCount(ws))) return;
    visit(index);
  }
}

// Takes each formula's record and notes the dependent formulas and, by
// variable, those that read it and those that define it.
void indexFormulas(Recalculation& r) {
  RecalculationTables& t = r.tables;
  t.readers.clear();
  t.definers.clear();
  for (int16_t index = 0; index < formulaCount(r.ws); ++index) {
    t.reads[index] = &recordOf(r.records, r.ws, index);
    t.leadingParts[index].reset();
    t.lastOutcome[index] = nullptr;
    const Formula& formula = r.ws.formulas[index];
    if (!isDependent(formula) || !definedVariable(r.ws, formula)) continue;
    r.underived.add(index);
    t.definers.add(formula.dependentVar, index);
    for (int16_t slot : t.reads[index]->variables) t.readers.add(slot, index);
    t.derivedInPass[size_t(formula.dependentVar)] = 0;
  }
}

// The leading part that a direct run of "form" reaches: on from "reached",
// the part an earlier visit reached, where the run may go on from there.
LeadingPart leadingPartOf(Evaluation& ev, std::span<const Operation> form, const std::optional<LeadingPart>& reached) {
  return evaluateLeadingPart(ev, form, reached && partResumes(*reached) ? &*reached : nullptr);
}

// leadingPartOf formula "index" whose form is not kept, apart so that the
// room for compiling stays off the common path.
[[gnu::noinline]] LeadingPart compileToLeadingPart(Evaluation& ev, int16_t index,
                                                   const std::optional<LeadingPart>& reached) {
  Program scratch;
  return leadingPartOf(ev, formulaForm(ev.ws, index, scratch), reached);
}

// Evaluates formula "index" from the leading part its last visit in this
// recalculation reached, or on from there where the variable that stopped
// that run has become known.  Only the tokens after the part are copied
// into the TokenBuffer: the part's value takes the place of the others.
bool evaluateInRecalculation(Recalculation& r, int16_t index) {
  const Formula& formula = r.ws.formulas[index];
  int16_t count = formulaLength(formula);
  r.ws.currentFormula = index;
  Evaluation ev{r.ws, r.settings, r.ui};
  std::optional<LeadingPart>& part = r.tables.leadingParts[index];
  if (!part || !partStillHolds(r.ws, *part)) {
    const CompiledForm* kept = keptFor(keptForms(r.ws).formulas[index], formula.tokens, 0);
    part = kept ? leadingPartOf(ev, kept->operations, part) : compileToLeadingPart(ev, index, part);
  }
  std::copy(formula.tokens.begin() + part->length, formula.tokens.begin() + count,
            r.ws.tokenBuffer.begin() + part->length);
  return evaluateFrom(ev, *part, formula.tokens.data(), r.ws.tokenBuffer.data(), count);
}

// Evaluates formula "index", or replays an outcome that holds; true when
// it succeeded.
bool visit(Recalculation& r, int16_t index) {
  r.deferred.remove(index);  // a new evaluation replaces what an earlier one left
  FormulaRecord& record = *r.tables.reads[index];
  Environment& environment = r.environment;
  environment.stepStatus = r.ws.stepStatus;
  if (Outcome* outcome = reusableOutcome(r.records, record, r.ws, environment)) {
    replayOutcome(r.ws, *outcome, index);
    r.tables.lastOutcome[index] = outcome;
    return outcome->succeeded;
  }
  Outcome& outcome = startOutcome(r.records, record, r.ws, environment);
  uint64_t messages = r.ui.messagesShown();
  bool succeeded = evaluateInRecalculation(r, index);
  finishOutcome(outcome, r.ws, succeeded, r.ui.messagesShown() != messages);
  r.tables.lastOutcome[index] = &outcome;
  return succeeded;
}

// Makes formula "index"'s result text from its last visit's remainder in
// the TokenBuffer, unless the text is current.
void makeText(Recalculation& r, int16_t index) {
  Outcome& outcome = *r.tables.lastOutcome[index];
  if (textIsCurrent(outcome, r.ws, r.textFormat, index, r.format)) return;
  uint64_t messages = r.ui.messagesShown();
  r.format(r.ws, r.settings, r.ui, index);
  if (r.ui.messagesShown() == messages)
    keepText(outcome, r.ws, r.textFormat, index, r.format);
  else
    forgetText(outcome);  // the formula may be left without a text
}

// Makes formula "index"'s result text now, or defers a failure's.
void formatInRecalculation(Recalculation& r, int16_t index, bool succeeded) {
  if (succeeded || !r.deferTexts)
    makeText(r, index);
  else
    r.deferred.add(index);
}

// Makes the deferred texts, leaving the TokenBuffer and remainingTokens as
// they were.
void makeDeferredTexts(Recalculation& r) {
  if (r.deferred.next(0) < 0) return;
  int16_t lastCount = r.ws.remainingTokens;
  int kept = std::clamp<int>(lastCount, 0, kMaxTokens);
  std::array<Token, kMaxTokens> last;
  std::copy_n(r.ws.tokenBuffer.begin(), kept, last.begin());
  for (int index = r.deferred.next(0); index >= 0; index = r.deferred.next(index + 1)) {
    restoreRemainder(r.ws, *r.tables.lastOutcome[index]);
    makeText(r, int16_t(index));
  }
  r.deferred = FormulaSet();
  std::copy_n(last.begin(), kept, r.ws.tokenBuffer.begin());
  r.ws.remainingTokens = lastCount;
}

// Formula "index" of pass "pass" gave its variable a value: the formulas
// that define it are done, and those that read it are visited again, in
// this pass ("now") when they come later in it, else in the next.
void noteDerived(Recalculation& r, int16_t index, int pass, FormulaSet& now, FormulaSet& next) {
  int16_t variable = r.ws.formulas[index].dependentVar;
  r.tables.definers.forEach(variable, [&](int16_t definer) { r.underived.remove(definer); });
  r.tables.derivedInPass[size_t(variable)] = pass;
  r.tables.derivedBy[size_t(variable)] = index;
  r.tables.readers.forEach(variable, [&](int16_t reader) {
    if (r.underived.has(reader)) (reader > index ? now : next).add(reader);
  });
}

// Whether visiting formula "index" again would change nothing until a
// variable it reads changes: its visit failed, showed nothing, left
// lastResult alone, and its text is deferred.
bool revisitChangesNothing(const Recalculation& r, int16_t index) {
  const Outcome& outcome = *r.tables.lastOutcome[index];
  return r.deferTexts && outcome.reusable && leavesLastResult(*r.tables.reads[index], outcome);
}

// The last formula that pass "pass" visited: the last of those whose
// variable was unknown at its start ("atStart") that no formula before it
// in the pass gave a value; -1 for none.
int lastVisitedIn(const Recalculation& r, const FormulaSet& atStart, int pass) {
  for (int index = atStart.previous(kTableSlots); index >= 0; index = atStart.previous(index)) {
    size_t variable = size_t(r.ws.formulas[index].dependentVar);
    if (r.tables.derivedInPass[variable] != pass || r.tables.derivedBy[variable] >= index) return index;
  }
  return -1;
}

// One pass over the dependent formulas whose variable is still unknown,
// visiting those of "now" (which grows as variables get values); true
// when some variable got its value.  "lastVisited" becomes the last
// formula the pass visits, if any.
bool derivePass(Recalculation& r, int pass, FormulaSet& now, FormulaSet& next, int& lastVisited) {
  FormulaSet atStart = r.underived;
  bool changed = false;
  for (int16_t index = int16_t(now.next(0)); index >= 0; index = int16_t(now.next(index + 1))) {
    if (!r.underived.has(index)) continue;
    if (!r.ui.workGoesOn(index, formulaCount(r.ws))) {
      r.stopped = true;
      return changed;
    }
    uint64_t messages = r.ui.messagesShown();
    bool succeeded = visit(r, index);
    if (succeeded) {
      assign(r.ws, *definedVariable(r.ws, r.ws.formulas[index]), r.ws.lastResult);
      noteDerived(r, index, pass, now, next);
      changed = true;
    }
    formatInRecalculation(r, index, succeeded);
    if (r.ui.messagesShown() != messages) {  // stepStatus may have changed: visit all again
      now.addAll(r.underived);
      next.addAll(r.underived);
    } else if (!succeeded && !revisitChangesNothing(r, index)) {
      next.add(index);
    }
  }
  if (int last = lastVisitedIn(r, atStart, pass); last >= 0) lastVisited = last;
  return changed;
}

// Derives the dependent variables pass by pass; the TokenBuffer and
// currentFormula end as the plain passes' last visit leaves them.
void deriveDependentVariables(Recalculation& r) {
  FormulaSet now = r.underived;
  int lastVisited = -1;
  for (int pass = 1; !r.stopped; ++pass) {
    FormulaSet next;
    if (!derivePass(r, pass, now, next, lastVisited)) break;
    now = next;
  }
  if (r.stopped || lastVisited < 0) return;
  restoreRemainder(r.ws, *r.tables.lastOutcome[lastVisited]);
  r.ws.currentFormula = int16_t(lastVisited);
}

void recalculateByRecords(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format) {
  bool roomForAllTexts = ws.memory.available() >= int64_t(kMaxResultLength + 1) * int64_t(formulaCount(ws));
  ReadingRecords& records = keptRecords(ws);
  Recalculation r{ws, settings, ui, format, records, records.tables,
                  currentEnvironment(ws, settings), resultFormatOf(settings), roomForAllTexts};
  indexFormulas(r);
  deriveDependentVariables(r);
  makeDeferredTexts(r);
  if (r.stopped) return;
  visitOpenFormulas(ws, ui, [&](int16_t index) {
    visit(r, index);
    makeText(r, index);
  });
}

// ---- the recalculation of the reduction-only build ----

// The passes, as the manual gives them: every dependent formula whose
// variable is unknown evaluated afresh and formatted, until a pass derives
// nothing; false when the user interface stopped them.
bool derivePlainly(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format) {
  for (bool derived = true; derived;) {
    derived = false;
    for (int16_t index = 0; index <= ws.lastFormula; ++index) {
      const Formula& formula = ws.formulas[index];
      Variable* variable = isDependent(formula) ? definedVariable(ws, formula) : nullptr;
      if (!variable || variable->known) continue;
      if (!ui.workGoesOn(index, formulaCount(ws))) return false;
      if (evaluateFormula(ws, settings, ui, index)) {
        assign(ws, *variable, ws.lastResult);
        derived = true;
      }
      format(ws, settings, ui, index);
    }
  }
  return true;
}

void recalculateAfresh(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format) {
  if (!derivePlainly(ws, settings, ui, format)) return;
  visitOpenFormulas(ws, ui, [&](int16_t index) {
    evaluateFormula(ws, settings, ui, index);
    format(ws, settings, ui, index);
  });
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
  if (kReductionOnly)
    recalculateAfresh(ws, settings, ui, format);
  else
    recalculateByRecords(ws, settings, ui, format);
  ui.workEnded();
}

}  // namespace calcorra
