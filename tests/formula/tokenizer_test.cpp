#include "formula/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "formula/workspace.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

using testing::RecordingUi;

// The tokens of "line" written as kind:payload, separated by blanks.
std::string tokenText(Workspace& ws, RecordingUi& ui, std::string_view line) {
  std::optional<int16_t> count = tokenize(ws, ui, line);
  if (!count) return "fail:" + std::to_string(ui.messages.back().number);
  std::string text;
  for (int i = 0; i < *count; ++i) {
    const Token& token = ws.tokenBuffer[i];
    if (!text.empty()) text += ' ';
    if (token.kind == 'n') {
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", token.number());
      text += number;
    } else if (token.kind == 'v') {
      text += "v:" + std::string(token.name());
    } else {
      text += token.kind;
    }
  }
  return text;
}

struct Case {
  const char* line;
  const char* tokens;
};

// Tokenizes each case's line on a fresh workspace and compares its tokens.
template <size_t N>
void expectTokens(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    Workspace ws{1 << 20};
    RecordingUi ui;
    EXPECT_EQ(tokenText(ws, ui, c.line), c.tokens) << "line: " << c.line;
  }
}

TEST(Tokenizer, CutsLinesIntoTokens) {
  const Case cases[] = {
      {"sin [x]", "v:sin ( v:x )"},
      {"{1,2}", "{ 1 , 2 }"},
      {"1.2.3", "1.2"},
      {".", "0"},
      {"2e3", "2000"},
      {"2E-3", "0.002"},
      {"2e", "2"},
      {"2ex", "2 v:x"},  // the "e" belongs to the number
      {"2x", "2 v:x"},
      {"abcdefghijkl", "v:abcdefghij"},
      {"PI", "3.1415926535897931"},
      {"pi+Pi", "v:pi + v:Pi"},
      {"  x\t=\t5", "v:x = 5"},
      {")x(", ") v:x ("},
      {"a_1*-b", "v:a_1 * - v:b"},
      {"1e999", "inf"},
      {"1e-999", "0"},
      {"1e5.5", "100000"},  // the rest of the collected characters has no effect
      {"", ""},
  };
  expectTokens(cases);
}

TEST(Tokenizer, RefusesUnknownSymbolsAndUnbalancedParentheses) {
  const Case cases[] = {
      {"x+1 ", "fail:160"},  // white space after the last token
      {"2#3", "fail:160"},
      {"x$", "fail:160"},
      {"(x", "fail:170"},
      {"sin[x", "fail:170"},
      {"x)", "fail:170"},
  };
  expectTokens(cases);
}

// The characters next to each class in the character code, where a
// character table would most likely be wrong.
TEST(Tokenizer, TellsCharactersApartAtTheEdgesOfTheirClasses) {
  const Case cases[] = {
      {"1/2-0", "1 / 2 - 0"},  // "/" and "-" border on the digits and "."
      {"1:2", "fail:160"},
      {"9a", "9 v:a"},
      {"Z9_a.5", "v:Z9_a 0.5"},  // an identifier takes digits but no "."
      {"_", "v:_"},
      {"x@", "fail:160"},
      {"x`", "fail:160"},
      {"x|", "fail:160"},
      {"x~", "fail:160"},
      {"2E+3", "2000"},
      {"x,^=(y)", "v:x , ^ = ( v:y )"},
      {"x\n\v\f\ry", "v:x v:y"},
      {"x\x01", "fail:160"},
      {"x\x1f", "fail:160"},
      {"x\x7f", "fail:160"},
      {"x\x80", "fail:160"},
      {"x\xff", "fail:160"},
      {" ", "fail:160"},
  };
  expectTokens(cases);
}

TEST(Tokenizer, ZeroByteAndNonAsciiBytesAreUnknownSymbols) {
  Workspace ws{1 << 20};
  RecordingUi ui;
  EXPECT_EQ(tokenText(ws, ui, std::string_view("1\0" "2", 3)), "fail:160");
  EXPECT_EQ(tokenText(ws, ui, "x\xc3\xa9"), "fail:160");
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Input error: unknown symbol(s).");
  EXPECT_EQ(ws.stepStatus, StepStatus::failed);
}

TEST(Tokenizer, FailureShowsTheMessageText) {
  Workspace ws{1 << 20};
  RecordingUi ui;
  tokenText(ws, ui, "(x");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Input error: unbalanced parentheses.");
}

}  // namespace
}  // namespace calcorra
