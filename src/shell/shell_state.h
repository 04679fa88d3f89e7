// State of the main loop that the command words also change.
#pragma once

#include <cstdint>
#include <string>

#include "colon/colon_state.h"

namespace calcorra {

struct ShellState {
  std::string inputLine;     // the line being typed, at most 200 characters
  int16_t editCursor = 0;    // editing position; kept between lines
  int16_t paneMode = 3;      // 0 formulas, 1 + functions, 2 + variables, 3 all
  int16_t formulaBottom = 0; // formula shown on the bottom row of its pane
  bool exitRequested = false;  // set by quit and nosave
  ColonState colon;            // undo steps and history of the colon words
};

}  // namespace calcorra
