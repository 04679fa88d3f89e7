#include "colon/undo_store.h"

#include <algorithm>

#include "colon/colon_state.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

size_t fileSize(const Snapshot& snapshot) {
  size_t size = snapshot.head.size() + snapshot.tail.size();
  for (const auto& part : snapshot.formulas) size += part->bytes.size();
  return size;
}

std::string fileBytes(const Snapshot& snapshot) {
  std::string bytes;
  bytes.reserve(fileSize(snapshot));
  bytes += snapshot.head;
  for (const auto& part : snapshot.formulas) bytes += part->bytes;
  bytes += snapshot.tail;
  return bytes;
}

// Whether the two states have the same workspace file.  The parts are
// joined the same way in both, so they compare part by part.
bool sameFile(const Snapshot& a, const Snapshot& b) {
  auto samePart = [](const auto& x, const auto& y) { return x == y || x->bytes == y->bytes; };
  return a.head == b.head && a.tail == b.tail &&
         std::equal(a.formulas.begin(), a.formulas.end(), b.formulas.begin(), b.formulas.end(), samePart);
}

// The part of formula "slot" of the present state: the earlier one when
// the formula's tokens and texts are those it was made from.
std::shared_ptr<const FormulaPart> formulaPart(const Formula& formula, size_t slot, const Snapshot* earlier) {
  if (earlier != nullptr && slot < earlier->formulas.size()) {
    const std::shared_ptr<const FormulaPart>& part = earlier->formulas[slot];
    if (part->tokenStamp == formula.tokens.stamp() && contentsHaveTexts(part->bytes, formula)) return part;
  }
  return std::make_shared<const FormulaPart>(FormulaPart{formula.tokens.stamp(), formulaContentsBytes(formula)});
}

void pushBounded(UndoStore& store, std::deque<Snapshot>& list, Snapshot snapshot) {
  store.bytes += fileSize(snapshot);
  list.push_back(std::move(snapshot));
  while (!store.undo.empty() && (store.undo.size() > kUndoLines || store.bytes > kUndoBytes)) {
    store.bytes -= fileSize(store.undo.front());
    store.undo.pop_front();
  }
}

Snapshot popNewest(UndoStore& store, std::deque<Snapshot>& list) {
  Snapshot newest = std::move(list.back());
  list.pop_back();
  store.bytes -= fileSize(newest);
  return newest;
}

void dropRedo(UndoStore& store) {
  for (const Snapshot& snapshot : store.redo) store.bytes -= fileSize(snapshot);
  store.redo.clear();
}

// Moves the newest state of "from" into the workspace, the present state
// onto "to".
bool step(UndoStore& store, std::deque<Snapshot>& from, std::deque<Snapshot>& to, Workspace& ws,
          Settings& settings, LoopPlace& loop, UserInterface& ui) {
  if (from.empty()) return false;
  Snapshot present = takeSnapshot(ws, settings, loop);
  if (!restoreSnapshot(ws, settings, loop, ui, from.back())) return false;
  popNewest(store, from);
  pushBounded(store, to, std::move(present));
  return true;
}

}  // namespace

Snapshot takeSnapshot(const Workspace& ws, const Settings& settings, const LoopPlace& loop,
                      const Snapshot* earlier) {
  Snapshot snapshot;
  snapshot.head = fileHeadBytes(ws, settings);
  snapshot.tail = fileTailBytes(ws);
  snapshot.paneMode = loop.paneMode;
  snapshot.formulaBottom = loop.formulaBottom;
  snapshot.functionTop = ws.functionTop;
  snapshot.variableTop = ws.variableTop;
  snapshot.currentFormula = ws.currentFormula;
  snapshot.baseline = ws.memory.baseline;
  for (int slot = 0; slot <= ws.lastFormula; ++slot)
    snapshot.formulas.push_back(formulaPart(ws.formulas[slot], size_t(slot), earlier));
  return snapshot;
}

bool restoreSnapshot(Workspace& ws, Settings& settings, LoopPlace& loop, UserInterface& ui,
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

void settleLastLine(UndoStore& store, const Workspace& ws, const Settings& settings, const LoopPlace& loop,
                    bool nextLine) {
  Snapshot now = takeSnapshot(ws, settings, loop, store.beforeLine ? &*store.beforeLine : nullptr);
  if (store.beforeLine && !sameFile(*store.beforeLine, now)) {
    pushBounded(store, store.undo, std::move(*store.beforeLine));
    dropRedo(store);
  }
  store.beforeLine.reset();
  if (nextLine) store.beforeLine = std::move(now);
}

bool undoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopPlace& loop, UserInterface& ui) {
  return step(store, store.undo, store.redo, ws, settings, loop, ui);
}

bool redoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopPlace& loop, UserInterface& ui) {
  return step(store, store.redo, store.undo, ws, settings, loop, ui);
}

}  // namespace calcorra
