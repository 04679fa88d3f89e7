// The one entry for the callers of a graph: chooses where its frames go
// (PNG files, the terminal, or nowhere) and where its keys come from, runs
// the plotter, and reports a graph that cannot be shown.
#pragma once

#include <cstdint>
#include <functional>

#include "formula/program_options.h"
#include "graph/graphics_state.h"

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Where the keys that the plotter waits for come from: the terminal, read
// raw (the full-screen program), or ui.readKey() (batch mode).
enum class GraphKeys : uint8_t { terminal, userInterface };

// What the caller's text screen does around a graph that takes the
// terminal.  Either may be empty.
struct TextScreenHandover {
  std::function<void()> close;   // before the terminal is taken: delete the windows, endwin
  std::function<void()> reopen;  // after it is given back: re-create the text screen
};

// What lasts from one graph to the next while the program runs: the
// graphics layer, the number of PNG frames written so far, and the options
// that graphs follow (the adapter, the PNG path, the terminal).
struct GraphSession {
  GraphicsState graphics;
  int pngFramesWritten = 0;
  ProgramOptions options;
};

// Messages of runGraph.
inline constexpr int16_t kMessageMonochromeCard = 16;   // the refusal on a monochrome display card
inline constexpr int16_t kMessageNoGraphicsMode = 17;   // the refusal when no graphics mode can be set
inline constexpr int16_t kMessageGraphFileFailed = 18;  // "Error: graph file '%s' not written."

// Graphs custom function "slot" (in use, one parameter) over xmin..xmax with
// the y bounds yLow and yHigh (autoBound for automatic) until Enter.
// Frames go to the numbered files of options.graphPng when it is set, else to
// the terminal when keys come from it or standard output is one, else
// nowhere.  The text screen is closed before the terminal is taken and
// reopened after.  A display without graphics (CALCORRA_ADAPTER mda or
// none) refuses the graph with message 16 or 17 while the text screen is
// still open; a frame file that cannot be written is reported with message
// 18 after the graph.  ui.readKey() must return Enter at the end of its input.
void runGraph(GraphSession& session, Workspace& ws, const Settings& settings, UserInterface& ui,
              GraphKeys keys, const TextScreenHandover& screen, int16_t slot, double xmin,
              double xmax, double yLow, double yHigh);

}  // namespace calcorra
