#include <gtest/gtest.h>

#include <cmath>

#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

// Reduces "expression" and returns the value it gave (NaN when it did not
// reduce to one number).
double valueOf(Engine& e, std::string_view expression) {
  e.reduce(expression);
  if (e.ws.remainingTokens != 1 || e.ws.tokenBuffer[0].kind != 'n') return NAN;
  return e.ws.tokenBuffer[0].number();
}

TEST(Solver, FindsTheArgumentForATarget) {
  Engine e;
  e.enter("f(x) = x^2");
  e.enter("g(x) = sin(x)");
  e.enter("m(a, b) = a*b");
  EXPECT_NEAR(valueOf(e, "f({2, 1})"), std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(valueOf(e, "f({2, 0})"), std::sqrt(2.0), 1e-14);  // starts with the absolute step
  EXPECT_NEAR(valueOf(e, "g({0.5, 0})"), M_PI / 6, 1e-14);
  EXPECT_NEAR(valueOf(e, "m({12, 1}, 3)"), 4.0, 1e-12);
  EXPECT_NEAR(valueOf(e, "m(3, {12, 1})"), 4.0, 1e-12);
  EXPECT_NEAR(valueOf(e, "f({1+1, 1})"), std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(valueOf(e, "f({2, 1}) + f({3, 1})"), std::sqrt(2.0) + std::sqrt(3.0), 1e-13);
  EXPECT_TRUE(e.ui.messages.empty());
  EXPECT_EQ(e.reduce("f({y, 1})"), "f ( { y , 1 } )");  // not ready
}

// From a negative start the difference step is negative too, and the
// steps may go either way: from -3 they climb, from -1 the first falls.
TEST(Solver, StartsFromANegativeValue) {
  Engine e;
  e.enter("f(x) = x^2");
  for (const char* formula : {"f({2, -3})", "f({2, -1})"})
    EXPECT_NEAR(valueOf(e, formula), -std::sqrt(2.0), 1e-14) << formula;
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(Solver, IterationLimit) {
  Engine e;
  e.enter("f(x) = x^2");
  EXPECT_EQ(e.reduce("f({-1, 1})"), "!");
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].number, 150);
  EXPECT_EQ(e.ui.messages[0].text, "Iteration limit reached for 'f'.");

  e.settings.iterations = 1;  // every solve ends after its one step
  e.ui.messages.clear();
  EXPECT_EQ(e.reduce("f({4, 2})"), "!");
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{150}));

  // With 0 or less, one step and its x without a message: from x = 1 the
  // step to f = 4 is (4 - 1) * 1e-10 / ((1 + 1e-10)^2 - 1), about 1.5.
  e.settings.iterations = 0;
  e.ui.messages.clear();
  EXPECT_NEAR(valueOf(e, "f({4, 1})"), 2.5, 1e-5);
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(Solver, BodyFailures) {
  Engine e;
  e.enter("r(x) = 1/x");
  // At x0 = 0 the body fails at x itself.
  EXPECT_EQ(e.reduce("r({1, 0})"), "!");
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{130}));
  EXPECT_EQ(e.ui.messages[0].text, "Evaluation halted: custom function 'r' error.");

  // With a negative difference xh lies on the other side of 0, where ln fails.
  e.enter("l(x) = ln(x + 1e-10)");
  e.ui.messages.clear();
  e.settings.solvedif = -2.0;  // xh = x * (1 - 2) = -x
  EXPECT_EQ(e.reduce("l({0, 1})"), "!");
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{140}));
}

TEST(Solver, FlatFunctionIsReportedNotAnsweredWithNaN) {
  Engine e;
  e.enter("c(x) = 3");
  EXPECT_EQ(e.reduce("c({5, 1})"), "!");
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].number, 145);
  EXPECT_EQ(e.ui.messages[0].text, "Evaluation halted: custom function 'c' is flat; no solution found.");
  // Already at the target: the starting point is the answer.
  e.ui.messages.clear();
  EXPECT_EQ(valueOf(e, "c({3, 7})"), 7.0);
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(Solver, NestedSolvesAreBounded) {
  Engine e;
  e.enter("f(x) = x^2");
  e.enter("g(x) = f({x, 1})");
  e.enter("h(x) = g({x, 1})");
  e.enter("k(x) = h({x, 1})");
  e.ui.messages.clear();
  // Every level diverges; without a bound this would make 200^4 calls.
  EXPECT_EQ(e.reduce("k({-1, 1})"), "!");
  ASSERT_FALSE(e.ui.messages.empty());
}

}  // namespace
}  // namespace calcorra
