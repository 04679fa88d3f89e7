/*
 * Feeds single lines to the definitions step and checks what it leaves behind: the stored formula
 * or custom function, the slots it took, the returned status and the messages. The define helper
 * runs that step alone, so a test that needs the follow-up calls handleEntry itself, while enter
 * and reduce prepare tables or try out a stored function. Within a test all lines share one
 * Engine, so the slot numbers and message lists expected depend on the order of the lines before
 * them.
 */
#include "formula/definitions.h"

#include <gtest/gtest.h>

#include "io/format.h"
#include "support/engine.h"

namespace calcorra {
namespace {

using testing::Engine;

// Defines "line" alone (no evaluation) and returns stepStatus.
StepStatus define(Engine& e, std::string_view line) {
  // Reset first, so that a status left by an earlier line of the same test cannot pass for the
  // outcome of this one.
  e.ws.stepStatus = StepStatus::ready;
  defineLine(e.ws, e.ui, line);
  return e.ws.stepStatus;
}

// A name is found only in the slot that holds that whole name.
TEST(Definitions, VariablesAreFoundByTheirWholeName) {
  Engine e;
  define(e, "x1 + x2 + x10 + ax1 + b");
  // The slots are filled in order of first appearance, so b, the fifth name, sits in slot 4.
  e.ws.variables[4] = Variable{};  // b's slot freed
  // Here -1 means not found: "x" and "1" are only parts of stored names, and b's slot has been
  // cleared.
  for (auto [name, slot] : std::initializer_list<std::pair<const char*, int>>{
           {"x1", 0}, {"x2", 1}, {"x10", 2}, {"ax1", 3}, {"x", -1}, {"1", -1}, {"b", -1}, {"", -1}})
    EXPECT_EQ(findVariable(e.ws, name).value_or(-1), slot) << name;
}

TEST(Definitions, FormulaClassesAndVariables) {
  Engine e;
  EXPECT_EQ(define(e, "y = 2*x + 1"), StepStatus::ready);
  const Formula& dependent = e.ws.formulas[0];
  EXPECT_EQ(dependent.varRefs, 1);
  EXPECT_EQ(dependent.dependentVar, 0);  // y was created first, then x
  EXPECT_EQ(e.ws.variables[0].name, "y");
  EXPECT_EQ(e.ws.variables[1].name, "x");
  EXPECT_EQ(e.ws.variables[1].known, 0);
  EXPECT_EQ(dependent.tokens.size(), 5u);  // 2 * x + 1
  EXPECT_EQ(dependent.sourceText, "y = 2*x + 1");

  struct Case {
    const char* line;
    // With a dependent variable this counts the references right of "=", repeats included: "a = b
    // + b" gives 2. Without one it is negative: -1 when variables occur, as in "x*x", and -2 when
    // none do, as in "2*PI".
    int16_t varRefs;
    bool dependent;
    // Only the right side is stored, so "x = 5" keeps one token.
    size_t tokens;
  };
  const Case cases[] = {
      {"x = x + 1", 1, true, 3},
      {"x = 5", 0, true, 1},
      {"2*PI", -2, false, 3},
      {"3 = x + 1", -1, false, 3},  // the number before "=" is dropped
      {"x*x", -1, false, 3},
      {"a = b + b", 2, true, 3},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(define(e, c.line), StepStatus::ready) << c.line;
    // The cases share one engine and each takes a new slot, so the formula just stored is reached
    // through lastFormula.
    const Formula& formula = e.ws.formulas[e.ws.lastFormula];
    EXPECT_EQ(formula.varRefs, c.varRefs) << c.line;
    EXPECT_EQ(formula.dependentVar >= 0, c.dependent) << c.line;
    EXPECT_EQ(formula.tokens.size(), c.tokens) << c.line;
    EXPECT_EQ(formula.sourceText, c.line);
  }
}

TEST(Definitions, CustomFunctions) {
  Engine e;
  ASSERT_EQ(define(e, "f(x, y) = x*y + sin(x)"), StepStatus::functionDefined);
  const CustomFunction& f = e.ws.functions[0];
  EXPECT_EQ(f.name, "f");
  EXPECT_EQ(f.parameterCount, 2);
  EXPECT_EQ(f.parameterNames[0], "x");
  EXPECT_EQ(f.parameterNames[1], "y");
  ASSERT_EQ(f.body.size(), 8u);  // x * y + sin ( x )
  EXPECT_EQ(f.body[0].kind, 's');
  // A parameter token holds the parameter's position in the list, so x is 0 and y is 1.
  EXPECT_EQ(f.body[0].index(), 0);
  EXPECT_EQ(f.body[2].index(), 1);
  EXPECT_EQ(f.body[4].kind, 'f');
  // An internal function at position p is stored as -(p + 1), here -(2 + 1) = -3, which leaves 0
  // and up for the slots of custom functions.
  EXPECT_EQ(f.body[4].index(), -3);  // sin is at position 2
  EXPECT_EQ(e.ws.functionCount, 1);
  // Parameters stay with their function and take no slots in the variable table.
  EXPECT_EQ(e.ws.variableCount, 0);

  EXPECT_EQ(define(e, "g() = 4"), StepStatus::functionDefined);
  EXPECT_EQ(e.ws.functions[1].parameterCount, 0);
  EXPECT_EQ(define(e, "h(x) ="), StepStatus::functionDefined);
  EXPECT_TRUE(e.ws.functions[2].body.empty());
  // The lines from here on are accepted although irregular: a trailing comma adds no parameter,
  // the 7 before "=" is dropped, and with two equal signs only what follows the last one becomes
  // the body.
  EXPECT_EQ(define(e, "k(x,) = x"), StepStatus::functionDefined);
  EXPECT_EQ(e.ws.functions[3].parameterCount, 1);
  EXPECT_EQ(define(e, "m(x) 7 = x"), StepStatus::functionDefined);
  EXPECT_EQ(e.ws.functions[4].body.size(), 1u);
  EXPECT_EQ(define(e, "n(x) = 1 = x"), StepStatus::functionDefined);
  ASSERT_EQ(e.ws.functions[5].body.size(), 1u);
  EXPECT_EQ(e.ws.functions[5].body[0].kind, 's');
  // Names are cut to 10 characters, so the parameter and the longer-looking name in the body both
  // become "longparame" and match.
  EXPECT_EQ(define(e, "abcdefghijkl(longparameter1) = longparameter"), StepStatus::functionDefined);
  EXPECT_EQ(e.ws.functions[6].name, "abcdefghij");
  EXPECT_EQ(define(e, "q = f(1, 2)"), StepStatus::ready);
  EXPECT_EQ(e.ws.formulas[0].tokens[0].index(), 0);  // the call is bound to slot 0
}

// Ten parameters are the most a function may have (eleven are refused
// below); each of the ten is bound to its own place in a call.
TEST(Definitions, TenParametersAreTheMost) {
  Engine e;
  ASSERT_EQ(define(e, "t(a,b,c,d,g,h,i,j,k,l) = ((((((((a*10+b)*10+c)*10+d)*10+g)*10+h)*10+i)*10+j)*10+k)*10+l"),
            StepStatus::functionDefined);
  EXPECT_TRUE(e.ui.messages.empty());
  const CustomFunction& t = e.ws.functions[0];
  EXPECT_EQ(t.parameterCount, 10);
  EXPECT_EQ(t.parameterNames[9], "l");
  // Each argument ends up in its own decimal place, so two parameters bound the wrong way round
  // would change the digits.
  EXPECT_EQ(e.reduce("t(1,2,3,4,5,6,7,8,9,0)"), "1234567890");
  EXPECT_TRUE(e.ui.messages.empty());
}

struct Refusal {
  const char* line;
  StepStatus status;
  // A value of -1 marks a line that is accepted; the checks on messages and tables are then
  // skipped.
  int message;
  const char* text;
};

TEST(Definitions, Refusals) {
  const Refusal cases[] = {
      {"f(x) = x + y", StepStatus::failed, 240, "Error: function variable 'y' not declared"},
      {"f(x+1) = 2", StepStatus::failed, 230, "Input error: function format error."},
      {"f(a,b,c,d,e,g,h,i,j,k,l) = 1", StepStatus::failed, 230, "Input error: function format error."},
      {"g(2)", StepStatus::failed, 180, "Error: function 'g' not found."},
      {"x + 1 = 3", StepStatus::failed, 260, "Input error: equal sign placement."},
      {"= 3", StepStatus::failed, 260, "Input error: equal sign placement."},
      {"a = b = c", StepStatus::failed, 260, "Input error: equal sign placement."},
      // The name of an internal function cannot be defined, whatever the list.
      {"sin(x) = x^2", StepStatus::failed, 235, "Input error: 'sin' is an internal function."},
      {"inorm(x+1) = 2", StepStatus::failed, 235, "Input error: 'inorm' is an internal function."},
      {"2+", StepStatus::ready, -1, ""},  // a formula that will not reduce is still a formula
  };
  for (const Refusal& c : cases) {
    // A new engine for each case, so that the single message and the untouched tables can be put
    // down to this line alone.
    Engine e;
    EXPECT_EQ(define(e, c.line), c.status) << c.line;
    if (c.message < 0) continue;
    ASSERT_EQ(e.ui.messages.size(), 1u) << c.line;
    EXPECT_EQ(e.ui.messages[0].number, c.message) << c.line;
    EXPECT_EQ(e.ui.messages[0].text, c.text) << c.line;
    EXPECT_EQ(e.ws.functionCount, 0);
    EXPECT_EQ(e.ws.lastFormula, -1);
  }
}

TEST(Definitions, ReplacingAFunctionAsksFirst) {
  Engine e;
  ASSERT_EQ(define(e, "f(x) = x"), StepStatus::functionDefined);
  e.ui.keys = {'Y'};  // only a lower-case y replaces
  EXPECT_EQ(define(e, "f(x) = 2*x"), StepStatus::failed);
  EXPECT_EQ(e.ui.messages.back().number, 190);
  EXPECT_EQ(e.ui.messages.back().text, "Function 'f' exists.  Replace (y or n)?");
  EXPECT_EQ(e.ws.functions[0].sourceText, "f(x) = x");

  e.ui.keys = {'y'};
  EXPECT_EQ(define(e, "f(x+1) = 2"), StepStatus::failed);  // asked, then refused: the old one stays
  // The messages pile up over the test: the first 190 belongs to the question answered with 'Y',
  // the second 190 and the 230 to the line just refused.
  EXPECT_EQ(e.ui.numbers(), (std::vector<int>{190, 190, 230}));
  EXPECT_EQ(e.ws.functions[0].sourceText, "f(x) = x");

  e.ui.keys = {'y'};
  EXPECT_EQ(define(e, "f(x) = f(x) + 1"), StepStatus::functionDefined);  // a function may now call itself
  EXPECT_EQ(e.ws.functions[0].sourceText, "f(x) = f(x) + 1");
  // The call is bound to slot 0, the one being replaced, so the new body refers to itself and the
  // function count stays at 1.
  EXPECT_EQ(e.ws.functions[0].body[0].index(), 0);
  EXPECT_EQ(e.ws.functionCount, 1);
}

TEST(Definitions, VariableTableFullDropsTheFormulaSlot) {
  Engine e;
  // Names are written straight into the table, with the count set to match, leaving only slot 199
  // free: a takes it and b finds none.
  for (int i = 0; i < 199; ++i) e.ws.variables[i].name = "v" + std::to_string(i);
  e.ws.variableCount = 199;
  EXPECT_EQ(define(e, "a + b + c"), StepStatus::outOfResources);
  EXPECT_EQ(e.ui.messages.back().number, 200);
  EXPECT_EQ(e.ui.messages.back().text, "Error: maximum number of variables exceeded");
  EXPECT_EQ(e.ws.variables[199].name, "a");  // the first new one stays
  EXPECT_EQ(e.ws.lastFormula, 0);          // the slot is taken; the entry handling drops it
  handleEntry(e.ws, e.settings, e.ui, formatResult);
  EXPECT_EQ(e.ws.lastFormula, -1);
  EXPECT_EQ(e.ws.stepStatus, StepStatus::failed);
  // Dropping the formula also gives back the memory charged for it.
  EXPECT_EQ(e.ws.memory.inUse, 0);
}

TEST(Definitions, TablesFull) {
  Engine e;
  // The names differ, so no replace question comes up and each line fills another slot.
  for (int i = 0; i < kTableSlots; ++i) e.enter("f" + std::to_string(i) + "() = " + std::to_string(i));
  EXPECT_EQ(e.ws.functionCount, 200);
  EXPECT_EQ(define(e, "g(x) = x"), StepStatus::failed);
  EXPECT_EQ(e.ui.messages.back().number, 220);
  EXPECT_EQ(e.ui.messages.back().text, "Error: maximum number of functions reached.");

  for (int i = 0; i < kTableSlots; ++i) e.enter(std::to_string(i));
  EXPECT_EQ(e.ws.lastFormula, 199);
  // The last index is 199, so this would be formula 201; it is refused without moving lastFormula.
  EXPECT_EQ(define(e, "1+1"), StepStatus::failed);
  EXPECT_EQ(e.ui.messages.back().number, 205);
  EXPECT_EQ(e.ws.lastFormula, 199);
}

TEST(Definitions, OutOfMemory) {
  Engine e;
  e.ws.memory.limit = 20;  // the text "x+1" fits, its 3 tokens (36 bytes) do not
  EXPECT_EQ(define(e, "y+1"), StepStatus::outOfResources);
  EXPECT_EQ(e.ui.messages.back().number, 210);
  EXPECT_EQ(e.ui.messages.back().text, "Error: out of memory for equation.");
  handleEntry(e.ws, e.settings, e.ui, formatResult);
  EXPECT_EQ(e.ws.memory.inUse, 0);

  // The text takes 10 of the 20 bytes, and the body's three tokens need 36. Unlike a formula, a
  // failed function is cleared within the definitions step, so the checks below hold without
  // handleEntry.
  EXPECT_EQ(define(e, "f(x) = x+1"), StepStatus::failed);
  EXPECT_EQ(e.ui.messages.back().number, 250);
  EXPECT_EQ(e.ui.messages.back().text, "Error: out of memory for function.");
  EXPECT_EQ(e.ws.functionCount, 0);
  EXPECT_TRUE(e.ws.functions[0].name.empty());
  EXPECT_EQ(e.ws.memory.inUse, 0);
}

}  // namespace
}  // namespace calcorra
