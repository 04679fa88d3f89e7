// The one entry for the callers of a graph: runs the plotter on a display
// that the caller chooses, and reports a graph that cannot be shown.  The
// display that needs no terminal is here: PNG frames, keys from the user
// seam.  The terminal's displays are in display/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/program_options.h"
#include "graph/graphics_state.h"
#include "graph/plotter.h"

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// What lasts from one graph to the next while the program runs: the
// graphics layer, the number of PNG frames written so far, and the options
// that graphs follow (the adapter, the PNG path, the terminal).
struct GraphSession {
  GraphicsState graphics;
  int pngFramesWritten = 0;
  std::string failedFrameFile;  // the first frame file of this graph that could not be written
  ProgramOptions options;
};

// Makes the display of one graph of "session"; "ui" is the caller's user
// seam.  A display that takes the terminal takes it at its first frame or
// key, so that a refused graph leaves the caller's screen as it was.
using GraphDisplayMaker = std::function<std::unique_ptr<GraphDisplay>(GraphSession& session, UserInterface& ui)>;

// Frames to the numbered files of session.options.graphPng when it is set,
// else nowhere; keys, and the stopping of long passes, from "ui".
std::unique_ptr<GraphDisplay> pngFramesDisplay(GraphSession& session, UserInterface& ui);

// Writes "g" to the next numbered file of session.options.graphPng.  The
// first file of the graph that could not be written is kept in
// session.failedFrameFile.
struct FrameFile {
  std::string path;
  bool written = false;
};
FrameFile writeFrameFile(GraphSession& session, const GraphicsState& g);

// A graph of custom function "slot" (in use, one parameter) over
// xmin..xmax with the y bounds yLow and yHigh (autoBound for automatic).
// :plot's graph gives its "curves" instead of "slot", and is traced
// (plotCurves).
struct GraphRequest {
  int16_t slot = 0;
  double xmin = 0, xmax = 0;
  double yLow = autoBound, yHigh = autoBound;
  std::vector<PlotCurve> curves{};
};

// Shows "graph" until Enter (which the display's keys must give at their
// end) on the display that "makeDisplay" makes.  An adapter without
// graphics refuses it (message 16 or 17) before the display is used; a
// frame file not written gets message 18 once the display has ended.
void runGraph(GraphSession& session, Workspace& ws, const Settings& settings, UserInterface& ui,
              const GraphDisplayMaker& makeDisplay, const GraphRequest& graph);

}  // namespace calcorra
