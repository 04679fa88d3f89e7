// PNG files of the frames a graph shows (CALCORRA_GRAPH_PNG), for tests,
// batch mode and export.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graphics_state.h"

namespace calcorra {

// The file of frame "number" (from 1) for the path "base": "graph.png"
// gives "graph-001.png", "graph-002.png", ...; a base that does not end in
// ".png" gets "-001.png" appended.
std::string pngFramePath(std::string_view base, int number);

// One colour of a PNG's palette: 0xRRGGBB, or transparent.
struct PaletteEntry {
  uint32_t rgb = 0;
  bool transparent = false;
};

// A picture of "width" x "height" palette indices, one a byte row by row,
// as a PNG with "palette" (at most 256 entries), in as few bits a pixel as
// the palette's size allows.  Empty when it cannot be encoded.
std::string encodeIndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<PaletteEntry>& palette);

// The frame buffer of "g" as a PNG with a 4-bit palette: each pixel's index
// is its pixel value, and palette entry i the PC colour that the mode shows
// for value i.  Empty when it cannot be encoded.
std::string encodePngFrame(const GraphicsState& g);

// Writes encodePngFrame(g) to "path" as a new file renamed into place,
// replacing a symbolic link there rather than writing through it; false
// when it cannot be written or something other than a file or a link is
// in the way.
bool writePngFrame(const GraphicsState& g, const std::string& path);

}  // namespace calcorra
