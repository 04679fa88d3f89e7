// :hist: the lines of the run and of earlier runs, numbered, the last 1000
// kept; the history file that keeps them from run to run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "colon/colon_words.h"
#include "colon/history.h"
#include "colon_session.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string line(int k) { return "line " + std::to_string(k); }

// Line "number" of "history", or "(none)".
std::string lineNumbered(const History& history, int number) {
  const std::string* kept = historyLine(history, number);
  return kept != nullptr ? *kept : "(none)";
}

TEST(History, NumbersStayWhileOldLinesDropOut) {
  History history;
  for (int k = 1; k <= kHistoryLines + 5; ++k) rememberLine(history, line(k));
  rememberLine(history, "");  // not remembered
  EXPECT_EQ(history.lines.size(), size_t(kHistoryLines));
  EXPECT_EQ(historyLine(history, 5), nullptr);
  for (int k : {6, kHistoryLines + 5}) {
    const std::string* kept = historyLine(history, k);
    ASSERT_NE(kept, nullptr) << "line " << k;
    EXPECT_EQ(*kept, line(k));
  }
  for (int k : {kHistoryLines + 6, 0, -1}) EXPECT_EQ(historyLine(history, k), nullptr) << k;
  std::vector<std::string> listing = historyListing(history);
  ASSERT_EQ(listing.size(), size_t(kHistoryLines));
  EXPECT_EQ(listing.front(), "   6  line 6");
  EXPECT_EQ(listing.back(), "1005  line 1005");
}

// Earlier runs' lines count back from -1 before this run's 1, and drop out
// first, their numbers staying.
TEST(History, EarlierRunsLinesAreNumberedBackFromMinusOne) {
  History history;
  takeEarlierLines(history, "a = 1\nb = 2\nc = 3\n");
  rememberLine(history, "d = 4");
  EXPECT_EQ(historyListing(history), (std::vector<std::string>{"  -3  a = 1", "  -2  b = 2", "  -1  c = 3", "   1  d = 4"}));
  for (int k = 2; k <= kHistoryLines - 3; ++k) rememberLine(history, line(k));  // 1000 lines now
  EXPECT_EQ(lineNumbered(history, -3), "a = 1");
  rememberLine(history, "one more");
  EXPECT_EQ(lineNumbered(history, -3), "(none)");
  EXPECT_EQ(lineNumbered(history, -2), "b = 2");
  EXPECT_EQ(lineNumbered(history, 1), "d = 4");
  EXPECT_EQ(historyListing(history).front(), "  -2  b = 2");

  std::string longFile;  // one that another program wrote
  for (int k = 1; k <= 1200; ++k) longFile += line(k) + "\n";
  History fromLongFile;
  takeEarlierLines(fromLongFile, longFile);
  EXPECT_EQ(fromLongFile.lines.size(), 1000u);
  EXPECT_EQ(lineNumbered(fromLongFile, -1000), line(201));
  EXPECT_EQ(lineNumbered(fromLongFile, -1), line(1200));
}

// What the input line could not hold is left out: the file is outside
// input.  Bytes above 127 are the code page's characters, which it holds.
TEST(History, OnlyLinesTheInputLineCouldHoldAreTaken) {
  const std::string longest(200, 'x');
  History history;
  takeEarlierLines(history, "good\n" + longest + "\n" + longest + "y\n\nwith\ttab\ncr\r\nnul\0byte\n\x81\xFE\nlast"s);
  EXPECT_EQ(std::vector<std::string>(history.lines.begin(), history.lines.end()),
            (std::vector<std::string>{"good", longest, "\x81\xFE", "last"}));
  EXPECT_EQ(history.earlierLines, 4);
  rememberLine(history, "two\nlines");  // as a formula text of a workspace file might hold
  EXPECT_EQ(historyFileText(history), "good\n" + longest + "\n\x81\xFE\nlast\n");
}

TEST(History, RemembersEveryLineAndPutsOneBackOnTheInputLine) {
  auto s = newSession();
  takeEarlierLines(s->shell.colon.history, "y = 2\n");
  s->enterLines({"x = 3", "#", "fix 2", ":nope", ":hist"});
  EXPECT_EQ(s->host.shown.back(), "History\n  -1  y = 2\n   1  x = 3\n   2  #\n   3  fix 2\n   4  :nope\n   5  :hist");
  for (const auto& [argument, line] : {std::pair{"1", "x = 3"}, std::pair{"-1", "y = 2"}}) {
    s->enter(std::string(":hist ") + argument);
    EXPECT_EQ(s->shell.loop.inputLine, line);
    EXPECT_EQ(s->ws.stepStatus, StepStatus::lineFilled);  // as copy leaves it: the cursor at the end
  }
}

// Only digits name a line, and a number too large for any line names none
// (65537 is 1 in 16 bits); the message names what was given.
TEST(History, AnythingButTheNumberOfALineIsRefused) {
  for (const char* argument : {"99", "0", "-0", "-2", "--1", "65537", "4294967297", "99999999999999999999", "x",
                               "+1", "1x", "#1", "-"}) {
    auto s = newSession();
    takeEarlierLines(s->shell.colon.history, "y = 2\n");
    s->enter("x = 3");
    s->enter(std::string(":hist ") + argument);
    ASSERT_EQ(s->ui.numbers(), std::vector<int>{603}) << argument;
    EXPECT_EQ(s->ui.messages[0].text, "No line '" + std::string(argument) + "' in the history.");
    EXPECT_EQ(s->ws.stepStatus, StepStatus::failed) << argument;
    EXPECT_EQ(s->shell.loop.inputLine, std::string(":hist ") + argument);  // kept for correcting
  }
}

// ---- the history file ----

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class HistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-history-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "state/calcorra/history").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Saves "history" and returns what was said.
  std::string save(const History& history) {
    std::ostringstream messages;
    saveHistory(history, path_, messages);
    return messages.str();
  }
  History load() {
    History history;
    loadHistory(history, path_);
    return history;
  }
  std::string notKept() const { return "calcorra: the history could not be kept in " + path_ + "\n"; }

  fs::path dir_;
  std::string path_;
};

TEST_F(HistoryFile, TheLast1000LinesComeBackInTheirOrder) {
  History run;
  for (int k = 1; k <= 1200; ++k) rememberLine(run, line(k));
  EXPECT_EQ(save(run), "");
  EXPECT_EQ(modeOf(dir_ / "state"), 0700u);
  EXPECT_EQ(modeOf(dir_ / "state/calcorra"), 0700u);
  EXPECT_EQ(modeOf(path_), 0600u);
  History next = load();
  ASSERT_EQ(next.lines.size(), 1000u);
  EXPECT_EQ(next.earlierLines, 1000);
  EXPECT_EQ(lineNumbered(next, -1000), line(201));
  EXPECT_EQ(lineNumbered(next, -1), line(1200));
  EXPECT_TRUE(std::equal(next.lines.begin(), next.lines.end(), run.lines.begin(), run.lines.end()));
  rememberLine(next, "x = 1");  // the next save keeps the newest 1000 again
  EXPECT_EQ(save(next), "");
  EXPECT_EQ(readFile(path_).substr(0, 9), line(202) + "\n");
  EXPECT_TRUE(readFile(path_).ends_with(line(1200) + "\nx = 1\n"));
}

// Of a file larger than any that the program writes only the start is
// read, and the line that the end of the read cuts is left out.
TEST_F(HistoryFile, AHugeFileIsReadInPart) {
  fs::create_directories(fs::path(path_).parent_path());
  std::string huge;
  for (int k = 100000; k < 106000; ++k) huge += std::to_string(k) + std::string(194, '=') + "\n";  // 200 each
  std::ofstream(path_, std::ios::binary) << huge;
  History history = load();
  ASSERT_EQ(history.lines.size(), 1000u);
  // 1 MiB = 5216 lines of 201 bytes and 160 bytes of the next one
  EXPECT_EQ(history.lines.back(), std::to_string(105215) + std::string(194, '='));
}

// A file that is not a regular file of the user's, in a folder of the
// user's own, is neither read nor written; a FIFO never makes either wait.
TEST_F(HistoryFile, WhatIsNotTheUsersOwnFileIsLeftAlone) {
  const fs::path folder = dir_ / "state/calcorra";
  const fs::path other = dir_ / "other";
  const struct {
    const char* name;
    std::string setUp;  // a shell script run in "folder"
    bool needsRoot;
  } cases[] = {
      {"FIFO", "mkfifo history", false},
      {"link to a device", "ln -s /dev/null history", false},
      {"folder", "mkdir history", false},
      {"link to another user's file", "ln -s '" + other.string() + "' history", true},
      {"another user's file", "cp '" + other.string() + "' history && chown 65534 history", true},
      {"folder that others may write", "chmod 0777 . && printf 'y = 2\\n' > history", false},
      {"folder of another user", "chown 65534 . && printf 'y = 2\\n' > history", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;
    fs::remove_all(dir_ / "state");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    std::ofstream(other) << "y = 2\n";
    ASSERT_EQ(c.needsRoot ? chown(other.c_str(), 65534, 65534) : 0, 0);
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && " + c.setUp).c_str()), 0);
    std::string before = fs::is_regular_file(path_) ? readFile(path_) : "";
    EXPECT_TRUE(load().lines.empty());
    History history;
    rememberLine(history, "x = 1");
    EXPECT_EQ(save(history), notKept());
    EXPECT_EQ(readFile(other), "y = 2\n");
    if (fs::is_regular_file(path_)) {
      EXPECT_EQ(readFile(path_), before);
    }
  }
}

}  // namespace
}  // namespace calcorra::testing
