#include "graph/world_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "graph/glyphs.h"
#include "graph/graphics_modes.h"
#include "graph_fixture.h"

namespace calcorra {
namespace {

using testing::countPixels;
using testing::pixelAt;
using testing::screenIn;
using testing::setPixels;
using testing::vgaPixelWorld;
using Pixels = std::vector<std::pair<int, int>>;

TEST(WorldMapping, StartScreenWindowOn640x480) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_WINDOW(g, 400, 300, 0, 0, 1, -1);
  // sx = 640/400 = 1.6, sy = -(480/300) = -1.6; origin at the bottom-left
  // pixel (0, 479).  (10, 150) -> (round(16), 479 + round(-240)) = (16, 239);
  // (10, 170) -> 479 + round(-272) = 207.
  PLOT_POINT(g, {10, 150}, 15);
  EXPECT_EQ(g.currentX, 16);
  EXPECT_EQ(g.currentY, 239);
  EXPECT_EQ(pixelAt(g, 16, 239), 15);
  PLOT_POINT(g, {10, 170}, 15);
  EXPECT_EQ(g.currentY, 207);
}

TEST(WorldMapping, OffsetsAndDirections) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  // A world of 20 x 15 units offset by (10, 7.5): sx = 32, sy = -32,
  // ox = 0 + round(320) = 320, oy = 479 + round(-240) = 239.
  SET_WINDOW(g, 20, 15, 10, 7.5, 1, -1);
  EXPECT_EQ(g.ox, 320);
  EXPECT_EQ(g.oy, 239);
  // x counted from the right edge: ox = 639 + round(0) and sx = -32.
  SET_WINDOW(g, 20, 15, 0, 0, -1, 1);
  EXPECT_EQ(g.ox, 639);
  EXPECT_EQ(g.oy, 0);
  PLOT_POINT(g, {1, 1}, 15);
  EXPECT_EQ(g.currentX, 639 - 32);
  EXPECT_EQ(g.currentY, 32);
}

TEST(WorldMapping, RoundingHalvesAwayFromZeroAndSaturation) {
  struct Case {
    double v;
    int16_t pixel;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (Case c : std::vector<Case>{{0.0, 0}, {0.49, 0}, {0.5, 1}, {-0.5, -1}, {-0.49, 0},
                                  {1.5, 2}, {-1.5, -2}, {2.4999, 2}, {-7.75, -8},
                                  {32766.6, 32767}, {40000.0, 32767}, {-32768.4, -32768},
                                  {-1e300, -32768}, {inf, 32767}, {-inf, -32768},
                                  {std::nan(""), -32768}})
    EXPECT_EQ(roundToPixel(c.v), c.pixel) << c.v;
}

TEST(WorldMapping, OriginFarOffTheScreen) {
  // Only the sum of the origin's pixel and the rounded term is brought into
  // 16 bits: a point whose pixel fits lies where the mapping puts it, however
  // far off the screen world (0, 0) is.
  struct Case {
    double w, h, xoff, yoff;
    Point point;
    int16_t x, y;
  };
  const Case cases[] = {
      // sx = 32, sy = -32: ox = 320, oy = 479 - 240 = 239.
      {20, 15, 10, 7.5, {0, 0}, 320, 239},
      // x from 100 to 101: sx = 640, ox = round(-64000); sy = -240, oy = 239.
      // 100.5 -> -64000 + 64320 = 320; 0.5 -> 239 - 120 = 119.
      {1, 2, -100, 1, {100.5, 0.5}, 320, 119},
      // y from 100 to 101: sy = -480, oy = 479 + 48000; 100.5 -> 48479 - 48240.
      {1, 1, 0, -100, {0.5, 100.5}, 320, 239},
      // Pixels that do not fit still saturate: 200 -> 64000, 0 -> -64000.
      {1, 2, -100, 1, {200, 0}, 32767, 239},
      {1, 2, -100, 1, {0, 0}, -32768, 239},
      // Beyond 32 bits: sx = 640 * 1024, ox = -655360000000; 1e6 + 2^-11 -> + 320.
      {1.0 / 1024, 2, -1e6, 1, {1e6 + 1.0 / 2048, 0}, 320, 239},
  };
  for (const Case& c : cases) {
    GraphicsState g = screenIn(AdapterKind::vga, 4);
    SET_WINDOW(g, c.w, c.h, c.xoff, c.yoff, 1, -1);
    PLOT_POINT(g, c.point, 15);
    EXPECT_EQ(g.currentX, c.x) << c.xoff << " " << c.point.x;
    EXPECT_EQ(g.currentY, c.y) << c.yoff << " " << c.point.y;
  }
}

TEST(WorldMapping, DegenerateWindowsStayInSixteenBits) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_WINDOW(g, 0, 0, 0, 5, 1, -1);  // infinite scales; ox = round(0 * inf) = round(NaN)
  EXPECT_TRUE(std::isnan(g.ox));
  PLOT_POINT(g, {0, 0}, 15);  // NaN + round(NaN): far off, at -32768
  EXPECT_EQ(g.currentX, -32768);
  LINE(g, {-1, -1}, {1, 1}, 15, 0);
  EXPECT_EQ(g.currentX, -32768);  // NaN + round(inf)
  EXPECT_EQ(g.currentY, -32768);  // oy = 479 - inf; -inf + round(-inf)
  EXPECT_EQ(g.refusal, GraphicsRefusal::none);
}

TEST(Line, BresenhamShallowAndSteep) {
  // dx 5, dy 2: decision -1, 3, -3, 1, -5, -1; y steps after the 2nd and 4th pixel.
  GraphicsState shallow = vgaPixelWorld();
  LINE(shallow, {5, 2}, {0, 0}, 15, 0);  // drawn from the left end whichever is given first
  EXPECT_EQ(setPixels(shallow), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  GraphicsState rising = vgaPixelWorld();
  LINE(rising, {0, 2}, {5, 0}, 15, 0);
  EXPECT_EQ(setPixels(rising), (Pixels{{4, 0}, {5, 0}, {2, 1}, {3, 1}, {0, 2}, {1, 2}}));
  GraphicsState steep = vgaPixelWorld();
  LINE(steep, {2, 5}, {0, 0}, 15, 0);  // top to bottom, x as the minor axis
  EXPECT_EQ(setPixels(steep), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}));
  EXPECT_EQ(steep.currentX, 0);  // the second point becomes current
  EXPECT_EQ(steep.currentY, 0);
}

TEST(Line, ClippingAgainstTheView) {
  struct Case {
    const char* name;
    Point from, to;
    int count;                      // pixels drawn
    std::vector<std::pair<int, int>> set;  // some of them
  };
  std::vector<Case> cases = {
      {"wholly outside", {-10, -10}, {-5, -20}, 0, {}},
      {"passes outside the corner", {630, -20}, {660, 10}, 0, {}},
      // Right clip: d = 650 - 639 = 11, y2 = 30 - round(20 * 11 / 20) = 19.
      {"inside to outside", {630, 10}, {650, 30}, 10, {{630, 10}, {639, 19}}},
      // Top clip: d = 10, x1 = 10 + round(20 * 10 / 20) = 20.
      {"through the top", {10, -10}, {30, 10}, 11, {{20, 0}, {30, 10}}},
      // Left clip by d = 3 of 6: y moves by round(1 * 3 / 6) = round(0.5) = 1.
      {"half rounds up", {-3, 0}, {3, 1}, 4, {{0, 1}, {3, 1}}},
      // And by round(-0.5) = -1 the other way.
      {"half rounds down", {-3, 1}, {3, 0}, 4, {{0, 0}, {3, 0}}},
      {"solid vertical outside", {-1, 5}, {-1, 50}, 0, {}},
      {"solid vertical clipped", {7, -5}, {7, 5}, 6, {{7, 0}, {7, 5}}},
      {"solid horizontal clipped", {-100, 5}, {1000, 5}, 640, {{0, 5}, {639, 5}}},
      {"solid horizontal below", {0, 480}, {10, 480}, 0, {}},
      // Ends at the 16-bit limits: left clip moves y by round(65535 * 32768 / 65535),
      // the right clip and then the bottom clip leave the diagonal (0,0)-(479,479).
      {"saturated ends", {-32768, -32768}, {32767, 32767}, 480, {{0, 0}, {479, 479}}},
  };
  for (const Case& c : cases) {
    GraphicsState g = vgaPixelWorld();
    EXPECT_EQ(LINE(g, c.from, c.to, 15, 0), 1) << c.name;
    EXPECT_EQ(countPixels(g, 15), c.count) << c.name;
    for (auto [x, y] : c.set) EXPECT_EQ(pixelAt(g, x, y), 15) << c.name << " at " << x << "," << y;
  }
  GraphicsState g = vgaPixelWorld();
  LINE(g, {-3, 0}, {3, 1}, 15, 0);
  EXPECT_EQ(pixelAt(g, 0, 0), 0);  // truncating the half would have started here
}

TEST(Line, DashedPatternsRotateLeft) {
  // 0xF0F0 on 16 pixels from the left end: four drawn, four left, four, four.
  GraphicsState g = vgaPixelWorld();
  LINE(g, {115, 50}, {100, 50}, int16_t(15 | colour::patterned), 0, 0xF0F0);
  std::string row;
  for (int x = 100; x <= 116; ++x) row += pixelAt(g, x, 50) ? '#' : '.';
  EXPECT_EQ(row, "####....####.....");
  // A 17th pixel takes the top bit again.
  LINE(g, {100, 60}, {116, 60}, int16_t(15 | colour::patterned), 0, 0xF0F0);
  EXPECT_EQ(pixelAt(g, 116, 60), 15);
  // Steep lines start at the top; clipped lines at their clipped end.
  LINE(g, {10, 35}, {10, 20}, int16_t(15 | colour::patterned), 0, 0xF0F0);
  EXPECT_EQ(pixelAt(g, 10, 20), 15);
  EXPECT_EQ(pixelAt(g, 10, 24), 0);
  LINE(g, {-2, 5}, {13, 5}, int16_t(15 | colour::patterned), 0, 0xF0F0);
  row.clear();
  for (int x = 0; x <= 13; ++x) row += pixelAt(g, x, 5) ? '#' : '.';
  EXPECT_EQ(row, "####....####..");
  // Without the patterned bit the pattern argument is not used.
  LINE(g, {0, 70}, {15, 71}, 15, 0, 0x0000);
  EXPECT_EQ(countPixels(g, 15), 8 + 9 + 8 + 8 + 16);
}

TEST(Line, StylesAndBadStyle) {
  GraphicsState g = vgaPixelWorld();
  LINE(g, {-5, -5}, {3, 2}, 4, 1);  // filled box, clipped: x 0..3, y 0..2
  EXPECT_EQ(countPixels(g, 4), 12);
  LINE(g, {14, 13}, {10, 10}, 5, 2);  // outline: sides 4 + 4, top and bottom 3 + 3
  EXPECT_EQ(countPixels(g, 5), 14);
  EXPECT_EQ(pixelAt(g, 12, 11), 0);
  GraphicsState before = g;
  EXPECT_EQ(LINE(g, {0, 0}, {50, 50}, 15, 3), 0);
  EXPECT_EQ(g.lastError, 0x0301);
  EXPECT_EQ(g.currentX, before.currentX);  // nothing changed
  EXPECT_EQ(g.pixels, before.pixels);
  EXPECT_EQ(LINE(g, {0, 0}, {50, 50}, 15, -1), 0);
}

// A polyline draws what a LINE from the current point to each point in turn
// draws, and leaves the same current point, whatever the points and ink.
TEST(Line, PolylineIsALineToEachPointInTurn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> xs = {10, 300, 300, 700, -50, 20, 20, 1e9, nan, 5, 639};
  const std::vector<double> ys = {10, 200, 200, 100, 470, -30, 400, 3, 7, nan, 479};
  for (int16_t colour : {int16_t(14), int16_t(9 | colour::xorDrawing), int16_t(3 | colour::patterned), DEFAULT_ARG}) {
    GraphicsState lines = vgaPixelWorld();
    PLOT_POINT(lines, {1, 1}, colour);
    GraphicsState polyline = lines;
    for (size_t i = 0; i < xs.size(); ++i) LINE(lines, CURRENT_POINT, {xs[i], ys[i]}, colour, 0);
    drawPolyline(polyline, xs, ys, colour);
    EXPECT_EQ(polyline.pixels, lines.pixels) << colour;
    EXPECT_EQ(polyline.currentX, lines.currentX) << colour;
    EXPECT_EQ(polyline.currentY, lines.currentY) << colour;
    EXPECT_EQ(polyline.currentWorldX, lines.currentWorldX) << colour;
  }
}

TEST(Drawing, ExclusiveOrDrawing) {
  GraphicsState g = vgaPixelWorld();
  PLOT_POINT(g, {4, 4}, 3);
  PLOT_POINT(g, {4, 4}, int16_t(colour::xorDrawing | 5));
  EXPECT_EQ(pixelAt(g, 4, 4), 3 ^ 5);
  PLOT_POINT(g, {4, 4}, int16_t(colour::xorDrawing | 5));
  EXPECT_EQ(pixelAt(g, 4, 4), 3);
  LINE(g, {0, 9}, {20, 30}, int16_t(colour::xorDrawing | 9), 0);
  LINE(g, {0, 9}, {20, 30}, int16_t(colour::xorDrawing | 9), 0);
  // A vertical run too: each of its pixels meets the one it covers.
  LINE(g, {4, 0}, {4, 8}, int16_t(colour::xorDrawing | 9), 0);
  EXPECT_EQ(pixelAt(g, 4, 4), 3 ^ 9);
  EXPECT_EQ(pixelAt(g, 4, 8), 9);
  LINE(g, {4, 8}, {4, 0}, int16_t(colour::xorDrawing | 9), 0);
  EXPECT_EQ(countPixels(g, 0), 640 * 480 - 1);
  // Four-colour mode: 11 maps to 2, and XOR stays within two bits.
  GraphicsState cga = screenIn(AdapterKind::cga, 4);
  SET_WINDOW(cga, 320, 200, 0, 0, 1, 1);
  PLOT_POINT(cga, {1, 1}, 3);
  PLOT_POINT(cga, {1, 1}, int16_t(colour::xorDrawing | 11));
  EXPECT_EQ(pixelAt(cga, 1, 1), 3 ^ 2);
}

TEST(Drawing, DefaultColoursAndClearValue) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, 12, 1, DEFAULT_ARG);
  PLOT_POINT(g, {1, 1}, DEFAULT_ARG);
  EXPECT_EQ(pixelAt(g, 1, 1), 12);
  CLEAR_SCREEN(g);
  EXPECT_EQ(countPixels(g, 0), 640 * 480);
  // In mode 4 the background number itself is the clear value, kept to two bits.
  GraphicsState cga = screenIn(AdapterKind::cga, 4);
  SET_COLOR(cga, 11, 7, DEFAULT_ARG);
  CLEAR_SCREEN(cga);
  EXPECT_EQ(countPixels(cga, 3), 320 * 200);
}

// Only the view is cleared: whole rows of a view as wide as the screen, and
// the part of each row inside a narrower one.
TEST(Drawing, ClearScreenFillsTheViewOnly) {
  struct Case {
    const char* name;
    PixelRect view;
  };
  for (const Case& c : {Case{"whole rows", {0, 10, 639, 19}}, Case{"part of each row", {5, 10, 14, 19}},
                        Case{"rows beyond the frame", {0, -5, 639, 479}}}) {
    GraphicsState g = vgaPixelWorld();
    std::fill(g.pixels.begin(), g.pixels.end(), uint8_t{9});
    g.view = c.view;
    CLEAR_SCREEN(g);
    int top = std::max<int>(c.view.top, 0);
    int cleared = (c.view.right - c.view.left + 1) * (c.view.bottom - top + 1);
    EXPECT_EQ(countPixels(g, 0), cleared) << c.name;
    EXPECT_EQ(countPixels(g, 9), 640 * 480 - cleared) << c.name;
    EXPECT_EQ(pixelAt(g, c.view.left, top), 0) << c.name;
    EXPECT_EQ(pixelAt(g, c.view.right, c.view.bottom), 0) << c.name;
  }
}

// The pixels of "character" in "font" at cell (x0, y0), as '#' and '.'.
std::string expectedCell(int16_t font, char character) {
  std::string cell;
  for (int row = 0; row < glyphHeight(font); ++row)
    for (int column = 0; column < 8; ++column)
      cell += (glyphRow(font, uint8_t(character), row) & (0x80 >> column)) ? '#' : '.';
  return cell;
}

std::string drawnCell(const GraphicsState& g, int x0, int y0, int height, uint8_t ink) {
  std::string cell;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < 8; ++column) cell += pixelAt(g, x0 + column, y0 + row) == ink ? '#' : '.';
  return cell;
}

TEST(Text, GlyphsKeepTheBackgroundBetweenTheirPixels) {
  GraphicsState g = vgaPixelWorld();
  SET_COLOR(g, DEFAULT_ARG, DEFAULT_ARG, DEFAULT_ARG);
  LINE(g, {90, 90}, {130, 130}, 2, 1);  // a green field under the text
  PRINT_TEXT(g, {100, 100}, 15, "Ag");
  EXPECT_EQ(drawnCell(g, 100, 100, 8, 15), expectedCell(1, 'A'));
  EXPECT_EQ(drawnCell(g, 108, 100, 8, 15), expectedCell(1, 'g'));
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 16; ++column) {
      uint8_t pixel = pixelAt(g, 100 + column, 100 + row);
      EXPECT_TRUE(pixel == 15 || pixel == 2);
    }
  EXPECT_EQ(g.textX, 116);  // moved right by 8 per character
  EXPECT_EQ(g.textY, 100);
}

TEST(Text, CellsAreClippedPixelByPixel) {
  GraphicsState g = vgaPixelWorld();
  PRINT_TEXT(g, {636, -3}, 15, "WW");
  // Columns 636..639 of the first W's rows 3..7; nothing of the second, nothing wraps.
  std::string visible;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 4; ++column) visible += pixelAt(g, 636 + column, row) ? '#' : '.';
  std::string expected;
  std::string w = expectedCell(1, 'W');
  for (int row = 3; row < 8; ++row) expected += w.substr(row * 8, 4);
  EXPECT_EQ(visible, expected);
  int outside = 0;
  for (auto [x, y] : setPixels(g)) outside += x < 636 || y > 4;
  EXPECT_EQ(outside, 0);
}

TEST(Text, LengthLimitZeroCharacterAndWorldPoint) {
  GraphicsState g = vgaPixelWorld();
  PRINT_TEXT(g, {0, 0}, 15, std::string(250, 'x'));
  EXPECT_EQ(g.textX, 200 * 8);
  PRINT_TEXT(g, {0, 20}, 15, std::string_view("AB\0CD", 5));
  EXPECT_EQ(g.textX, 16);
  // In world mode the current point moves along; its world position follows.
  GraphicsState w = screenIn(AdapterKind::vga, 4);
  SET_WINDOW(w, 400, 300, 0, 0, 1, -1);
  PLOT_POINT(w, {10, 150}, 15);  // pixel (16, 239)
  PRINT_TEXT(w, {100, 100}, 15, "abc");
  EXPECT_EQ(w.currentX, 16 + 24);
  EXPECT_DOUBLE_EQ(w.currentWorldX, 40 / 1.6);  // (40 - 0) / 1.6
  EXPECT_DOUBLE_EQ(w.currentWorldY, 150.0);     // (239 - 479) / -1.6
}

TEST(Text, FontSelection) {
  GraphicsState g = vgaPixelWorld();
  EXPECT_EQ(SET_FONT(g, CURRENT_POINT, DEFAULT_ARG, 2), 2);
  EXPECT_EQ(SET_FONT(g, CURRENT_POINT, DEFAULT_ARG, 7), 2);  // another number keeps it
  PRINT_TEXT(g, {20, 20}, DEFAULT_ARG, "Q");  // the text colour, 7 after the mode was set
  EXPECT_EQ(drawnCell(g, 20, 20, 14, 7), expectedCell(2, 'Q'));
  EXPECT_EQ(SET_FONT(g, {50, 60}, 9, 1), 1);
  EXPECT_EQ(g.textX, 50);
  EXPECT_EQ(g.textY, 60);
  PRINT_TEXT(g, CURRENT_POINT, DEFAULT_ARG, "Q");
  EXPECT_EQ(drawnCell(g, 50, 60, 8, 9), expectedCell(1, 'Q'));
}

// Each text drawn is kept with its position, font and pixel value; only
// the characters that set pixels of the view stand in it.
TEST(DrawnTexts, KeptBesideTheirPixels) {
  GraphicsState g = vgaPixelWorld();
  SET_FONT(g, CURRENT_POINT, DEFAULT_ARG, 2);
  PRINT_TEXT(g, {636, -3}, 15, "WW");  // the second W lies wholly right of the view
  SET_FONT(g, CURRENT_POINT, DEFAULT_ARG, 1);
  PRINT_TEXT(g, {10, 20}, 9, "a b\x01" "c");  // character 1 has no glyph
  PRINT_TEXT(g, {10, 40}, 9, "   ");
  PRINT_TEXT(g, {-50, 40}, 9, "AB");
  ASSERT_EQ(g.texts.size(), 2u);
  EXPECT_EQ(g.texts[0].x, 636);
  EXPECT_EQ(g.texts[0].y, -3);
  EXPECT_EQ(g.texts[0].font, 2);
  EXPECT_EQ(g.texts[0].value, 15);
  EXPECT_EQ(g.texts[0].characters, "W ");
  EXPECT_EQ(g.texts[1].characters, "a b c");
  EXPECT_EQ(g.texts[1].value, 9);

  GraphicsState fourColours = screenIn(AdapterKind::vga, 1);  // colours through the four-colour map
  PRINT_TEXT(fourColours, {0, 0}, 15, "A");
  ASSERT_EQ(fourColours.texts.size(), 1u);
  EXPECT_EQ(fourColours.texts[0].value, mapColour(fourColours, 15));
}

// A clear or a filled box forgets the characters whose cells it fills
// (as far as they lie in the frame); a mode change forgets every text.
TEST(DrawnTexts, FillsForgetTheCharactersTheyCover) {
  struct Case {
    const char* name;
    void (*fill)(GraphicsState&);
    const char* left;  // what stays of "ABCD" at (100, 100); "" when the text is gone
  };
  const Case cases[] = {
      {"clear", [](GraphicsState& g) { CLEAR_SCREEN(g); }, ""},
      {"clear of a view to column 111", [](GraphicsState& g) { g.view.right = 111; CLEAR_SCREEN(g); }, " BCD"},
      {"box over two cells", [](GraphicsState& g) { LINE(g, {100, 100}, {115, 107}, 2, 1); }, "  CD"},
      {"box over half a cell", [](GraphicsState& g) { LINE(g, {100, 100}, {103, 107}, 2, 1); }, "ABCD"},
      {"box one row short", [](GraphicsState& g) { LINE(g, {90, 101}, {140, 120}, 2, 1); }, "ABCD"},
      {"exclusive-or box", [](GraphicsState& g) { LINE(g, {0, 0}, {639, 479}, 2 | colour::xorDrawing, 1); }, "ABCD"},
      {"outline", [](GraphicsState& g) { LINE(g, {90, 90}, {140, 120}, 2, 2); }, "ABCD"},
      {"graphics mode", [](GraphicsState& g) { SCREEN(g, 0x0D01); }, ""},
      {"text mode", [](GraphicsState& g) { SCREEN(g, 0); }, ""},
  };
  for (const Case& c : cases) {
    GraphicsState g = vgaPixelWorld();
    PRINT_TEXT(g, {100, 100}, 15, "ABCD");
    c.fill(g);
    EXPECT_EQ(g.texts.empty() ? "" : g.texts[0].characters, c.left) << c.name;
  }
}

TEST(Glyphs, EveryPrintableCharacterIsDrawnAndSpaced) {
  for (int16_t font : {int16_t(1), int16_t(2)}) {
    for (int c = 33; c <= 126; ++c) {
      int pixels = 0, lastColumn = 0;
      for (int row = 0; row < glyphHeight(font); ++row) {
        uint8_t bits = glyphRow(font, uint8_t(c), row);
        pixels += __builtin_popcount(bits);
        lastColumn |= bits & 1;
      }
      EXPECT_GT(pixels, 0) << "font " << font << " character " << char(c);
      EXPECT_EQ(lastColumn, 0) << "font " << font << " character " << char(c);
    }
    EXPECT_EQ(expectedCell(font, ' '), std::string(8 * glyphHeight(font), '.'));
    EXPECT_EQ(glyphRow(font, 200, 0), 0);
    EXPECT_EQ(glyphRow(font, 'A', glyphHeight(font)), 0);
  }
}

TEST(BeforeAnyMode, DrawingIsRefusedWhereItWouldReachThePixel) {
  GraphicsState clear;
  CLEAR_SCREEN(clear);
  EXPECT_EQ(clear.refusal, GraphicsRefusal::noGraphicsMode);

  GraphicsState away;
  PLOT_POINT(away, {5, 5}, 15);
  LINE(away, {3, 3}, {9, 9}, 15, 0);
  PRINT_TEXT(away, {0, 0}, 15, "MW");
  EXPECT_EQ(away.refusal, GraphicsRefusal::none);
  EXPECT_EQ(away.pixels, std::vector<uint8_t>{0});

  GraphicsState through;
  LINE(through, {-5, 0}, {5, 0}, 15, 0);
  EXPECT_EQ(through.refusal, GraphicsRefusal::noGraphicsMode);
  EXPECT_EQ(through.pixels, std::vector<uint8_t>{0});
}

TEST(TextMode, DrawingAfterReturningToTextDoesNothing) {
  GraphicsState g = vgaPixelWorld();
  PLOT_POINT(g, {1, 1}, 15);
  SCREEN(g, 0);  // setting the text mode clears the display
  EXPECT_TRUE(setPixels(g).empty());
  SET_WINDOW(g, 640, 480, 0, 0, 1, 1);
  PLOT_POINT(g, {2, 2}, 15);
  LINE(g, {0, 5}, {100, 5}, 15, 0);
  PRINT_TEXT(g, {10, 10}, 15, "A");
  CLEAR_SCREEN(g);
  EXPECT_EQ(g.refusal, GraphicsRefusal::none);
  EXPECT_TRUE(setPixels(g).empty());
  EXPECT_TRUE(g.texts.empty());
}

}  // namespace
}  // namespace calcorra
