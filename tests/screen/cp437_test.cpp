// Code page 437 glyphs, their reverse lookup for typed characters, and the
// corners that go with a border.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace calcorra {
namespace {

TEST(Cp437, GlyphsOfTheScreensCharacters) {
  struct Case {
    int code;
    char32_t glyph;
  };
  // Code points from the Unicode charts of the box drawing, block and
  // geometric shape ranges.
  const Case cases[] = {
      {0x00, U' '},     {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x1F, U'\u25BC'},
      {'A', U'A'},      {'~', U'~'},       {0x7F, U'\u2302'}, {0x82, U'\u00E9'},
      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xBA, U'\u2551'}, {0xCD, U'\u2550'},
      {0xC9, U'\u2554'}, {0xBB, U'\u2557'}, {0xC8, U'\u255A'}, {0xBC, U'\u255D'},
      {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xD9, U'\u2518'},
      {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'}, {0xDE, U'\u2590'},
      {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(uint8_t(c.code)), c.glyph) << "code " << c.code;
}

// A slip in the table (a glyph entered twice) shows as a duplicate; only
// code 0 shares its glyph, the blank, with code 32.
TEST(Cp437, EveryCodeButZeroHasItsOwnGlyph) {
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code)
    EXPECT_TRUE(glyphs.insert(cp437ToUnicode(uint8_t(code))).second) << "code " << code;
}

TEST(Cp437, EveryGlyphTakesOneTerminalColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(wcwidth(wchar_t(cp437ToUnicode(uint8_t(code)))), 1) << "code " << code;
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedCharactersBeyondAsciiFindTheirCode) {
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(uint8_t(code))), uint8_t(code)) << "code " << code;
  EXPECT_EQ(unicodeToCp437(U'A'), std::nullopt);       // ASCII is typed as itself
  EXPECT_EQ(unicodeToCp437(U'\u25BA'), std::nullopt);  // the control glyphs are not typed
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the code page
}

TEST(Cp437, CornersMatchTheBorderLines) {
  BoxCorners single = boxCorners(0xB3, 0xC4);
  EXPECT_EQ(single.topLeft, 0xDA);
  EXPECT_EQ(single.topRight, 0xBF);
  EXPECT_EQ(single.bottomLeft, 0xC0);
  EXPECT_EQ(single.bottomRight, 0xD9);
  BoxCorners twin = boxCorners(0xBA, 0xCD);
  EXPECT_EQ(twin.topLeft, 0xC9);
  EXPECT_EQ(twin.topRight, 0xBB);
  EXPECT_EQ(twin.bottomLeft, 0xC8);
  EXPECT_EQ(twin.bottomRight, 0xBC);
  BoxCorners blocks = boxCorners(0xDB, 0xDB);
  EXPECT_EQ(blocks.topLeft, 0xDB);
  EXPECT_EQ(blocks.bottomRight, 0xDB);
}

}  // namespace
}  // namespace calcorra
