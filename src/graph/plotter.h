// The function plotter: graphs a one-variable custom function on the
// emulated graphics screen, with axes, ticks, corner labels and zooming.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graph/graphics_state.h"

namespace calcorra {

struct Workspace;
struct Settings;

// The y-bound value that tells the plotter to take that bound from the
// computed values (bits 0x41CDCD64FF800000).
inline constexpr double autoBound = 999999999.0;

// Where the plotter's frames go and where its keys come from.
class GraphDisplay {
 public:
  virtual ~GraphDisplay() = default;
  // Shows the frame buffer as it is now.
  virtual void show(const GraphicsState& g) = 0;
  // Waits for one key and returns its character code (Enter as 13).
  virtual int16_t readKey() = 0;
  // Asked before each point of a computation pass, and told when the pass
  // is over, as UserInterface's workGoesOn and workEnded are.
  virtual bool workGoesOn(int /*done*/, int /*total*/) { return true; }
  virtual void workEnded() {}
};

// Graphs custom function "slot" (in use, one parameter) from "xmin" to
// "xmax" with the y bounds "yLow" and "yHigh" (autoBound: from the computed
// values; both 0: equal scale) until Enter, then selects the graphoff mode.
// A pass that the display stops shows the points computed, or when there
// are none the picture shown before it, and then waits for a key as usual.
// Evaluator messages are swallowed and stepStatus is left as it was.  When
// the adapter can show no graphics, g.refusal says why and nothing is shown.
void plotGraph(GraphicsState& g, Workspace& ws, const Settings& settings, GraphDisplay& display,
               int16_t slot, double xmin, double xmax, double yLow, double yHigh);

// The most curves that one graph of plotCurves draws.
inline constexpr int kMaxCurves = 6;

// A curve of plotCurves: a function as plotGraph takes it, and the text
// that the legend shows for it.
struct PlotCurve {
  int16_t slot = 0;
  std::string text;
};

// As plotGraph, for up to kMaxCurves "curves" (more are left out): each in
// a colour or dash pattern of its own (the first as plotGraph draws it),
// the y range automatic over all of them, and, with two or more, a legend.
// Left and Right (or "<" and ">") move a trace cursor along a curve and
// Tab takes the next curve; the key line (g.keyLine) reads out the point
// under the cursor.  These keys only redraw the cursor.
void plotCurves(GraphicsState& g, Workspace& ws, const Settings& settings, GraphDisplay& display,
                std::span<const PlotCurve> curves, double xmin, double xmax, double yLow, double yHigh);

}  // namespace calcorra
