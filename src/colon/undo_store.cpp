/*
 * Keeps earlier states as workspace files cut into parts, and puts one back by joining its parts
 * and loading the result. settleLastLine runs between lines: it takes a snapshot that shares
 * unchanged parts with the one before, and moves the older one to the undo list if their files
 * differ. undoLine and redoLine both go through step, which swaps the workspace with the newest
 * state of one list and pushes the present onto the other. Sharing works because parts and runs
 * are const once a snapshot holds them.
 */
#include "colon/undo_store.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

// Rounded up, so that a last, partly filled run counts: 20 slots in runs of 16 would give (20 +
// 15) / 16 = 2.
constexpr int kRuns = (kTableSlots + kRunSlots - 1) / kRunSlots;

// Collects views, not copies: they hold only while the snapshot keeps its parts alive. Free slots
// have a null part and add nothing.
template <class Part>
void addParts(std::vector<std::string_view>& out, const PartRuns<Part>& runs) {
  for (const auto& run : runs)
    for (const auto& part : run->parts)
      if (part) out.push_back(part->bytes);
}

// The order is fixed here: functions come before variables among the table parts.
std::string fileBytes(const Snapshot& snapshot) {
  std::vector<std::string_view> formulaParts;
  addParts(formulaParts, snapshot.formulaRuns);
  std::vector<std::string_view> tableParts;
  addParts(tableParts, snapshot.functionRuns);
  addParts(tableParts, snapshot.variableRuns);
  return joinFileParts(snapshot.header, formulaParts, tableParts);
}

// Whether two lists of runs hold the same bytes.  Both cut them into parts
// at the same places, so they compare part by part.
template <class Part>
bool sameRuns(const PartRuns<Part>& a, const PartRuns<Part>& b) {
  // Equal pointers, two nulls included, settle it without reading bytes; a null against a part is
  // a difference.
  auto samePart = [](const auto& x, const auto& y) { return x == y || (x && y && x->bytes == y->bytes); };
  auto sameRun = [&](const auto& x, const auto& y) {
    return x == y || std::equal(x->parts.begin(), x->parts.end(), y->parts.begin(), y->parts.end(), samePart);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameRun);
}

// Whether the two states have the same workspace file.
bool sameFile(const Snapshot& a, const Snapshot& b) {
  // Panes, current formula and baseline are not compared, so a line that changes only those makes
  // no undo step.
  return a.header == b.header && sameRuns(a.formulaRuns, b.formulaRuns) && sameRuns(a.functionRuns, b.functionRuns) &&
         sameRuns(a.variableRuns, b.variableRuns);
}

// Whether a slot has no entry in the file, and so no part: a table's free
// slot.  The formulas up to the last are all in use.
bool isFree(const Formula&) { return false; }
bool isFree(const CustomFunction& function) { return function.name.empty(); }
bool isFree(const Variable& variable) { return variable.name.empty(); }

// Whether a part is still that of its formula or slot: made from the same
// contents (the same stamps hold the same contents) and fields.
bool partFits(const FormulaPart& part, const Formula& formula) {
  // A field added to the formula's bytes must be compared here too, or a stale part would be
  // shared.
  return part.tokenStamp == formula.tokens.stamp() && part.dependentVar == formula.dependentVar &&
         part.varRefs == formula.varRefs && part.sourceStamp == formula.sourceText.stamp() &&
         part.resultStamp == formula.resultText.stamp();
}

bool partFits(const FunctionPart& part, const CustomFunction& function) {
  return part.bodyStamp == function.body.stamp() && part.nameStamp == function.name.stamp() &&
         part.parameterCount == function.parameterCount && part.active == function.active &&
         part.parameterNames == function.parameterNames && part.sourceText == function.sourceText;
}

bool partFits(const VariablePart& part, const Variable& variable) {
  // Compares bits, not numbers: 0.0 and -0.0 count as different, and an unchanged NaN still fits,
  // which == would deny.
  return part.known == variable.known && part.mark == variable.mark && part.nameStamp == variable.name.stamp() &&
         part.valueBits == std::bit_cast<uint64_t>(variable.value);
}

// The part of a formula, or of the entry of function or variable "slot"
// (none for a free slot).
std::shared_ptr<const FormulaPart> newPart(const Workspace&, const Formula& formula, int) {
  return std::make_shared<const FormulaPart>(FormulaPart{formula.tokens.stamp(), formula.dependentVar,
                                                         formula.varRefs, formula.sourceText.stamp(),
                                                         formula.resultText.stamp(), formulaPartBytes(formula)});
}

std::shared_ptr<const FunctionPart> newPart(const Workspace& ws, const CustomFunction& function, int slot) {
  if (isFree(function)) return nullptr;
  auto part = std::make_shared<FunctionPart>(FunctionPart{function.body.stamp(), function.name.stamp(),
                                                          function.parameterCount, function.active,
                                                          function.parameterNames, function.sourceText, {}});
  // The range "slot" to "slot + 1" covers this one entry.
  putFunctionEntries(part->bytes, ws, slot, slot + 1);
  return part;
}

std::shared_ptr<const VariablePart> newPart(const Workspace& ws, const Variable& variable, int slot) {
  if (isFree(variable)) return nullptr;
  auto part = std::make_shared<VariablePart>(VariablePart{variable.known, variable.mark, variable.name.stamp(),
                                                          std::bit_cast<uint64_t>(variable.value), {}});
  putVariableEntries(part->bytes, ws, slot, slot + 1);
  return part;
}

// The run of the "count" slots of "table" from "first" on: the earlier run
// when all its parts still fit, or else one of the parts that still fit
// and new ones.
template <class Part, class Entry>
std::shared_ptr<const PartRun<Part>> takeRun(const Workspace& ws, const std::array<Entry, kTableSlots>& table,
                                             int first, int count,
                                             const std::shared_ptr<const PartRun<Part>>* earlier) {
  const std::vector<std::shared_ptr<const Part>>* parts = earlier ? &(*earlier)->parts : nullptr;
  auto fits = [&](int at) {
    // An earlier run can be shorter: if it had 5 formulas and now has 7, positions 5 and 6 have no
    // part to take over.
    if (parts == nullptr || size_t(at) >= parts->size()) return false;
    const Part* part = (*parts)[at].get();
    // A free slot fits only a null part, so a slot filled or emptied since is noticed.
    return isFree(table[first + at]) ? part == nullptr : part != nullptr && partFits(*part, table[first + at]);
  };
  int fitting = 0;
  while (fitting < count && fits(fitting)) ++fitting;
  // The sizes must agree as well: if 5 formulas shrank to 3, all three fit, but sharing the run
  // would bring back the two removed ones. "count" is at least 1 here, so reaching the second test
  // means "parts" is not null.
  if (fitting == count && size_t(count) == parts->size()) return *earlier;
  auto run = std::make_shared<PartRun<Part>>();
  run->parts.reserve(size_t(count));
  // Starts again from 0 and tests each slot, since parts after the first misfit may still be
  // shared.
  for (int at = 0; at < count; ++at) {
    run->parts.push_back(fits(at) ? (*parts)[at] : newPart(ws, table[first + at], first + at));
    if (run->parts.back()) run->bytes += run->parts.back()->bytes.size();
  }
  return run;
}

// The runs of the first "slots" of "table", taking over those of "earlier"
// (none for null) that still fit.
template <class Part, class Entry>
void takeRuns(Snapshot& snapshot, PartRuns<Part>& runs, const Workspace& ws,
              const std::array<Entry, kTableSlots>& table, int slots, const PartRuns<Part>* earlier) {
  runs.reserve(kRuns);
  // 20 slots would give the runs 0 to 15 and 16 to 19. Run numbers match between snapshots because
  // the cuts are at fixed slots.
  for (int first = 0, run = 0; first < slots; first += kRunSlots, ++run) {
    bool kept = earlier != nullptr && size_t(run) < earlier->size();
    runs.push_back(takeRun(ws, table, first, std::min(kRunSlots, slots - first), kept ? &(*earlier)[run] : nullptr));
    snapshot.fileSize += runs.back()->bytes;
  }
}

// Adds first and trims afterwards, always from the oldest undo state, even when the push went to
// redo. A single state larger than kUndoBytes pushed onto an empty undo list is therefore dropped
// at once. Redo states are not trimmed here, though their bytes count.
void pushBounded(UndoStore& store, std::deque<Snapshot>& list, Snapshot snapshot) {
  store.bytes += snapshot.fileSize;
  list.push_back(std::move(snapshot));
  while (!store.undo.empty() && (store.undo.size() > kUndoLines || store.bytes > kUndoBytes)) {
    store.bytes -= store.undo.front().fileSize;
    store.undo.pop_front();
  }
}

// The list must not be empty. Each removal from a list has to lower store.bytes by the same
// fileSize that the push added.
Snapshot popNewest(UndoStore& store, std::deque<Snapshot>& list) {
  Snapshot newest = std::move(list.back());
  list.pop_back();
  store.bytes -= newest.fileSize;
  return newest;
}

void dropRedo(UndoStore& store) {
  for (const Snapshot& snapshot : store.redo) store.bytes -= snapshot.fileSize;
  store.redo.clear();
}

// Moves the newest state of "from" into the workspace, the present state
// onto "to".
bool step(UndoStore& store, std::deque<Snapshot>& from, std::deque<Snapshot>& to, Workspace& ws,
          Settings& settings, LoopState& loop, UserInterface& ui) {
  if (from.empty()) return false;
  // Taken before the restore, which overwrites the state it records.
  Snapshot present = takeSnapshot(ws, settings, loop);
  // On failure both lists are still untouched, so the step remains available.
  if (!restoreSnapshot(ws, settings, loop, ui, from.back())) return false;
  // Removed before the push, so that its bytes do not count against the limit and push out older
  // states.
  popNewest(store, from);
  pushBounded(store, to, std::move(present));
  return true;
}

}  // namespace

Snapshot takeSnapshot(const Workspace& ws, const Settings& settings, const LoopState& loop,
                      const Snapshot* earlier) {
  Snapshot snapshot;
  snapshot.header = fileHeaderBytes(ws, settings);
  snapshot.fileSize = snapshot.header.size();
  // lastFormula is an index: -1 means no formulas and gives no runs.
  takeRuns(snapshot, snapshot.formulaRuns, ws, ws.formulas, std::max(ws.lastFormula + 1, 0),
           earlier ? &earlier->formulaRuns : nullptr);
  takeRuns(snapshot, snapshot.functionRuns, ws, ws.functions, kTableSlots, earlier ? &earlier->functionRuns : nullptr);
  takeRuns(snapshot, snapshot.variableRuns, ws, ws.variables, kTableSlots, earlier ? &earlier->variableRuns : nullptr);
  snapshot.paneMode = loop.paneMode;
  snapshot.formulaBottom = loop.formulaBottom;
  snapshot.functionTop = ws.functionTop;
  snapshot.variableTop = ws.variableTop;
  snapshot.currentFormula = ws.currentFormula;
  snapshot.baseline = ws.memory.baseline;
  return snapshot;
}

bool restoreSnapshot(Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui,
                     const Snapshot& snapshot) {
  // The fields below are set only once the load has succeeded, so a failure leaves them alone.
  if (!loadWorkspaceBytes(ws, settings, ui, fileBytes(snapshot), "undo")) return false;
  loop.paneMode = snapshot.paneMode;
  loop.formulaBottom = snapshot.formulaBottom;
  ws.functionTop = snapshot.functionTop;
  ws.variableTop = snapshot.variableTop;
  ws.currentFormula = snapshot.currentFormula;
  ws.memory.baseline = snapshot.baseline;
  return true;
}

void settleLastLine(UndoStore& store, const Workspace& ws, const Settings& settings, const LoopState& loop,
                    bool nextLine) {
  // One snapshot serves twice: as the state after the last line and, if kept, as the one before
  // the next. Building it on beforeLine lets sameFile settle most unchanged runs by pointer.
  Snapshot now = takeSnapshot(ws, settings, loop, store.beforeLine ? &*store.beforeLine : nullptr);
  if (store.beforeLine && !sameFile(*store.beforeLine, now)) {
    pushBounded(store, store.undo, std::move(*store.beforeLine));
    // The redo states followed from the state that this line has now changed.
    dropRedo(store);
  }
  // Moving the snapshot out leaves the optional engaged, so it is emptied explicitly.
  store.beforeLine.reset();
  if (nextLine) store.beforeLine = std::move(now);
}

bool undoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui) {
  return step(store, store.undo, store.redo, ws, settings, loop, ui);
}

bool redoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui) {
  return step(store, store.redo, store.undo, ws, settings, loop, ui);
}

}  // namespace calcorra
