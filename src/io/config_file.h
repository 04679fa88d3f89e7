// The user's own files: where the XDG conventions put them, and the
// configuration file, lines of "key = value" that set what the environment
// and the command line may set again.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_options.h"

namespace calcorra {

inline constexpr size_t kMaxConfigBytes = 64 * 1024;  // a larger file is not read
inline constexpr size_t kMaxConfigLineLength = 4096;  // a longer line is ignored

// The path of "name" in the user's folder that the XDG variable "variable"
// names (XDG_CONFIG_HOME), or in $HOME/"fallback" (".config") when that is
// unset, empty or not an absolute path, as the XDG conventions say; "" when
// neither gives an absolute folder.
std::string userFilePath(const TerminalEnvironment& environment, std::string_view variable,
                         std::string_view fallback, std::string_view name);

// $XDG_CONFIG_HOME/calcorra/config and $XDG_STATE_HOME/calcorra/history
// (~/.config/calcorra/config and ~/.local/state/calcorra/history), as above.
std::string configFilePath(const TerminalEnvironment& environment);
std::string historyFilePath(const TerminalEnvironment& environment);

// A value as the file gives it: its text, blanks around it taken off, and
// the number of its line (0 when the file does not give the key).
struct ConfigValue {
  std::string text;
  int line = 0;
};

// What a configuration file sets: for each key, the last line that gives
// it; and what in the file is not understood, one line each for standard
// error ("calcorra: NAME:LINE: unknown key 'foo'; ignored").  The values'
// meanings are checked by whoever applies them.
struct ConfigFile {
  std::string name;  // the file as messages name it
  ConfigValue modern, history, title, adapter, printer, heap;
  std::vector<std::string> errors;
};

// Parses "text", the contents of the file "name".  A line is blank, a
// comment (its first character other than a blank is '#'), or "key = value"
// with blanks (spaces and tabs) allowed around both; a line ends at a line
// feed, which a carriage return may precede.  Any other line, an unknown
// key and a line longer than kMaxConfigLineLength are named in the errors
// and ignored.
ConfigFile parseConfig(std::string_view text, std::string name);

// The text of the configuration file "path"; none when there is none
// there, silently, or when it cannot be used (not a regular file, not
// readable, larger than kMaxConfigBytes), which one line on "warnings" says.
std::optional<std::string> readConfigFile(const std::string& path, std::ostream& warnings);

// "on" and "off"; none for anything else.
std::optional<bool> onOrOff(std::string_view text);

// "text" as a message may show it: every byte that is not printable ASCII
// as '?', so that a file's bytes never act on the terminal.
std::string printable(std::string_view text);

}  // namespace calcorra
