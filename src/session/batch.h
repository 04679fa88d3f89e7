// Batch mode: the whole program without a screen, reading its lines from a
// file descriptor and writing the analysis report at the end.
#pragma once

#include <iosfwd>
#include <streambuf>

#include "graph/graph_session.h"

namespace calcorra {

struct ProgramOptions;

// The exit statuses of a batch run that did not do all its work; when more
// than one applies, the lowest.  Each is said on standard error.
inline constexpr int kOutputNotWritten = 3;  // standard output or standard error failed: the run ends there
inline constexpr int kInputNotRead = 4;      // standard input cannot be read (a folder, a read error)
inline constexpr int kQuitNotSaved = 5;      // quit could not save calcorra.dat, and no later quit did

// The input of a batch run, read from a file descriptor so that a read
// that fails is told from the end of the input.  A wait for input that a
// termination signal interrupts ends the program (io/termination.h); one
// that would block on a descriptor left non-blocking waits.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
  // The errno of the read that failed; 0 while none has.
  int failure() const { return failure_; }

 protected:
  int_type underflow() override;

 private:
  int descriptor_;
  int failure_ = 0;
  char buffer_[65536];
};

// Runs batch mode with "options": "firstArgument" means what the program's
// first argument means (nullptr for none); each line of "input" is
// submitted in turn as typing its bytes would give it (at most 200
// characters; a control character ends the line as its key would);
// messages go to "messages" one line each; at the end of the input, or at
// quit or nosave, the report goes to "output".  The run ends early when
// "output" or "messages" fails, or "input" cannot be read, and then
// writes no report.  Returns the exit status: 0, or one of the statuses
// above.  Graphs show their frames on the display that "terminalFrames"
// makes when it is given and options.graphPng is not set.  A caught SIGHUP
// or SIGTERM (io/termination.h) saves the workspace to calcorra.save
// instead, says so (or that the save failed) on "messages" and ends by the
// signal.
int runBatch(const char* firstArgument, const ProgramOptions& options, DescriptorInput& input, std::ostream& output,
             std::ostream& messages, const GraphDisplayMaker& terminalFrames = {});

}  // namespace calcorra
