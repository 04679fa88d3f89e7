// The interpreter: carries out compiled forms (compiled_form.h) on a stack
// of values and gives up at the first doubt, leaving the rest to the
// reduction.  A run that makes custom calls changes what the workspace
// keeps: such runs are made only under a speculation (speculation.h).
// Private to src/eval/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "eval/compiled_form.h"
#include "eval/evaluation_state.h"

namespace calcorra {

// The last leading part that a run of a formula's form reached (length 0
// for none): its value, the operations done to reach it, its custom calls
// and the lastResult the last of them left, and the unknown variable that
// stopped the run (-1 for anything else).
struct LeadingPart {
  int length = 0;
  double value = 0.0;
  int operations = 0;
  int64_t calls = 0;
  std::optional<double> lastResult;
  int16_t unknownVariable = -1;
};

// Carries out "program", compiled from tokens that are one whole expression
// (compilesWhole; a body's, with "parameters" for its parameters): true,
// with the value in "value", when every operation was done.  Its custom
// calls are carried out in place where they can be.
bool runWhole(Evaluation& ev, std::span<const Operation> program, const double* parameters, double& value);

// What a run of a whole expression gave: its value, when every operation
// was done (it comes back in registers).
struct RunResult {
  double value = 0.0;
  bool done = false;
};

// runWhole for a "program" that makes no custom calls or solves: it
// changes nothing.
RunResult runWithoutCalls(Evaluation& ev, std::span<const Operation> program, const double* parameters);

// Carries out a formula's "program" up to the first operation that fails;
// the last leading part it reached.
LeadingPart runToLeadingPart(Evaluation& ev, std::span<const Operation> program);
// The same from "reached", a part that an earlier run of it reached, made
// no custom calls for and that the operations after it may now pass (the
// variable that stopped them is known): the run goes on after that part,
// as a new run would, since the operations that make it would read the
// same values again.
LeadingPart resumeToLeadingPart(Evaluation& ev, std::span<const Operation> program, const LeadingPart& reached);

// Carries out the body of custom function "slot" with "args" (by parameter
// number), for a call counted already, one call deeper: true, with the
// value in "value", which the workspace is left with, unless it fails.
bool runBody(Evaluation& ev, int16_t slot, const double* args, double& value);

}  // namespace calcorra
