#include "colon/history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>

#include "formula/workspace.h"
#include "io/file_access.h"

namespace calcorra {

namespace {

// More than a history file that the program wrote ever holds; of a larger
// file only the start is read.
constexpr size_t kMaxHistoryBytes = 1 << 20;

// The number of the line at "position" of "history.lines".
int numberAt(const History& history, size_t position) {
  long after = long(position) - history.earlierLines;
  return int(after < 0 ? after : history.firstNumber + after);
}

// Whether the input line could hold "line", as the line editor takes keys.
bool isInputLine(std::string_view line) {
  if (line.empty() || line.size() > size_t(kMaxLineLength)) return false;
  return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

// Drops the oldest line when there are more than kHistoryLines.
void dropOldest(History& history) {
  if (int(history.lines.size()) <= kHistoryLines) return;
  history.lines.pop_front();
  if (history.earlierLines > 0)
    --history.earlierLines;
  else
    ++history.firstNumber;
}

// Whether the history may be read from and written to "path": its folder is
// the user's and no one else may write it, and the file there (links
// followed) is missing or a regular file of the user's.
bool isOwnHistoryFile(const std::string& path) {
  struct stat folder, file;
  if (stat(folderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != geteuid() ||
      (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return false;
  if (stat(path.c_str(), &file) != 0) return errno == ENOENT;
  return S_ISREG(file.st_mode) && file.st_uid == geteuid();
}

// Makes the folders of "path" that are missing, for the user alone.
void makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

bool writeHistoryFile(const History& history, const std::string& path) {
  makeFolders(path);
  if (!isOwnHistoryFile(path)) return false;
  std::optional<WriteTarget> target = findWriteTarget(path, Links::follow);
  if (!target) return false;
  if (!target->exists) target->mode = 0600;  // the lines are the user's own business
  return writeTarget(*target, historyFileText(history));
}

}  // namespace

void rememberLine(History& history, std::string_view line) {
  if (line.empty()) return;
  history.lines.emplace_back(line);
  dropOldest(history);
}

const std::string* historyLine(const History& history, int number) {
  long at = number < 0 ? long(history.earlierLines) + number
                       : long(history.earlierLines) + long(number) - history.firstNumber;
  if (number == 0 || (number > 0 && number < history.firstNumber) || at < 0 || at >= long(history.lines.size()))
    return nullptr;
  return &history.lines[size_t(at)];
}

std::vector<std::string> historyListing(const History& history) {
  std::vector<std::string> listing;
  for (size_t position = 0; position < history.lines.size(); ++position) {
    char label[16];
    std::snprintf(label, sizeof label, "%4d  ", numberAt(history, position));
    listing.push_back(label + history.lines[position]);
  }
  return listing;
}

void takeEarlierLines(History& history, std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!isInputLine(line)) continue;
    history.lines.emplace_back(line);
    ++history.earlierLines;
    dropOldest(history);
  }
}

std::string historyFileText(const History& history) {
  std::string text;
  for (const std::string& line : history.lines)
    if (isInputLine(line)) text += line + '\n';
  return text;
}

void loadHistory(History& history, const std::string& path) {
  std::string text;
  if (path.empty() || !isOwnHistoryFile(path) || !readRegularFile(path, kMaxHistoryBytes, text)) return;
  if (text.size() == kMaxHistoryBytes) text.resize(text.rfind('\n') + 1);  // the last line may be cut
  takeEarlierLines(history, text);
}

void saveHistory(const History& history, const std::string& path, std::ostream& messages) {
  if (path.empty() || writeHistoryFile(history, path)) return;
  messages << "calcorra: the history could not be kept in " << path << '\n' << std::flush;
}

}  // namespace calcorra
