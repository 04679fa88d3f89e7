// The trace of a solve, as :why shows it: how each ending is told, and that
// tracing changes nothing that the user sees otherwise.
#include <gtest/gtest.h>

#include "colon/solve_trace_text.h"
#include "eval/solve_trace.h"
#include "support/engine.h"

namespace calcorra::testing {
namespace {

// A recording interface that keeps the last solve's trace, as the program's do.
class TracingUi : public RecordingUi {
 public:
  SolveTrace trace;
  SolveTrace* solveTrace() override { return &trace; }
};

struct Outcome {
  std::vector<int> messages;
  std::string report;  // the formula pane's results, among the rest
  SolveTrace trace;
};

template <class Ui>
Outcome runLines(const std::vector<std::string>& lines) {
  Workspace ws{kTestBudget};
  Settings settings;
  ShellState shell;
  Ui ui;
  ui.keys = {'y'};  // yes to replacing a function
  for (const std::string& line : lines) enterLine(ws, settings, ui, shell, line);
  Outcome run{ui.numbers(), ws.formulas[ws.lastFormula].resultText, {}};
  if constexpr (std::is_same_v<Ui, TracingUi>) run.trace = ui.trace;
  return run;
}

// The lines after the steps.
std::string endingText(const std::vector<std::string>& lines, size_t steps) {
  size_t from = 3 + 2 * steps + (steps > 0 ? 1 : 0);  // the call, the settings, a blank; the steps, a blank
  std::string text;
  for (size_t i = from; i < lines.size(); ++i) text += (i > from ? "\n" : "") + lines[i];
  return text;
}

TEST(SolveTrace, EveryEndingAsTold) {
  struct Case {
    std::vector<std::string> lines;
    size_t steps;  // Newton steps made
    const char* ending;  // the lines after the steps
  };
  const Case cases[] = {
      // The double nearest sqrt(2), squared, is 2 + 2^-51; 1.41421356237310 to 15 digits.
      {{"f(x) = x^2", "f({2, 1})"}, 5, "Converged: x = 1.4142135623731\nResidual: f(x) - 2 = 4.44089209850063e-16"},
      // sin(0) is 0, on which the direct evaluation gives up: the reduction's solver.
      {{"f(x) = x^2+sin(0)", "f({2, 1})"}, 5,
       "Converged: x = 1.4142135623731\nResidual: f(x) - 2 = 4.44089209850063e-16"},
      {{"g(a, b) = a*b", "g(3, {12, 1})"}, 3, "Converged: x = 4\nResidual: g(3, x) - 12 = 0"},
      // Flat where it already gives the target: an answer.
      {{"c(x) = 5", "c({5, 2})"}, 1, "Converged: x = 2\nResidual: c(x) - 5 = 0"},
      // One step from 0: 4 * h / (2 * h) is exactly 2; the answer has no value.
      {{"iterations 0", "u(x) = 2*x+0*sqrt(x)", "u({-4, 0})"}, 1,
       "Converged: x = -2\nResidual: none, u(x) has no value there"},
      {{"iterations 1", "l(x) = 2*x", "l({4, 0})"}, 1, "Iteration limit reached at x = 2"},
      {{"c(x) = 5", "c({1, 2})"}, 1, "Flat: no direction to go from x = 2"},
      {{"h(x) = 1/x", "h({2, 0})"}, 0, "Error value: h(x) is an error value at x = 0"},
      // At 0 the point beyond is solvedif itself, where sqrt(-x) has no value.
      {{"r(x) = sqrt(-x)", "r({1, 0})"}, 0, "Error value: r(x) is an error value at x = 1e-10"},
      {{"k(x) = 2(x)", "k({1, 2})"}, 0, "Unresolved: k(x) does not reduce to a number at x = 2"},
      // A call that calls itself ends at the depth bound.
      {{"q(x) = x", "q(x) = q(x)+1", "q({1, 2})"}, 0, "Unresolved: q(x) does not reduce to a number at x = 2"},
  };
  for (const Case& c : cases) {
    std::string where = c.lines.back();
    Outcome traced = runLines<TracingUi>(c.lines);
    Outcome untraced = runLines<RecordingUi>(c.lines);
    EXPECT_EQ(traced.trace.steps.size(), c.steps) << where;
    EXPECT_EQ(endingText(solveTraceLines(traced.trace), c.steps), c.ending) << where;
    EXPECT_EQ(traced.messages, untraced.messages) << where;
    EXPECT_EQ(traced.report, untraced.report) << where;
  }
}

// printf's "%.15g", the form the trace writes its numbers in.
std::string printed15(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

TEST(SolveTrace, StepsAndStartToFifteenDigits) {
  Outcome run = runLines<TracingUi>({"iterations 1", "g(a, b, c) = a*b+c", "g(0.1, {4.5, 0}, 0.5)"});
  // From 0 the difference is solvedif itself: 0.1 * h / h is the derivative,
  // 4 * h / (0.1 * h) the step.  The default solvedif is the double just
  // below 1e-10.
  double h = Settings{}.solvedif;
  ASSERT_LT(h, 1e-10);
  std::vector<std::string> expected = {
      "g(0.1, x, 0.5) = 4.5 from x = 0",
      "solvedif 1e-10, iterations 1",
      "",
      "   1  x = 0                        f(x) = 0.5",
      "      f'(x) = " + printed15((0.1 * h + 0.5 - 0.5) / h),
  };
  std::vector<std::string> lines = solveTraceLines(run.trace);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            std::vector<std::string>(expected.begin(), expected.begin() + 4));
  EXPECT_TRUE(lines[4].starts_with(expected[4])) << lines[4];
  EXPECT_TRUE(lines[4].ends_with("step = " + printed15(4 * h / (0.1 * h + 0.5 - 0.5)))) << lines[4];
}

// A solve inside the body of another: the outer one ends last.
TEST(SolveTrace, TheLastSolveToEndIsKept) {
  Outcome run = runLines<TracingUi>({"f(x) = x^2", "g(y) = f({y, 1})", "g({4, 9})"});
  EXPECT_EQ(run.trace.function, "g");
  EXPECT_EQ(run.trace.end, SolveEnd::converged);
}

}  // namespace
}  // namespace calcorra::testing
