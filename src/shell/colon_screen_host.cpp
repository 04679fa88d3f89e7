#include "shell/colon_screen_host.h"

#include <unistd.h>

#include <string>

#include "colon/clipboard.h"
#include "colon/colon_words.h"
#include "screen/terminal_guard.h"
#include "shell/printer.h"
#include "shell/screen_ui.h"
#include "shell/shell_screen.h"
#include "view/help_viewer.h"
#include "view/list_screen.h"

namespace calcorra {

namespace {

bool insideTmux(const TerminalEnvironment& terminal) {
  return !terminal.value("TMUX").empty() || terminal.value("TERM").starts_with("tmux");
}

}  // namespace

void ScreenHost::showList(std::string_view title, const std::vector<std::string>& lines) {
  showListScreen(screen_.text, settings_, title, lines);
}

// The escape sequence goes straight to the terminal: it shows nothing, so
// the screen that curses keeps stays as it is.
void ScreenHost::yank(std::string_view label, std::string_view value) {
  writeAll(STDOUT_FILENO, clipboardSequence(value, insideTmux(options_.terminal)));
  showMessage(ui_, ws_, MessageId::copiedToClipboard, std::string(label), std::string(value));
}

void ScreenHost::showHelp() { showHelpViewer(screen_.text, settings_, ui_, ws_); }

void ScreenHost::printReport() { printToPrinter(ws_, settings_, ui_, options_.printer); }

}  // namespace calcorra
