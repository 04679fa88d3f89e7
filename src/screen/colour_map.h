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
  none,      // no colours: bold and reverse by the brightness of the two
  eight,     // 8 colours, 64 pairs: bright foregrounds as bold (on their
             // own base colour in a colour that stands out)
  sixteen,   // 16 colours, at least 129 pairs: the terminal's own palette
  xterm256,  // 256 colours: the PC's RGB as the nearest of colours 16-255
  direct,    // direct colour (terminfo's RGB): the PC's RGB itself
};

// Whether the NO_COLOR variable, "value" (null when unset), asks for no
// colours: any value but the empty one does.
bool noColourWanted(const char* value);

// The mode for a terminal that has "colours" colours and "pairs" pairs.
// Curses sends only the colours its terminfo entry describes, so their
// count decides, not what COLORTERM claims.
ColourMode chooseColourMode(bool hasColours, int colours, int pairs);

// The curses colour number of PC colour "pcColour" 0-7.
int16_t cursesColour(int pcColour);

// The one of xterm's 256 colours nearest to "rgb" (0xRRGGBB), from 16 to
// 255: the 6 x 6 x 6 cube and the grey ramp, whose RGB are the same in
// every terminal, unlike 0-15, which are the user's own palette.
int xterm256Colour(uint32_t rgb);

// How one attribute byte is shown: the colour pair with its two curses
// colours, and the video attributes to add.
struct CellStyle {
  int16_t pair = 0;
  int32_t foreground = 0;
  int32_t background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The style of "attribute" in "mode".  With sixteen colours or more the
// pair is 1 + background * 16 + foreground; in eight-colour mode it is
// (background * 8 + foreground) ^ 7, so light grey on black is the fixed
// pair 0, for the foreground as drawn: a bright foreground on its own base
// colour (white on light grey, light blue on blue) is drawn bold in the
// colour that stands out on that background, light grey or black.  With no
// colours a background brighter than its foreground is shown reversed, and
// a bright foreground that is the brighter one in bold.
CellStyle cellStyle(uint8_t attribute, ColourMode mode);

}  // namespace calcorra
