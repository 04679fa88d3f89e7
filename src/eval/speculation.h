// Speculation: a direct run tried first and undone at the first doubt.
// One that succeeds leaves the workspace as the reduction would; one that
// fails leaves it as it was, for the reduction to meet the failure and
// report it.  Private to src/eval/.
#pragma once

#include <span>

#include "eval/compiled_form.h"
#include "eval/evaluation_state.h"
#include "eval/interpreter.h"

namespace calcorra {

// runWhole under a speculation.
bool speculateCalling(Evaluation& ev, std::span<const Operation> program, const double* parameters, double& value);

// Runs "program", compiled whole (a body's, with "parameters"): true, with
// the value in "value" and the workspace left with it; nothing remains of a
// failure.  Only a run with custom calls ("customCalls") needs a
// speculation.  (Inline, to spare the common case a layer.)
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
// "program" reaches (length 0 for none), leaving no trace; from "reached"
// on, where not null, as resumeToLeadingPart goes.
LeadingPart evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program,
                                const LeadingPart* reached = nullptr);

// Whether a new run would reach "part" again while the known variables stay
// as they were: the variable that stopped it is still unknown.
bool partStillHolds(const Workspace& ws, const LeadingPart& part);

// Whether a new run may go on after "part", reached earlier while the known
// variables were as they are: it is one, and made no custom calls.
bool partResumes(const LeadingPart& part);

// The body of custom function "slot" evaluated directly with "args", for a
// call counted already: true, with the value in "value", unless it fails;
// nothing remains of a failure.
bool evaluateBodyDirectly(Evaluation& ev, int16_t slot, const double* args, double& value);

}  // namespace calcorra
