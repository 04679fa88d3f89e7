/*
 * Opens the text screen and, only once that has succeeded, creates the pads and the message
 * window; after a failure openShellScreen returns false with none of them made.
 */
#include "shell/shell_screen.h"

namespace calcorra {

bool openShellScreen(ShellScreen& screen) {
  if (!openTextScreen(screen.text)) return false;
  screen.formulaPad = newPad(layout::formulaPadRows, layout::formulaPadColumns);
  screen.functionPad = newPad(layout::functionPadRows, layout::formulaPadColumns);
  screen.inputPad = newPad(1, layout::inputPadColumns);
  screen.inputPad.showsCursor = true;  // the one place where the user types
  screen.messageWindow = newWindow(1, layout::messageColumns, layout::messageRow, 1);
  return true;
}

void closeShellScreen(ShellScreen& screen) { closeTextScreen(screen.text); }

}  // namespace calcorra
