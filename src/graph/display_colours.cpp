#include "graph/display_colours.h"

#include "graph/graphics_modes.h"

namespace calcorra {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in
// ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<uint8_t, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// The most common colour of "counts" other than "background", or "background".
uint8_t dominantColour(const std::array<int, 16>& counts, uint8_t background) {
  uint8_t best = background;
  int bestCount = 0;
  for (int colour = 0; colour < 16; ++colour) {
    if (colour == background || counts[colour] <= bestCount) continue;
    best = static_cast<uint8_t>(colour);
    bestCount = counts[colour];
  }
  return best;
}

}  // namespace

uint8_t ansiColour(uint8_t pc) { return static_cast<uint8_t>(kAnsiOfPc[pc & 7] + (pc & 8)); }

std::array<uint8_t, 16> displayedPalette(const GraphicsState& g) {
  std::array<uint8_t, 16> palette{};
  for (int value = 0; value < 16; ++value) palette[value] = displayedColour(g, static_cast<uint8_t>(value));
  return palette;
}

std::vector<uint8_t> shrinkFrame(const GraphicsState& g, int columns, int rows, uint8_t background) {
  std::array<uint8_t, 16> palette = displayedPalette(g);
  std::vector<uint8_t> cells(size_t(columns) * size_t(rows), background);
  for (int row = 0; row < rows; ++row) {
    int y0 = row * g.height / rows, y1 = (row + 1) * g.height / rows;
    for (int column = 0; column < columns; ++column) {
      int x0 = column * g.width / columns, x1 = (column + 1) * g.width / columns;
      std::array<int, 16> counts{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[palette[g.pixels[size_t(y) * g.width + x] & 15]];
      cells[size_t(row) * columns + column] = dominantColour(counts, background);
    }
  }
  return cells;
}

}  // namespace calcorra
