// The speculation: the direct way (the interpreter) tried first, given up
// without a trace at the first doubt.  A successful run leaves the
// workspace as the reduction would; a failed one leaves it as it was, and
// the reduction then meets the failure and reports it.  Private to
// src/eval/.
#pragma once

#include <span>

#include "eval/compiled_form.h"
#include "eval/evaluation_state.h"
#include "eval/interpreter.h"

namespace calcorra {

// runWhole under a speculation.
bool speculateCalling(Evaluation& ev, std::span<const Operation> program, const double* parameters, double& value);

// Evaluates "program", compiled from tokens that are one whole expression
// (compilesWhole; a body's, with "parameters" for its parameters), which
// makes custom calls or solves when "customCalls" says so: true, with the
// value in "value", which the workspace is left with; nothing remains of a
// failure.  Without custom calls the run changes nothing, and needs no
// speculation.  (Inline, to spare that common case a layer.)
inline bool evaluateWholeDirectly(Evaluation& ev, std::span<const Operation> program, bool customCalls,
                                  const double* parameters, double& value) {
  if (customCalls) return speculateCalling(ev, program, parameters, value);
  RunResult run = runWithoutCalls(ev, program, parameters);
  if (!run.done) return false;
  value = run.value;
  leaveAsWhole(ev.ws, value);
  return true;
}

// The last leading part that a direct run of the formula compiled as
// "program" reaches, leaving no trace (length 0 when none stands).  While
// no variable changes, it stays the same as long as "unknownVariable" is
// unknown.
LeadingPart evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program);

// Whether a new direct run would leave "part" again, the variables' values
// not having changed since: whether what stopped it still does.
bool partStillHolds(const Workspace& ws, const LeadingPart& part);

// The body of custom function "slot" evaluated directly with "args", for a
// call counted already: true, with the value in "value", unless it fails;
// nothing remains of a failure.
bool evaluateBodyDirectly(Evaluation& ev, int16_t slot, const double* args, double& value);

}  // namespace calcorra
