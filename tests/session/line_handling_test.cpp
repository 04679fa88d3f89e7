// A submitted line: the command words first, else the formula language;
// then the recalculation, unless the line failed or ended the program.
#include "session/line_handling.h"

#include <gtest/gtest.h>

#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

TEST(LineHandling, CommandWordsTakeTheLineUnlessNoneAreAsked) {
  Engine commands;
  commands.enter("x = 2");
  commands.enter("clear");
  EXPECT_FALSE(commands.ws.variables[0].known);
  EXPECT_EQ(commands.ws.lastFormula, -1);

  Engine formulasOnly;
  formulasOnly.enter("x = 2");
  enterLine(formulasOnly.ws, formulasOnly.settings, formulasOnly.ui, formulasOnly.shell, "clear", LineWords::none);
  EXPECT_TRUE(formulasOnly.ws.variables[0].known);
  EXPECT_EQ(formulasOnly.ws.lastFormula, 0);
  EXPECT_EQ(formulasOnly.ws.formulas[0].sourceText, "clear");
}

TEST(LineHandling, NewestFormulaGoesToTheBottomRow) {
  Engine e;
  for (const char* line : {"1", "2", "3"}) e.enter(line);
  EXPECT_EQ(e.shell.loop.formulaBottom, 2);
  e.shell.loop.formulaBottom = 0;  // scrolled back
  e.enter("");
  EXPECT_EQ(e.shell.loop.formulaBottom, 0);
  e.enter("x = 5");  // only an assignment: no formula stays
  EXPECT_EQ(e.shell.loop.formulaBottom, 2);
}

// f(x) fails at every recalculation once f takes two variables.
TEST(LineHandling, RecalculationFollowsEveryLineButNosave) {
  Engine e;
  e.ui.keys = {'y'};  // replace f
  for (const char* line : {"x = 1", "f(a) = a", "f(x)", "f(a,b) = a+b"}) e.enter(line);
  ASSERT_EQ(e.ui.numbers(), std::vector<int>{190});
  e.enter("");
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{190, 90}));
  e.enter("nosave");
  EXPECT_TRUE(e.shell.exitRequested);
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{190, 90}));
}

}  // namespace
}  // namespace calcorra
