/*
 * Turns a recorded solve into lines of text. The call is worded once, with x for the unknown
 * argument, and that wording is reused in the heading and in the ending. Between them come two
 * lines for each step, numbered from 1.
 */
#include "colon/solve_trace_text.h"

#include <cstdio>

#include "colon/value_text.h"
#include "eval/solve_trace.h"

namespace calcorra {

namespace {

// "f(3, x)": the call with "x" in the marker's place.
std::string callText(const SolveTrace& trace) {
  std::string text = trace.function + "(";
  for (size_t a = 0; a < trace.arguments.size(); ++a) {
    if (a > 0) text += ", ";
    // The marker counts from 0: with marker 1, arguments 3 and 7 give "f(3, x)", and the 7 is not
    // shown.
    text += int(a) == trace.marker ? "x" : readableText(trace.arguments[a]);
  }
  return text + ")";
}

std::vector<std::string> stepLines(int number, const NewtonStep& step) {
  // A number from readableText has at most 22 characters, so both lines stay far below 160;
  // snprintf would cut a longer one, not overrun.
  char first[160], second[160];
  std::snprintf(first, sizeof first, "%4d  x = %-24s f(x) = %s", number, readableText(step.x).c_str(),
                readableText(step.value).c_str());
  std::snprintf(second, sizeof second, "      f'(x) = %-20s step = %s", readableText(step.derivative).c_str(),
                readableText(step.step).c_str());
  return {first, second};
}

// How the solve ended: one line, and the residual on a second once it
// converged.
std::vector<std::string> endingLines(const SolveTrace& trace, const std::string& call) {
  std::string at = "x = " + readableText(trace.at);
  switch (trace.end) {
    case SolveEnd::converged:
      // An empty residual must be handled first, as the next return dereferences it.
      if (!trace.residual) return {"Converged: " + at, "Residual: none, " + call + " has no value there"};
      return {"Converged: " + at, "Residual: " + call + " - " + readableText(trace.target) + " = " +
                                      readableText(*trace.residual)};
    case SolveEnd::iterationLimit: return {"Iteration limit reached at " + at};
    case SolveEnd::flat: return {"Flat: no direction to go from " + at};
    case SolveEnd::errorValue: return {"Error value: " + call + " is an error value at " + at};
    case SolveEnd::unresolved: return {"Unresolved: " + call + " does not reduce to a number at " + at};
  }
  return {};
}

}  // namespace

std::vector<std::string> solveTraceLines(const SolveTrace& trace) {
  std::string call = callText(trace);
  // The empty third line sets the heading apart from what follows.
  std::vector<std::string> lines{
      call + " = " + readableText(trace.target) + " from x = " + readableText(trace.start),
      "solvedif " + readableText(trace.solvedif) + ", iterations " + std::to_string(trace.iterations), ""};
  for (size_t s = 0; s < trace.steps.size(); ++s)
    for (std::string& line : stepLines(int(s + 1), trace.steps[s])) lines.push_back(std::move(line));
  // Sets the steps apart from the ending; without steps the heading's own empty line already does
  // so, and a second would double the gap.
  if (!trace.steps.empty()) lines.emplace_back();
  for (std::string& line : endingLines(trace, call)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace calcorra
