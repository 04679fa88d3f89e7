// The iteration behind a solve marker {t, x0}: Newton's method with a
// forward-difference derivative, "solvedif" as the relative difference and
// the stopping tolerance, "iterations" as the most steps.  The reduction's
// solver (solver.cpp) and the interpreter's (interpreter.cpp)
// both go by it, each with its own way to the function's values, and
// trace it where asked (solve_trace.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "eval/solve_trace.h"

namespace calcorra {

// How an iteration ended.
enum class NewtonEnd : int8_t {
  root,            // "x" gives the target
  noValue,         // the function has no value at "x"
  noNearbyValue,   // nor a little beyond it
  flat,            // no direction to go from "x"
  iterationLimit,  // the steps ran out
};

struct NewtonResult {
  NewtonEnd end;
  double x;  // the last point reached
};

// The steps of an iteration that is not traced: no note of them is taken.
struct UntracedSteps {
  void note(double, double, double, double, double) {}
};

// The steps of a traced iteration, noted in "trace".
struct TracedSteps {
  SolveTrace& trace;
  // A step of "step" from "x", where the function gives "y0", and "y1" at
  // "h" beyond it.
  void note(double x, double y0, double y1, double h, double step) {
    trace.steps.push_back({x, y0, (y1 - y0) / h, step});
  }
};

// The point from "start" at which the function gives "target";
// "valueAt(x, y)" puts the function's value at x in y, or returns false
// where it has none.  Each step is noted in "steps" (UntracedSteps or
// TracedSteps), so that an iteration that is not traced pays nothing for
// it.  (Inlined into each solver, where the function's value is most of
// the work.)
template <class ValueAt, class Steps = UntracedSteps>
[[gnu::always_inline]] inline NewtonResult newtonIteration(double target, double start, double difference,
                                                           int iterations, ValueAt valueAt, Steps steps = {}) {
  double x = start;
  double step = 0.0;
  int count = 0;
  do {
    double y0, y1;
    if (!valueAt(x, y0)) return {NewtonEnd::noValue, x};
    double xh = x != 0.0 ? x * (1 + difference) : difference;
    double h = x != 0.0 ? x * difference : difference;
    if (!valueAt(xh, y1)) return {NewtonEnd::noNearbyValue, x};
    step = ((target - y0) * h) / (y1 - y0);
    steps.note(x, y0, y1, h, step);
    // A flat stretch (y1 equal to y0) or an overflow gives no direction to
    // go; x is an answer only when it already gives the target.
    if (!std::isfinite(step)) return {y0 == target ? NewtonEnd::root : NewtonEnd::flat, x};
    x = x + step;
    ++count;
  } while (std::fabs(step) > difference && count < iterations);
  return {count == iterations ? NewtonEnd::iterationLimit : NewtonEnd::root, x};
}

// The trace of a solve about to start: custom function "name" called with
// the "count" arguments at "args", solved for the one at "marker" to give
// "target" from "start", by the settings "solvedif" and "iterations".
inline SolveTrace startTrace(std::string_view name, const double* args, int count, int marker, double target,
                             double start, double solvedif, int iterations) {
  SolveTrace trace;
  trace.function = name;
  trace.arguments.assign(args, args + count);
  if (marker >= 0 && marker < count) trace.arguments[marker] = start;
  trace.marker = marker;
  trace.target = target;
  trace.start = start;
  trace.solvedif = solvedif;
  trace.iterations = iterations;
  return trace;
}

// Records in "trace" that the function has no value at "x": an error
// value when "errorValue" says so, else what does not reduce to a number.
inline void traceNoValue(SolveTrace& trace, double x, bool errorValue) {
  trace.end = errorValue ? SolveEnd::errorValue : SolveEnd::unresolved;
  trace.at = x;
}

// Records in "trace" how the iteration ended with "result"; an ending
// without a value has been recorded where the value failed (traceNoValue).
inline void traceEnd(SolveTrace& trace, const NewtonResult& result) {
  switch (result.end) {
    case NewtonEnd::root: trace.end = SolveEnd::converged; break;
    case NewtonEnd::iterationLimit: trace.end = SolveEnd::iterationLimit; break;
    case NewtonEnd::flat: trace.end = SolveEnd::flat; break;
    case NewtonEnd::noValue:
    case NewtonEnd::noNearbyValue: return;
  }
  trace.at = result.x;
}

}  // namespace calcorra
