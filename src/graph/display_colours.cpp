/*
 * Turns frame buffer values into the colours the user sees. A shrink looks up the palette once,
 * tallies displayed colours for each cell and fills the cell with the winner.
 */
#include "graph/display_colours.h"

#include <algorithm>

#include "graph/graphics_modes.h"

namespace calcorra {

std::array<uint8_t, 16> displayedPalette(const GraphicsState& g) {
  std::array<uint8_t, 16> palette{};
  for (int value = 0; value < 16; ++value) palette[value] = displayedColour(g, static_cast<uint8_t>(value));
  return palette;
}

uint8_t mostCommonColour(const std::array<int, 16>& counts, uint8_t preferred) {
  uint8_t best = preferred;
  for (int colour = 0; colour < 16; ++colour)
    if (counts[colour] > counts[best]) best = static_cast<uint8_t>(colour);
  return best;
}

std::vector<uint8_t> shrinkFrame(const GraphicsState& g, int columns, int rows, uint8_t background) {
  std::array<uint8_t, 16> palette = displayedPalette(g);
  std::vector<uint8_t> cells(size_t(columns) * size_t(rows), background);
  for (int row = 0; row < rows; ++row) {
    // With 2 rows over a height of 1, row 0 would span 0..0; the maximum makes it 0..1, so no cell
    // is left without a pixel.
    int y0 = row * g.height / rows, y1 = std::max((row + 1) * g.height / rows, y0 + 1);
    for (int column = 0; column < columns; ++column) {
      int x0 = column * g.width / columns, x1 = std::max((column + 1) * g.width / columns, x0 + 1);
      std::array<int, 16> counts{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[palette[g.pixels[size_t(y) * g.width + x] & 15]];
      // At a count of zero the background wins only when the other counts are zero too. It indexes
      // the tally, so it must be 0..15.
      counts[background] = 0;
      cells[size_t(row) * columns + column] = mostCommonColour(counts, background);
    }
  }
  return cells;
}

}  // namespace calcorra
