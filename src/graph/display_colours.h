// The colours that reach the user: the frame buffer seen through the mode's
// palette, and a frame shrunk to a coarser grid for terminals that show
// symbols.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graph/graphics_state.h"
#include "graph/pc_colours.h"

namespace calcorra {

// The PC colour shown for each pixel value 0..15 of the mode in effect.
std::array<uint8_t, 16> displayedPalette(const GraphicsState& g);

// The most common colour of "counts", "preferred" on a tie with it and the
// lower colour on any other tie.
uint8_t mostCommonColour(const std::array<int, 16>& counts, uint8_t preferred);

// The frame as PC colours, "columns" x "rows" cells: each cell covers its
// share of the frame's pixels (at least the pixel it starts in, so that a
// grid finer than the frame repeats pixels) and takes their most common
// colour other than "background" (the lower colour on a tie), or
// "background" when it has none.  Thin lines so keep their colour however
// far the frame shrinks.
std::vector<uint8_t> shrinkFrame(const GraphicsState& g, int columns, int rows, uint8_t background);

}  // namespace calcorra
