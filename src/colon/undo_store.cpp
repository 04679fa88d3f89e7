#include "colon/undo_store.h"

#include "colon/colon_state.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

void pushBounded(UndoStore& store, std::deque<Snapshot>& list, Snapshot snapshot) {
  store.bytes += snapshot.file.size();
  list.push_back(std::move(snapshot));
  while (!store.undo.empty() && (store.undo.size() > kUndoLines || store.bytes > kUndoBytes)) {
    store.bytes -= store.undo.front().file.size();
    store.undo.pop_front();
  }
}

Snapshot popNewest(UndoStore& store, std::deque<Snapshot>& list) {
  Snapshot newest = std::move(list.back());
  list.pop_back();
  store.bytes -= newest.file.size();
  return newest;
}

void dropRedo(UndoStore& store) {
  for (const Snapshot& snapshot : store.redo) store.bytes -= snapshot.file.size();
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

Snapshot takeSnapshot(const Workspace& ws, const Settings& settings, const LoopPlace& loop) {
  return {workspaceFileBytes(ws, settings), loop.paneMode, loop.formulaBottom, ws.functionTop,
          ws.variableTop,                   ws.currentFormula, ws.memory.baseline};
}

bool restoreSnapshot(Workspace& ws, Settings& settings, LoopPlace& loop, UserInterface& ui,
                     const Snapshot& snapshot) {
  if (!loadWorkspaceBytes(ws, settings, ui, snapshot.file, "undo")) return false;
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
  Snapshot now = takeSnapshot(ws, settings, loop);
  if (store.beforeLine && store.beforeLine->file != now.file) {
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
