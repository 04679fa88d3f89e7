/*
 * Checks which formula lines modernRefusal turns down before they are read, and the exact words it
 * gives. Each table row goes through refusalOf, which flattens the optional result to a string so
 * that accepted and refused lines compare alike. Two refusals are covered: names over ten
 * characters and two operands with no operator between them.
 */
#include "formula/modern_refusals.h"

#include <gtest/gtest.h>

#include <string>

namespace calcorra {
namespace {

// The message text modern mode refuses "line" with; "" when it takes it.
std::string refusalOf(const char* line) {
  std::optional<MessageText> refusal = modernRefusal(line);
  return refusal ? refusal->text : "";
}

struct Case {
  const char* line;
  const char* refusal;
};

TEST(ModernRefusals, LinesTheFormulaLanguageReadsAsMeantPass) {
  // "abcdefghij" has exactly ten characters, the longest name accepted. A name before a bracket
  // counts as a call, even across a blank. "2 #3" and "x (" pass too: an unknown symbol or an
  // unbalanced parenthesis is no ground for this refusal.
  for (const char* line : {"2*x+sin(y)", "y = 2*x", "x = 5", "1e5+2E-3", "2e3*x", "1.5e+3", "PI*2", "sin (30)",
                           "sin [x]", "f(x, y) = x*y + sin(x)", "f() = 4", "f(x,) = x", "heron(3,4,{10,3})",
                           "f({12, 1})", "-x^-2", "abcdefghij = 1", "a_b1 + _c", "(x)+(y)", "3 = x + 1", "",
                           "   ", "2 #3", "x ("})
    EXPECT_EQ(refusalOf(line), "") << line;
}

TEST(ModernRefusals, NamesLongerThanTenCharacters) {
  for (Case c : {Case{"monthly_payment = 1", "Error: name 'monthly_payment' is over 10 characters."},
                 Case{"x + abcdefghijk", "Error: name 'abcdefghijk' is over 10 characters."},
                 Case{"longfunction(x) = x", "Error: name 'longfunction' is over 10 characters."},
                 Case{"f(parameter_1) = 1", "Error: name 'parameter_1' is over 10 characters."}})
    EXPECT_EQ(refusalOf(c.line), c.refusal) << c.line;
}

TEST(ModernRefusals, OperandsSideBySideNameBothAndTheColumn) {
  // Columns count from 1 and point at the second operand: in "x = a b" the b is character 7.
  // Operands are quoted as typed, so "2ex" splits into "2e" and "x", the e going with the number.
  for (Case c : {Case{"3 4", "Error: no operator between '3' and '4' (column 3)."},
                 Case{"2(3)", "Error: no operator between '2' and '(' (column 2)."},
                 Case{"2x", "Error: no operator between '2' and 'x' (column 2)."},
                 Case{"2ex", "Error: no operator between '2e' and 'x' (column 3)."},
                 Case{"sin 30", "Error: no operator between 'sin' and '30' (column 5)."},
                 Case{"(1)(2)", "Error: no operator between ')' and '(' (column 4)."},
                 Case{"(x) y", "Error: no operator between ')' and 'y' (column 5)."},
                 Case{"2PI", "Error: no operator between '2' and 'PI' (column 2)."},
                 Case{"1.2.3 4", "Error: no operator between '1.2.3' and '4' (column 7)."},
                 Case{"1e-5 2", "Error: no operator between '1e-5' and '2' (column 6)."},
                 Case{"x = a b", "Error: no operator between 'a' and 'b' (column 7)."},
                 Case{"f({1,2}3)", "Error: no operator between '}' and '3' (column 8)."}})
    EXPECT_EQ(refusalOf(c.line), c.refusal) << c.line;
}

TEST(ModernRefusals, TheLongNameComesBeforeTheMissingOperator) {
  // This line breaks both rules, yet only the name's length is reported.
  EXPECT_EQ(refusalOf("2 abcdefghijk"), "Error: name 'abcdefghijk' is over 10 characters.");
  EXPECT_EQ(modernRefusal("3 4")->id, MessageId::operatorMissing);
}

}  // namespace
}  // namespace calcorra
