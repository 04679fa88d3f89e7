#include "session/batch.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "colon/screen_effects.h"
#include "colon/stream_host.h"
#include "colon/typed_lines.h"
#include "eval/solve_trace.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/graph_session.h"
#include "io/report.h"
#include "io/termination.h"
#include "io/workspace_file.h"
#include "session/line_handling.h"
#include "session/shell_state.h"

namespace calcorra {

namespace {

// Messages on a stream, one line each; the key of a prompt, and every key
// read, is the first character of the next input line (Enter for an empty
// line or at the end of the input).
class BatchUi : public UserInterface {
 public:
  BatchUi(std::streambuf& input, std::ostream& messages) : input_(input), messages_(messages) {}

  int16_t readKey() override { return readLineKey(input_); }

  // The last solve's, kept for :why.
  SolveTrace* solveTrace() override { return &lastSolve_; }

 private:
  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override {
    messages_ << messageLine(number, formulaNumber, text) << '\n' << std::flush;
    return kind == MessageKind::prompt ? readKey() : key::enter;
  }

  std::streambuf& input_;
  std::ostream& messages_;
  SolveTrace lastSolve_;
};

// Batch mode draws no frame.  A graph takes its keys from the input lines
// through "ui"; its frames go to the files of options.graphPng, else to the
// terminal display when there is one, else nowhere.
class BatchGraphs : public ScreenEffects {
 public:
  BatchGraphs(const Settings& settings, UserInterface& ui, const ProgramOptions& options,
              const GraphDisplayMaker& terminalFrames)
      : settings_(settings), ui_(ui) {
    graphs_.options = options;
    if (terminalFrames && options.graphPng.empty()) display_ = terminalFrames;
  }

  void showGraph(Workspace& ws, const GraphRequest& graph) override {
    runGraph(graphs_, ws, settings_, ui_, display_, graph);
  }

 private:
  const Settings& settings_;
  UserInterface& ui_;
  GraphSession graphs_;
  GraphDisplayMaker display_ = pngFramesDisplay;
};

// Says on "messages" what kept the run from its work, and returns its
// exit status: the lowest that applies, or 0.
int endStatus(const DescriptorInput& input, const std::ostream& output, const ShellState& shell,
              std::ostream& messages) {
  int status = 0;
  auto fail = [&](int code, std::string_view text) {
    messages << "calcorra: " << text << '\n' << std::flush;
    if (status == 0) status = code;
  };
  if (!output || !messages) fail(kOutputNotWritten, "the report could not be written to standard output");
  if (input.failure() != 0)
    fail(kInputNotRead, std::string("standard input could not be read: ") + std::strerror(input.failure()));
  if (shell.quitSaveFailed) fail(kQuitNotSaved, "quit could not save the workspace to calcorra.dat");
  return status;
}

}  // namespace

DescriptorInput::int_type DescriptorInput::underflow() {
  for (;;) {
    ssize_t count = read(descriptor_, buffer_, sizeof buffer_);
    if (count > 0) {
      setg(buffer_, buffer_, buffer_ + count);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (count == 0) return traits_type::eof();
    if (errno == EAGAIN) {
      pollfd readable{descriptor_, POLLIN, 0};
      poll(&readable, 1, -1);
    } else if (errno != EINTR) {
      failure_ = errno;
      return traits_type::eof();
    }
    endIfTerminationRequested();
  }
}

int runBatch(const char* firstArgument, const ProgramOptions& options, DescriptorInput& input, std::ostream& output,
             std::ostream& messages, const GraphDisplayMaker& terminalFrames) {
  auto ws = std::make_unique<Workspace>(options.heapBytes);
  Settings settings;
  ShellState shell;
  BatchUi ui(input, messages);
  BatchGraphs graphs(settings, ui, options, terminalFrames);
  shell.screen = &graphs;
  StreamHost colonHost(output, messages, *ws, settings, ui);
  shell.colon.host = &colonHost;
  setTerminationWork([&](int signal) { saveForTermination(*ws, settings, signal, messages); });
  applyStartArgument(*ws, settings, ui, firstArgument);
  noteNewerEmergencySave(*ws, ui, firstArgument);
  TypedLine line;
  // Once standard output or standard error has failed, nothing more the run
  // does can be seen: it stops, as a pipeline whose reader has gone expects.
  while (!shell.exitRequested && output && messages && readTypedLine(input, line)) {
    // Esc shows other panes; the text typed before it is gone.
    if (line.endKey == key::escape) line.text.clear();
    enterLine(*ws, settings, ui, shell, line.text);
    endIfTerminationRequested();
  }
  endIfTerminationRequested();  // a signal caught since the last line's check
  setTerminationWork({});
  if (output && messages && input.failure() == 0) {
    printReport(*ws, settings, output);
    output.flush();
  }
  return endStatus(input, output, shell, messages);
}

}  // namespace calcorra
