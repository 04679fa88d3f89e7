// PC attribute bytes as curses colour pairs in the three colour modes.
#include "screen/colour_map.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <set>

#include "graph/pc_colours.h"

namespace calcorra {
namespace {

TEST(ColourMap, PcColoursInCursesOrder) {
  const int16_t expected[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(ColourMap, ModeFollowsColoursAndPairs) {
  struct Case {
    bool hasColours;
    int colours, pairs;
    ColourMode mode;
  } cases[] = {
      {false, 256, 65536, ColourMode::none},
      {true, 1 << 24, 65536, ColourMode::direct},  // xterm-direct
      {true, 256, 32767, ColourMode::xterm256},    // xterm-kitty
      {true, 255, 65536, ColourMode::sixteen},
      {true, 16, 129, ColourMode::sixteen},
      {true, 16, 128, ColourMode::eight},  // too few pairs for 8 x 16
      {true, 256, 64, ColourMode::eight},
      {true, 8, 64, ColourMode::eight},
      {true, 8, 63, ColourMode::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseColourMode(c.hasColours, c.colours, c.pairs), c.mode)
        << c.colours << " colours, " << c.pairs << " pairs";
}

TEST(ColourMap, NoColorWithAnyValueButTheEmptyOne) {
  EXPECT_FALSE(noColourWanted(nullptr));
  EXPECT_FALSE(noColourWanted(""));
  EXPECT_TRUE(noColourWanted("1"));
  EXPECT_TRUE(noColourWanted("0"));
}

TEST(ColourMap, PcColoursAsTheNearestOfXtermsFixedColours) {
  // The PC colour, and the xterm colour that shows it: the cube levels are
  // 00 5f 87 af d7 ff, the greys 08 to ee in steps of 10; never 0-15.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(xterm256Colour(kPcColours[pc]), expected[pc]) << "PC colour " << pc;
    CellStyle style = cellStyle(uint8_t(pc & 7) << 4 | uint8_t(pc), ColourMode::xterm256);
    EXPECT_EQ(style.foreground, expected[pc]) << "PC colour " << pc;
    EXPECT_EQ(style.background, expected[pc & 7]) << "PC colour " << pc;
  }
  // Exact cube and grey colours are themselves; a near miss goes to the nearest.
  struct Case {
    uint32_t rgb;
    int index;
  } cases[] = {{0x5F87AF, 67}, {0xFFFFFF, 231}, {0x080808, 232}, {0xEEEEEE, 255},
               {0x121212, 233}, {0x5E88B0, 67}, {0x800000, 88}, {0xD0D0D0, 252}};
  for (const Case& c : cases) EXPECT_EQ(xterm256Colour(c.rgb), c.index) << std::hex << c.rgb;
}

TEST(ColourMap, DirectColourSendsThePcRgb) {
  // Light cyan on blue, the formula pane; black on light grey, the input line.
  CellStyle formula = cellStyle(0x1B, ColourMode::direct);
  EXPECT_EQ(formula.pair, 28);
  EXPECT_EQ(formula.foreground, 0x55FFFF);
  EXPECT_EQ(formula.background, 0x0000AA);
  CellStyle input = cellStyle(0x70, ColourMode::direct);
  EXPECT_EQ(input.background, 0xAAAAAA);
  // Numbers below 8 would be the terminal's own palette: black is sent
  // just above them.
  EXPECT_EQ(input.foreground, 0x010101);
  for (int pc = 1; pc < 16; ++pc)
    EXPECT_EQ(cellStyle(uint8_t(pc), ColourMode::direct).foreground, int32_t(kPcColours[pc])) << pc;
}

TEST(ColourMap, SixteenColoursOrMoreUseBrightColoursAndOnePairPerAttribute) {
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

  for (ColourMode mode : {ColourMode::sixteen, ColourMode::xterm256, ColourMode::direct}) {
    std::set<int> pairs;
    for (int attribute = 0; attribute < 128; ++attribute) {
      CellStyle style = cellStyle(uint8_t(attribute), mode);
      EXPECT_EQ(style.pair, 1 + attribute);
      EXPECT_FALSE(style.bold || style.reverse);
      pairs.insert(style.pair);
    }
    EXPECT_EQ(pairs.size(), 128u);
  }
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

TEST(ColourMap, BlinkBitInEveryMode) {
  // 0x9F: blink, background 1 (blue), foreground 15 (white).
  for (ColourMode mode : {ColourMode::none, ColourMode::eight, ColourMode::sixteen, ColourMode::xterm256,
                          ColourMode::direct}) {
    EXPECT_TRUE(cellStyle(0x9F, mode).blink);
    EXPECT_FALSE(cellStyle(0x1F, mode).blink);
    EXPECT_EQ(cellStyle(0x9F, mode).pair, cellStyle(0x1F, mode).pair);
  }
}

TEST(ColourMap, MonochromeReversesWhereTheBackgroundIsTheBrighter) {
  // The screen's default colours and a few more: reverse where the
  // background is brighter, bold where a bright foreground is the brighter.
  struct Case {
    uint8_t attribute;
    bool reverse, bold;
  } cases[] = {
      {0x1B, false, true},   // formula pane: light cyan on blue
      {0x1F, false, true},   // frame: white on blue
      {0x71, true, false},   // functions pane: blue on light grey
      {0x7F, false, true},   // pane titles: white on light grey
      {0x74, true, false},   // variables pane: red on light grey
      {0x31, true, false},   // message line: blue on cyan
      {0x70, true, false},   // input line: black on light grey
      {0x07, false, false},  // light grey on black
      {0x08, false, true},   // dark grey on black
      {0x78, true, false},   // dark grey on light grey: bright, but the darker
      {0x7E, false, true},   // yellow on light grey
      {0x11, false, false},  // blue on blue: not reversed, shown as text
  };
  for (const Case& c : cases) {
    CellStyle style = cellStyle(c.attribute, ColourMode::none);
    EXPECT_EQ(style.reverse, c.reverse) << std::hex << int(c.attribute);
    EXPECT_EQ(style.bold, c.bold) << std::hex << int(c.attribute);
    EXPECT_EQ(style.pair, 0) << std::hex << int(c.attribute);
  }
}

}  // namespace
}  // namespace calcorra
