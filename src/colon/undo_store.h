// :undo and :redo: the states before the lines that changed something.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "colon/loop_state.h"
#include "formula/workspace.h"

namespace calcorra {

struct Settings;
class UserInterface;

inline constexpr size_t kUndoLines = 100;
// Undo memory is apart from the workspace's budget; this bounds it, the
// oldest states going first.
inline constexpr size_t kUndoBytes = 64u << 20;

// The snapshots keep the workspace file in parts, one for each formula and
// each table entry, each shared by the snapshots in which it is unchanged,
// so that taking one costs little more than checking that the parts still
// fit: by the stamps of the contents they were made from, and the fields.
// The parts go in runs of this many slots, a run shared as a whole where
// none of its parts changed.
inline constexpr int kRunSlots = 16;

// One formula's part of the workspace file (formulaPartBytes) and what it
// was made from.
struct FormulaPart {
  uint64_t tokenStamp = 0;
  int16_t dependentVar = -1;
  int16_t varRefs = 0;
  uint64_t sourceStamp = 0;  // of the formula's texts (FormulaText)
  uint64_t resultStamp = 0;
  std::string bytes;
};

// One function slot's entry (none for a free slot) and what it was made
// from.
struct FunctionPart {
  uint64_t bodyStamp = 0;
  uint64_t nameStamp = 0;
  int16_t parameterCount = 0;
  uint8_t active = 0;
  std::array<std::string, kMaxParameters> parameterNames;
  std::string sourceText;
  std::string bytes;
};

// One variable slot's entry (none for a free slot) and what it was made
// from.
struct VariablePart {
  uint8_t known = 0;
  uint8_t mark = 0;
  uint64_t nameStamp = 0;
  uint64_t valueBits = 0;
  std::string bytes;
};

// The parts of a run of slots, and their size.
template <class Part>
struct PartRun {
  std::vector<std::shared_ptr<const Part>> parts;
  size_t bytes = 0;
};

template <class Part>
using PartRuns = std::vector<std::shared_ptr<const PartRun<Part>>>;

// Everything a line can change: the workspace file's bytes (tables, result
// texts, marks, settings) in the parts that workspace_file.h makes, and what
// the file leaves out (the panes, the formula numbered in messages, the memory
// line's baseline).
struct Snapshot {
  std::string header;
  PartRuns<FormulaPart> formulaRuns;
  PartRuns<FunctionPart> functionRuns;
  PartRuns<VariablePart> variableRuns;
  size_t fileSize = 0;  // of the file that the parts join into
  PaneMode paneMode = PaneMode::all;
  int16_t formulaBottom = 0;
  int16_t functionTop = 1;
  int16_t variableTop = 1;
  int16_t currentFormula = 0;
  int32_t baseline = 0;
};

struct UndoStore {
  std::deque<Snapshot> undo;  // oldest first
  std::deque<Snapshot> redo;  // the most recently undone last
  std::optional<Snapshot> beforeLine;  // the state before the line being handled
  size_t bytes = 0;  // the file sizes of the states in both lists, shared parts counted in each
};

// The present state; the parts of "earlier" are taken over where they are
// unchanged.
Snapshot takeSnapshot(const Workspace& ws, const Settings& settings, const LoopState& loop,
                      const Snapshot* earlier = nullptr);

// Puts the state of "snapshot" back; false (with the load's message) when
// its bytes do not load, which leaves the state as it was.
bool restoreSnapshot(Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui,
                     const Snapshot& snapshot);

// Called before each submitted line: when the line handled before it left
// the workspace or the settings changed, the state from before that line
// becomes the newest undo step and the redo list is dropped.  "nextLine"
// tells whether another line that may change something follows, whose
// state before it is then kept.
void settleLastLine(UndoStore& store, const Workspace& ws, const Settings& settings, const LoopState& loop,
                    bool nextLine);

// Takes the newest undo step back (the present state going to the redo
// list), or redoes the most recently undone one; false when there is none.
bool undoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui);
bool redoLine(UndoStore& store, Workspace& ws, Settings& settings, LoopState& loop, UserInterface& ui);

}  // namespace calcorra
