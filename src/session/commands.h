// The command words of the input line: workspace management, files,
// settings and the graph.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;
class ScreenEffects;
struct ShellState;

// Runs the command word at the start of shell.loop.inputLine, if one matches:
// the first entry of the command table whose matched text begins the line,
// compared exactly.  Returns whether a command matched; a line that matches
// none is left to the definitions step.
bool runCommand(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ShellState& shell);

// Whether a command word takes "line".
bool isCommandLine(std::string_view line);

// The matched texts of the command table, in table order ("graph ", "del ", ...).
std::vector<std::string_view> commandWords();

}  // namespace calcorra
