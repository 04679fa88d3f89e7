// A graph on the terminal: its frames as kitty, iTerm2, sixel or symbol
// images, its keys read raw, the progress of a long pass on the bottom row.
#pragma once

#include <functional>
#include <optional>

#include "display/terminal_images.h"
#include "graph/graph_session.h"

namespace calcorra {

// What the caller's text screen does around a graph that takes the
// terminal.  Either may be empty.
struct TextScreenHandover {
  std::function<void()> close;   // before the terminal is taken: delete the windows, endwin
  std::function<void()> reopen;  // after it is given back: re-create the text screen
};

// What the terminal said when first asked, kept for the run's later graphs,
// so that a terminal that never answers costs one wait a run, not one a
// graph: the image protocol, and the cell size of a terminal that reports
// no pixel size with its cell count.
struct TerminalAnswers {
  std::optional<ImageProtocol> protocol;
  bool cellSizeAsked = false;
  std::optional<CellSize> cellSize;
};

// The full-screen program's display.  The terminal is taken at the first
// frame or key, "screen" closed before and reopened after, and its keys are
// read raw.  Frames go to the numbered files of options.graphPng when it is
// set (the terminal says where each went), else onto the terminal, drawn
// again when its size changes.  Esc or Ctrl-C stops a long pass, whose
// count stands on the bottom row after half a second.  "answers" lasts the
// run.
GraphDisplayMaker terminalGraphDisplay(TextScreenHandover screen, TerminalAnswers& answers);

// Batch mode's display when standard output is a terminal: frames on it,
// keys and the stopping of long passes from the user seam.  Empty when
// standard output is no terminal.
GraphDisplayMaker batchTerminalFrames();

}  // namespace calcorra
