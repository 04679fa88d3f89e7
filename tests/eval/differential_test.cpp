// Calcorra's evaluator against the reference: sessions of lines must leave
// the same workspace and show the same messages on both.
//
// The random sessions come from a fixed list of seeds;
// CALCORRA_DIFFERENTIAL_SEED=n checks seed n alone, and
// CALCORRA_DIFFERENTIAL_SEEDS=n seeds 1 to n.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "eval/reference_evaluator.h"
#include "formula/settings.h"

namespace calcorra {
namespace {

// The single seed wins: when CALCORRA_DIFFERENTIAL_SEED is set, the count variable is not even
// read. Both are read in base 10, and text without leading digits counts as 0. A count of 0 gives
// an empty list, so the loops over it run nothing.
std::vector<uint64_t> seeds() {
  if (const char* one = std::getenv("CALCORRA_DIFFERENTIAL_SEED")) return {std::strtoull(one, nullptr, 10)};
  uint64_t count = 2000;
  if (const char* many = std::getenv("CALCORRA_DIFFERENTIAL_SEEDS")) count = std::strtoull(many, nullptr, 10);
  std::vector<uint64_t> list;
  // Seeds start at 1 and include the count itself: a count of 3 gives 1, 2 and 3.
  for (uint64_t seed = 1; seed <= count; ++seed) list.push_back(seed);
  return list;
}

// Every seed gets its own Choices, built from nothing but the seed, so no session depends on those
// before it, and a seed named in a failure can be run alone.
TEST(Differential, RandomSessionsAgreeWithTheReference) {
  for (uint64_t seed : seeds()) {
    differential::Choices choices(seed);
    std::string difference = differential::compareRandomSession(choices);
    // An empty string means that both evaluators agreed; anything else describes the difference.
    // ASSERT ends the test at the first seed that disagrees, so later seeds stay untried.
    ASSERT_EQ(difference, "") << "seed " << seed;
  }
}

// Takes the same seeds as the test above but hands them to the recalculation comparison. Setting
// one seed therefore narrows both tests at once.
TEST(Differential, RandomRecalculationsAgreeWithTheReference) {
  for (uint64_t seed : seeds()) {
    differential::Choices choices(seed);
    std::string difference = differential::compareRandomRecalculation(choices);
    ASSERT_EQ(difference, "") << "seed " << seed;
  }
}

// One chosen case. Its lines are entered in order and build on one another, so a variable can be
// unknown in the first lines and known in later ones. The last two members have defaults, and most
// entries leave them out.
struct Session {
  const char* what;
  std::vector<std::string> lines;
  // The loop over the chosen sessions always writes this into the settings, so an entry without a
  // number of its own runs with 100, whatever Settings itself starts with.
  int16_t iterations = 100;
  // Follows the default of Settings. As the members are filled in order, an entry that gives its
  // own solvedif must write the iterations before it, as in "100, -2.0".
  double solvedif = Settings{}.solvedif;
};

// 4,194,304, far above the budgets of the memory test below, which end under 2400.
constexpr int64_t kRoomyBudget = 4 << 20;

// Functions that call the one before ten times each, seven levels deep: one
// call of the last makes over a million custom calls.
std::vector<std::string> fanOut() {
  // The bottom of the ladder calls nothing, so a call of a0 counts as one. A call of each higher
  // level counts as itself plus ten of the level below: 11 for a1, 111 for a2, and 1,111,111 for
  // a6.
  std::vector<std::string> lines = {"a0(t) = t+1"};
  for (int level = 1; level <= 6; ++level) {
    std::string call = "a" + std::to_string(level - 1) + "(t)";
    std::string body = call;
    // Starts at 1 because the body already holds the first call; nine more make ten.
    for (int i = 1; i < 10; ++i) body += "+" + call;
    lines.push_back("a" + std::to_string(level) + "(t) = " + body);
  }
  lines.push_back("a6(1)");
  // Here a5(1), with its 111,111 calls, is finished before a6(2) runs past the limit, and x has no
  // value in this session.
  lines.push_back("a5(1)+a6(2)*x");
  return lines;
}

// Sessions that lead to the places where evaluating in one pass, and
// making result texts late, must still come out as the reduction does.
TEST(Differential, ChosenSessionsAgreeWithTheReference) {
  const std::vector<Session> sessions = {
      {"a leading part, then an unknown", {"1+2*3-x", "2^3^2*4-x*2", "-2^2+x", "(5)+x", "5 x", "x"}},
      {"the last success inside stands as lastResult",
       {"f(t) = t*t+1", "g(t) = t^2", "f(2)+y", "g({2, 1})+y", "y+f(3)", "y*f(3)", "f(2)+y*f(3)"}},
      {"an error after a leading part", {"2+3+1/0", "2+3+sqrt(-1)", "2*3-ln(0)*4", "1-exp(1000)", "(-2)^0"}},
      {"library calls of a variable or parameter",
       {"sin(x)+y", "x = 0.5", "2*sin(x)-ln(x)", "ln(z)", "x = 0", "ln(x)+1", "s(t) = sqrt(t)*exp(t)", "s(2)",
        "s(-1)", "s({3, 1})+sin(x)"}},
      {"a variable or parameter operated on by a number",
       {"2*x+y", "x/4-1", "3+x", "2*(x-1)", "(2)*x", "2*x^2", "x = 0", "x/0", "0/x", "1-x*5", "x = 3", "2*x-x/4+x^-2",
        "h(t) = t-1+t/4+2*t+t^3-4/t", "h(2)", "h(0)", "h({5, 1})+y"}},
      {"signs and powers", {"1---2", "2^-2^2", "-(2)^2", "2*-3^2", "(-8)^(1/3)", "(-8)^(-1/3)"}},
      {"the division before a power's library calls", {"(-1)^(1.7e308)", "(-3)^(1e-310)", "x = -1", "x^1.7e308"}},
      {"numbers the reduction keeps as they are", {"5", "((5))", "x = (7)", "x = [[7]]"}},
      {"a body failing at the second point of a solve", {"l(t) = ln(t+1e-10)", "l({0, 1})"}, 100, -2.0},
      {"flat functions", {"c(t) = 3", "c({3, 7})", "c({5, 1})", "c({3, 7})+y"}},
      {"iteration limits", {"f(t) = t^2", "f({-1, 1})", "f({4, 1})+f({9, 1})"}, 1},
      {"no iterations", {"f(t) = t^2", "f({4, 1})"}, 0},
      {"structural failures",
       {"m(a, b) = a*b", "m({1, 2}, {3, 4})", "sin({0.5, 0})", "sin(1, 2)", "m(1)", "2+m(1)+3", "m(1,)"}},
      {"a function that calls itself", {"f(t) = t", "f(t) = f(t)+1", "f(1)", "3+f(1)", "f(1)*y"}},
      {"calls nested four deep", {"a(t) = t*t+0.5", "b(t) = a(t)/2+t", "c(t) = b(t)-a(t)*0.5", "d(t) = c(t)^2-t",
                                  "d(1.5)+y", "y = d(1.5)", "d({3, 1})"}},
      {"more custom calls than one evaluation may make", fanOut()},
      {"internal functions at the edges of their domains",
       {"pmt(1000, 0, 10)", "pmt(1000, 0.01, 12)", "pmt(1000, 0.01, 0)", "pmt(1, 1e-300, 5)", "erf(0)", "erf(1)",
        "erf(-1)", "erf(27)", "erf(1e-200)", "norm(0, 0, 1)", "norm(1, 0, 0)", "norm(38, 0, 1)", "inorm(0.5, 0, 1)",
        "inorm(0.975, 0, 1)", "inorm(0.025, 0, 1)", "inorm(0.975, 10, 2)", "inorm(1e-300, 0, 1)", "inorm(0, 0, 1)",
        "inorm(1, 0, 1)", "fact(5)", "fact(-5)", "fact(4.9)", "fact(0)", "fact(171)", "fact(40000)", "int(-2.7)",
        "int(32767.9)", "int(-32768.5)", "int(40000)", "rad(180)", "deg(rad(90))", "rad(1e308)", "sqrt(-1)",
        "sqrt(0)", "exp(-1000)", "exp(-740)", "exp(710)", "sin(1e-310)", "asin(2)", "acos(-1)", "log(0)", "ln(-1)",
        "tan(PI/2)", "atan(1e308)", "abs(-0)"}},
      {"numbers at the edges of the numeric formats",
       {"0.5", "0.1", "1e-20", "-0.05", "123456789012345", "1e15", "-1e15", "0", "-0", "9.99999999999999e14",
        "fix 3", "3", "2/3", "-0.0005", "fix -3", "1234.5", "sci -4", "2/3", "sci 15", "1e-300", "sci 0", "2.5",
        "fix 0", "0.5", "1.5", "x = 2+3", "fix 15", "1/3*1e300"}},
      {"dependent variables settled one per pass",
       {"a = b+1", "b = c+1", "c = d*2+1", "d = x-1", "x = 3", "x = 4", "y = 2*a", "a+b+c+d"}},
  };
  // A formula whose leading part makes half of the custom calls one
  // evaluation may make, stopped by b: once b is known, the whole makes too
  // many.
  std::vector<std::string> callsAcrossAPart = fanOut();
  // Cuts off a6 and the two closing expressions.
  callsAcrossAPart.resize(6);  // a0 to a5: a5(1) makes 111,111 calls
  // Five calls of a5 make 555,555 custom calls; the two halves in y together make 1,111,110.
  std::string half = "a5(1)+a5(1)+a5(1)+a5(1)+a5(1)";
  // y is entered while b and x are both unknown, and b = x still leaves b without a value. Only x
  // = 1 lets y get past its first half, and x = 2 then changes the input once more.
  callsAcrossAPart.insert(callsAcrossAPart.end(), {"y = " + half + "+b+" + half + "+x", "b = x", "x = 1", "x = 2"});
  // Where a recalculation may take earlier outcomes: inputs that change,
  // change back and stay; what a formula reads redefined or deleted.
  const std::vector<Session> recalculations = {
      {"the calls of a leading part that a run goes on from", callsAcrossAPart},
      {"a chain against the table order, its input changed, restored, kept",
       {"a = b+x", "b = c*2", "c = d-1", "d = x^2", "x = 3", "x = 4", "x = 3", "x = 3", "a+b+c+d", "y = 1"}},
      {"a chain in table order", {"x = 1", "a = x+1", "b = a*2", "c = b-a", "a*b*c", "x = 1", "x = 2", "x = 1"}},
      {"cycles beside a chain",
       {"a = b+1", "b = a+1", "c = c+1", "d = x*2", "e = d+a", "x = 5", "x = 5", "a = 3", "d+e+c"}},
      {"two formulas define one variable",
       {"v = w", "v = 2+u", "u = 1", "w = 10", "u = 1", "u = 2", "w = 10", "v*2"}},
      {"a solve that fails while its target is unknown, then succeeds",
       {"f(p) = p^2", "y = f({a, 1})", "a = b+1", "b = x", "x = 3", "x = -5", "x = 3", "y+f({b, 1})"}},
      {"a solve whose body fails at a pass's value, shown again every pass",
       {"l(t) = ln(t)", "y = l({a, 1})", "a = b-4", "b = x", "x = 1", "x = 1", "x = 9", "x = 9"}},
      {"a solve that reaches the iteration limit in every pass",
       {"f(p) = p^2", "a = f({b, 1})", "b = c-1", "c = x", "x = -3", "x = -3", "iterations 1", "x = 5"}},
      {"a function redefined under formulas that call it",
       {"g(t) = t+1", "h(t) = g(t)*2", "y = h(x)", "h(x)+a", "a = y", "x = 1", "g(t) = t+2", "x = 1", "g(t) = t+2",
        "x = 1", "g(t) = 1/(t-t)", "x = 1", "g(t) = t", "x = 1"}},
      {"a failed call's inner success stands as lastResult",
       {"f(t) = t*t+1", "a = f(2)+b", "b = f(c)+x", "c = x", "x = 1", "x = 1", "f(2)+z", "x = 1", "x = 2"}},
      {"formulas deleted, the later ones moved down",
       {"a = b+1", "b = c+1", "c = x", "a+b", "x = 2", "del 2", "x = 2", "x = 3", "del 1", "x = 3", "b = c+5", "x = 3"}},
      {"the numeric format and the solver's settings changed",
       {"f(p) = p^3-2", "a = f({x, 1})", "b = a*x", "a+b+y", "x = 2", "fix 4", "x = 2", "sci 3", "solvedif 0.5",
        "x = 2", "iterations 2", "x = 2", "iterations 100", "solvedif 1e-10", "fix 15", "x = 2"}},
      {"a structural failure in a pass, then none",
       {"m(s, t) = s*t", "a = m(b)", "b = x", "x = 1", "x = 1", "m(s) = s", "x = 1", "x = 1"}},
      {"the workspace restarted under kept outcomes",
       {"a = b+x", "b = x*2", "x = 1", "restart", "b = x+a", "a = x*2", "x = 1", "x = 1"}},
  };
  // These entries run under default settings; those that need others change them by lines of their
  // own, such as "iterations 1" or "solvedif 0.5". Each runs at two budgets, so that both ways of
  // making result texts are compared.
  for (const Session& session : recalculations) {
    Settings settings;
    EXPECT_EQ(differential::compareLines(session.lines, settings, kRoomyBudget), "") << session.what;
    EXPECT_EQ(differential::compareLines(session.lines, settings, 900), "") << session.what << ", texts made at once";
  }
  // Settings are made anew for each session, so a limit of 0 or 1 iterations does not reach the
  // next one. EXPECT lets the remaining sessions run after a difference.
  for (const Session& session : sessions) {
    Settings settings;
    settings.iterations = session.iterations;
    settings.solvedif = session.solvedif;
    EXPECT_EQ(differential::compareLines(session.lines, settings, kRoomyBudget), "") << session.what;
  }
}

// Result texts made late need the budget to hold a text of the longest kind
// for every formula; around that point, and below it, both must agree.
TEST(Differential, ResultTextsAgreeAtEveryMemoryBudget) {
  // The chain a, b, c stands against its order of dependence and waits for y. With y = 1, c is 4,
  // b is 9 and a is 19; with y = 100000 they become 100003, 200007 and 400015. The last line keeps
  // an unknown z, so it leaves a remainder.
  const std::vector<std::string> lines = {"x = 2", "a = b*x+1", "b = c*x+1", "c = x+1+y", "y = 1", "y = 100000",
                                          "a*b*c+z"};
  // Tries 335 budgets, from 60 to 2398. The first that disagrees ends the test and is named in the
  // message.
  for (int64_t budget = 60; budget < 2400; budget += 7)
    ASSERT_EQ(differential::compareLines(lines, Settings{}, budget), "") << "budget " << budget;
}

}  // namespace
}  // namespace calcorra
