// The full-screen program: start-up, the main loop and its key dispatch.
#pragma once

namespace calcorra {

struct ProgramOptions;

// Runs Calcorra on the terminal until quit or nosave.  "firstArgument" is
// the program's first argument (nullptr when there is none): it chooses the
// workspace to start with; "showTitle" false leaves the title screen out.
// Returns the exit status: 0, or 1 when there is no usable terminal.
int runFullScreen(const char* firstArgument, const ProgramOptions& options, bool showTitle);

}  // namespace calcorra
