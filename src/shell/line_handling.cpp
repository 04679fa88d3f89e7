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

// Whether one of the words took the line; its action is then the whole of
// the line's work.
bool runWords(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, LineWords words) {
  if (words == LineWords::none) return false;
  ScreenEffects none;
  ScreenEffects& screen = shell.screen ? *shell.screen : none;
  return runColonLine(ws, settings, ui, screen, shell.colon, shell.loop) ||
         runCommand(ws, settings, ui, screen, shell);
}

}  // namespace

void submitLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, LineWords words) {
  if (runWords(ws, settings, ui, shell, words)) return;
  if (shell.loop.inputLine.empty()) return;
  defineLine(ws, ui, shell.loop.inputLine);
  handleEntry(ws, settings, ui, formatResult);
  shell.loop.formulaBottom = ws.lastFormula;
}

void endPass(Workspace& ws, const Settings& settings, UserInterface& ui, const ShellState& shell) {
  if (ws.stepStatus == StepStatus::ready && !shell.exitRequested) recalculate(ws, settings, ui, formatResult);
}

void enterLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, std::string_view line,
               LineWords words) {
  ws.stepStatus = StepStatus::ready;
  shell.loop.inputLine = line;
  submitLine(ws, settings, ui, shell, words);
  endPass(ws, settings, ui, shell);
}

}  // namespace calcorra
