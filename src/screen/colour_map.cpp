#include "screen/colour_map.h"

#include <array>
#include <cstddef>

#include "graph/pc_colours.h"

namespace calcorra {

bool noColourWanted(const char* value) { return value != nullptr && value[0] != '\0'; }

ColourMode chooseColourMode(bool hasColours, int colours, int pairs) {
  constexpr int kDirectColours = 1 << 24;
  if (!hasColours) return ColourMode::none;
  if (colours >= 16 && pairs >= 129) {
    if (colours >= kDirectColours) return ColourMode::direct;
    return colours >= 256 ? ColourMode::xterm256 : ColourMode::sixteen;
  }
  if (colours >= 8 && pairs >= 64) return ColourMode::eight;
  return ColourMode::none;
}

namespace {

// The PC colour that stands out on each PC background 0-7: light grey on
// black, blue, red and magenta, black on green, cyan, brown and light grey.
constexpr std::array<int, 8> kContrastOn{7, 7, 0, 0, 7, 7, 0, 0};

constexpr int channel(uint32_t rgb, int shift) { return int(rgb >> shift) & 0xFF; }

// The RGB of xterm colour "index" 16-255: 16-231 the 6 x 6 x 6 cube, 232-255
// the greys from 0x080808 in steps of 10.
constexpr uint32_t xterm256Rgb(int index) {
  constexpr std::array<uint32_t, 6> kCubeLevels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  if (index >= 232) return uint32_t(8 + 10 * (index - 232)) * 0x010101;
  int cube = index - 16;
  return kCubeLevels[cube / 36] << 16 | kCubeLevels[cube / 6 % 6] << 8 | kCubeLevels[cube % 6];
}

constexpr int squaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    int difference = channel(a, shift) - channel(b, shift);
    sum += difference * difference;
  }
  return sum;
}

constexpr int nearestXterm256(uint32_t rgb) {
  int best = 16;
  for (int index = 17; index < 256; ++index)
    if (squaredDistance(xterm256Rgb(index), rgb) < squaredDistance(xterm256Rgb(best), rgb)) best = index;
  return best;
}

constexpr std::array<int, 16> xterm256OfPcColours() {
  std::array<int, 16> colours{};
  for (std::size_t pc = 0; pc < colours.size(); ++pc) colours[pc] = nearestXterm256(kPcColours[pc]);
  return colours;
}

constexpr std::array<int, 16> kXterm256OfPc = xterm256OfPcColours();

// Direct-colour terminfo entries take the numbers below 8 (16 in some) as
// the terminal's own palette, so black is sent as the darkest colour above.
constexpr int32_t directColour(uint32_t rgb) { return rgb == 0 ? 0x010101 : int32_t(rgb); }

// Luminance of PC colour "pc" (Rec. 709 weights, integer).
int brightness(int pc) {
  uint32_t rgb = kPcColours[std::size_t(pc)];
  return 2126 * channel(rgb, 16) + 7152 * channel(rgb, 8) + 722 * channel(rgb, 0);
}

// The terminal colour of PC colour "pc" 0-15 with sixteen colours or more.
int32_t terminalColour(int pc, ColourMode mode) {
  switch (mode) {
    case ColourMode::xterm256: return kXterm256OfPc[std::size_t(pc)];
    case ColourMode::direct: return directColour(kPcColours[std::size_t(pc)]);
    default: return ansiColour(uint8_t(pc));
  }
}

// The PC colour 0-7 that draws "foreground" on "background" with eight
// colours.  A bright foreground on its own base colour (white on light grey)
// would be bold light grey on light grey, which many terminals show as
// light grey: it is drawn in the colour that stands out instead.
int eightColourForeground(int foreground, int background) {
  bool bright = (foreground & 8) != 0;
  return bright && (foreground & 7) == background ? kContrastOn[std::size_t(background)] : foreground & 7;
}

}  // namespace

// Curses numbers its colours in ANSI order.
int16_t cursesColour(int pcColour) { return ansiColour(static_cast<uint8_t>(pcColour & 7)); }

int xterm256Colour(uint32_t rgb) { return nearestXterm256(rgb); }

CellStyle cellStyle(uint8_t attribute, ColourMode mode) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColourMode::sixteen:
    case ColourMode::xterm256:
    case ColourMode::direct:
      style.pair = int16_t(1 + background * 16 + foreground);
      style.foreground = terminalColour(foreground, mode);
      style.background = terminalColour(background, mode);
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
      style.reverse = brightness(background) > brightness(foreground);
      style.bold = !style.reverse && (foreground & 8) != 0;
      break;
  }
  return style;
}

}  // namespace calcorra
