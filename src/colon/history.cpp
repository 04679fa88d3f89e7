/*
 * Keeps a bounded queue of submitted lines; the front's number moves up with each line dropped.
 */
#include "colon/history.h"

#include <cstdio>

namespace calcorra {

void rememberLine(History& history, std::string_view line) {
  if (line.empty()) return;
  history.lines.emplace_back(line);
  if (int(history.lines.size()) > kHistoryLines) {
    history.lines.pop_front();
    ++history.firstNumber;
  }
}

const std::string* historyLine(const History& history, int number) {
  // With firstNumber 11 and 200 lines, number 11 gives 0 and 210 gives 199, while 10 and 211 fall
  // outside.
  long at = long(number) - history.firstNumber;
  if (at < 0 || at >= long(history.lines.size())) return nullptr;
  return &history.lines[size_t(at)];
}

std::vector<std::string> historyListing(const History& history) {
  std::vector<std::string> listing;
  int number = history.firstNumber;
  for (const std::string& line : history.lines) {
    char label[16];
    std::snprintf(label, sizeof label, "%4d  ", number++);
    listing.push_back(label + line);
  }
  return listing;
}

}  // namespace calcorra
