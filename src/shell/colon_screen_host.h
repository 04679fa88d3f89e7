// The colon words' output in the full-screen program: list screens, the
// clipboard, the viewers of F1, F2 and F3, the printer, and the terminal
// lent to an editor.
#pragma once

#include "base/program_options.h"
#include "colon/colon_state.h"

namespace calcorra {

struct ShellScreen;
struct Workspace;
struct Settings;
class ScreenUi;

class ScreenHost : public ColonHost {
 public:
  // :print prints to options.printer; :yank finds its way to a clipboard in
  // options.terminal.
  // Its windows read their keys as modern mode does while "modern" holds.
  ScreenHost(ShellScreen& screen, const Workspace& ws, const Settings& settings, ScreenUi& ui,
             const ProgramOptions& options, const bool& modern)
      : screen_(screen), ws_(ws), settings_(settings), ui_(ui), options_(options), modern_(modern) {}

  void showList(std::string_view title, const std::vector<std::string>& lines) override;
  // By copyToClipboard, OSC 52 to the terminal when no program copied, and
  // the message that says which way it went.
  void yank(std::string_view label, std::string_view value) override;
  void showHelp() override;
  void showFunctions() override;
  void showSettings() override;
  void printReport() override;
  // One list screen, "line N: " before each message line.
  void showLineMessages(std::string_view title, const std::vector<LineMessage>& messages) override;
  std::optional<Editor> editor() const override;
  // The terminal is left to the program, SIGINT and SIGQUIT ignored
  // meanwhile; an exit status of 127 is taken as a program that could not
  // be started.
  std::optional<int> runOnTerminal(const std::vector<std::string>& words) override;

 private:
  ShellScreen& screen_;
  const Workspace& ws_;
  const Settings& settings_;
  ScreenUi& ui_;
  const ProgramOptions& options_;
  const bool& modern_;
};

}  // namespace calcorra
