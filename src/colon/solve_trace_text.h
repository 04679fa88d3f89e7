// :why: the trace of a solve as the lines of a list.
#pragma once

#include <string>
#include <vector>

namespace calcorra {

struct SolveTrace;

// The call solved with its target and start ("f(3, x) = 12 from x = 1"),
// the settings it went by, two lines for each step (x and the function's
// value there, the derivative estimate and the step), and how it ended.
// Numbers to 15 significant digits.
std::vector<std::string> solveTraceLines(const SolveTrace& trace);

}  // namespace calcorra
