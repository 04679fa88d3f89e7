// Batch mode: the whole program without a screen, reading its lines from a
// stream and writing the analysis report at the end.
#pragma once

#include <iosfwd>
#include <string>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;
struct ShellState;

// Handles one input line as if it had been typed and ended with Enter: a
// colon word (shell.colon.host set), a command word, else (when not empty) the definitions step and the entry
// handling; then the recalculation when stepStatus is 0.
void submitLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell,
                const std::string& line);

// Runs batch mode: "firstArgument" means what the program's first argument
// means (nullptr for none); each line of "input" is submitted in turn, at
// most 200 characters of it, without a trailing carriage return; messages go
// to "messages" one line each; at the end of the input, or at quit or
// nosave, the report goes to "output".  Returns the exit status, 0.
int runBatch(const char* firstArgument, std::istream& input, std::ostream& output, std::ostream& messages);

}  // namespace calcorra
