/*
 * Draws the main screen in two stages: text goes into windows and pads first, and showPanes then
 * stages these for the next screen update. The formula pane is rebuilt at each drawing, the other
 * two only when the workspace's change flags and the pane mode both ask for it. The texts of the
 * panes come from the layout functions, so this code settles places, sizes and colours. Sideways
 * scrolling rebuilds nothing; it stages the same pads again from another column.
 */
#include "shell/panes.h"

#include <algorithm>
#include <string>

#include "colon/loop_state.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "screen/cp437.h"
#include "shell/pane_layout.h"
#include "shell/shell_screen.h"

namespace calcorra {

namespace {

constexpr const char* kKeyLegend = "F1-5: Help  Int-Fns  Status  Scr-L  Scr-R   F10: Prt";
constexpr int kLegendColumn = 27;

bool showsFunctions(const LoopState& loop) {
  return loop.paneMode == PaneMode::withFunctions || loop.paneMode == PaneMode::all;
}
bool showsVariables(const LoopState& loop) {
  return loop.paneMode == PaneMode::withVariables || loop.paneMode == PaneMode::all;
}

// The scroll keys change formulaBottom without a limit; formulaPaneRows brings it back into range
// in place, which is why loop is not const.
void drawFormulaPane(ShellScreen& screen, const Workspace& ws, const Settings& settings, LoopState& loop) {
  TextWindow& pad = screen.formulaPad;
  setAttribute(screen.text, pad, formulaAttribute(settings));
  eraseWindow(pad);
  std::array<std::string, kFormulaRows> rows = formulaPaneRows(ws, loop.formulaBottom);
  for (int row = 0; row < kFormulaRows; ++row)
    if (!rows[row].empty()) writeTextAt(pad, row, 0, rows[row]);
}

// A fresh frame window for a pane: erased, bordered in single lines, titled.
TextWindow paneFrame(ShellScreen& screen, int rows, int columns, int top, int left,
                     uint8_t lineAttribute, uint8_t titleAttribute, int titleColumn,
                     const char* title) {
  TextWindow frame = newWindow(rows, columns, top, left);
  setAttribute(screen.text, frame, lineAttribute);
  eraseWindow(frame);
  drawBox(frame, cp437::singleVertical, cp437::singleHorizontal);
  setAttribute(screen.text, frame, titleAttribute);
  writeTextAt(frame, 0, titleColumn, title);
  return frame;
}

void drawFunctionPane(ShellScreen& screen, const Workspace& ws, const Settings& settings) {
  uint8_t lines = colourAttribute(settings.clrfuncf, settings.clrfuncb);
  uint8_t titles = colourAttribute(settings.clrboard, settings.clrfuncb);
  // Two rows are for the borders: 5 functions give 7 rows, and from 20 functions on the height
  // stays at 22.
  int rows = std::min(ws.functionCount + 2, 22);
  deleteWindow(screen.functionFrame);
  screen.functionFrame = paneFrame(screen, rows, 80, 1, 0, lines, titles, 35, "Functions");
  // Row 21 is the bottom border here, since more than 20 functions give the full 22 rows.
  if (ws.functionCount > kListedFunctions) writeTextAt(screen.functionFrame, 21, 38, "(more)");

  // The definitions go into a pad of their own instead of the frame, so that they can move
  // sideways while the border stays in place.
  TextWindow& pad = screen.functionPad;
  setAttribute(screen.text, pad, lines);
  eraseWindow(pad);
  std::vector<std::string> listed = functionPaneLines(ws);
  for (size_t row = 0; row < listed.size(); ++row) writeTextAt(pad, int(row), 1, listed[row]);
}

void drawVariablePane(ShellScreen& screen, const Workspace& ws, const Settings& settings) {
  uint8_t lines = colourAttribute(settings.clrvarif, settings.clrvarib);
  uint8_t titles = colourAttribute(settings.clrboard, settings.clrvarib);
  // 21 listed lines and two borders make 23 rows, so 21 variables still fit without the mark
  // below.
  int rows = ws.variableCount > 20 ? 23 : ws.variableCount + 2;  // 23: rows 0-22
  deleteWindow(screen.variableFrame);
  screen.variableFrame = paneFrame(screen, rows, 35, 0, 45, lines, titles, 12, "Variables");
  TextWindow& frame = screen.variableFrame;
  if (ws.variableCount > kListedVariables) writeTextAt(frame, 22, 14, "(more)");
  setAttribute(screen.text, frame, lines);
  std::vector<std::string> listed = variablePaneLines(ws, settings);
  // Row 0 and column 0 hold the border. Unlike the functions, these lines are written straight
  // into the frame, so they do not move sideways.
  for (size_t row = 0; row < listed.size(); ++row) writeTextAt(frame, int(row) + 1, 1, listed[row]);
}

// The functions pad shows as many rows as there are functions, at most 20.
void showFunctionPad(ShellScreen& screen, const Workspace& ws, int16_t offset) {
  // With no functions the last screen row would come out as 1, above the first one, 2.
  if (ws.functionCount <= 0) return;
  // The frame's top border is on screen row 1, so the pad starts on row 2: 5 functions end on row
  // 6, 20 or more on row 21.
  int bottom = ws.functionCount > 19 ? 21 : ws.functionCount + 1;
  stagePad(screen.text, screen.functionPad, 0, offset, 2, 1, bottom, layout::paneColumns);
}

}  // namespace

// Columns 1 to 26 of the message row are left to writeMemoryLine, which fills them anew in each
// pass.
void drawFrame(ShellScreen& screen, const Settings& settings) {
  TextWindow& frame = screen.text.frame;
  setAttribute(screen.text, frame, colourAttribute(settings.clrboard, settings.clrformb));
  eraseWindow(frame);
  drawBox(frame, cp437::doubleVertical, cp437::doubleHorizontal);
  writeTextAt(frame, 0, 1, "Calcorra");
  writeTextAt(frame, layout::messageRow, kLegendColumn, kKeyLegend);
  setAttribute(screen.text, frame, formulaAttribute(settings));
  writeTextAt(frame, layout::inputRow, 1, "??: ");
}

void writeMemoryLine(ShellScreen& screen, const Workspace& ws, const Settings& settings) {
  TextWindow& frame = screen.text.frame;
  // The border first: a shorter line (999k after 1000k) leaves nothing of
  // the longer one behind.
  setAttribute(screen.text, frame, colourAttribute(settings.clrboard, settings.clrformb));
  // The 26 border characters fill columns 1 to 26 and stop just before the key legend at 27.
  writeTextAt(frame, layout::messageRow, 1, std::string(kLegendColumn - 1, char(cp437::doubleHorizontal)));
  setAttribute(screen.text, frame, formulaAttribute(settings));
  writeTextAt(frame, layout::messageRow, 1, memoryLine(ws.memory));
}

void drawPanes(ShellScreen& screen, Workspace& ws, const Settings& settings, LoopState& loop) {
  drawFormulaPane(screen, ws, settings, loop);
  if (ws.functionsChanged && showsFunctions(loop)) drawFunctionPane(screen, ws, settings);
  // Cleared even when the pane is hidden, so code that brings a pane into view must set the flag
  // again, as dispatchKey does for Esc. Otherwise the pane would appear with its old contents.
  ws.functionsChanged = false;
  if (ws.variablesChanged && showsVariables(loop)) drawVariablePane(screen, ws, settings);
  ws.variablesChanged = false;
}

void showPanes(ShellScreen& screen, const Workspace& ws, const LoopState& loop, int16_t sidewaysOffset) {
  bool functionsFocused = loop.paneMode == PaneMode::withFunctions;
  // The order matters because the windows overlap: the frame lies under everything, and the
  // variables, from column 45 on, lie over the other panes.
  stageWindow(screen.text, screen.text.frame);
  // Just one pad takes the offset: the functions pad in withFunctions mode, the formula pad in the
  // other modes.
  stagePad(screen.text, screen.formulaPad, 0, functionsFocused ? 0 : sidewaysOffset, 1, 1, 22,
           layout::paneColumns);
  if (showsFunctions(loop)) {
    stageWindow(screen.text, screen.functionFrame);
    showFunctionPad(screen, ws, functionsFocused ? sidewaysOffset : 0);
  }
  if (showsVariables(loop)) stageWindow(screen.text, screen.variableFrame);
}

// Begins as if F5 had just been pressed, so the first picture is already at offset 39. The offset
// is local: the next showPanes call without one is back at column 0.
void scrollSideways(ShellScreen& screen, UserInterface& ui, const Workspace& ws, const LoopState& loop) {
  int16_t offset = 0;
  int16_t pressed = key::f5;
  while (pressed != key::escape) {
    offset = nextSidewaysOffset(offset, pressed);
    showPanes(screen, ws, loop, offset);
    pressed = showMessage(ui, ws, MessageId::scrollSideways);
  }
}

}  // namespace calcorra
