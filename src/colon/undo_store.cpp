#include "colon/undo_store.h"

#include <algorithm>
#include <string_view>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

constexpr int kRuns = (kTableSlots + kRunSlots - 1) / kRunSlots;

std::string fileBytes(const Snapshot& snapshot) {
  std::vector<std::string_view> formulaParts;
  for (const auto& run : snapshot.formulaRuns)
    for (const auto& part : run->parts) formulaParts.push_back(part->bytes);
  std::vector<std::string_view> tableParts;
  for (const auto& run : snapshot.tableRuns) tableParts.push_back(*run);
  return joinFileParts(snapshot.header, formulaParts, tableParts);
}

// Whether the two states have the same workspace file.  Both cut it into
// parts at the same places, so they compare part by part.
bool sameFile(const Snapshot& a, const Snapshot& b) {
  auto samePart = [](const auto& x, const auto& y) { return x == y || x->bytes == y->bytes; };
  auto sameFormulaRun = [&](const auto& x, const auto& y) {
    return x == y || std::equal(x->parts.begin(), x->parts.end(), y->parts.begin(), y->parts.end(), samePart);
  };
  auto sameTableRun = [](const auto& x, const auto& y) { return x == y || *x == *y; };
  return a.header == b.header &&
         std::equal(a.formulaRuns.begin(), a.formulaRuns.end(), b.formulaRuns.begin(), b.formulaRuns.end(),
                    sameFormulaRun) &&
         std::equal(a.tableRuns.begin(), a.tableRuns.end(), b.tableRuns.begin(), b.tableRuns.end(), sameTableRun);
}

// Whether "part" is still that of "formula": made from the same tokens,
// fields and texts (the same stamps hold the same contents).
bool partFits(const FormulaPart& part, const Formula& formula) {
  return part.tokenStamp == formula.tokens.stamp() && part.dependentVar == formula.dependentVar &&
         part.varRefs == formula.varRefs && part.sourceStamp == formula.sourceText.stamp() &&
         part.resultStamp == formula.resultText.stamp();
}

std::shared_ptr<const FormulaPart> newPart(const Formula& formula) {
  return std::make_shared<const FormulaPart>(FormulaPart{formula.tokens.stamp(), formula.dependentVar,
                                                         formula.varRefs, formula.sourceText.stamp(),
                                                         formula.resultText.stamp(), formulaPartBytes(formula)});
}

// The run of the formulas from slot "first" on ("count" of them): the
// earlier run when all its parts still fit, or else one of the parts that
// still fit and new ones.
std::shared_ptr<const FormulaRun> formulaRun(const Workspace& ws, int first, int count,
                                             const std::shared_ptr<const FormulaRun>* earlier) {
  const std::vector<std::shared_ptr<const FormulaPart>>* parts = earlier ? &(*earlier)->parts : nullptr;
  auto fits = [&](int at) {
    return parts != nullptr && size_t(at) < parts->size() && partFits(*(*parts)[at], ws.formulas[first + at]);
  };
  int fitting = 0;
  while (fitting < count && fits(fitting)) ++fitting;
  if (fitting == count && size_t(count) == parts->size()) return *earlier;
  auto run = std::make_shared<FormulaRun>();
  for (int at = 0; at < count; ++at) {
    run->parts.push_back(fits(at) ? (*parts)[at] : newPart(ws.formulas[first + at]));
    run->bytes += run->parts.back()->bytes.size();
  }
  return run;
}

void takeFormulaRuns(Snapshot& snapshot, const Workspace& ws, const Snapshot* earlier) {
  int formulas = std::max(ws.lastFormula + 1, 0);
  for (int first = 0, run = 0; first < formulas; first += kRunSlots, ++run) {
    bool kept = earlier != nullptr && size_t(run) < earlier->formulaRuns.size();
    snapshot.formulaRuns.push_back(formulaRun(ws, first, std::min(kRunSlots, formulas - first),
                                              kept ? &earlier->formulaRuns[run] : nullptr));
    snapshot.fileSize += snapshot.formulaRuns.back()->bytes;
  }
}

// The table entries of each run of slots: the earlier run where they are
// the same bytes, made in "scratch".
void takeTableRuns(Snapshot& snapshot, const Workspace& ws, const Snapshot* earlier) {
  using PutEntries = void (*)(std::string&, const Workspace&, int, int);
  std::string scratch;
  for (PutEntries put : {PutEntries(putFunctionEntries), PutEntries(putVariableEntries)}) {
    for (int first = 0; first < kTableSlots; first += kRunSlots) {
      scratch.clear();
      put(scratch, ws, first, first + kRunSlots);
      size_t run = snapshot.tableRuns.size();
      bool same = earlier != nullptr && run < earlier->tableRuns.size() && *earlier->tableRuns[run] == scratch;
      snapshot.tableRuns.push_back(same ? earlier->tableRuns[run] : std::make_shared<const std::string>(scratch));
      snapshot.fileSize += scratch.size();
    }
  }
}

void pushBounded(UndoStore& store, std::deque<Snapshot>& list, Snapshot snapshot) {
  store.bytes += snapshot.fileSize;
  list.push_back(std::move(snapshot));
  while (!store.undo.empty() && (store.undo.size() > kUndoLines || store.bytes > kUndoBytes)) {
    store.bytes -= store.undo.front().fileSize;
    store.undo.pop_front();
  }
}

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
  Snapshot present = takeSnapshot(ws, settings, loop);
  if (!restoreSnapshot(ws, settings, loop, ui, from.back())) return false;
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
  snapshot.formulaRuns.reserve(kRuns);
  takeFormulaRuns(snapshot, ws, earlier);
  snapshot.tableRuns.reserve(2 * kRuns);
  takeTableRuns(snapshot, ws, earlier);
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
  Snapshot now = takeSnapshot(ws, settings, loop, store.beforeLine ? &*store.beforeLine : nullptr);
  if (store.beforeLine && !sameFile(*store.beforeLine, now)) {
    pushBounded(store, store.undo, std::move(*store.beforeLine));
    dropRedo(store);
  }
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
