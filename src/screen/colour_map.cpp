#include "screen/colour_map.h"

#include <array>

#include "graph/pc_colours.h"

namespace calcorra {

ColourMode chooseColourMode(bool hasColours, int colours, int pairs) {
  if (!hasColours) return ColourMode::none;
  if (colours >= 16 && pairs >= 129) return ColourMode::sixteen;
  if (colours >= 8 && pairs >= 64) return ColourMode::eight;
  return ColourMode::none;
}

// The PC colour that stands out on each PC background 0-7: light grey on
// black, blue, red and magenta, black on green, cyan, brown and light grey.
static constexpr std::array<int, 8> kContrastOn{7, 7, 0, 0, 7, 7, 0, 0};

// Curses numbers its colours in ANSI order.
int16_t cursesColour(int pcColour) { return ansiColour(static_cast<uint8_t>(pcColour & 7)); }

// The PC colour 0-7 that draws "foreground" on "background" with eight
// colours.  A bright foreground on its own base colour (white on light grey)
// would be bold light grey on light grey, which many terminals show as
// light grey: it is drawn in the colour that stands out instead.
static int eightColourForeground(int foreground, int background) {
  bool bright = (foreground & 8) != 0;
  return bright && (foreground & 7) == background ? kContrastOn[background] : foreground & 7;
}

CellStyle cellStyle(uint8_t attribute, ColourMode mode) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColourMode::sixteen:
      style.pair = int16_t(1 + background * 16 + foreground);
      style.foreground = int16_t(cursesColour(foreground) + (foreground & 8));
      style.background = cursesColour(background);
      break;
    case ColourMode::eight: {
      int drawn = eightColourForeground(foreground, background);
      style.pair = int16_t((background * 8 + drawn) ^ 7);
      style.foreground = cursesColour(drawn);
      style.background = cursesColour(background);
      style.bold = (foreground & 8) != 0;
      break;
    }
    case ColourMode::none:
      style.bold = (foreground & 8) != 0;
      style.reverse = background != 0;
      break;
  }
  return style;
}

}  // namespace calcorra
