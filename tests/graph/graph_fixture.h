// Helpers for the graphics tests: screens in a known mode, pixel queries,
// and a display that records frames and answers keys from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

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
