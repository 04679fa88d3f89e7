// What becomes of a line submitted on the input line: the same in the
// full-screen program, batch mode and every tool that replays typed lines.
#pragma once

#include <string_view>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;
struct ShellState;

// The words a submitted line is tried against before the formula language.
enum class LineWords {
  commands,  // the colon words and the command words, as for a typed line
  none,      // none: every line is one of the formula language, for tools that must not reach files
};

// Submits shell.loop.inputLine: to the words; when none takes it and it is not
// empty, to the definitions step and the entry handling, after which the
// newest formula is on the bottom row of the formula pane.
void submitLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell,
                LineWords words = LineWords::commands);

// The end of every pass of the main loop, whatever key ended its line: the
// recalculation, when stepStatus is ready and no quit or nosave ended the
// program.
void endPass(Workspace& ws, const Settings& settings, UserInterface& ui, const ShellState& shell);

// One line typed and ended with Enter: stepStatus ready, the line submitted,
// the pass ended.
void enterLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell, std::string_view line,
               LineWords words = LineWords::commands);

}  // namespace calcorra
