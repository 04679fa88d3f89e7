#include "shell/line_handling.h"

#include "colon/colon_state.h"
#include "colon/colon_words.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace calcorra {

namespace {

// A line that a colon word types from a file: as a line of batch mode, in
// a main-loop state of its own that has no colon words.
bool typeLineOfFile(Workspace& ws, Settings& settings, UserInterface& ui, std::string_view line) {
  ShellState typing;
  enterLine(ws, settings, ui, typing, line);
  return typing.exitRequested;
}

// The colon words see the main loop's state through a LoopPlace, handed to
// them with the line and taken back after it.
bool runColonWords(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell) {
  LoopPlace loop{shell.inputLine, int16_t(shell.paneMode), shell.formulaBottom, {typeLineOfFile, isCommandLine}};
  bool taken = runColonLine(ws, settings, ui, shell.colon, loop);
  shell.inputLine = loop.inputLine;
  shell.paneMode = PaneMode(loop.paneMode);
  shell.formulaBottom = loop.formulaBottom;
  return taken;
}

// Whether one of the words took the line; its action is then the whole of
// the line's work.
bool runWords(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, LineWords words) {
  if (words == LineWords::none) return false;
  return runColonWords(ws, settings, ui, shell) || runCommand(ws, settings, ui, shell);
}

}  // namespace

void submitLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, LineWords words) {
  if (runWords(ws, settings, ui, shell, words)) return;
  if (shell.inputLine.empty()) return;
  defineLine(ws, ui, shell.inputLine);
  handleEntry(ws, settings, ui, formatResult);
  shell.formulaBottom = ws.lastFormula;
}

void endPass(Workspace& ws, const Settings& settings, UserInterface& ui, const ShellState& shell) {
  if (ws.stepStatus == StepStatus::ready && !shell.exitRequested) recalculate(ws, settings, ui, formatResult);
}

void enterLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, std::string_view line,
               LineWords words) {
  ws.stepStatus = StepStatus::ready;
  shell.inputLine = line;
  submitLine(ws, settings, ui, shell, words);
  endPass(ws, settings, ui, shell);
}

}  // namespace calcorra
