// The colours that reach the user: the 16 PC colours as a PC shows them,
// the frame buffer seen through the mode's palette, and a frame shrunk to a
// coarser grid for terminals that show symbols.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graph/graphics_state.h"

namespace calcorra {

// RGB (0xRRGGBB) of the PC colours 0..15.
inline constexpr std::array<uint32_t, 16> kPcColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The terminal's ANSI colour index of PC colour "pc" (the orders of blue and
// red differ; 8..15 are the bright forms).
uint8_t ansiColour(uint8_t pc);

// The PC colour shown for each pixel value 0..15 of the mode in effect.
std::array<uint8_t, 16> displayedPalette(const GraphicsState& g);

// The frame as PC colours, "columns" x "rows" cells: each cell covers its
// share of the frame's pixels and takes their most common colour other than
// "background" (the lower colour on a tie), or "background" when it has
// none.  Thin lines so keep their colour however far the frame shrinks.
std::vector<uint8_t> shrinkFrame(const GraphicsState& g, int columns, int rows, uint8_t background);

}  // namespace calcorra
