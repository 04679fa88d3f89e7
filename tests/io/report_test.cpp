/*
 * Compares the text that printReport writes with rows spelled out here, so a single changed blank
 * or line feed fails a test. The fixture fills a workspace with an ample memory budget, prints it
 * into a string stream, and the tests either compare that text or cut out the formula rows between
 * two rules. They go through the empty report, the width at which a result moves to its own row,
 * the splitting of long lines, the numbering and the pairing of variables. Entries begin with
 * their line feed instead of ending with it, so the expected strings do the same.
 */
#include "io/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "formula/settings.h"
#include "formula/workspace.h"

namespace calcorra {
namespace {

const std::string kTitle = "                          Calcorra Analysis Report\n\n";
const std::string kFormulasRule = "Formulas" + std::string(72, '-') + "\n";
// The first line feed ends the last entry's row and the second leaves a blank row. The rule is 80
// columns wide: 9 letters and 71 dashes, against 8 and 72 for Formulas.
const std::string kFunctionsRule = "\n\nFunctions" + std::string(71, '-');
const std::string kVariablesRule = "\n\nVariables" + std::string(71, '-');
const std::string kClosing = "\n" + std::string(81, '-') + "\f";

class Report : public ::testing::Test {
 protected:
  Workspace ws{1 << 20};
  Settings settings;

  void addFormula(const std::string& source, const std::string& result) {
    // lastFormula is an index and is -1 in an empty workspace, so the increment comes first: the
    // first call fills slot 0, which the report numbers 1.
    Formula& formula = ws.formulas[++ws.lastFormula];
    formula.inUse = 1;
    takeText(ws, formula.sourceText, source);
    takeText(ws, formula.resultText, result);
  }
  std::string report() {
    std::ostringstream out;
    printReport(ws, settings, out);
    return out.str();
  }
  // What the report prints between the Formulas rule and the Functions rule.
  std::string formulaSection() {
    std::string text = report();
    size_t start = text.find(kFormulasRule);
    size_t end = text.find(kFunctionsRule);
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    // The Formulas rule includes its line feed and the Functions rule starts with two of its own,
    // so the slice runs from the first entry's line feed to the last entry's final character.
    start += kFormulasRule.size();
    return text.substr(start, end - start);
  }
};

TEST_F(Report, EmptyWorkspacePrintsNineRows) {
  std::string text = report();
  EXPECT_EQ(text, kTitle + kFormulasRule + kFunctionsRule + kVariablesRule + kClosing);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);  // nine rows
  EXPECT_EQ(text.back(), '\f');
}

// Formula 1 "x=1" builds the line text "\n 1: x=1" of 8 characters: w = 8,
// so a result of up to 75 - 8 = 67 characters stays on the row.
TEST_F(Report, ResultStaysOnTheRowWhileItFits) {
  addFormula("x=1", std::string(67, 'r'));
  EXPECT_EQ(formulaSection(), "\n 1: x=1 --> " + std::string(67, 'r'));

  // 8 + 68 = 76 is one more than 75, so the arrow and the result go to the next row.
  takeText(ws, ws.formulas[0].resultText, std::string(68, 'r'));
  EXPECT_EQ(formulaSection(), "\n 1: x=1\n --> " + std::string(68, 'r'));
}

TEST_F(Report, LongLinesAreSplitInEightyCharacterPieces) {
  // "\n 1: " is 5 characters; 75 more make a line text of exactly 80: one
  // piece, w = 80, 75 - 80 = -5 < 0, so even an empty result moves down.
  std::string source75(75, 'a');
  addFormula(source75, "");
  EXPECT_EQ(formulaSection(), "\n 1: " + source75 + "\n --> ");

  // 81 characters: a piece of 80, a line feed, a last piece of 1 (w = 1).
  std::string source76 = source75 + "b";
  takeText(ws, ws.formulas[0].sourceText, source76);
  takeText(ws, ws.formulas[0].resultText, "7");
  EXPECT_EQ(formulaSection(), "\n 1: " + source75 + "\nb --> 7");

  // 5 + 200 = 205 characters: pieces of 80, 80 and 45; 75 - 45 = 30.
  std::string source200 = std::string(75, 'c') + std::string(80, 'd') + std::string(45, 'e');
  takeText(ws, ws.formulas[0].sourceText, source200);
  takeText(ws, ws.formulas[0].resultText, std::string(30, 'r'));
  std::string rows = "\n 1: " + std::string(75, 'c') + "\n" + std::string(80, 'd') + "\n" +
                     std::string(45, 'e');
  EXPECT_EQ(formulaSection(), rows + " --> " + std::string(30, 'r'));
  takeText(ws, ws.formulas[0].resultText, std::string(31, 'r'));
  EXPECT_EQ(formulaSection(), rows + "\n --> " + std::string(31, 'r'));
}

TEST_F(Report, NumbersTakeTwoColumnsAndThreeFromOneHundred) {
  for (int index = 0; index <= 100; ++index) addFormula("z", "1");
  std::string section = formulaSection();
  EXPECT_NE(section.find("\n 9: z --> 1\n10: z --> 1\n"), std::string::npos);
  const std::string last = "\n101: z --> 1";
  EXPECT_EQ(section.substr(section.size() - last.size()), last);

  // Slots 2 and 150 print as 3 and 151, and the free slots between them print nothing.
  // functionCount is left alone here, so the report has to find functions by their slots.
  ws.functions[2].name = "f";
  ws.functions[2].sourceText = "f(x)=x";
  ws.functions[150].name = "g";
  ws.functions[150].sourceText = "g(y)=2*y";
  std::string text = report();
  EXPECT_NE(text.find(kFunctionsRule + "\n 3: f(x)=x\n151: g(y)=2*y" + kVariablesRule),
            std::string::npos);
}

// The line text "\n101: z" has 7 characters, so 68 characters still fit.
TEST_F(Report, ThreeDigitNumbersMoveTheBoundaryByOne) {
  for (int index = 0; index <= 100; ++index) addFormula("z", "");
  takeText(ws, ws.formulas[100].resultText, std::string(68, 'r'));
  EXPECT_NE(formulaSection().find("\n101: z --> " + std::string(68, 'r')), std::string::npos);
  takeText(ws, ws.formulas[100].resultText, std::string(69, 'r'));
  EXPECT_NE(formulaSection().find("\n101: z\n --> " + std::string(69, 'r')), std::string::npos);
}

TEST_F(Report, VariablesGoTwoToARow) {
  // Pairs follow the order of the used slots, not the slot numbers: slots 0 and 5 share a row and
  // slot 7 starts the next. The first member is the known flag; when it is 0 the stored value is
  // not printed.
  ws.variables[0] = {1, 0, Name("a"), 1.0};
  ws.variables[5] = {0, 0, Name("b"), 0.0};
  ws.variables[7] = {1, 0, Name("longername"), -2.5};
  std::string first = "         a:1.00000000000000      ";  // 10 + 1 + 22 = 33
  std::string second = "         b: --(unknown)--              ";  // 10 + 2 + 13 + 14 = 39
  std::string third = "longername:-2.50000000000000     ";  // 17 characters + 5 blanks
  ASSERT_EQ(first.size() + second.size(), 72u);
  std::string text = report();
  EXPECT_EQ(text.substr(text.find(kVariablesRule)),
            kVariablesRule + "\n" + first + second + "\n" + third + kClosing);
}

TEST_F(Report, VariableValuesFollowTheNumericFormat) {
  settings.numericFormat = -3;
  ws.variables[0] = {1, 0, Name("x"), 1234.0};
  std::string text = report();
  // "%-22.3E": 9 characters and 13 blanks.
  EXPECT_NE(text.find("\n         x:1.234E+03" + std::string(13, ' ') + kClosing),
            std::string::npos);
}

}  // namespace
}  // namespace calcorra
