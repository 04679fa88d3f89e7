// Graphics modes and adapters: adapter detection, SCREEN, GET_PARAM and
// SET_COLOR of the emulated PC graphics layer, and the colours its modes show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graph/graphics_state.h"

namespace calcorra {

// The adapterFlags that detection finds for "kind" (0 for none).
uint16_t detectedAdapterFlags(AdapterKind kind);
// The adapter kind called "name" ("vga", "ega-mono", ...), if any.
std::optional<AdapterKind> adapterKindNamed(std::string_view name);

// Selects a video mode from the argument "mode" (a class, an explicit BIOS
// mode, or DEFAULT_ARG for the current class).  Returns 1, or 0 with
// lastError set and nothing changed; on a monochrome display card it sets
// the refusal instead.
int16_t SCREEN(GraphicsState& g, int16_t mode);
// Copies state word "number" (27 pixel width, 26 pixel height) into "word"
// when "access" is 1 (reading) and returns 1; anything else returns 0 and
// leaves "word" alone.
int16_t GET_PARAM(const GraphicsState& g, int16_t access, int16_t number, int16_t& word);
// Sets the foreground colour and, by the rules of the mode in effect, the
// background (CGA background or palette register 0) and the CGA palette.
// DEFAULT_ARG keeps a value.
void SET_COLOR(GraphicsState& g, int16_t foreground, int16_t background, int16_t palette);

// The pixel value that colour number "number" (low four bits used) gives
// through the colour map of the mode in effect.
uint8_t mapColour(const GraphicsState& g, int16_t number);
// The largest pixel value the layout can hold, as a bit mask (inline: the
// drawing asks for it at every pixel).
inline uint8_t pixelMask(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::cga4: return 3;
    case PixelLayout::cga2:
    case PixelLayout::hercules:
    case PixelLayout::planes2: return 1;
    default: return 15;
  }
}
// The PC colour (0..15) that the display shows for pixel value "value":
// through the palette registers, the CGA colour select register, or the
// fixed white-on-black of the two-colour CGA and Hercules modes.
uint8_t displayedColour(const GraphicsState& g, uint8_t value);

}  // namespace calcorra
