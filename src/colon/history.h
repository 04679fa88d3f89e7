// The lines submitted, for :hist: those of this run, and in the
// full-screen program those that earlier runs kept in the history file.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

inline constexpr int kHistoryLines = 1000;

// The last kHistoryLines submitted lines, earlier runs' first.  This run's
// lines are numbered from 1 for its first line, earlier runs' back from -1
// for the last line of the run before; each line keeps its number while
// older lines drop out.
struct History {
  std::deque<std::string> lines;  // oldest first
  int earlierLines = 0;           // how many of the first lines are earlier runs'
  int firstNumber = 1;            // the number of this run's first line that is still kept
};

// Remembers "line" (empty lines are not remembered).
void rememberLine(History& history, std::string_view line);

// Line "number", or nullptr when it is not (or no longer) remembered.
const std::string* historyLine(const History& history, int number);

// The remembered lines as a list screen shows them: "%4d  line", oldest first.
std::vector<std::string> historyListing(const History& history);

// ---- the history file: one line each, oldest first ----

// Takes the lines of "text", a history file's contents, into the empty
// "history" as earlier runs' lines: the last kHistoryLines of those that
// the input line could hold (1 to 200 characters, none of them a control
// character); any other line is left out.
void takeEarlierLines(History& history, std::string_view text);

// The history file's text for "history": its lines that the file keeps.
std::string historyFileText(const History& history);

// Reads the history file "path" into the empty "history" (as
// takeEarlierLines); nothing for an empty path, a missing file or one that
// saveHistory would not write.
void loadHistory(History& history, const std::string& path);

// Writes "history" to the history file "path" atomically, making its
// folders (for the user alone) as needed.  The file is kept only in a
// folder of the user's own that no one else may write, and, links
// followed, only as a regular file of the user's: anything else (a device,
// a FIFO, another user's file) is left alone, and one line on "messages"
// says the history was not kept, as every other failure does.  Nothing for
// an empty path.
void saveHistory(const History& history, const std::string& path, std::ostream& messages);

}  // namespace calcorra
