// Calcorra's own character glyphs for the graphics screen: 8 x 8 (font 1)
// and 8 x 14 (font 2), for the printable ASCII characters.
#pragma once

#include <cstdint>

namespace calcorra {

// Row "row" of the glyph of "character" in "font" (1 or 2), its leftmost
// pixel in the top bit; 0 for characters without a glyph and rows outside the cell.
uint8_t glyphRow(int16_t font, uint8_t character, int row);
// The cell height of "font": 8 for font 1, 14 for font 2.
int16_t glyphHeight(int16_t font);

}  // namespace calcorra
