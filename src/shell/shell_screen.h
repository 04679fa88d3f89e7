// The windows of Calcorra's main screen.
#pragma once

#include "screen/text_screen.h"

namespace calcorra {

// Screen rows and columns of the main screen's pieces.
namespace layout {
inline constexpr int formulaPadRows = 22;
inline constexpr int formulaPadColumns = 205;
inline constexpr int functionPadRows = 20;
inline constexpr int inputPadColumns = 200;
inline constexpr int paneColumns = 78;     // visible columns of the formula and functions pads
inline constexpr int inputRow = 23;
inline constexpr int inputLeft = 5;        // after the prompt "??: "
inline constexpr int inputRight = 78;
inline constexpr int messageRow = 24;
inline constexpr int messageColumns = 78;
}  // namespace layout

// The text screen with the permanent windows and the two pane frames.
struct ShellScreen {
  TextScreen text;               // its frame is the whole screen under the panes
  TextWindow formulaPad;         // 22 x 205, shown at rows 1-22, columns 1-78
  TextWindow functionPad;        // 20 x 205, shown from row 2, columns 1-78
  TextWindow inputPad;           // 1 x 200, shown at row 23, columns 5-78, with the cursor
  TextWindow messageWindow;      // 1 x 78 at row 24, column 1
  TextWindow functionFrame;      // made each time the functions pane is drawn
  TextWindow variableFrame;      // made each time the variables pane is drawn
};

// Takes the terminal over and makes the permanent windows; false when the
// terminal cannot be used.
inline bool openShellScreen(ShellScreen& screen) {
  if (!openTextScreen(screen.text)) return false;
  screen.formulaPad = newPad(layout::formulaPadRows, layout::formulaPadColumns);
  screen.functionPad = newPad(layout::functionPadRows, layout::formulaPadColumns);
  screen.inputPad = newPad(1, layout::inputPadColumns);
  screen.inputPad.showsCursor = true;  // the one place where the user types
  screen.messageWindow = newWindow(1, layout::messageColumns, layout::messageRow, 1);
  return true;
}

// Erases the screen and gives the terminal back.
inline void closeShellScreen(ShellScreen& screen) { closeTextScreen(screen.text); }

}  // namespace calcorra
