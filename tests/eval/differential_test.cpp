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

std::vector<uint64_t> seeds() {
  if (const char* one = std::getenv("CALCORRA_DIFFERENTIAL_SEED")) return {std::strtoull(one, nullptr, 10)};
  uint64_t count = 2000;
  if (const char* many = std::getenv("CALCORRA_DIFFERENTIAL_SEEDS")) count = std::strtoull(many, nullptr, 10);
  std::vector<uint64_t> list;
  for (uint64_t seed = 1; seed <= count; ++seed) list.push_back(seed);
  return list;
}

TEST(Differential, RandomSessionsAgreeWithTheReference) {
  for (uint64_t seed : seeds()) {
    differential::Choices choices(seed);
    std::string difference = differential::compareRandomSession(choices);
    ASSERT_EQ(difference, "") << "seed " << seed;
  }
}

struct Session {
  const char* what;
  std::vector<std::string> lines;
  int16_t iterations = 100;
  double solvedif = Settings{}.solvedif;
};

constexpr int64_t kRoomyBudget = 4 << 20;

// Functions that call the one before ten times each, seven levels deep: one
// call of the last makes over a million custom calls.
std::vector<std::string> fanOut() {
  std::vector<std::string> lines = {"a0(t) = t+1"};
  for (int level = 1; level <= 6; ++level) {
    std::string call = "a" + std::to_string(level - 1) + "(t)";
    std::string body = call;
    for (int i = 1; i < 10; ++i) body += "+" + call;
    lines.push_back("a" + std::to_string(level) + "(t) = " + body);
  }
  lines.push_back("a6(1)");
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
      {"dependent variables settled one per pass",
       {"a = b+1", "b = c+1", "c = d*2+1", "d = x-1", "x = 3", "x = 4", "y = 2*a", "a+b+c+d"}},
  };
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
  const std::vector<std::string> lines = {"x = 2", "a = b*x+1", "b = c*x+1", "c = x+1+y", "y = 1", "y = 100000",
                                          "a*b*c+z"};
  for (int64_t budget = 60; budget < 2400; budget += 7)
    ASSERT_EQ(differential::compareLines(lines, Settings{}, budget), "") << "budget " << budget;
}

}  // namespace
}  // namespace calcorra
