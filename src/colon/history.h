// The lines submitted in this run, for :hist.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

inline constexpr int kHistoryLines = 200;

// The last kHistoryLines submitted lines; each keeps the number it got when
// it was submitted (1 for the run's first line), so numbers stay put while
// older lines drop out.
struct History {
  std::deque<std::string> lines;  // oldest first
  int firstNumber = 1;            // the number of lines.front()
};

// Remembers "line" (empty lines are not remembered).
void rememberLine(History& history, std::string_view line);

// Line "number", or nullptr when it is not (or no longer) remembered.
const std::string* historyLine(const History& history, int number);

// The remembered lines as a list screen shows them: "%4d  line", oldest first.
std::vector<std::string> historyListing(const History& history);

}  // namespace calcorra
