#include "graph/plot_trace.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "formula/user_interface.h"
#include "graph/graphics_modes.h"
#include "graph/world_drawing.h"
#include "io/format.h"

namespace calcorra {

namespace {

// The colours tried for the curves after the first, bright ones first.
constexpr std::array<int16_t, 15> kCurveColours{14, 10, 12, 13, 9, 15, 11, 7, 6, 2, 4, 5, 3, 8, 1};
// The colours tried for the cursor.
constexpr std::array<int16_t, 4> kCursorColours{15, 14, 12, 10};
// The dash pattern of each round of colours: solid, dashes, short dashes,
// dash-dot, dots, sparse dashes.
constexpr std::array<uint16_t, 6> kRoundPatterns{kSolidCurve, 0xFF00, 0xCCCC, 0xFF18, 0xAAAA, 0xF000};

constexpr int kLegendMargin = 4;      // pixels between the legend and the screen's edges
constexpr int kLegendMinLineHeight = 10;  // an 8-pixel glyph and a gap
constexpr int kSymbolRows = 24;  // a 25-row terminal's symbol picture, over its key line
constexpr int kSampleCells = 3;       // a 16-pixel sample of the line and a space
constexpr int kSampleWidth = 16;
constexpr int kCrossArm = 3;

constexpr std::string_view kNextCurveKeys = "  Tab: next curve  Enter: back";
constexpr std::string_view kBackKey = "  Enter: back";

uint8_t shownColour(const GraphicsState& g, int16_t colour) { return displayedColour(g, mapColour(g, colour)); }

uint8_t shownBackground(const GraphicsState& g) { return displayedColour(g, uint8_t(g.clearValue)); }

// Runs "draw" with world units equal to pixels, then puts the world window back.
template <typename Draw>
void inPixelUnits(GraphicsState& g, Draw draw) {
  double sx = g.sx, sy = g.sy, ox = g.ox, oy = g.oy;
  bool worldMode = g.worldMode;
  SET_WINDOW(g, g.width, g.height, 0, 0, 1, 1);
  draw();
  g.sx = sx;
  g.sy = sy;
  g.ox = ox;
  g.oy = oy;
  g.worldMode = worldMode;
}

int inkedPixels(const GraphicsState& g, PixelRect box) {
  int count = 0;
  for (int y = std::max<int>(box.top, 0); y <= std::min<int>(box.bottom, g.height - 1); ++y)
    for (int x = std::max<int>(box.left, 0); x <= std::min<int>(box.right, g.width - 1); ++x)
      count += g.pixels[size_t(y) * size_t(g.width) + size_t(x)] != g.clearValue;
  return count;
}

PixelRect boxAt(int left, int top, int width, int height) {
  return {int16_t(left), int16_t(top), int16_t(left + width - 1), int16_t(top + height - 1)};
}

// The sample of a curve's line: "pattern" over 16 pixel columns.
void drawSample(GraphicsState& g, int left, int row, CurveInk ink) {
  for (int i = 0; i < kSampleWidth; ++i)
    if (patternDraws(ink.pattern, i)) PLOT_POINT(g, {double(left + i), double(row)}, ink.colour);
}

}  // namespace

bool patternDraws(uint16_t pattern, int i) { return (pattern >> (15 - i % 16)) & 1; }

std::vector<CurveInk> curveInks(const GraphicsState& g, int16_t first, int count) {
  std::vector<int16_t> colours{first};
  for (int16_t colour : kCurveColours) {
    uint8_t shown = shownColour(g, colour);
    bool distinct = std::none_of(colours.begin(), colours.end(), [&](int16_t c) { return shownColour(g, c) == shown; });
    if (distinct && shown != shownBackground(g)) colours.push_back(colour);
  }
  std::vector<CurveInk> inks;
  for (int i = 0; i < count; ++i) {
    size_t round = size_t(i) / colours.size();
    inks.push_back({colours[size_t(i) % colours.size()], kRoundPatterns[round % kRoundPatterns.size()]});
  }
  return inks;
}

int16_t cursorColour(const GraphicsState& g, int16_t curveColour) {
  for (int16_t colour : kCursorColours) {
    uint8_t shown = shownColour(g, colour);
    if (shown != shownBackground(g) && shown != shownColour(g, curveColour)) return colour;
  }
  return int16_t(curveColour | colour::xorDrawing);
}

LegendCorner legendCorner(const GraphicsState& g, PixelRect topRight, PixelRect bottomLeft) {
  return inkedPixels(g, bottomLeft) < inkedPixels(g, topRight) ? LegendCorner::bottomLeft : LegendCorner::topRight;
}

void drawLegend(GraphicsState& g, std::span<const LegendEntry> entries) {
  if (entries.empty()) return;
  size_t room = size_t(std::max(g.width / 16 - kSampleCells, 1));  // half the screen's cells
  size_t longest = 0;
  for (const LegendEntry& entry : entries) longest = std::max(longest, std::min(entry.text.size(), room));
  // A line for each row of symbols, so that each text keeps a row of its own there.
  int lineHeight = std::max(kLegendMinLineHeight, g.height / kSymbolRows);
  int width = 8 * (kSampleCells + int(longest));
  int height = lineHeight * int(entries.size()) - (lineHeight - 8);
  PixelRect topRight = boxAt(g.width - kLegendMargin - width, kLegendMargin, width, height);
  PixelRect bottomLeft = boxAt(kLegendMargin, g.height - kLegendMargin - height, width, height);
  PixelRect box = legendCorner(g, topRight, bottomLeft) == LegendCorner::topRight ? topRight : bottomLeft;
  inPixelUnits(g, [&] {
    int top = box.top;
    for (const LegendEntry& entry : entries) {
      drawSample(g, box.left, top + 3, entry.ink);
      double textLeft = box.left + 8 * kSampleCells;
      PRINT_TEXT(g, {textLeft, double(top)}, entry.ink.colour, std::string_view(entry.text).substr(0, room));
      top += lineHeight;
    }
  });
}

bool moveTrace(TraceCursor& cursor, int16_t key, int columns, int curves) {
  if (key == key::left || key == '<') cursor.column = std::max(cursor.column - 1, 0);
  else if (key == key::right || key == '>') cursor.column = std::min(cursor.column + 1, std::max(columns - 1, 0));
  else if (key == key::tab) cursor.curve = curves > 0 ? (cursor.curve + 1) % curves : 0;
  else return false;
  cursor.shown = true;
  return true;
}

std::string traceKeyLine(const Settings& settings, double x, std::optional<double> y, bool severalCurves) {
  std::string line = "x=";
  formatNumber(line, x, false, settings);
  if (y) {
    line += " y=";
    formatNumber(line, *y, false, settings);
  } else {
    line += " y: no value (math error)";
  }
  line += severalCurves ? kNextCurveKeys : kBackKey;
  return line;
}

void drawTraceCursor(GraphicsState& g, double x, std::optional<double> y, int16_t colour) {
  PixelPoint at = worldPixel(g, {x, y.value_or(0.0)});
  at.x = std::clamp(at.x, g.view.left, g.view.right);  // the last point lies on xmax, one pixel beyond the edge
  bool onScreen = y && at.y >= g.view.top && at.y <= g.view.bottom;
  inPixelUnits(g, [&] {
    double px = at.x, py = at.y;
    if (onScreen) {
      LINE(g, {px - kCrossArm, py}, {px + kCrossArm, py}, colour, 0);
      LINE(g, {px, py - kCrossArm}, {px, py + kCrossArm}, colour, 0);
    } else {
      LINE(g, {px, double(g.view.top)}, {px, double(g.view.bottom)}, int16_t(colour | colour::patterned), 0, 0xCCCC);
    }
  });
}

}  // namespace calcorra
