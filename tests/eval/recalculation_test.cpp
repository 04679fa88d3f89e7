/*
 * Feeds lines of input to an engine and checks what the recalculation leaves behind: the known
 * flag and value of variables, the result texts of formulas, the messages shown and the memory
 * charged. Each test, and each case of a table, starts from a fresh Engine, so formula indices
 * count from 0 and a bare assignment such as "a = 1" takes none. The order of the lines is part of
 * each test, since a later line settles or replaces what earlier ones left open. Lines such as "b
 * = 0" set a variable no formula reads, just to bring about another recalculation.
 */
#include "eval/recalculation.h"

#include <gtest/gtest.h>

#include <cfenv>

#include "io/format.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

// The name must already have been entered or used in a formula, because the lookup's result is
// dereferenced untested.
const Variable& variable(const Engine& e, std::string_view name) {
  return e.ws.variables[*findVariable(e.ws, name)];
}

TEST(Recalculation, AssignmentsAndConstants) {
  Engine e;
  e.enter("x = 5");
  EXPECT_EQ(e.ws.lastFormula, -1);  // a bare assignment keeps no formula
  EXPECT_EQ(variable(e, "x").known, 1);
  EXPECT_EQ(variable(e, "x").value, 5.0);
  // A sign or parentheses are enough to make the right side a formula: these two lines take
  // indices 0 and 1, where "x = 5" took none.
  e.enter("x = -5");
  e.enter("x = (5)");
  EXPECT_EQ(e.ws.lastFormula, 1);
  EXPECT_EQ(e.ws.formulas[0].resultText, "x=-5.00000000000000");
  EXPECT_EQ(e.ws.formulas[1].resultText, "x=5.00000000000000");
  e.enter("5");
  EXPECT_EQ(e.ws.formulas[2].resultText, "5.00000000000000");
  // Set directly, without entering a line. It shows in the formulas entered from here on, while
  // the constant formula 2 keeps its 14 decimals.
  e.settings.numericFormat = 2;
  e.enter("y = 2+3");
  e.enter("2+3");
  EXPECT_EQ(e.ws.formulas[3].resultText, "y=5.00");
  EXPECT_EQ(e.ws.formulas[4].resultText, "5.00");
  EXPECT_EQ(e.ws.formulas[2].resultText, "5.00000000000000");  // never evaluated again
}

TEST(Recalculation, DependentVariablesFollow) {
  Engine e;
  e.enter("y = 2*x");
  EXPECT_EQ(variable(e, "y").known, 0);
  // With x unknown the text is the reduced expression, its constant written in the numeric format.
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=2.00000000000000*x");
  e.enter("x = 3");
  EXPECT_EQ(variable(e, "y").known, 1);
  EXPECT_EQ(variable(e, "y").value, 6.0);
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=6.00000000000000");
  e.enter("z = y + x");
  EXPECT_EQ(variable(e, "z").value, 9.0);
  e.enter("y + z");
  // 6 + 9 = 15. The default text holds 15 significant digits here, so 15 gets 13 decimals where 6
  // has 14.
  EXPECT_EQ(e.ws.formulas.at(e.ws.lastFormula).resultText, "15.0000000000000");
}

TEST(Recalculation, CyclesAndSelfReferenceStayUnknown) {
  Engine e;
  e.enter("a = b + 1");
  e.enter("b = a + 1");
  e.enter("x = x + 1");
  EXPECT_EQ(variable(e, "a").known, 0);
  EXPECT_EQ(variable(e, "b").known, 0);
  EXPECT_EQ(variable(e, "x").known, 0);
  e.enter("q = 1/0");
  // A failed evaluation still keeps its formula, the fourth, with an error text; only a structural
  // failure drops it.
  EXPECT_EQ(e.ws.lastFormula, 3);
  EXPECT_EQ(variable(e, "q").known, 0);
  EXPECT_EQ(e.ws.formulas[3].resultText, "q=!Error!");
}

TEST(Recalculation, StructuralFailureDropsTheNewFormula) {
  Engine e;
  e.enter("sin(1,2)");
  EXPECT_EQ(e.ws.lastFormula, -1);
  EXPECT_EQ(e.ws.stepStatus, StepStatus::failed);
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{100}));
  // Whatever the rejected line had charged must be given back, down to zero.
  EXPECT_EQ(e.ws.memory.inUse, 0);
}

TEST(Recalculation, FunctionRedefinitionWaitsForTheNextLine) {
  Engine e;
  e.enter("f(x) = x + 1");
  e.enter("y = f(a)");
  e.enter("a = 1");
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=2.00000000000000");
  // The key waits in the user interface for the next line, which defines an f that already exists.
  e.ui.keys = {'y'};
  e.enter("f(x) = x + 10");
  // Still 1 + 1: entering a definition does not by itself renew y. The assignment to b does,
  // giving 1 + 10 = 11.
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=2.00000000000000");
  e.enter("b = 0");
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=11.0000000000000");
}

TEST(Recalculation, DirectValueOfADependentVariableIsReplaced) {
  Engine e;
  e.enter("y = x + 1");
  e.enter("y = 7");
  EXPECT_EQ(e.ws.lastFormula, 0);
  // The 7 does not survive: y belongs to the formula x + 1, and with x unknown y is unknown too.
  EXPECT_EQ(variable(e, "y").known, 0);
  e.enter("x = 1");
  e.enter("y = 7");  // replaced at once by what the dependent formula gives
  EXPECT_EQ(variable(e, "y").value, 2.0);
}

TEST(Recalculation, FirstSuccessfulDefinitionWins) {
  Engine e;
  e.enter("v = w");
  e.enter("v = 2 + u");
  e.enter("u = 1");
  // The earlier formula v = w is still open, so the second one supplies 2 + 1 = 3. Once w is 10
  // the earlier one succeeds and takes precedence.
  EXPECT_EQ(variable(e, "v").value, 3.0);
  e.enter("w = 10");
  EXPECT_EQ(variable(e, "v").value, 10.0);
  EXPECT_EQ(e.ws.formulas[1].resultText, "v=3.00000000000000");  // not formatted again
}

TEST(Recalculation, StopsWhereTheUserInterfaceSays) {
  // With a = 2 the recalculation evaluates y, z (one pass settles both),
  // then the two open formulas: four steps.  Those not reached keep the
  // texts they had with a = 1, and y and z not derived stay unknown.
  struct Case {
    // Number of steps allowed before the stop; -1 never stops.
    int stopAfter;
    const char* texts[4];
  };
  const Case cases[] = {
      {0, {"y=2.00000000000000", "z=3.00000000000000", "11.0000000000000", "21.0000000000000"}},
      {1, {"y=3.00000000000000", "z=3.00000000000000", "11.0000000000000", "21.0000000000000"}},
      {3, {"y=3.00000000000000", "z=4.00000000000000", "12.0000000000000", "21.0000000000000"}},
      {-1, {"y=3.00000000000000", "z=4.00000000000000", "12.0000000000000", "22.0000000000000"}},
  };
  for (const Case& c : cases) {
    Engine e;
    for (const char* line : {"a = 1", "y = a + 1", "z = y + 1", "a + 10", "a + 20"}) e.enter(line);
    // Forgets the steps of the five lines above, so that only those of "a = 2" are compared.
    e.ui.steps.clear();
    e.ui.stopAfter = c.stopAfter;
    int worksEnded = e.ui.worksEnded;
    e.enter("a = 2");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.ws.formulas[i].resultText, c.texts[i]) << c.stopAfter << " " << i;
    // z is the second step. Stopped before it, z is unknown although its formula still shows the
    // old 3.
    EXPECT_EQ(variable(e, "z").known, c.stopAfter < 0 || c.stopAfter >= 2) << c.stopAfter;
    // The end of the work is reported exactly once, even when it is cut short; nor does a stop
    // count as a failed step.
    EXPECT_EQ(e.ui.worksEnded, worksEnded + 1) << c.stopAfter;
    EXPECT_EQ(e.ws.stepStatus, StepStatus::ready) << c.stopAfter;
    if (c.stopAfter < 0) {  // asked before each formula: its index of the formula count
      EXPECT_EQ(e.ui.steps, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    }
  }
}

TEST(Recalculation, MessagesComeAgainWhenNothingChanged) {
  // Each formula shows its message at every recalculation, though nothing
  // it reads changes between them.
  struct Case {
    const char* function;
    const char* formula;
    int number;
  };
  const Case cases[] = {
      {"l(t) = ln(t)", "y = l({1, a})", 130},    // the body fails at the start
      {"f(t) = t^2", "y = f({a, 1})", 150},      // no solution: the iteration limit
      {"m(s, t) = s*t", "m(a)+z", 90},           // a structural failure, in an open formula
  };
  for (const Case& c : cases) {
    Engine e;
    e.enter(c.function);
    e.enter(c.formula);
    e.enter("a = -1");
    // The first round creates b, the next two assign it the same value. Messages are cleared each
    // time, so each round must show its own.
    for (int line = 0; line < 3; ++line) {
      e.ui.messages.clear();
      e.enter("b = 0");
      EXPECT_EQ(e.ui.numbers(), std::vector<int>{c.number}) << c.formula << " " << line;
    }
  }
}

TEST(Recalculation, ResultsFollowEveryChangeOfWhatIsRead) {
  Engine e;
  for (const char* line : {"g(t) = t+1", "h(t) = g(t)*2", "y = h(x)", "x = 1"}) e.enter(line);
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=4.00000000000000");
  e.ui.keys = {'y'};
  // y becomes (1 + 2) * 2 = 6, and later, with x = 2, (2 + 2) * 2 = 8.
  e.enter("g(t) = t+2");  // reached through h
  e.enter("b = 0");
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=6.00000000000000");
  e.enter("fix 2");
  e.enter("b = 0");
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=6.00");
  e.enter("x = 1");  // the same value again
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=6.00");
  e.enter("x = 2");
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=8.00");
}

TEST(Recalculation, ResultTextsAreMadeAgainWhereTheyNoLongerStand) {
  // Between two recalculations that read the same values, the text, or a
  // name it shows, changes by other means; the recalculation makes it
  // again from what the formula's outcome left.
  struct Case {
    const char* what;
    // Works on the workspace directly, with no line entered, so no recalculation comes between the
    // change and the check's own "b = 1".
    void (*change)(Workspace& ws);
    const char* text;
  };
  const Case cases[] = {
      {"another text", [](Workspace& ws) { takeText(ws, ws.formulas[0].resultText, "y=0"); },
       "y=2.00000000000000*x"},
      {"the text released", [](Workspace& ws) { releaseText(ws, ws.formulas[0].resultText); },
       "y=2.00000000000000*x"},
      {"another text of the same length",
       [](Workspace& ws) { takeText(ws, ws.formulas[0].resultText, "y=3.00000000000000*x"); },
       "y=2.00000000000000*x"},
      {"the same text taken again",
       [](Workspace& ws) {
         // A copy is needed, because the next call replaces the text it is taken from.
         std::string same = ws.formulas[0].resultText;
         takeText(ws, ws.formulas[0].resultText, "y=0");
         takeText(ws, ws.formulas[0].resultText, same);
       },
       "y=2.00000000000000*x"},
      {"a variable renamed", [](Workspace& ws) { ws.variables[*findVariable(ws, "x")].name = "w"; },
       "y=2.00000000000000*w"},
      {"a variable renamed and named back",
       [](Workspace& ws) {
         Variable& x = ws.variables[*findVariable(ws, "x")];
         x.name = "w";
         x.name = "x";
       },
       "y=2.00000000000000*x"},
      {"the defined variable renamed", [](Workspace& ws) { ws.variables[*findVariable(ws, "y")].name = "u"; },
       "u=2.00000000000000*x"},
  };
  // What a text is charged: its length plus one, or nothing when empty. "y=0" costs 4,
  // "y=2.00000000000000*x" with 20 characters costs 21.
  auto cost = [](const std::string& text) { return text.empty() ? 0 : int64_t(text.size()) + 1; };
  for (const Case& c : cases) {
    Engine e;
    e.enter("y = 2*x");
    // Creates b beforehand, so that "b = 1" below only changes a value and adds no variable to the
    // memory measured.
    e.enter("b = 0");
    c.change(e.ws);
    // Everything in use except the text, measured after the change; the recalculation may alter
    // the text's share alone.
    int64_t charged = e.ws.memory.inUse - cost(e.ws.formulas[0].resultText);
    e.enter("b = 1");
    EXPECT_EQ(e.ws.formulas[0].resultText, c.text) << c.what;
    EXPECT_EQ(e.ws.memory.inUse, charged + cost(e.ws.formulas[0].resultText)) << c.what;
    EXPECT_EQ(e.ui.numbers(), std::vector<int>{}) << c.what;
  }
}

TEST(Recalculation, EveryFormattingSettingRefreshesTheTexts) {
  // Between two recalculations only what the texts are written in changes,
  // not what the formula reads.
  struct Case {
    const char* change;
    // Floating-point rounding mode during the recalculation. The decimals of 2/3 go on with 6, so
    // to nearest the fourteenth becomes 7, and downward it stays 6.
    int rounding;
    const char* text;
  };
  const Case cases[] = {
      {"fix 3", FE_TONEAREST, "y=0.667*x"},
      {"sci 2", FE_TONEAREST, "y=6.67E-01*x"},
      {"fix 15", FE_DOWNWARD, "y=0.66666666666666*x"},
  };
  for (const Case& c : cases) {
    Engine e;
    e.enter("y = 2/3*x");
    e.enter("b = 0");
    EXPECT_EQ(e.ws.formulas[0].resultText, "y=0.66666666666667*x");
    e.enter(c.change);
    std::fesetround(c.rounding);
    e.enter("b = 1");
    // The mode outlasts the test, so it is put back before anything else is computed or formatted.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(e.ws.formulas[0].resultText, c.text) << c.change;
  }
}

TEST(Recalculation, AFormulaLeftWithoutItsTextGetsItAgain) {
  Engine e;
  e.enter("y = 2*x");
  e.enter("x = 3");
  int64_t limit = e.ws.memory.limit;
  // The text "y=6.00000000000000" has 18 characters and costs 19. Releasing it frees 19, but the
  // limit then leaves room for 18, so taking it again fails.
  e.ws.memory.limit = e.ws.memory.inUse - 1;  // no room for y's text once it is released
  // Called directly, so that no line has to be entered under the lowered limit.
  recalculate(e.ws, e.settings, e.ui, formatResult);
  EXPECT_EQ(e.ui.numbers(), std::vector<int>{550});
  EXPECT_EQ(e.ws.formulas[0].resultText, "");
  e.ws.memory.limit = limit;
  e.ui.messages.clear();
  // x and y are unchanged since the failure, yet the missing text must be written now that there
  // is room.
  e.enter("b = 2");
  EXPECT_EQ(e.ui.numbers(), std::vector<int>{});
  EXPECT_EQ(e.ws.formulas[0].resultText, "y=6.00000000000000");
}

}  // namespace
}  // namespace calcorra
