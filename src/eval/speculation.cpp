#include "eval/speculation.h"

namespace calcorra {

namespace {

// What a direct run may change and must put back when it gives up.
struct Snapshot {
  int64_t calls;
  double lastResult;
  int16_t remainingTokens;
};

// Starts a speculation: the run that follows shows nothing.
Snapshot startSpeculation(Evaluation& ev) {
  ev.speculative = true;
  return {ev.calls, ev.ws.lastResult, ev.ws.remainingTokens};
}

// Ends a speculation, undoing what it changed unless it went through
// ("done"); if more than "standing" of the custom calls it made were in
// vain, "ev.direct" is cleared for the reduction that follows.
void endSpeculation(Evaluation& ev, const Snapshot& before, bool done, int64_t standing = 0) {
  ev.speculative = false;
  if (done) return;
  if (ev.calls - before.calls > standing) ev.direct = false;
  ev.calls = before.calls;
  ev.ws.lastResult = before.lastResult;
  ev.ws.remainingTokens = before.remainingTokens;
}

}  // namespace

bool speculateCalling(Evaluation& ev, std::span<const Operation> program, const double* parameters, double& value) {
  Snapshot before = startSpeculation(ev);
  bool done = runWhole(ev, program, parameters, value);
  if (done) leaveAsWhole(ev.ws, value);
  endSpeculation(ev, before, done);
  return done;
}

LeadingPart evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program, const LeadingPart* reached) {
  Snapshot before = startSpeculation(ev);
  LeadingPart part = reached ? resumeToLeadingPart(ev, program, *reached) : runToLeadingPart(ev, program);
  endSpeculation(ev, before, false, part.calls);  // the reduction makes the part's calls again
  return part;
}

bool partStillHolds(const Workspace& ws, const LeadingPart& part) {
  return part.unknownVariable < 0 || !knownValue(ws, part.unknownVariable);
}

bool partResumes(const LeadingPart& part) { return part.length > 0 && part.calls == 0 && !part.lastResult; }

bool evaluateBodyDirectly(Evaluation& ev, int16_t slot, const double* args, double& value) {
  Snapshot before = startSpeculation(ev);
  bool done = runBody(ev, slot, args, value);
  endSpeculation(ev, before, done);
  return done;
}

}  // namespace calcorra
