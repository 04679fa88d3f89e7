// The part of the main loop's state that the colon words share: the input
// line, which :hist N fills, and where the panes stand, which an undo step
// brings back with the workspace.
#pragma once

#include <cstdint>
#include <string>

namespace calcorra {

// Which panes the screen shows beside the formula pane, in the order Esc
// steps through them.  Scrolling moves the functions pane in withFunctions,
// the variables pane in withVariables and the formula pane otherwise.
enum class PaneMode : int16_t { formulasOnly, withFunctions, withVariables, all };

// The mode that Esc moves to from "mode": the next one, after all formulasOnly.
inline PaneMode nextPaneMode(PaneMode mode) { return PaneMode((int(mode) + 1) % 4); }

struct LoopState {
  std::string inputLine;  // the line being typed, at most 200 characters
  PaneMode paneMode = PaneMode::all;
  int16_t formulaBottom = 0;  // formula shown on the bottom row of its pane
};

}  // namespace calcorra
