#include "graph/world_drawing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "graph/glyphs.h"
#include "graph/graphics_modes.h"

namespace calcorra {

namespace {

constexpr int kMaxTextLength = 200;
constexpr int kCellWidth = 8;
constexpr size_t kMaxDrawnTexts = 64;  // far more than a frame of the plotter holds

// A resolved colour word: the pixel value and how it meets the old pixel.
struct Ink {
  uint8_t value;
  bool exclusiveOr;
  bool patterned;
};

Ink inkOf(const GraphicsState& g, int16_t word, int16_t fallback) {
  if (word == DEFAULT_ARG) word = fallback;
  return {mapColour(g, word), (word & colour::xorDrawing) != 0, (word & colour::patterned) != 0};
}

int16_t saturate16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

bool insideView(const PixelRect& view, int32_t x, int32_t y) {
  return x >= view.left && x <= view.right && y >= view.top && y <= view.bottom;
}

bool insideView(const GraphicsState& g, int32_t x, int32_t y) { return insideView(g.view, x, y); }

bool textModeInEffect(const GraphicsState& g) { return g.modeClass == 0; }

// An ink made ready to write pixels of the frame buffer: what setPixel
// checks for every pixel that does not depend on the pixel, found once for
// a whole line or glyph.  (Kept apart from the state, so that the writes
// of pixels cannot change it.)
struct Pen {
  GraphicsState& g;
  bool drawable;  // a graphics mode is set and in effect
  uint8_t* pixels;
  int32_t width, height;
  uint8_t value;  // the ink's value within the layout's mask
  uint8_t mask;
  bool exclusiveOr;
};

Pen penFor(GraphicsState& g, Ink ink) {
  uint8_t mask = pixelMask(g.layout);
  return {g,           g.layout != PixelLayout::none && !textModeInEffect(g),
          g.pixels.data(), g.width, g.height, uint8_t(ink.value & mask), mask, ink.exclusiveOr};
}

// Writes one pixel of the view.  Before the first graphics mode there is no
// frame buffer to write: the graph is refused.
inline void setPixel(const Pen& pen, int32_t x, int32_t y) {
  if (!pen.drawable) {
    if (pen.g.layout == PixelLayout::none) pen.g.refusal = GraphicsRefusal::noGraphicsMode;
    return;
  }
  if (x < 0 || y < 0 || x >= pen.width || y >= pen.height) return;
  uint8_t& pixel = pen.pixels[size_t(y) * size_t(pen.width) + size_t(x)];
  pixel = pen.exclusiveOr ? uint8_t((pixel ^ pen.value) & pen.mask) : pen.value;
}

void setPixel(GraphicsState& g, int32_t x, int32_t y, Ink ink) { setPixel(penFor(g, ink), x, y); }

// The layer's rounding without a bound: v + 0.5 for a positive v, v - 0.5
// otherwise, fraction cut off.  From 2^52 on every double is whole already
// (and adding the half could round it to the next even one).  NaN and the
// infinities stay as they are.
double roundWhole(double v) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2^52
  if (!(std::fabs(v) < kAllWhole)) return v;
  return std::trunc(v > 0 ? v + 0.5 : v - 0.5);
}

// A whole pixel position brought into 16 bits: saturated, NaN to -32768,
// far off every screen.
int16_t toPixel(double whole) {
  if (std::isnan(whole)) return INT16_MIN;
  return static_cast<int16_t>(std::clamp(whole, double(INT16_MIN), double(INT16_MAX)));
}

// World position to pixel: the origin's pixel and the rounded term are
// added unbounded, so that every point whose pixel fits 16 bits is exact
// however far off the screen world (0, 0) lies.
int16_t pixelX(const GraphicsState& g, double x) {
  return g.worldMode ? toPixel(g.ox + roundWhole(x * g.sx)) : roundToPixel(x);
}

int16_t pixelY(const GraphicsState& g, double y) {
  return g.worldMode ? toPixel(g.oy + roundWhole(y * g.sy)) : roundToPixel(y);
}

// Makes "point" the current point unless it is CURRENT_POINT.  (Inline, as
// clipAxis and drawLine: a graph draws a line for every column.)
[[gnu::always_inline]] inline void moveCurrentPoint(GraphicsState& g, Point point) {
  if (point.current) return;
  g.currentWorldX = point.x;
  g.currentWorldY = point.y;
  g.currentX = pixelX(g, point.x);
  g.currentY = pixelY(g, point.y);
}

// round(a * b / c) with halves away from zero; c != 0.  The product of two
// 17-bit coordinate differences needs more than 32 bits.
int32_t scaledMove(int32_t a, int32_t b, int32_t c) {
  int64_t numerator = int64_t(a) * b;
  int64_t magnitude = (2 * std::llabs(numerator) + std::llabs(c)) / (2 * std::llabs(c));
  return static_cast<int32_t>(((numerator < 0) != (c < 0)) ? -magnitude : magnitude);
}

// Clips the segment's coordinates "a" along one axis to low..high, moving
// the other coordinates "b" towards the other end.  False when the segment
// lies wholly outside.
[[gnu::always_inline]] inline bool clipAxis(int32_t& a1, int32_t& b1, int32_t& a2, int32_t& b2, int32_t low,
                                            int32_t high) {
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  if (a2 < low || a1 > high) return false;
  if (a1 < low) {
    b1 += scaledMove(b2 - b1, low - a1, a2 - a1);
    a1 = low;
  }
  if (a2 > high) {
    b2 -= scaledMove(b2 - b1, a2 - high, a2 - a1);
    a2 = high;
  }
  return true;
}

// Rotates the pattern left by one bit; true when the bit that left the top was set.
bool nextPatternBit(uint16_t& pattern) {
  bool top = (pattern & 0x8000) != 0;
  pattern = static_cast<uint16_t>((pattern << 1) | (top ? 1 : 0));
  return top;
}

// Steps the pixels from (x1, y1) to (x2, y2) by Bresenham's algorithm:
// shallow lines left to right, steep lines top to bottom.
void stepLine(GraphicsState& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Ink ink,
              uint16_t pattern) {
  bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int32_t major = x2 - x1;
  int32_t minor = std::abs(y2 - y1);
  int32_t minorStep = y2 > y1 ? 1 : -1;
  int32_t decision = 2 * minor - major;
  const Pen pen = penFor(g, ink);
  for (int32_t x = x1, y = y1; x <= x2; ++x) {
    if (nextPatternBit(pattern)) steep ? setPixel(pen, y, x) : setPixel(pen, x, y);
    if (decision < 0) {
      decision += 2 * minor;
    } else {
      decision += 2 * (minor - major);
      y += minorStep;
    }
  }
}

// Sets pixels x1..x2 of row y in "ink".
void fillRun(GraphicsState& g, int32_t x1, int32_t x2, int32_t y, Ink ink) {
  if (ink.exclusiveOr || g.layout == PixelLayout::none || textModeInEffect(g)) {
    const Pen pen = penFor(g, ink);
    for (int32_t x = x1; x <= x2; ++x) setPixel(pen, x, y);
    return;
  }
  // Plain ink replaces the run's pixels: one fill of the part inside the frame.
  int32_t from = std::max<int32_t>(x1, 0), to = std::min<int32_t>(x2, g.width - 1);
  if (y < 0 || y >= g.height || from > to) return;
  auto row = g.pixels.begin() + ptrdiff_t(y) * g.width;
  std::fill(row + from, row + to + 1, static_cast<uint8_t>(ink.value & pixelMask(g.layout)));
}

// Sets pixels y1..y2 of column x in "ink", each as setPixel sets it.
void fillColumn(GraphicsState& g, int32_t x, int32_t y1, int32_t y2, Ink ink) {
  const Pen pen = penFor(g, ink);
  for (int32_t y = y1; y <= y2; ++y) setPixel(pen, x, y);
}

// Style 0.  Solid horizontal and vertical lines are runs clipped to the
// view; every other line is clipped against the left and right, then the
// top and bottom edges, and stepped.
[[gnu::always_inline]] inline void drawLine(GraphicsState& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            Ink ink, uint16_t pattern) {
  const PixelRect& v = g.view;
  if (pattern == 0xFFFF && y1 == y2) {
    if (y1 >= v.top && y1 <= v.bottom)
      fillRun(g, std::max<int32_t>(std::min(x1, x2), v.left), std::min<int32_t>(std::max(x1, x2), v.right), y1, ink);
    return;
  }
  if (pattern == 0xFFFF && x1 == x2) {
    if (x1 >= v.left && x1 <= v.right)
      fillColumn(g, x1, std::max<int32_t>(std::min(y1, y2), v.top), std::min<int32_t>(std::max(y1, y2), v.bottom), ink);
    return;
  }
  if (!clipAxis(x1, y1, x2, y2, v.left, v.right)) return;
  if (!clipAxis(y1, x1, y2, x2, v.top, v.bottom)) return;
  stepLine(g, x1, y1, x2, y2, ink, pattern);
}

// The part of character "index"'s cell of "text" that lies in "rect"; empty
// (left > right) when none does.
PixelRect cellWithin(const DrawnText& text, int index, const PixelRect& rect) {
  int32_t left = text.x + kCellWidth * index, top = text.y;
  return {saturate16(std::max<int32_t>(left, rect.left)), saturate16(std::max<int32_t>(top, rect.top)),
          saturate16(std::min<int32_t>(left + kCellWidth - 1, rect.right)),
          saturate16(std::min<int32_t>(top + glyphHeight(text.font) - 1, rect.bottom))};
}

bool isEmpty(const PixelRect& r) { return r.left > r.right || r.top > r.bottom; }

bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool allSpaces(const DrawnText& text) { return text.characters.find_first_not_of(' ') == std::string::npos; }

// Forgets the characters of the drawn texts whose cells "rect" fills over
// (as far as they lie in the frame), and the texts left without any.
void coverTexts(GraphicsState& g, const PixelRect& rect) {
  const PixelRect frame{0, 0, saturate16(g.width - 1), saturate16(g.height - 1)};
  for (DrawnText& text : g.texts)
    for (size_t i = 0; i < text.characters.size(); ++i) {
      PixelRect shown = cellWithin(text, int(i), frame);
      if (isEmpty(shown) || contains(rect, shown)) text.characters[i] = ' ';
    }
  std::erase_if(g.texts, allSpaces);
}

bool hasGlyph(int16_t font, uint8_t character) {
  for (int row = 0; row < glyphHeight(font); ++row)
    if (glyphRow(font, character, row) != 0) return true;
  return false;
}

// Keeps "characters", drawn at the text position in "ink", as a text: only
// those that set pixels of the view stand in it.
void recordText(GraphicsState& g, std::string_view characters, Ink ink) {
  DrawnText text{g.textX, g.textY, g.font, uint8_t(ink.value & pixelMask(g.layout)), std::string(characters)};
  for (size_t i = 0; i < characters.size(); ++i)
    if (!hasGlyph(g.font, uint8_t(characters[i])) || isEmpty(cellWithin(text, int(i), g.view)))
      text.characters[i] = ' ';
  if (allSpaces(text)) return;
  if (g.texts.size() == kMaxDrawnTexts) g.texts.erase(g.texts.begin());
  g.texts.push_back(std::move(text));
}

// Style 1: the box with corners (x1, y1) and (x2, y2), clipped to the view.
void fillBox(GraphicsState& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Ink ink) {
  const PixelRect& v = g.view;
  int32_t top = std::max<int32_t>(std::min(y1, y2), v.top);
  int32_t bottom = std::min<int32_t>(std::max(y1, y2), v.bottom);
  int32_t left = std::max<int32_t>(std::min(x1, x2), v.left);
  int32_t right = std::min<int32_t>(std::max(x1, x2), v.right);
  for (int32_t y = top; y <= bottom; ++y) fillRun(g, left, right, y, ink);
  if (!ink.exclusiveOr && top <= bottom && left <= right)
    coverTexts(g, {saturate16(left), saturate16(top), saturate16(right), saturate16(bottom)});
}

// Style 2: the left and right sides in full, the top and bottom between them.
void drawBox(GraphicsState& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Ink ink,
             uint16_t pattern) {
  int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  drawLine(g, left, top, left, bottom, ink, pattern);
  drawLine(g, right, top, right, bottom, ink, pattern);
  if (left + 1 > right - 1) return;
  drawLine(g, left + 1, top, right - 1, top, ink, pattern);
  drawLine(g, left + 1, bottom, right - 1, bottom, ink, pattern);
}

// Draws the set pixels of one glyph with its cell's top-left corner at (x0,
// y0), going through the set bits of each row only.
void drawGlyph(GraphicsState& g, int32_t x0, int32_t y0, uint8_t character, Ink ink) {
  const Pen pen = penFor(g, ink);
  const PixelRect view = g.view;  // a copy, which the pixels' writes leave alone
  for (int row = 0; row < g.fontHeight; ++row)
    for (unsigned bits = glyphRow(g.font, character, row); bits != 0; bits &= bits - 1) {
      int column = kCellWidth - 1 - std::countr_zero(bits);  // the leftmost column is the top bit
      if (insideView(view, x0 + column, y0 + row)) setPixel(pen, x0 + column, y0 + row);
    }
}

}  // namespace

int16_t roundToPixel(double v) { return toPixel(roundWhole(v)); }

PixelPoint worldPixel(const GraphicsState& g, Point point) { return {pixelX(g, point.x), pixelY(g, point.y)}; }

void SET_WINDOW(GraphicsState& g, double w, double h, double xoff, double yoff, int16_t xdir,
                int16_t ydir) {
  g.sx = g.width / w;
  g.sy = g.height / h;
  double ox = g.view.left;
  double oy = g.view.top;
  if (xdir < 0) {
    ox = g.view.right;
    g.sx = -g.sx;
  }
  if (ydir < 0) {
    oy = g.view.bottom;
    g.sy = -g.sy;
  }
  g.ox = ox + roundWhole(xoff * g.sx);
  g.oy = oy + roundWhole(yoff * g.sy);
  g.worldMode = true;
}

int16_t SET_FONT(GraphicsState& g, Point point, int16_t colour, int16_t font) {
  if (!point.current) {
    moveCurrentPoint(g, point);
    g.textX = g.currentX;
    g.textY = g.currentY;
  }
  if (colour != DEFAULT_ARG) g.textColour = colour;
  if (font == 1 || font == 2) {
    g.font = font;
    g.fontHeight = glyphHeight(font);
  }
  return g.font;
}

void CLEAR_SCREEN(GraphicsState& g) {
  if (g.layout == PixelLayout::none) {
    g.refusal = GraphicsRefusal::noGraphicsMode;
    return;
  }
  if (textModeInEffect(g)) return;  // no text screen is emulated
  Ink fill{static_cast<uint8_t>(g.clearValue), false, false};
  const PixelRect& v = g.view;
  coverTexts(g, v);
  if (v.left <= 0 && v.right >= g.width - 1) {  // whole rows, which lie in one piece
    int32_t top = std::max<int32_t>(v.top, 0), bottom = std::min<int32_t>(v.bottom, g.height - 1);
    if (top <= bottom)
      std::fill(g.pixels.begin() + ptrdiff_t(top) * g.width, g.pixels.begin() + ptrdiff_t(bottom + 1) * g.width,
                static_cast<uint8_t>(fill.value & pixelMask(g.layout)));
    return;
  }
  for (int32_t y = v.top; y <= v.bottom; ++y) fillRun(g, v.left, v.right, y, fill);
}

void PRINT_TEXT(GraphicsState& g, Point point, int16_t colour, std::string_view text) {
  if (!point.current) {
    g.textX = pixelX(g, point.x);
    g.textY = pixelY(g, point.y);
  }
  Ink ink = inkOf(g, colour, g.textColour);
  int32_t count = 0;
  for (; count < int32_t(text.size()) && count < kMaxTextLength && text[count] != '\0'; ++count) {
    if (g.layout != PixelLayout::none)
      drawGlyph(g, g.textX + kCellWidth * count, g.textY, static_cast<uint8_t>(text[count]), ink);
  }
  if (g.layout != PixelLayout::none && !textModeInEffect(g)) recordText(g, text.substr(0, size_t(count)), ink);
  g.textX = saturate16(int32_t(g.textX) + kCellWidth * count);
  if (!g.worldMode) return;
  g.currentX = saturate16(int32_t(g.currentX) + kCellWidth * count);
  g.currentWorldX = (g.currentX - g.ox) / g.sx;
  g.currentWorldY = (g.currentY - g.oy) / g.sy;
}

void PLOT_POINT(GraphicsState& g, Point point, int16_t colour) {
  moveCurrentPoint(g, point);
  if (insideView(g, g.currentX, g.currentY))
    setPixel(g, g.currentX, g.currentY, inkOf(g, colour, g.foreground));
}

int16_t LINE(GraphicsState& g, Point p1, Point p2, int16_t colour, int16_t style, uint16_t pattern) {
  if (style < 0 || style > 2) {
    g.lastError = graphics_error::lineBadArg;
    return 0;
  }
  moveCurrentPoint(g, p1);
  int32_t x1 = g.currentX, y1 = g.currentY;
  moveCurrentPoint(g, p2);
  int32_t x2 = g.currentX, y2 = g.currentY;
  Ink ink = inkOf(g, colour, g.foreground);
  uint16_t bits = ink.patterned ? pattern : uint16_t{0xFFFF};
  if (style == 0) drawLine(g, x1, y1, x2, y2, ink, bits);
  if (style == 1) fillBox(g, x1, y1, x2, y2, ink);
  if (style == 2) drawBox(g, x1, y1, x2, y2, ink, bits);
  return 1;
}

void drawPolyline(GraphicsState& g, std::span<const double> xs, std::span<const double> ys, int16_t colour) {
  Ink ink = inkOf(g, colour, g.foreground);  // as LINE finds it: drawing lines changes nothing it reads
  size_t count = std::min(xs.size(), ys.size());
  for (size_t i = 0; i < count; ++i) {
    int32_t x1 = g.currentX, y1 = g.currentY;
    moveCurrentPoint(g, {xs[i], ys[i]});
    drawLine(g, x1, y1, g.currentX, g.currentY, ink, 0xFFFF);
  }
}

}  // namespace calcorra
