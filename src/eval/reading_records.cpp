/*
 * Matches a formula's kept evaluations against the workspace as it is now, and either puts back
 * what one left or records a new one. recordOf comes first, because rebuilding a stale record
 * drops both its outcomes. reusableOutcome then looks for a match, which replayOutcome writes into
 * the workspace. Without one, startOutcome must run before the evaluation and finishOutcome after
 * it, on the same outcome. The result text is matched separately, through keepText and
 * textIsCurrent.
 */
#include "eval/reading_records.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfenv>
#include <memory>

#include "formula/settings.h"

namespace calcorra {

namespace {

// Comparing bits lets a NaN match itself and keeps 0.0 apart from -0.0; == on doubles does
// neither.
uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

FunctionIdentity identityOf(const Workspace& ws, int16_t slot) {
  const CustomFunction& function = ws.functions[slot];
  return {slot, function.body.stamp(), function.parameterCount, function.name.stamp()};
}

bool sameFunction(const FunctionIdentity& identity, const CustomFunction& function) {
  return identity.stamp == function.body.stamp() && identity.parameterCount == function.parameterCount &&
         identity.nameStamp == function.name.stamp();
}

bool stillBuiltFor(const FormulaRecord& record, const Workspace& ws, const Formula& formula) {
  if (!record.built || record.stamp != formula.tokens.stamp()) return false;
  for (const FunctionIdentity& identity : record.functions)
    if (!sameFunction(identity, ws.functions[identity.slot])) return false;
  return true;
}

// Notes the variables that "tokens" name and the custom functions they call
// that "reached" does not hold yet, which are added to it.
void noteReads(const TokenArray& tokens, FormulaRecord& record, std::vector<int16_t>& reached) {
  for (const Token& token : tokens) {
    int16_t index = token.index();
    // The slots noted here later index the workspace's tables unchecked, so an index outside them
    // must be dropped now.
    if (index < 0 || index >= kTableSlots) continue;
    if (token.kind == kind::variable) record.variables.push_back(index);
    if (token.kind == kind::call && std::find(reached.begin(), reached.end(), index) == reached.end())
      reached.push_back(index);
  }
}

// Bodies can hold variables too (a workspace file stores them as they
// are), so they are read as the formula is.
void build(FormulaRecord& record, const Workspace& ws, const Formula& formula) {
  record = FormulaRecord{};
  record.built = true;
  record.stamp = formula.tokens.stamp();
  std::vector<int16_t> reached;
  noteReads(formula.tokens, record, reached);
  // "reached" grows while it is walked, hence the index instead of iterators. If the formula calls
  // slot 3 and that body calls 3 and 5, the list goes from {3} to {3, 5}; as 3 is not added twice,
  // recursion ends.
  for (size_t next = 0; next < reached.size(); ++next) {
    record.functions.push_back(identityOf(ws, reached[next]));
    noteReads(ws.functions[reached[next]].body, record, reached);
  }
  // unique drops only adjacent repeats, so sorting comes first: 4, 2, 4 becomes 2, 4. An outcome's
  // inputs follow this order by position.
  std::sort(record.variables.begin(), record.variables.end());
  record.variables.erase(std::unique(record.variables.begin(), record.variables.end()), record.variables.end());
}

VariableState stateOf(const Variable& variable) { return {variable.known, bitsOf(variable.value)}; }

bool sameInputs(const FormulaRecord& record, const Outcome& outcome, const Workspace& ws) {
  for (size_t i = 0; i < record.variables.size(); ++i)
    if (!(stateOf(ws.variables[record.variables[i]]) == outcome.inputs[i])) return false;
  return true;
}

// Whether what "outcome" left of lastResult holds now: it wrote it, or it
// leaves it as it is, or it found it as it is now.
bool lastResultHolds(const FormulaRecord& record, const Outcome& outcome, const Workspace& ws) {
  // A failure that wrote the value already there looks like one that wrote nothing. Say it reached
  // a custom function, found 2.0 and left 2.0: it is replayed while lastResult is 2.0, but not
  // when it is 7.0, which the evaluation might overwrite.
  return outcome.succeeded || outcome.wroteLastResult || leavesLastResult(record, outcome) ||
         outcome.lastResultBefore == bitsOf(ws.lastResult);
}

// Calls "see" with the stamp of each name that a result text of formula
// "index" made from "remainder" shows.
template <class See>
void forEachShownName(const Workspace& ws, int16_t index, const std::vector<Token>& remainder, See see) {
  if (const Name* name = definedName(ws, ws.formulas[index])) see(name->stamp());
  for (const Token& token : remainder)
    if (const Name* name = shownName(ws, token)) see(name->stamp());
}

bool sameNamesShown(const Outcome& outcome, const Workspace& ws, int16_t index) {
  size_t at = 0;
  bool same = true;
  forEachShownName(ws, index, outcome.remainder, [&](uint64_t stamp) {
    same = same && at < outcome.shownNames.size() && outcome.shownNames[at] == stamp;
    ++at;
  });
  // The count catches names that are no longer shown: with stamps {8, 9} kept and only 8 shown
  // now, each comparison passes but "at" ends at 1, not 2.
  return same && at == outcome.shownNames.size();
}

}  // namespace

Environment currentEnvironment(const Workspace& ws, const Settings& settings) {
  return {bitsOf(settings.solvedif), settings.iterations, std::fegetround(), ws.stepStatus};
}

ReadingRecords& keptRecords(Workspace& ws) {
  assert(!kReductionOnly && "the reduction-only build replays nothing");
  if (!ws.readingRecords) ws.readingRecords = std::make_shared<ReadingRecords>();
  return *ws.readingRecords;
}

FormulaRecord& recordOf(ReadingRecords& records, const Workspace& ws, int16_t index) {
  FormulaRecord& record = records.formulas[index];
  const Formula& formula = ws.formulas[index];
  if (!stillBuiltFor(record, ws, formula)) build(record, ws, formula);
  return record;
}

Outcome* reusableOutcome(ReadingRecords& records, FormulaRecord& record, const Workspace& ws,
                         const Environment& environment) {
  for (Outcome& outcome : record.outcomes) {
    if (!outcome.filled || !outcome.reusable || !(outcome.environment == environment)) continue;
    if (!sameInputs(record, outcome, ws) || !lastResultHolds(record, outcome, ws)) continue;
    // Counting a replay as a use makes startOutcome overwrite the other outcome first.
    outcome.lastUse = ++records.uses;
    return &outcome;
  }
  return nullptr;
}

void replayOutcome(Workspace& ws, const Outcome& outcome, int16_t index) {
  restoreRemainder(ws, outcome);
  ws.currentFormula = index;
  // Otherwise the present lastResult stays, since the one kept may be older.
  if (outcome.succeeded || outcome.wroteLastResult) ws.lastResult = outcome.lastResult;
}

void restoreRemainder(Workspace& ws, const Outcome& outcome) {
  std::copy(outcome.remainder.begin(), outcome.remainder.end(), ws.tokenBuffer.begin());
  ws.remainingTokens = int16_t(outcome.remainder.size());
}

Outcome& startOutcome(ReadingRecords& records, FormulaRecord& record, const Workspace& ws,
                      const Environment& environment) {
  auto& [first, second] = record.outcomes;
  // An outcome never used has lastUse 0 and so goes first; with 5 and 3, the second is replaced.
  Outcome& outcome = first.lastUse <= second.lastUse ? first : second;
  // Stays unfilled until finishOutcome, so that reusableOutcome passes over a half-recorded
  // evaluation.
  outcome.filled = false;
  forgetText(outcome);
  outcome.lastUse = ++records.uses;
  outcome.environment = environment;
  outcome.inputs.clear();
  for (int16_t slot : record.variables) outcome.inputs.push_back(stateOf(ws.variables[slot]));
  outcome.lastResultBefore = bitsOf(ws.lastResult);
  return outcome;
}

void finishOutcome(Outcome& outcome, const Workspace& ws, bool succeeded, bool showedMessage) {
  outcome.filled = true;
  // A replay neither shows messages nor sets stepStatus, so an evaluation that did either has to
  // run again.
  outcome.reusable = !showedMessage && ws.stepStatus == outcome.environment.stepStatus;
  outcome.succeeded = succeeded;
  outcome.lastResult = ws.lastResult;
  outcome.wroteLastResult = bitsOf(ws.lastResult) != outcome.lastResultBefore;
  // Keeps the copied range inside the buffer even if remainingTokens is negative or too large.
  int count = std::clamp<int>(ws.remainingTokens, 0, kMaxTokens);
  outcome.remainder.assign(ws.tokenBuffer.begin(), ws.tokenBuffer.begin() + count);
}

bool textIsCurrent(const Outcome& outcome, const Workspace& ws, const ResultFormat& textFormat, int16_t index,
                   ResultFormatter format) {
  return outcome.textFormatter == format && ws.memory.inUse <= ws.memory.limit && outcome.textFormat == textFormat && ws.formulas[index].resultText.stamp() == outcome.textStamp &&
         sameNamesShown(outcome, ws, index);
}

void keepText(Outcome& outcome, const Workspace& ws, const ResultFormat& textFormat, int16_t index,
              ResultFormatter format) {
  // keepText appends to shownNames, so the old stamps must go first.
  forgetText(outcome);
  outcome.textFormatter = format;
  outcome.textStamp = ws.formulas[index].resultText.stamp();
  outcome.textFormat = textFormat;
  forEachShownName(ws, index, outcome.remainder,
                   [&](uint64_t stamp) { outcome.shownNames.push_back(stamp); });
}

void forgetText(Outcome& outcome) {
  outcome.textFormatter = nullptr;
  outcome.textStamp = 0;
  outcome.shownNames.clear();
}

bool leavesLastResult(const FormulaRecord& record, const Outcome& outcome) {
  // wroteLastResult misses a write of equal bits; having no custom function to call rules that
  // out.
  return !outcome.succeeded && !outcome.wroteLastResult && record.functions.empty();
}

}  // namespace calcorra
