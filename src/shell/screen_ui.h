// The full-screen program's side of the user seam: messages on the message
// line, keys from the terminal, the pacing of long work.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/work_pace.h"
#include "eval/solve_trace.h"
#include "formula/user_interface.h"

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
  ScreenUi(ShellScreen& screen, const Workspace& ws, const Settings& settings)
      : screen_(screen), ws_(ws), settings_(settings) {}

  int16_t readKey() override;
  std::optional<int16_t> pollKey() override;
  // Esc or Ctrl-C stops the work, other keys typed during it are dropped;
  // after half a second message 505 shows the progress, without a key.
  bool workGoesOn(int done, int total) override;
  void workEnded() override;

  // The last solve's, kept for :why.
  SolveTrace* solveTrace() override { return &lastSolve_; }

  // The key that dismissed the last message (not a prompt's answer) or
  // closed a window since the last call, when it is a character: modern
  // mode makes it the first key of the next line.
  std::optional<int16_t> takeDismissingCharacter() { return std::exchange(dismissingKey_, std::nullopt); }
  // Sets the character that a window closed with (none for a key that
  // only closed it).
  void passOn(std::optional<int16_t> character) { dismissingKey_ = character; }

 private:
  // The message line (shownMessageLine), then one key; a status shows
  // without the suffix and waits for none.
  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override;
  // Shows "line" on the message line, cut at its end.
  void showOnMessageLine(const std::string& line);

  ShellScreen& screen_;
  const Workspace& ws_;  // its formula is numbered in the progress message
  const Settings& settings_;
  WorkPace work_;
  SolveTrace lastSolve_;
  std::optional<int16_t> dismissingKey_;  // a character only
};

}  // namespace calcorra
