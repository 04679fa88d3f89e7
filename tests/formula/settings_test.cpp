#include "formula/settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace calcorra {
namespace {

TEST(Settings, InitialValues) {
  Settings s;
  EXPECT_EQ(s.numericFormat, 15);
  EXPECT_EQ(s.graphon, 0);
  EXPECT_EQ(s.graphoff, 0);
  EXPECT_EQ(s.iterations, 100);
  const std::vector<std::pair<int16_t, int>> colours = {
      {s.clrformf, 11}, {s.clrformb, 1}, {s.clrfuncf, 1}, {s.clrfuncb, 7},
      {s.clrvarif, 4},  {s.clrvarib, 7}, {s.clrmessf, 1}, {s.clrmessb, 3},
      {s.clrinpuf, 0},  {s.clrinpub, 7}, {s.clrboard, 15},
  };
  for (size_t field = 0; field < colours.size(); ++field)
    EXPECT_EQ(colours[field].first, colours[field].second) << "colour field " << field;
}

// solvedif is the double just below the one nearest to 1e-10, and still
// prints as 1e-10.
TEST(Settings, SolvedifIsTheNeighbourBelowOneTenBillionth) {
  Settings s;
  EXPECT_EQ(std::bit_cast<uint64_t>(s.solvedif), 0x3DDB7CDFD9D7BDBAu);
  EXPECT_EQ(s.solvedif, std::nextafter(1e-10, 0.0));
  char text[32];
  std::snprintf(text, sizeof text, "%g", s.solvedif);
  EXPECT_STREQ(text, "1e-10");
}

TEST(Settings, ColourAttributeAddsAndKeepsEightBits) {
  struct Case {
    int16_t foreground, background;
    int expected;
  };
  const std::vector<Case> cases = {
      {11, 1, 27},    // 1 * 16 + 11: the default formula colours
      {15, 15, 255},  // 15 * 16 + 15
      {16, 0, 16},    // a foreground of 16 carries into the background bits
      {16, 15, 0},    // 15 * 16 + 16 = 256, low 8 bits 0
      {99, 1, 115},   // 16 + 99
      {5, 17, 21},    // 17 * 16 + 5 = 277 = 256 + 21
      {-1, 0, 255},   // -1 is 0xFFFF, low 8 bits 255
  };
  for (const Case& c : cases)
    EXPECT_EQ(colourAttribute(c.foreground, c.background), c.expected)
        << c.foreground << " on " << c.background;

  Settings s;
  EXPECT_EQ(formulaAttribute(s), 27);
  s.clrformf = 99;  // "clrformf 99" is accepted
  EXPECT_EQ(formulaAttribute(s), 115);
}

TEST(Settings, IntegerArgumentsWrapTo16Bits) {
  struct Case {
    const char* text;
    int expected;
  };
  const std::vector<Case> cases = {
      {"5", 5},
      {"  -3", -3},
      {"\t+7", 7},
      {"12abc", 12},  // digits up to the first other character
      {"5 6", 5},
      {"abc", 0},     // no digits
      {"", 0},
      {"-", 0},
      {"- 5", 0},     // the sign must touch the digits
      {"+-5", 0},
      {"007", 7},
      {"32767", 32767},
      {"32768", -32768},   // 0x8000
      {"65535", -1},       // 0xFFFF
      {"65536", 0},        // 2^16
      {"65537", 1},
      {"99999", -31073},   // 99999 - 65536 = 34463; 34463 - 65536
      {"-32769", 32767},   // -32769 + 65536
      // 123456789012345678901234567890 mod 65536 = 2770
      {"123456789012345678901234567890", 2770},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readIntegerArgument(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Settings, NumberArgumentsTakeTheLongestDecimalBeginning) {
  struct Case {
    const char* text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"1e-5", 1e-5}, {"  -2.5x", -2.5}, {".5", 0.5},   {"1e", 1.0},
      {"abc", 0.0},   {"", 0.0},         {"+3E2", 300.0}, {"0", 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readNumberArgument(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Settings, FixAndSciClampTheNumericFormat) {
  struct Case {
    const char* command;
    const char* argument;
    int expected;
  };
  const std::vector<Case> cases = {
      {"fix", "20", 15},      // at most 15
      {"fix", "15", 15},
      {"fix", "3", 3},
      {"fix", "-3", -3},      // scientific with 3 decimals, not clamped
      {"fix", "abc", 0},      // no digits: fixed, no decimals
      {"fix", "-32768", -32768},
      {"sci", "20", -15},     // -20 becomes -15
      {"sci", "5", -5},
      {"sci", "-4", 4},       // fixed-point with 4 decimals
      {"sci", "0", 0},        // scientific with no decimals cannot be chosen
      {"sci", "-100", 100},   // only the lower bound is clamped
      {"sci", "-32768", -15},  // -(-32768) wraps to -32768 in 16 bits
  };
  for (const Case& c : cases) {
    Settings s;
    int16_t n = readIntegerArgument(c.argument);
    if (std::string(c.command) == "fix")
      setFixedFormat(s, n);
    else
      setScientificFormat(s, n);
    EXPECT_EQ(s.numericFormat, c.expected) << c.command << " " << c.argument;
  }
}

TEST(Settings, ColourWordsNameTheirFields) {
  Settings s;
  const std::vector<std::pair<const char*, int16_t*>> words = {
      {"clrformf", &s.clrformf}, {"clrformb", &s.clrformb}, {"clrfuncf", &s.clrfuncf},
      {"clrfuncb", &s.clrfuncb}, {"clrvarif", &s.clrvarif}, {"clrvarib", &s.clrvarib},
      {"clrmessf", &s.clrmessf}, {"clrmessb", &s.clrmessb}, {"clrinpuf", &s.clrinpuf},
      {"clrinpub", &s.clrinpub}, {"clrboard", &s.clrboard},
  };
  for (const auto& [word, field] : words) EXPECT_EQ(colourField(s, word), field) << word;
  for (const char* word : {"clrform", "clrformx", "CLRFORMF", "clrboards", "clr", ""})
    EXPECT_EQ(colourField(s, word), nullptr) << word;
}

}  // namespace
}  // namespace calcorra
