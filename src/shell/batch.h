// Batch mode: the whole program without a screen, reading its lines from a
// stream and writing the analysis report at the end.
#pragma once

#include <iosfwd>

#include "graph/graph_session.h"

namespace calcorra {

struct ProgramOptions;

// The exit status of a batch run whose report could not be written.
inline constexpr int kReportNotWritten = 3;

// Runs batch mode with "options": "firstArgument" means what the program's
// first argument means (nullptr for none); each line of "input" is submitted in turn as
// typing its bytes would give it (at most 200 characters; a control
// character ends the line as its key would); messages go to "messages" one
// line each; at the end of the input, or at quit or nosave, the report goes
// to "output".  Returns the exit status: 0, or kReportNotWritten (said on
// "messages") when "output" failed.  Graphs show their frames on the
// display that "terminalFrames" makes when it is given and
// options.graphPng is not set.  A caught SIGHUP or SIGTERM
// (io/termination.h) saves the workspace to calcorra.save instead, says so
// on "messages" and ends by the signal.
int runBatch(const char* firstArgument, const ProgramOptions& options, std::istream& input, std::ostream& output,
             std::ostream& messages, const GraphDisplayMaker& terminalFrames = {});

}  // namespace calcorra
