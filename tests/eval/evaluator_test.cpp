#include "eval/evaluation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/recalculation.h"
#include "io/format.h"
#include "io/workspace_file.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

struct Case {
  const char* expression;
  const char* remainder;  // as Engine::remainder writes it
};

void expectReductions(Engine& e, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(e.reduce(c.expression), c.remainder) << c.expression;
}

TEST(Evaluator, PrecedenceAndGrouping) {
  Engine e;
  expectReductions(e, {
                          {"2+3*4", "14"},
                          {"(2+3)*4", "20"},
                          {"2*3+4*5", "26"},
                          {"[2+3]*4", "20"},
                          {"2^3^2", "64"},  // equal precedence groups from the left
                          {"8/2/2", "2"},
                          {"10-2-3", "5"},
                          {"2*(3+4)^2", "98"},
                          {"((((7))))", "7"},
                      });
}

TEST(Evaluator, SignRule) {
  Engine e;
  expectReductions(e, {
                          {"-2^2", "4"},  // the sign binds tighter than "^"
                          {"2^-1*4", "2"},
                          {"1---2", "-1"},
                          {"2*-3", "-6"},
                          {"3--2", "5"},
                          {"2^-2", "0.25"},
                      });
}

TEST(Evaluator, PowerOfNegativeNumbers) {
  Engine e;
  expectReductions(e, {
                          {"(-8)^(1/3)", "-2"},  // 1/(1/3) is 3 and fmod(3, 2) is 1
                          {"(-8)^(-1/3)", "!"},  // pow's domain error
                          {"(-2)^3", "-8"},
                          {"(-2)^2", "4"},
                          {"(-2)^0", "!"},  // fmod of the infinite 1/0 is a domain error
                          {"2^0", "1"},
                          {"0^-1", "!"},      // pole
                          {"10^400", "!"},    // overflow in pow
                          {"2^-1080", "!"},   // underflow in pow
                          {"1e308*10", "inf"},  // plain arithmetic follows IEEE 754
                      });
}

TEST(Evaluator, ErrorValuesStay) {
  Engine e;
  expectReductions(e, {
                          {"1/0", "!"},
                          {"1/0+2", "! + 2"},
                          {"0/0", "!"},
                          {"2(3)", "2 3"},  // no implicit product
                          {"sqrt(-1)", "!"},
                          {"ln(0)", "!"},
                      });
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(Evaluator, UnknownVariablesLeaveARemainder) {
  Engine e;
  expectReductions(e, {
                          {"x+2+3", "x + 5"},
                          {"2*(x)", "2 * x"},
                          {"sin(x)", "internal ( x )"},
                          {"x-3", "x -3"},     // after a variable the "-" is a sign
                          {"x-2+3", "x 1"},
                          {"2+3*x", "2 + 3 * x"},
                          {"x*2+3", "x * 2 + 3"},
                      });
  EXPECT_FALSE(evaluateFormula(e.ws, e.settings, e.ui, 0));
  e.enter("x = 4");
  expectReductions(e, {{"x+2+3", "9"}, {"2*(x)", "8"}, {"x-2+3", "5"}});
}

// After a step the scan goes on a little before it, or at a call whose
// argument list the step completed, and leaves alone a "(" that a scan
// from the first token steps over.
TEST(Evaluator, RulesThatFitAgainBeforeAStep) {
  Engine e;
  e.enter("h(a, b) = a - b");
  expectReductions(e, {
                          {"y+2+3*4", "y + 14"},     // an operator that waited
                          {"y+(2*3)", "y + 6"},      // parentheses around a new value
                          {"y*-(2)", "y * -2"},      // a sign before them
                          {"y+h(5, 2*3)", "y + -1"},  // a call whose last argument is made
                          {"y+h(2*3, 1)-h(1, 2^2)", "y + 8"},
                          {"sin(y)-2", "internal ( y ) -2"},  // the call's "(" is stepped over
                      });
}

TEST(Evaluator, InternalCallsCheckTheirArgumentCount) {
  Engine e;
  EXPECT_EQ(e.reduce("sin(1,2)"), "internal ( 1 , 2 )");
  EXPECT_EQ(e.ws.stepStatus, StepStatus::failed);
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].number, 100);
  EXPECT_EQ(e.ui.messages[0].text, "Error: Function 'sin' requires 1 variable(s).");
  EXPECT_EQ(e.reduce("pmt(1000, 0, 10)"), "100");
  EXPECT_EQ(e.reduce("2*abs(-3)+int(2.7)"), "8");
}

TEST(Evaluator, CustomCalls) {
  Engine e;
  e.enter("f(x) = x^2");
  e.enter("g() = 4");
  e.enter("h(a, b) = a - b");
  expectReductions(e, {
                          {"f(3)+1", "10"},
                          {"g()*2", "8"},
                          {"h(5, 2)", "3"},
                          {"f(f(2))", "16"},
                          {"f(1+1)", "4"},  // an argument is reduced first
                          {"f(1,)", "f ( 1 , )"},  // never ready
                      });
  EXPECT_TRUE(e.ui.messages.empty());

  EXPECT_EQ(e.reduce("f(1,2)"), "f ( 1 , 2 )");
  EXPECT_EQ(e.ui.messages.back().number, 90);
  EXPECT_EQ(e.ui.messages.back().text, "Error: Function 'f' requires 1 variable(s).");
}

// Formulas and functions keep their compiled forms from one evaluation to
// the next; a new body, or a call that no longer fits the function, must
// not be answered from an old one.
TEST(Evaluator, KeptCompiledFormsFollowRedefinitions) {
  Engine e;
  e.enter("x = 2");
  e.enter("f(t) = t*10");
  e.enter("y = f(x)+1");
  const Variable& y = e.ws.variables[*findVariable(e.ws, "y")];
  EXPECT_EQ(y.value, 21.0);
  // A definition is followed by no recalculation; the next line is.
  e.ui.keys = {'y'};
  e.enter("f(t) = t*100");
  e.enter("x = 3");
  EXPECT_EQ(y.value, 301.0);

  e.ui.messages.clear();
  e.ui.keys = {'y'};
  e.enter("f(t, u) = t+u");
  e.enter("x = 4");
  EXPECT_FALSE(y.known);
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{190, 90}));
}

// Loading replaces every token array: the forms kept with the arrays
// before are not taken for the new ones, of the same lengths.
TEST(Evaluator, KeptCompiledFormsFollowALoadedWorkspace) {
  Engine saved;
  saved.enter("f(t) = t*10");
  saved.enter("y = f(2)+1");
  std::string file = ::testing::TempDir() + "calcorra-kept-forms.dat";
  ASSERT_TRUE(saveWorkspace(saved.ws, saved.settings, saved.ui, file));

  Engine e;
  e.enter("f(t) = t*99");
  e.enter("y = f(2)+1");
  EXPECT_EQ(e.ws.variables[*findVariable(e.ws, "y")].value, 199.0);
  ASSERT_TRUE(loadWorkspace(e.ws, e.settings, e.ui, file));
  std::remove(file.c_str());
  recalculate(e.ws, e.settings, e.ui, formatResult);
  EXPECT_EQ(e.ws.variables[*findVariable(e.ws, "y")].value, 21.0);
}

// Formulas and bodies moved as whole records (as closing the gaps after a
// deletion moves formulas, or a definition moves a body in) take their
// tokens' stamps along: the forms kept for a slot are not taken for the
// tokens that arrive there.
TEST(Evaluator, KeptCompiledFormsFollowMovedTokenArrays) {
  Engine e;
  EXPECT_EQ(e.reduce("2*3"), "6");
  EXPECT_EQ(e.reduce("2+3"), "5");
  e.enter("f(t) = t*10");
  e.enter("g(t) = t+10");
  EXPECT_EQ(e.reduce("f(1)"), "10");
  std::swap(e.ws.formulas[0], e.ws.formulas[1]);
  std::swap(e.ws.functions[0].body, e.ws.functions[1].body);
  const struct {
    int16_t formula;
    const char* left;
  } cases[] = {{0, "5"}, {1, "6"}, {2, "11"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(evaluateFormula(e.ws, e.settings, e.ui, c.formula)) << c.left;
    EXPECT_EQ(e.remainder(), c.left);
  }
  // A moved-from array is empty, as a fresh one is.
  TokenArray moved = std::move(e.ws.functions[0].body);
  EXPECT_TRUE(e.ws.functions[0].body.empty());
  EXPECT_EQ(e.ws.functions[0].body.stamp(), TokenArray().stamp());
  EXPECT_NE(moved.stamp(), e.ws.functions[1].body.stamp());
}

TEST(Evaluator, FailingCustomCallsBecomeErrorValues) {
  Engine e;
  e.enter("g(x) = 1/(x-x)");
  EXPECT_EQ(e.reduce("g(2)+1"), "! + 1");
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].number, 110);
  EXPECT_EQ(e.ui.messages[0].text, "Evaluation halted: custom function 'g' not resolved.");
  EXPECT_EQ(e.ws.stepStatus, StepStatus::ready);

  e.enter("e(x) =");
  EXPECT_EQ(e.reduce("e(1)"), "!");
  EXPECT_EQ(e.ui.messages.back().number, 110);

  // A wrong count inside a body ends that body; the caller reports 110.
  e.enter("w(x) = sin(x, x)");
  e.ui.messages.clear();
  EXPECT_EQ(e.reduce("w(1)*2"), "! * 2");
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{100, 110}));
}

TEST(Evaluator, SelfCallingFunctionEndsAtTheNestingBound) {
  Engine e;
  e.enter("f(x) = x");
  e.ui.keys = {'y'};
  e.enter("f(x) = f(x) + 1");
  e.ui.messages.clear();
  EXPECT_EQ(e.reduce("f(1)"), "!");
  // One message for the bound, not one per level.
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].number, 115);
  EXPECT_EQ(e.ui.messages[0].text, "Evaluation halted: custom function 'f' nested more than 50 deep.");
}

// Bodies that call one another with many values pending: the deeper calls
// find no more room among the values of those that called them, and are
// made apart.
TEST(Evaluator, CallsDeepBelowManyPendingValues) {
  Engine e;
  e.enter("a1(t) = t");
  for (int k = 2; k <= 10; ++k) {  // a<k>(t) = t+(t+(...(a<k-1>(t))...)), forty values pending
    std::string body;
    for (int level = 0; level < 40; ++level) body += "t+(";
    body += "a" + std::to_string(k - 1) + "(t)" + std::string(40, ')');
    e.enter("a" + std::to_string(k) + "(t) = " + body);
  }
  EXPECT_EQ(e.reduce("a10(1)*2"), "722");  // (1 + 9 * 40) * 2
  // Evaluated again, the formula finds the bodies' compiled forms checked.
  EXPECT_TRUE(evaluateFormula(e.ws, e.settings, e.ui, e.ws.lastFormula));
  EXPECT_EQ(e.remainder(), "722");
  EXPECT_TRUE(e.ui.messages.empty());
}

// A call that fails in a body found kept fails as on the first evaluation,
// with the same remainder and messages.
TEST(Evaluator, FailingNestedCallsFailAlikeEveryTime) {
  Engine e;
  e.enter("g(t) = 1/(t-1)");
  e.enter("h(t) = 2*g(t)+1");
  std::string first = e.reduce("h(1)*2");
  std::vector<int> messages = e.ui.numbers();
  EXPECT_EQ(first, "! * 2");
  for (int round = 0; round < 2; ++round) {
    e.ui.messages.clear();
    EXPECT_FALSE(evaluateFormula(e.ws, e.settings, e.ui, e.ws.lastFormula));
    EXPECT_EQ(e.remainder(), first);
    EXPECT_EQ(e.ui.numbers(), messages);
  }
}

// Evaluated again, a formula follows its unknown: partly reduced while it
// is unknown, whole once it is known, and partly reduced again after.
TEST(Evaluator, EvaluatedAgainFollowsItsUnknown) {
  Engine e;
  e.enter("d(t) = t*2");
  e.enter("x = 3");
  EXPECT_EQ(e.reduce("d(x)+y"), "6 + y");
  const int16_t formula = e.ws.lastFormula;
  EXPECT_FALSE(evaluateFormula(e.ws, e.settings, e.ui, formula));
  EXPECT_EQ(e.remainder(), "6 + y");

  e.enter("y = 4");
  Variable& y = e.ws.variables[*findVariable(e.ws, "y")];
  ASSERT_TRUE(y.known);
  EXPECT_TRUE(evaluateFormula(e.ws, e.settings, e.ui, formula));
  EXPECT_EQ(e.remainder(), "10");

  y.known = false;
  EXPECT_FALSE(evaluateFormula(e.ws, e.settings, e.ui, formula));
  EXPECT_EQ(e.remainder(), "6 + y");
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(Evaluator, SolveMarkersInTheWrongPlace) {
  Engine e;
  e.enter("m(a, b) = a*b");
  EXPECT_EQ(e.reduce("m({1, 2}, {3, 4})"), "m ( { 1 , 2 } , { 3 , 4 } )");
  EXPECT_EQ(e.ui.messages.back().number, 80);
  EXPECT_EQ(e.ui.messages.back().text, "Error: function may be solved for only one variable.");
  EXPECT_EQ(e.ws.stepStatus, StepStatus::failed);

  e.ui.messages.clear();
  EXPECT_EQ(e.reduce("sin({0.5, 0})"), "internal ( { 0.5 , 0 } )");
  ASSERT_EQ(e.ui.messages.size(), 2u);
  EXPECT_EQ(e.ui.messages[0].number, 120);
  EXPECT_EQ(e.ui.messages[0].text, "Error: cannot solve internal function directly.");
  EXPECT_EQ(e.ui.messages[1].number, 120);
  EXPECT_EQ(e.ui.messages[1].text, "Suggestion: solve a custom function which calls it.");
}

TEST(Evaluator, RemainingTokensAndLastResult) {
  Engine e;
  e.reduce("6*7");
  EXPECT_EQ(e.ws.remainingTokens, 1);
  EXPECT_EQ(e.ws.lastResult, 42.0);
  e.reduce("y+1");
  EXPECT_EQ(e.ws.remainingTokens, 3);
  EXPECT_EQ(e.ws.lastResult, 42.0);  // kept from the last success
}

// A formula tried whole first makes its custom calls before it meets the
// unknown variable; what stays is what the reduction alone leaves.
TEST(Evaluator, CustomCallsBeforeAnUnknownVariable) {
  Engine e;
  e.enter("f(t) = t*t+1");
  e.reduce("6*7");
  EXPECT_EQ(e.reduce("f(f(2))+y"), "26 + y");
  EXPECT_EQ(e.ws.lastResult, 26.0);  // left by the last call
  EXPECT_EQ(e.reduce("2*f(3)-y*f(1)"), "20 - y * 2");
  EXPECT_EQ(e.ws.lastResult, 2.0);
  EXPECT_TRUE(e.ui.messages.empty());
}

}  // namespace
}  // namespace calcorra
