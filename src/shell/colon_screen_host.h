// The colon words' output in the full-screen program: list screens, the
// terminal's clipboard, the help viewer and the printer.
#pragma once

#include "colon/colon_state.h"

namespace calcorra {

struct ShellScreen;
struct Workspace;
struct Settings;
class ScreenUi;

class ScreenHost : public ColonHost {
 public:
  // "printer" is the CALCORRA_PRINTER setting that :print prints to.
  ScreenHost(ShellScreen& screen, const Workspace& ws, const Settings& settings, ScreenUi& ui,
             const std::string& printer)
      : screen_(screen), ws_(ws), settings_(settings), ui_(ui), printer_(printer) {}

  void showList(std::string_view title, const std::vector<std::string>& lines) override;
  // OSC 52 to the terminal (through tmux too), then message 607.
  void yank(std::string_view label, std::string_view value) override;
  void showHelp() override;
  void printReport() override;

 private:
  ShellScreen& screen_;
  const Workspace& ws_;
  const Settings& settings_;
  ScreenUi& ui_;
  const std::string& printer_;
};

}  // namespace calcorra
