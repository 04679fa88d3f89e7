#include "session/line_handling.h"

#include "colon/colon_state.h"
#include "colon/colon_words.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "session/commands.h"
#include "session/shell_state.h"

namespace calcorra {

namespace {

// The colon words type the lines of a file as batch mode types its input:
// in a main-loop state of their own, which has no colon words, with the
// screen effects of "screen".  True when the line ended the typing.
ShellLines fileLines(ScreenEffects* screen) {
  auto type = [screen](Workspace& ws, Settings& settings, UserInterface& ui, std::string_view line) {
    ShellState typing;
    typing.screen = screen;
    enterLine(ws, settings, ui, typing, line);
    return typing.exitRequested;
  };
  return {type, isCommandLine};
}

// Whether one of the words took the line; its action is then the whole of
// the line's work.
bool runWords(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, LineWords words) {
  if (words == LineWords::none) return false;
  ScreenEffects none;
  ScreenEffects& screen = shell.screen ? *shell.screen : none;
  shell.colon.lines = fileLines(shell.screen);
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
