#include "io/format.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct NumberCase {
  int16_t numericFormat;
  double value;
  bool padded;
  std::string expected;
};

void expectNumbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    Settings settings;
    settings.numericFormat = c.numericFormat;
    std::string text;
    formatNumber(text, c.value, c.padded, settings);
    EXPECT_EQ(text, c.expected) << "format " << c.numericFormat << ", value " << c.value
                                << (c.padded ? ", padded" : "");
  }
}

// e = log10(|x|) truncated toward zero; b = 14 - e.  With the initial format
// d = 15, a number of 1 or more gets b decimals (15 significant digits).
TEST(FormatNumber, FixedPointKeepsFifteenSignificantDigits) {
  expectNumbers({
      {15, 3.0, false, "3.00000000000000"},           // e = 0, b = 14 < 15
      {15, -3.0, false, "-3.00000000000000"},         // as its absolute value
      {15, 0.5, false, "0.50000000000000"},           // log10 = -0.30, e = 0, b = 14
      {15, 123.456, false, "123.456000000000"},       // e = 2, b = 12
      {15, 123456789012345.0, false, "123456789012345"},  // e = 14, b = 0
      // log10 = 15 - 2.2e-15, more than half the spacing of doubles near 15
      // (1.8e-15) below it: e = 14, b = 0.
      {15, 999999999999995.0, false, "999999999999995"},
  });
}

// A small number gets d decimals once d < b.
TEST(FormatNumber, SmallNumbersGetTheFormatsDecimals) {
  expectNumbers({
      {15, 0.05, false, "0.050000000000000"},   // log10 = -1.30, e = -1, b = 15 = d: b decimals
      {15, -0.05, false, "-0.050000000000000"},
      {15, 0.1, false, "0.100000000000000"},    // log10 gives exactly -1: b = 15
      {15, 0.005, false, "0.005000000000000"},  // e = -2, b = 16 > 15: 15 decimals
      {15, 1e-20, false, "0.000000000000000"},  // b = 34: 15 decimals, all zero
      {15, 0.0, false, "0.000000000000000"},    // zero always takes d decimals
      {3, 3.0, false, "3.000"},                 // "fix 3": 3 < 14
      {2, 5.0, false, "5.00"},
      {0, 2.7, false, "3"},                     // "sci 0": no decimals, rounded
  });
}

// b < 0 (|x| of about 10^15 or more): scientific notation with 14 decimals,
// whatever d is.
TEST(FormatNumber, TooLargeForFixedPointSwitchesToScientific) {
  expectNumbers({
      {15, 1e15, false, "1.00000000000000E+15"},  // e = 15, b = -1
      // log10(10^15 - 1) = 15 - 4.3e-16, which rounds to 15 (less than half
      // the spacing 1.8e-15): e = 15 although the number has 15 digits.
      {15, 999999999999999.0, false, "9.99999999999999E+14"},
      {15, -2.5e20, false, "-2.50000000000000E+20"},
      {3, 1e15, false, "1.00000000000000E+15"},
      {15, 1e300, false, "1.00000000000000E+300"},  // three exponent digits
  });
}

TEST(FormatNumber, ScientificNotationTakesMinusFormatDecimals) {
  expectNumbers({
      {-5, 1234.5, false, "1.23450E+03"},  // "sci 5"
      {-15, 3.0, false, "3.000000000000000E+00"},
      {-15, 1e-10, false, "1.000000000000000E-10"},
      {-15, 1e200, false, "1.000000000000000E+200"},  // 15 decimals regardless of size
      {-3, 0.0, false, "0.000E+00"},
      {-1, -0.05, false, "-5.0E-02"},
  });
}

// 22 columns, filled with blanks on the right; a longer number is not cut.
TEST(FormatNumber, PaddedFormFillsTwentyTwoColumns) {
  expectNumbers({
      {15, 3.0, true, "3.00000000000000      "},      // 16 characters + 6 blanks
      {15, 1e15, true, "1.00000000000000E+15  "},     // 20 + 2
      {-15, -1e100, true, "-1.000000000000000E+100"},  // 23 characters, kept whole
  });
}

TEST(FormatNumber, NonFiniteValuesAreWordsInEveryNotation) {
  for (int16_t format : {15, 3, -5}) {
    expectNumbers({
        {format, kInfinity, false, "inf"},
        {format, -kInfinity, false, "-inf"},
        {format, std::numeric_limits<double>::quiet_NaN(), false, "nan"},
        {format, -std::numeric_limits<double>::quiet_NaN(), false, "nan"},
        {format, kInfinity, true, "inf" + std::string(19, ' ')},
        {format, -kInfinity, true, "-inf" + std::string(18, ' ')},
    });
  }
}

// Formats outside what "fix" and "sci" clamp to: "sci -100" stores 100 and
// "fix -32768" stores -32768.
TEST(FormatNumber, FormatsBeyondTheClampsStayBounded) {
  expectNumbers({
      {100, 3.0, false, "3.00000000000000"},  // b = 14 < 100
      // 3e-50: e = -49, b = 63 < 100: 63 decimals, the 3 at the 50th.
      {100, 3e-50, false, "0." + std::string(49, '0') + "3" + std::string(13, '0')},
      // 32768 decimals asked for; at most 800 are written, past the last
      // digit a double can have.
      {-32768, 3.0, false, "3." + std::string(800, '0') + "E+00"},
      {-32768, -1.0, true, "-1." + std::string(800, '0') + "E+00"},
  });
}

// Exact ties round to even, carries add a digit, and negative zero keeps its
// sign, as printf writes them.
TEST(FormatNumber, DigitsAtTiesCarriesAndZeros) {
  expectNumbers({
      {2, 0.125, false, "0.12"},  // 0.125 and 0.375 are exact: ties
      {2, 0.375, false, "0.38"},
      {0, 0.5, false, "0"},
      {0, 2.5, false, "2"},
      {0, 3.5, false, "4"},
      {0, 99999.5, false, "100000"},  // the tie carries into a sixth digit
      {0, -99999.5, false, "-100000"},
      {-1, 1.25, false, "1.2E+00"},
      {-1, 1.75, false, "1.8E+00"},
      {-1, 9.75, false, "9.8E+00"},
      {-1, 9.95, false, "9.9E+00"},  // 9.949999... below the tie
      {-1, 9.96, false, "1.0E+01"},  // the carry moves the exponent
      {3, -0.0, false, "-0.000"},
      {-2, -0.0, false, "-0.00E+00"},
      {15, -0.0, true, "-0.000000000000000    "},
      {15, -1e-20, false, "-0.000000000000000"},  // rounds to zero, keeps the sign
      {-15, 4.9406564584124654e-324, false, "4.940656458412465E-324"},  // the smallest double
      {-15, 1.7976931348623157e308, false, "1.797693134862316E+308"},   // the largest
      {32767, 0.0, false, "0." + std::string(32767, '0')},  // zero takes every decimal asked for
  });
}

// Sets the rounding mode for one test and restores the usual one after.
struct ScopedRounding {
  explicit ScopedRounding(int mode) { std::fesetround(mode); }
  ~ScopedRounding() { std::fesetround(FE_TONEAREST); }
};

TEST(FormatNumber, TiesFollowTheRoundingModeAsInPrintf) {
  struct Case {
    int mode;
    const char* name;
    std::vector<NumberCase> numbers;
  };
  const std::vector<Case> cases = {
      {FE_UPWARD, "upward", {{2, 0.125, false, "0.13"}, {2, -0.125, false, "-0.12"}, {-1, 1.25, false, "1.3E+00"}}},
      {FE_DOWNWARD, "downward", {{2, 0.375, false, "0.37"}, {2, -0.125, false, "-0.13"}, {0, 2.5, false, "2"}}},
      {FE_TOWARDZERO, "toward zero", {{0, 3.5, false, "3"}, {-1, -1.75, false, "-1.7E+00"}, {15, 0.5, false, "0.50000000000000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedRounding rounding(c.mode);
    expectNumbers(c.numbers);
  }
}

// formatNumber's rule written with printf's format strings for every case.
std::string printfNumber(double x, int16_t format, bool padded) {
  auto convert = [x](const char* pattern, int decimals) {
    std::string text(size_t(std::snprintf(nullptr, 0, pattern, decimals, x)), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, decimals, x);
    return text;
  };
  const char* scientific = padded ? "%-22.*E" : "%.*E";
  const char* fixed = padded ? "%-22.*lf" : "%.*lf";
  int b = 14 - (x == 0.0 ? 0 : static_cast<int>(std::log10(std::fabs(x))));
  if (format < 0) return convert(scientific, -format);
  if (x == 0.0 || format < b) return convert(fixed, format);
  return b >= 0 ? convert(fixed, b) : convert(scientific, 14);
}

// Values of every exponent, decimal-looking values, and binary fractions
// whose digits end in an exact tie, in every format up to the longest.
TEST(FormatNumber, SameTextAsPrintfForRandomValues) {
  std::mt19937_64 random(20240611);
  const std::vector<int16_t> formats = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  12,   13,
                                        14, 15, 16, 17, 20, 30, 100, 340, -1,  -2,  -3,  -5,  -8,   -10,
                                        -13, -14, -15, -16, -17, -30, -100, -200};
  auto pick = [&](int count) { return int(random() % unsigned(count)); };
  int mismatches = 0;
  std::string first;
  for (int trial = 0; trial < 300000; ++trial) {
    double x;
    int16_t format = formats[size_t(pick(int(formats.size())))];
    switch (trial % 3) {
      case 0:  // any finite bit pattern
        do {
          uint64_t bits = random();
          std::memcpy(&x, &bits, sizeof x);
        } while (!std::isfinite(x));
        break;
      case 1:  // a few decimal digits at a power of ten
        x = double(int64_t(random() % 2000001) - 1000000) * std::pow(10.0, pick(40) - 20);
        break;
      default: {  // m / 2^k: an exact tie at k - 1 decimals
        int k = 1 + pick(20);
        x = std::ldexp(double(int64_t(random() % 4000001) - 2000000), -k);
        if (pick(2) == 0) format = int16_t(k - 1);
      }
    }
    bool padded = pick(4) == 0;
    Settings settings;
    settings.numericFormat = format;
    std::string text;
    formatNumber(text, x, padded, settings);
    std::string expected = printfNumber(x, format, padded);
    if (text != expected && mismatches++ == 0)
      first = "format " + std::to_string(format) + ": " + text + " for " + expected;
  }
  EXPECT_EQ(mismatches, 0) << first;
}

// ---- formatResult ----

class FormatResult : public ::testing::Test {
 protected:
  Workspace ws{1 << 20};
  Settings settings;
  testing::RecordingUi ui;

  void leave(const std::vector<Token>& tokens) {
    std::copy(tokens.begin(), tokens.end(), ws.tokenBuffer.begin());
    ws.remainingTokens = int16_t(tokens.size());
  }
  std::string resultOf(int16_t index) {
    formatResult(ws, settings, ui, index);
    return ws.formulas[index].resultText;
  }
};

Token number(double value) { return Token::makeNumber(value); }
Token op(char character) { return Token::makeOperator(character); }
Token indexed(char kind, int16_t index) { return Token::makeIndexed(kind, index); }

TEST_F(FormatResult, DependentVariableNameComesFirst) {
  ws.variables[3].name = "y";
  ws.formulas[0].dependentVar = 3;
  leave({number(6.0)});
  EXPECT_EQ(resultOf(0), "y=6.00000000000000");  // 2*x with x = 3
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FormatResult, AssignmentAndConstantInTwoDecimals) {
  settings.numericFormat = 2;
  ws.variables[0].name = "x";
  ws.formulas[0].dependentVar = 0;
  leave({number(5.0)});
  EXPECT_EQ(resultOf(0), "x=5.00");  // x = 2+3
  ws.formulas[1].dependentVar = -1;
  EXPECT_EQ(resultOf(1), "5.00");  // 2+3
}

TEST_F(FormatResult, RemainderIsWrittenTokenByToken) {
  ws.variables[0].name = "x";
  ws.functions[4].name = "g";
  struct Case {
    std::vector<Token> tokens;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{indexed('v', 0), number(-3.0)}, "x-3.00000000000000"},  // x-3 with x unknown
      {{indexed('f', 4), op('('), indexed('v', 0), op(')')}, "g(x)"},
      {{indexed('f', -1), op('('), indexed('v', 0), op(')')}, "log(x)"},
      {{indexed('f', -19), op('('), indexed('v', 0), op(')')}, "int(x)"},
      {{Token::makeOperator(kind::error), op('+'), number(1.0)}, "!Error!+1.00000000000000"},
      {{indexed('f', 4), op('('), op('{'), number(1.0), op(','), number(2.0), op('}'), op(')')},
       "g({1.00000000000000,2.00000000000000})"},
      {{number(2.0), op('*'), op('('), indexed('v', 0), op('^'), number(2.0), op(')')},
       "2.00000000000000*(x^2.00000000000000)"},
      // Indexes that name no slot show nothing rather than reading outside a table.
      {{indexed('v', 200), op('+'), indexed('f', 200), op('-'), indexed('f', -20)}, "+-"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    leave(c.tokens);
    EXPECT_EQ(resultOf(0), c.expected);
  }
}

TEST_F(FormatResult, ReplacesTheOldTextAndChargesTheNewOne) {
  ASSERT_TRUE(takeText(ws, ws.formulas[0].resultText, "an old result"));
  leave({number(3.0)});
  EXPECT_EQ(resultOf(0), "3.00000000000000");
  EXPECT_EQ(ws.memory.inUse, 17);  // 16 characters and the terminator
}

TEST_F(FormatResult, OutOfMemoryLeavesNoResultText) {
  Workspace small{10};
  ASSERT_TRUE(takeText(small, small.formulas[0].resultText, "abc"));  // 4 of the 10 bytes
  small.currentFormula = 0;
  small.tokenBuffer[0] = number(3.0);  // needs 17 bytes
  small.remainingTokens = 1;
  formatResult(small, settings, ui, 0);
  EXPECT_EQ(small.formulas[0].resultText, "");
  EXPECT_EQ(small.memory.inUse, 0);  // the old text was released
  EXPECT_EQ(small.stepStatus, StepStatus::failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].number, 550);
  EXPECT_EQ(ui.messages[0].formulaNumber, 1);
  EXPECT_EQ(ui.messages[0].text, "Error: out of memory for output.");
}

TEST_F(FormatResult, LongTextsAreCutAtTwoHundredCharacters) {
  std::vector<Token> tokens;
  std::string full;
  for (int term = 0; term < 20; ++term) {  // 20 * 16 + 19 = 339 characters
    if (term > 0) {
      tokens.push_back(op('+'));
      full += "+";
    }
    tokens.push_back(number(3.0));
    full += "3.00000000000000";
  }
  leave(tokens);
  EXPECT_EQ(resultOf(0), full.substr(0, 200));

  settings.numericFormat = -32768;  // "fix -32768"
  leave({number(3.0), op('+'), number(4.0)});
  EXPECT_EQ(resultOf(0), "3." + std::string(198, '0'));
}

// With "fix -250" the result text, cut at 200 characters, shows the digits
// of the whole conversion: here decimals 195 to 201 are 1940997, and a
// conversion stopped at 200 decimals would round the text's end to 1941.
TEST_F(FormatResult, ACutTextKeepsTheDigitsOfTheWholeConversion) {
  settings.numericFormat = -250;
  double x = 131.0 / 7 * 1e-300;
  char whole[300];
  std::snprintf(whole, sizeof whole, "%.250E", x);
  leave({number(x)});
  EXPECT_EQ(resultOf(0), std::string(whole, 200));
}

TEST_F(FormatResult, OutOfRangeArgumentsAreHarmless) {
  formatResult(ws, settings, ui, -1);
  formatResult(ws, settings, ui, kTableSlots);
  ws.remainingTokens = 32767;  // more than the buffer holds
  ws.formulas[0].dependentVar = 999;
  formatResult(ws, settings, ui, 0);
  EXPECT_LE(ws.formulas[0].resultText.size(), 200u);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace calcorra
