// The trace of one solve: what it started from, each of Newton's steps
// (newton.h) and how it ended.  A solve records one only where the user
// interface asks for it (UserInterface::solveTrace); :why shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calcorra {

struct NewtonStep {
  double x;           // the point the step starts from
  double value;       // the function's value there
  double derivative;  // the forward-difference estimate there
  double step;        // what is added to x; not finite when there is no direction
};

enum class SolveEnd : int8_t {
  converged,       // "at" is the answer
  iterationLimit,  // the steps ran out at "at"
  flat,            // no direction to go from "at"
  errorValue,      // the function is an error value at "at"
  unresolved,      // the function does not reduce to a number at "at"
};

struct SolveTrace {
  std::string function;           // the custom function's name
  std::vector<double> arguments;  // the call's, by position; the marker's holds the start
  int marker = 0;                 // the marker's position among them
  double target = 0.0;
  double start = 0.0;
  double solvedif = 0.0;          // the settings the solve went by
  int iterations = 0;
  std::vector<NewtonStep> steps;
  SolveEnd end = SolveEnd::converged;
  double at = 0.0;
  // Once converged: the function's value at the answer less the target;
  // none where the function has no value there.
  std::optional<double> residual;
};

}  // namespace calcorra
