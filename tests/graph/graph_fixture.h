// Helpers for the graphics tests: screens in a known mode, pixel queries,
// and a display that records frames and answers keys from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "graph/glyphs.h"
#include "graph/graphics_modes.h"
#include "graph/plotter.h"
#include "graph/world_drawing.h"

namespace calcorra::testing {

// A state on "kind" after SCREEN("mode").
inline GraphicsState screenIn(AdapterKind kind, int16_t mode) {
  GraphicsState g;
  g.adapterKind = kind;
  SCREEN(g, mode);
  return g;
}

// VGA in mode 12h (640 x 480, 16 colours) with world units equal to pixels:
// world (x, y) is pixel (x, y).
inline GraphicsState vgaPixelWorld() {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_WINDOW(g, 640, 480, 0, 0, 1, 1);
  return g;
}

inline uint8_t pixelAt(const GraphicsState& g, int x, int y) {
  return g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
}

inline int countPixels(const GraphicsState& g, uint8_t value) {
  int count = 0;
  for (uint8_t pixel : g.pixels) count += pixel == value;
  return count;
}

// The positions of the pixels that are not 0, as (x, y) pairs in row order.
inline std::vector<std::pair<int, int>> setPixels(const GraphicsState& g) {
  std::vector<std::pair<int, int>> positions;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (pixelAt(g, x, y) != 0) positions.push_back({x, y});
  return positions;
}

// Reads "length" characters of the 8 x 8 font drawn in pixel value "ink"
// with the first cell's top-left corner at (x0, y0): each cell is the
// character whose glyph pixels are exactly the cell's "ink" pixels, or '?'.
inline std::string readText(const GraphicsState& g, int x0, int y0, int length, uint8_t ink) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    char found = '?';
    for (int c = 32; c <= 126 && found == '?'; ++c) {
      bool same = true;
      for (int row = 0; row < 8 && same; ++row)
        for (int column = 0; column < 8 && same; ++column) {
          int x = x0 + 8 * i + column, y = y0 + row;
          bool inked = x >= 0 && y >= 0 && x < g.width && y < g.height && pixelAt(g, x, y) == ink;
          same = inked == ((glyphRow(1, uint8_t(c), row) & (0x80 >> column)) != 0);
        }
      if (same) found = char(c);
    }
    text += found;
  }
  return text;
}

// A GraphDisplay that keeps a copy of every frame shown, returns scripted
// keys, Enter once they run out, and stops a pass where the script says.
class RecordingDisplay : public GraphDisplay {
 public:
  std::vector<GraphicsState> frames;
  std::deque<int16_t> keys;
  int keysRead = 0;
  int stopAt = -1;  // the next pass is stopped before this point (-1: never)
  int passesEnded = 0;

  explicit RecordingDisplay(std::deque<int16_t> script = {}) : keys(std::move(script)) {}

  void show(const GraphicsState& g) override { frames.push_back(g); }
  int16_t readKey() override {
    ++keysRead;
    if (keys.empty()) return 13;
    int16_t next = keys.front();
    keys.pop_front();
    return next;
  }
  bool workGoesOn(int done, int /*total*/) override { return stopAt < 0 || done < stopAt; }
  void workEnded() override {
    stopAt = -1;
    ++passesEnded;
  }
};

}  // namespace calcorra::testing
