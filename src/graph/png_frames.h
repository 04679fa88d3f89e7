// PNG files of the frames a graph shows (CALCORRA_GRAPH_PNG), for tests,
// batch mode and export.
#pragma once

#include <string>
#include <string_view>

#include "graph/graphics_state.h"

namespace calcorra {

// The file of frame "number" (from 1) for the path "base": "graph.png"
// gives "graph-001.png", "graph-002.png", ...; a base that does not end in
// ".png" gets "-001.png" appended.
std::string pngFramePath(std::string_view base, int number);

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
