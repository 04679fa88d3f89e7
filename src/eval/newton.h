// The iteration behind a solve marker {t, x0}: Newton's method with a
// forward-difference derivative, "solvedif" as the relative difference and
// the stopping tolerance, "iterations" as the most steps.  The reduction's
// solver (solver.cpp) and the interpreter's (interpreter.cpp)
// both go by it, each with its own way to the function's values.
#pragma once

#include <cmath>
#include <cstdint>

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

// The point from "start" at which the function gives "target";
// "valueAt(x, y)" puts the function's value at x in y, or returns false
// where it has none.  (Inlined into each solver, where the function's value
// is most of the work.)
template <class ValueAt>
[[gnu::always_inline]] inline NewtonResult newtonIteration(double target, double start, double difference,
                                                           int iterations, ValueAt valueAt) {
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
    // A flat stretch (y1 equal to y0) or an overflow gives no direction to
    // go; x is an answer only when it already gives the target.
    if (!std::isfinite(step)) return {y0 == target ? NewtonEnd::root : NewtonEnd::flat, x};
    x = x + step;
    ++count;
  } while (std::fabs(step) > difference && count < iterations);
  return {count == iterations ? NewtonEnd::iterationLimit : NewtonEnd::root, x};
}

}  // namespace calcorra
