// :deps: who defines, reads and calls what, followed to the end, and cycles.
#include <gtest/gtest.h>

#include "colon/dependencies.h"
#include "colon_session.h"

namespace calcorra::testing {
namespace {

// Keeps the order of the slots, so the comparisons below check the order as well as the members.
std::vector<std::string> names(const Workspace& ws, const std::vector<int16_t>& slots) {
  std::vector<std::string> result;
  for (int16_t slot : slots) result.push_back(ws.variables[slot].name);
  return result;
}

using Names = std::vector<std::string>;

TEST(Dependencies, VariablesFollowedToTheEndAndACycleInOrder) {
  auto s = newSession();
  // a feeds b, c and u; c feeds d; d and e feed each other.
  s->enterLines({"b = a+1", "c = 2*a", "d = c+e", "e = d-1", "u = a", "a*5"});
  Workspace& ws = s->ws;
  int16_t a = *findVariable(ws, "a");
  // Nearest first: b, c and u read a directly, d follows through c, and e through d. The formula
  // a*5 reads a but defines nothing, so it adds no name.
  EXPECT_EQ(names(ws, variablesChangingWith(ws, a)), (Names{"b", "c", "u", "d", "e"}));
  // a is not on the cycle but leads to it. The list starts at the first member reached, d, and
  // repeats it to close the ring; started from e, the same ring begins and ends with e.
  EXPECT_EQ(names(ws, variableCycle(ws, a)), (Names{"d", "e", "d"}));
  EXPECT_EQ(names(ws, variableCycle(ws, *findVariable(ws, "e"))), (Names{"e", "d", "e"}));
  // No formula reads b, so no path from it reaches the cycle.
  EXPECT_TRUE(variableCycle(ws, *findVariable(ws, "b")).empty());
  EXPECT_EQ(variableDependencies(ws, a),
            (Names{"Variable a: unknown", "Defined by:", "  none", "Read by:", "  #1  b = a+1", "  #2  c = 2*a",
                   "  #5  u = a", "  #6  a*5", "Changes with it: b, c, u, d, e", "Cycle: d -> e -> d"}));
  // Slots count from 0 and the displayed numbers from 1, so slot 2 is shown as formula 3.
  EXPECT_EQ(formulaDependencies(ws, 2),
            (Names{"Formula 3: d = c+e", "Reads: c, e", "Calls: none", "Defines: d", "Read by:", "  #4  e = d-1",
                   "Cycle: d -> e -> d"}));
}

TEST(Dependencies, FunctionsByTheirCallers) {
  auto s = newSession();
  s->ui.keys = {'y'};  // replace g: g and f then call each other
  s->enterLines({"g(t) = t", "f(t) = g(t)*2", "g(u) = f(u)+1", "w = f(3)"});
  Workspace& ws = s->ws;
  int16_t g = *findFunction(ws, "g");
  EXPECT_EQ(functionDependencies(ws, g),
            (Names{"Function 1: g(u) = f(u)+1", "Calls: f", "Called by:", "  function 2  f(t) = g(t)*2",
                   "Cycle: g -> f -> g"}));
  EXPECT_EQ(functionDependencies(ws, *findFunction(ws, "f"))[3], "  #1          w = f(3)");  // as function 2
}

// The texts of the entries start in one column, whatever the widths of the
// numbers before them.
TEST(Dependencies, EntriesLineUp) {
  auto s = newSession();
  for (int k = 1; k <= 8; ++k) s->enter("f" + std::to_string(k) + "(t) = t+" + std::to_string(k));
  s->enterLines({"g(t) = f1(t)", "h(t) = f1(t)*2", "a = f1(1)", "b = x"});
  for (int k = 3; k <= 11; ++k) s->enter(std::to_string(k) + "+0");
  s->enter("d = x*a");
  Workspace& ws = s->ws;
  EXPECT_EQ(variableDependencies(ws, *findVariable(ws, "x")),
            (Names{"Variable x: unknown", "Defined by:", "  none", "Read by:", "  #2   b = x", "  #12  d = x*a",
                   "Changes with it: b, d"}));
  EXPECT_EQ(functionDependencies(ws, *findFunction(ws, "f1")),
            (Names{"Function 1: f1(t) = t+1", "Calls: none", "Called by:", "  #1           a = f1(1)",
                   "  function 9   g(t) = f1(t)", "  function 10  h(t) = f1(t)*2"}));
}

TEST(Dependencies, TheScreenOfANameOrANumber) {
  auto s = newSession();
  s->enterLines({"x = 4", "y = x^2", ":deps #1", ":deps y", ":deps #2", ":deps zz", ":deps"});  // x = 4 is no formula
  EXPECT_EQ(s->host.shown[0], "Dependencies of #1\nFormula 1: y = x^2\nReads: x\nCalls: none\nDefines: y\nRead by:\n  none");
  EXPECT_EQ(s->host.shown[1], "Dependencies of y\nVariable y = 16\nDefined by:\n  #1  y = x^2\nRead by:\n  none\n"
                              "Changes with it: none");
  // In input order: #2 and zz match nothing and give 605 each, while the bare :deps lacks its
  // argument and gives 604.
  EXPECT_EQ(s->ui.numbers(), (std::vector<int>{605, 605, 604}));
}

}  // namespace
}  // namespace calcorra::testing
