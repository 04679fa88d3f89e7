// State of the main loop that the command words also change.
#pragma once

#include <cstdint>
#include <string>

#include "colon/colon_state.h"
#include "colon/screen_effects.h"

namespace calcorra {

// Which panes the screen shows beside the formula pane, in the order Esc
// steps through them.  Scrolling moves the functions pane in withFunctions,
// the variables pane in withVariables and the formula pane otherwise.
enum class PaneMode : int16_t { formulasOnly, withFunctions, withVariables, all };

// The mode that Esc moves to from "mode": the next one, after all formulasOnly.
inline PaneMode nextPaneMode(PaneMode mode) { return PaneMode((int(mode) + 1) % 4); }

struct ShellState {
  std::string inputLine;     // the line being typed, at most 200 characters
  int16_t editCursor = 0;    // editing position; kept between lines
  PaneMode paneMode = PaneMode::all;
  int16_t formulaBottom = 0; // formula shown on the bottom row of its pane
  bool exitRequested = false;  // set by quit and nosave
  bool quitSaveFailed = false; // the last quit could not save: batch mode's exit status says so
  ColonState colon;            // undo steps and history of the colon words
  ScreenEffects* screen = nullptr;  // set by the program; without it the words draw nothing
};

}  // namespace calcorra
