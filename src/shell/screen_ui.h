// The full-screen program's side of the user seam: messages on the message
// line, keys from the terminal, and the screen effects of the command words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/terminal_display.h"
#include "eval/solve_trace.h"
#include "formula/user_interface.h"
#include "formula/work_pace.h"
#include "graph/graph_session.h"

namespace calcorra {

struct ShellScreen;
struct Settings;
struct Workspace;

// The message line as shown: "[%03d:%02d] ", the text and " <Press any
// key>" in 78 columns.  A text too long for them loses its end, so that the
// suffix always shows.
std::string shownMessageLine(int16_t number, int16_t formulaNumber, std::string_view text);

class ScreenUi : public UserInterface {
 public:
  ScreenUi(ShellScreen& screen, Workspace& ws, const Settings& settings, const ProgramOptions& options)
      : screen_(screen), ws_(ws), settings_(settings) {
    graphs_.options = options;
  }

  int16_t readKey() override;
  std::optional<int16_t> pollKey() override;
  // Esc or Ctrl-C stops the work, other keys typed during it are dropped;
  // after half a second message 505 shows the progress, without a key.
  bool workGoesOn(int done, int total) override;
  void workEnded() override;

  void drawFrame() override;
  void deleteFunctionFrame() override;
  void deleteVariableFrame() override;
  // The graph takes the terminal, with its keys read raw, and gives it back
  // with the frame drawn again.
  void plotGraph(Workspace& ws, int16_t slot, double xmin, double xmax, double yLow, double yHigh) override;
  // The last solve's, kept for :why.
  SolveTrace* solveTrace() override { return &lastSolve_; }

 private:
  // The message line (shownMessageLine), then one key; a status shows
  // without the suffix and waits for none.
  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override;
  // Gives the terminal away (def_prog_mode, endwin) for a graph ...
  void suspendScreen();
  // ... and takes it back, showing everything again as it was.
  void resumeScreen();
  // Shows "line" on the message line, cut at its end.
  void showOnMessageLine(const std::string& line);

  ShellScreen& screen_;
  Workspace& ws_;
  const Settings& settings_;
  GraphSession graphs_;
  TerminalAnswers terminalAnswers_;
  WorkPace work_;
  SolveTrace lastSolve_;
};

}  // namespace calcorra
