// Drawing in world coordinates: the world mapping, points, clipped solid and
// patterned lines, text in the 8 x 8 and 8 x 14 fonts, and clearing, all
// into the frame buffer of the emulated graphics layer.
//
// Drawing before the first graphics mode is refused (GraphicsState::refusal)
// where the PC layer would have ended the program: CLEAR_SCREEN, and
// PLOT_POINT or LINE when they reach the one pixel that exists then.  While a
// text mode is in effect, drawing does nothing.
//
// Each text drawn is also kept in GraphicsState::texts, for displays that
// print characters; clears and filled boxes forget what they cover.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graph/graphics_state.h"

namespace calcorra {

// The layer's rounding to a pixel coordinate: v + 0.5 for a positive v,
// v - 0.5 otherwise, fraction cut off.  Values beyond 16 bits saturate to
// -32768 or 32767; NaN gives -32768, far off every screen.
int16_t roundToPixel(double v);

// The pixel that "point" (not CURRENT_POINT) maps to, as the drawing
// operations map it.
struct PixelPoint {
  int16_t x = 0;
  int16_t y = 0;
};
PixelPoint worldPixel(const GraphicsState& g, Point point);

// Sets the world scaling: a world of "w" by "h" units spans the mode's
// pixels, offset by ("xoff", "yoff") units; a negative direction counts that
// axis from the right or bottom edge.  Turns world mode on.
void SET_WINDOW(GraphicsState& g, double w, double h, double xoff, double yoff, int16_t xdir,
                int16_t ydir);
// Moves the text position to "point" (CURRENT_POINT keeps it), sets the text
// colour ("colour", DEFAULT_ARG keeps it) and selects font 1 (8 x 8) or 2
// (8 x 14); another number keeps the font.  Returns the font in effect.
int16_t SET_FONT(GraphicsState& g, Point point, int16_t colour, int16_t font);
// Fills the view rectangle with the clear value.
void CLEAR_SCREEN(GraphicsState& g);
// Draws "text" (up to a zero character or 200 characters) with its first
// cell's top-left corner at "point", in "colour" (DEFAULT_ARG: the text
// colour), clipped to the view pixel by pixel.
void PRINT_TEXT(GraphicsState& g, Point point, int16_t colour, std::string_view text);
// Makes "point" current and sets its pixel when it lies in the view.
void PLOT_POINT(GraphicsState& g, Point point, int16_t colour);
// Draws from "p1" to "p2" (which becomes current): style 0 a line, 1 a filled
// box, 2 a box outline.  "pattern" is used when "colour" has the patterned
// bit.  Returns 1, or 0 (lastError 0x0301, nothing changed) for another style.
int16_t LINE(GraphicsState& g, Point p1, Point p2, int16_t colour, int16_t style,
             uint16_t pattern = 0xFFFF);

// LINE(g, CURRENT_POINT, {xs[i], ys[i]}, colour, 0) for each point in turn,
// with the ink found once: a graph's curve.
void drawPolyline(GraphicsState& g, std::span<const double> xs, std::span<const double> ys, int16_t colour);

}  // namespace calcorra
