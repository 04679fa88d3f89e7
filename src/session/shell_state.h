// State of the main loop that the command words also change.
#pragma once

#include <cstdint>
#include <string>

#include "colon/colon_state.h"
#include "colon/loop_state.h"
#include "colon/screen_effects.h"

namespace calcorra {

struct ShellState {
  LoopState loop;                   // the input line and the panes
  int16_t editCursor = 0;           // editing position; kept between lines
  std::string killedText;           // modern mode's kill buffer: Ctrl-K, Ctrl-U, Ctrl-W; Ctrl-Y
  bool exitRequested = false;       // set by quit and nosave
  bool quitSaveFailed = false;      // the last quit could not save: batch mode's exit status says so
  ColonState colon;                 // undo steps and history of the colon words
  ScreenEffects* screen = nullptr;  // set by the program; without it the words draw nothing
  bool fullScreen = false;          // the full-screen program: only it runs modern mode
  std::string openedFile;           // the workspace file of the start or the last get
};

}  // namespace calcorra
