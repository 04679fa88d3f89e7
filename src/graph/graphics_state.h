// The state of the emulated PC graphics layer and its argument forms.
//
// The layer behaves like the PC graphics library the plotter was written
// for: an adapter found by detection (here: configured), BIOS video modes
// with their geometry and colour maps, a world-to-pixel mapping, and a frame
// buffer of pixel values that the display back ends show, with the texts
// drawn into it kept beside it.  All of it lives in one GraphicsState that
// every operation takes by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/program_options.h"  // AdapterKind

namespace calcorra {

// Bits of adapterFlags.
namespace adapter {
inline constexpr uint16_t monoDisplay = 0x0001;
inline constexpr uint16_t colour200 = 0x0002;
inline constexpr uint16_t enhancedColour = 0x0004;
inline constexpr uint16_t vgaColour = 0x0008;
inline constexpr uint16_t mda = 0x0100;
inline constexpr uint16_t cga = 0x0200;
inline constexpr uint16_t ega = 0x0400;
inline constexpr uint16_t vga = 0x0800;
inline constexpr uint16_t hercules = 0x1000;
}  // namespace adapter

// An integer argument that keeps the current value or takes the default.
inline constexpr int16_t DEFAULT_ARG = -14232;  // 0xC868

// Bits of a colour word besides its colour number (low four bits).
namespace colour {
inline constexpr int16_t xorDrawing = 0x2000;
inline constexpr int16_t patterned = 0x0400;  // LINE only: a line pattern is given
}  // namespace colour

// A point argument: a world position (pixels while world mode is off), or
// CURRENT_POINT, which stands for the current point and leaves it unchanged.
struct Point {
  double x = 0.0;
  double y = 0.0;
  bool current = false;
};
// The PC layer marks the current point by the double -275864.312 in place of
// a position; here the marker carries that value in x and says so in "current".
inline constexpr Point CURRENT_POINT{-275864.312, 0.0, true};

// Last-error codes: routine number * 256 + error number.
namespace graphics_error {
inline constexpr uint16_t screenBadArg = 0x0101;
inline constexpr uint16_t screenBadVideo = 0x0102;
inline constexpr uint16_t lineBadArg = 0x0301;
}  // namespace graphics_error

// What the PC layer would have ended the whole program for.  Calcorra keeps
// the program (and the unsaved workspace) and refuses the graph instead.
enum class GraphicsRefusal : uint8_t { none, monochromeCard, noGraphicsMode };

enum class ColourMap : uint8_t { identity, fourColour, twoColour };
// How the adapter holds a pixel, which bounds the values a pixel can take;
// none before the first graphics mode, unlisted for a mode outside the
// geometry table (one pixel).
enum class PixelLayout : uint8_t { none, cga4, cga2, hercules, planes16, planes2, unlisted };

struct PixelRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

// A text that PRINT_TEXT drew, kept beside its pixels so that a display
// too coarse for the glyphs can print the characters instead: its first
// cell's top-left pixel, the font, the ink's pixel value, and the
// characters (a space where nothing is drawn or a clear has covered it).
struct DrawnText {
  int16_t x = 0;
  int16_t y = 0;
  int16_t font = 1;
  uint8_t value = 0;
  std::string characters;
};

struct GraphicsState {
  AdapterKind adapterKind = AdapterKind::vga;  // configuration, read at detection
  uint16_t adapterFlags = 0;                   // 0: not yet detected
  uint8_t modeClass = 255;                     // 0..5; 255 before the first SCREEN
  int16_t videoMode = 0;                       // the BIOS mode in effect

  // Geometry of the last graphics mode loaded; a mode without an entry in the
  // geometry table is 1 x 1.  No layout exists before the first graphics mode.
  int16_t width = 1;
  int16_t height = 1;
  ColourMap colourMap = ColourMap::identity;
  PixelLayout layout = PixelLayout::none;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(1, 0);  // width * height, row by row
  PixelRect view;

  bool worldMode = false;
  double sx = 0.0;  // pixels per world unit, signed
  double sy = 0.0;
  double ox = 0.0;  // pixel position of world (0, 0), whole, not bound to 16 bits
  double oy = 0.0;  // (NaN or infinite for a window of zero or infinite size)

  int16_t currentX = 0;  // current point: pixel position and world position
  int16_t currentY = 0;
  double currentWorldX = 0.0;
  double currentWorldY = 0.0;
  int16_t textX = 0;  // top-left corner of the next character
  int16_t textY = 0;

  int16_t foreground = 7;
  int16_t clearValue = 0;
  int16_t textColour = 7;  // the text attribute of the PC layer
  int16_t font = 1;
  int16_t fontHeight = 8;
  std::vector<DrawnText> texts;  // in the order drawn, the latest on top
  std::string keyLine;  // what a display writes under the picture; empty: the plotter's keys

  // EGA/VGA palette registers (PC colour shown for each pixel value) and the
  // CGA colour select register of mode 4 (background, palette, intensity).
  std::array<uint8_t, 16> paletteRegisters{};
  uint8_t cgaBackground = 0;
  uint8_t cgaPalette = 1;
  bool cgaIntensity = true;

  uint16_t lastError = 0;
  GraphicsRefusal refusal = GraphicsRefusal::none;
};

}  // namespace calcorra
