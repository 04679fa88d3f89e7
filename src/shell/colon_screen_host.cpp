#include "shell/colon_screen_host.h"

#include <unistd.h>

#include <string>

#include "colon/clipboard.h"
#include "screen/terminal_guard.h"
#include "shell/printer.h"
#include "shell/screen_ui.h"
#include "shell/shell_screen.h"
#include "view/help_viewer.h"
#include "view/list_screen.h"

namespace calcorra {

void ScreenHost::showList(std::string_view title, const std::vector<std::string>& lines) {
  ui_.passOn(showListScreen(screen_.text, settings_, title, lines, modern_));
}

// The escape sequence goes straight to the terminal: it shows nothing, so
// the screen that curses keeps stays as it is.
void ScreenHost::yank(std::string_view label, std::string_view value) {
  CopyResult copy = copyToClipboard(value, options_.terminal);
  writeAll(STDOUT_FILENO, copy.sequence);
  reportCopy(ui_, ws_, copy, label);
}

void ScreenHost::showHelp() { ui_.passOn(showHelpViewer(screen_.text, settings_, ui_, ws_, modern_)); }

void ScreenHost::printReport() { printToPrinter(ws_, settings_, ui_, options_.printer); }

}  // namespace calcorra
