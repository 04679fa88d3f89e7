// PC text attributes as terminal colours.
//
// A PC attribute byte is background * 16 + foreground: foreground 0-15
// (8-15 the bright forms), background 0-7 in bits 4-6, bit 7 blink.  The
// PC's colour order differs from curses' (PC 1 is blue, curses 1 red).
#pragma once

#include <cstdint>

namespace calcorra {

// How many colours the terminal can show, and so how attributes map.
enum class ColourMode {
  none,     // no colours: bright as bold, a coloured background as reverse
  eight,    // 8 colours, 64 pairs: bright foregrounds as bold (on their
            // own base colour in a colour that stands out)
  sixteen,  // 16 colours or more, at least 129 pairs
};

// The mode for a terminal that has "colours" colours and "pairs" pairs.
ColourMode chooseColourMode(bool hasColours, int colours, int pairs);

// The curses colour number of PC colour "pcColour" 0-7.
int16_t cursesColour(int pcColour);

// How one attribute byte is shown: the colour pair with its two curses
// colours, and the video attributes to add.
struct CellStyle {
  int16_t pair = 0;
  int16_t foreground = 0;
  int16_t background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The style of "attribute" in "mode".  In sixteen-colour mode the pair is
// 1 + background * 16 + foreground; in eight-colour mode it is
// (background * 8 + foreground) ^ 7, so light grey on black is the fixed
// pair 0, for the foreground as drawn: a bright foreground on its own base
// colour (white on light grey, light blue on blue) is drawn bold in the
// colour that stands out on that background, light grey or black.
CellStyle cellStyle(uint8_t attribute, ColourMode mode);

}  // namespace calcorra
