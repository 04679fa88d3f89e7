// PC attribute bytes as curses colour pairs in the three colour modes.
#include "screen/colour_map.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <set>

namespace calcorra {
namespace {

TEST(ColourMap, PcColoursInCursesOrder) {
  const int16_t expected[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(ColourMap, ModeFollowsColoursAndPairs) {
  EXPECT_EQ(chooseColourMode(false, 256, 65536), ColourMode::none);
  EXPECT_EQ(chooseColourMode(true, 256, 65536), ColourMode::sixteen);
  EXPECT_EQ(chooseColourMode(true, 16, 129), ColourMode::sixteen);
  EXPECT_EQ(chooseColourMode(true, 16, 128), ColourMode::eight);  // too few pairs for 8 x 16
  EXPECT_EQ(chooseColourMode(true, 8, 64), ColourMode::eight);
  EXPECT_EQ(chooseColourMode(true, 8, 63), ColourMode::none);
}

TEST(ColourMap, SixteenColoursUseBrightColoursAndOnePairPerAttribute) {
  // Light cyan (11) on blue (1): pair 1 + 1 * 16 + 11 = 28, curses cyan 6 + 8.
  CellStyle formula = cellStyle(0x1B, ColourMode::sixteen);
  EXPECT_EQ(formula.pair, 28);
  EXPECT_EQ(formula.foreground, COLOR_CYAN + 8);
  EXPECT_EQ(formula.background, COLOR_BLUE);
  EXPECT_FALSE(formula.bold);
  // Red (4) on light grey (7): pair 1 + 7 * 16 + 4 = 117.
  CellStyle variable = cellStyle(0x74, ColourMode::sixteen);
  EXPECT_EQ(variable.pair, 117);
  EXPECT_EQ(variable.foreground, COLOR_RED);
  EXPECT_EQ(variable.background, COLOR_WHITE);

  std::set<int> pairs;
  for (int attribute = 0; attribute < 128; ++attribute) {
    CellStyle style = cellStyle(uint8_t(attribute), ColourMode::sixteen);
    EXPECT_GE(style.pair, 1);
    EXPECT_LE(style.pair, 128);
    pairs.insert(style.pair);
  }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(ColourMap, EightColoursShowBrightAsBoldAndGreyOnBlackAsPairZero) {
  CellStyle plain = cellStyle(0x07, ColourMode::eight);
  EXPECT_EQ(plain.pair, 0);
  // Light cyan on blue: (1 * 8 + 3) ^ 7 = 11 ^ 7 = 12, bold for the bright half.
  CellStyle formula = cellStyle(0x1B, ColourMode::eight);
  EXPECT_EQ(formula.pair, 12);
  EXPECT_TRUE(formula.bold);
  EXPECT_EQ(formula.foreground, COLOR_CYAN);
  EXPECT_EQ(formula.background, COLOR_BLUE);

  std::set<int> pairs;
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < 8; ++foreground) {
      CellStyle style = cellStyle(uint8_t(background * 16 + foreground), ColourMode::eight);
      EXPECT_LT(style.pair, 64);
      pairs.insert(style.pair);
    }
  EXPECT_EQ(pairs.size(), 64u);
}

TEST(ColourMap, EightColoursKeepBrightOnItsOwnBaseColourReadable) {
  // A bright foreground on its own base colour would be bold light grey on
  // light grey (the pane titles' white on light grey): it takes the colour
  // that stands out, black on the light backgrounds, light grey on the dark.
  const int16_t standsOut[8] = {COLOR_WHITE, COLOR_WHITE, COLOR_BLACK, COLOR_BLACK,
                                COLOR_WHITE, COLOR_WHITE, COLOR_BLACK, COLOR_BLACK};
  for (int background = 0; background < 8; ++background) {
    CellStyle style = cellStyle(uint8_t(background * 16 + background + 8), ColourMode::eight);
    EXPECT_EQ(style.foreground, standsOut[background]) << "background " << background;
    EXPECT_EQ(style.background, cursesColour(background)) << "background " << background;
    EXPECT_TRUE(style.bold);
  }
  // White on light grey uses the pair of black on light grey: (7 * 8 + 0) ^ 7.
  EXPECT_EQ(cellStyle(0x7F, ColourMode::eight).pair, cellStyle(0x70, ColourMode::eight).pair);
  // Every other foreground keeps its colour, the dim one on its own colour too.
  for (int attribute = 0; attribute < 128; ++attribute) {
    int foreground = attribute & 15, background = attribute >> 4;
    if (foreground == background + 8) continue;
    EXPECT_EQ(cellStyle(uint8_t(attribute), ColourMode::eight).foreground, cursesColour(foreground))
        << attribute;
  }
}

TEST(ColourMap, BlinkBitAndMonochrome) {
  // 0x9F: blink, background 1 (blue), foreground 15 (white).
  CellStyle blinking = cellStyle(0x9F, ColourMode::sixteen);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.background, COLOR_BLUE);
  EXPECT_EQ(blinking.pair, 1 + 16 + 15);
  EXPECT_FALSE(cellStyle(0x1F, ColourMode::sixteen).blink);

  CellStyle inverse = cellStyle(0x70, ColourMode::none);
  EXPECT_TRUE(inverse.reverse);
  EXPECT_EQ(inverse.pair, 0);
  CellStyle bright = cellStyle(0x0F, ColourMode::none);
  EXPECT_TRUE(bright.bold);
  EXPECT_FALSE(bright.reverse);
}

}  // namespace
}  // namespace calcorra
