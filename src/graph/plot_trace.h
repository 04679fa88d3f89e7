// What :plot's graph adds to the plotter's picture: a colour (or a dash
// pattern) for each curve, a legend naming the curves, and a trace cursor
// whose position the key line reads out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graph/graphics_state.h"

namespace calcorra {

struct Settings;

inline constexpr uint16_t kSolidCurve = 0xFFFF;

// How a curve is drawn: its colour number, and a pattern over the pixel
// columns: the segment that ends at point i is drawn when bit 15 - i % 16
// is set.  The layer's own line patterns start afresh at every segment,
// and a curve's segments are a pixel or two long.
struct CurveInk {
  int16_t colour = 0;
  uint16_t pattern = kSolidCurve;
};

// Whether a curve drawn with "pattern" draws the segment ending at point "i".
bool patternDraws(uint16_t pattern, int i);

// The inks of "count" curves on the mode in effect: "first" (the curve
// colour of graph) for the first, then colours whose pixels show other
// than the background and than each other.  When the mode has fewer of
// them, the colours come round again, each round with a dash pattern of
// its own (a monochrome mode: one colour, six patterns).
std::vector<CurveInk> curveInks(const GraphicsState& g, int16_t first, int count);

// A colour for the trace cursor that shows on the background and against
// "curveColour"; where the mode has none, "curveColour" drawn by
// exclusive-or.
int16_t cursorColour(const GraphicsState& g, int16_t curveColour);

// ====== THE LEGEND ======

struct LegendEntry {
  std::string text;  // the expression as typed
  CurveInk ink;
};

// Where the legend stands: the top-right or the bottom-left corner (the
// other two hold the corner labels), whichever has fewer pixels other than
// the background in the legend's box; the top right on a tie.
enum class LegendCorner : uint8_t { topRight, bottomLeft };
LegendCorner legendCorner(const GraphicsState& g, PixelRect topRight, PixelRect bottomLeft);

// Draws one line for each entry: a sample of its curve's line and its text,
// cut to leave half the screen's width free, in its colour, in the corner
// that legendCorner chooses.
void drawLegend(GraphicsState& g, std::span<const LegendEntry> entries);

// ====== THE TRACE ======

// The trace cursor: a point index (one per pixel column) of a curve; it is
// shown from the first key that moves it.
struct TraceCursor {
  int curve = 0;
  int column = 0;
  bool shown = false;
};

// Acts on "key" when it is a trace key and returns true: Left or "<" one
// column left, Right or ">" one column right, both stopping at the first
// and last of "columns"; Tab the next of "curves", round to the first.
// Every trace key shows the cursor.  False for any other key.
bool moveTrace(TraceCursor& cursor, int16_t key, int columns, int curves);

// The key line under a traced graph: "x=X y=Y", X and Y as results are
// formatted, or "x=X y: no value (math error)" where the curve has none,
// then the keys ("Tab: next curve" only with "severalCurves").
std::string traceKeyLine(const Settings& settings, double x, std::optional<double> y, bool severalCurves);

// The key line before the cursor is shown.
inline constexpr std::string_view kTraceKeysLine = "Left, Right: trace   Z: zoom out   z: zoom in   Enter: back";

// Draws the cursor at world point ("x", "y") of the window in effect: a
// small cross there, or a dotted line down the point's column when it has
// no value (y none) or lies above or below the screen.
void drawTraceCursor(GraphicsState& g, double x, std::optional<double> y, int16_t colour);

}  // namespace calcorra
