// The text screen on a real terminal (tmux): bytes that are not UTF-8
// among the keys, and a terminal too small for the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

// A Latin-1 terminal, or text pasted cut in the middle of a character: the
// broken bytes are dropped, the program goes on, and the key after them
// acts.  Fourteen formulas, so that Up scrolls once Down has; a help file
// of one page.
TEST(TextScreenKeys, BytesThatAreNotUtf8AreDroppedAndTheKeyAfterActs) {
  std::vector<std::string> formulas;
  for (int number = 1; number <= 14; ++number) formulas.push_back(std::to_string(number) + "*2");
  auto prepare = [&](const std::filesystem::path& folder) {
    workspaceFrom("many.dat", formulas)(folder);
    writeFile(folder / "calcorra.hlp", "The only page.\n");
  };
  TmuxScreen screen("many.dat", 80, 25, {}, prepare);
  screen.reachMainScreen();
  screen.keys({"Down"});
  ASSERT_TRUE(screen.shows(22, 1, "12| 12*2"));
  struct Case {
    const char* name;
    const char* bytes;
    int row, column;
    const char* shows;  // what the key after the broken bytes brings
    const char* back;   // the key that undoes it
  };
  const Case cases[] = {
      {"Latin-1 e-acute, Up", "e9 1b 5b 41", 22, 1, "11| 11*2", "Down"},
      {"a cut e-acute, F5", "c3 1b 5b 31 35 7e", 24, 1, "[010:", "Escape"},
      {"a stray continuation byte, Up", "9b 1b 5b 41", 22, 1, "11| 11*2", "Down"},
      {"Latin-1 e-acute, F1 (SS3)", "e9 1b 4f 50", 0, 28, "Calcorra Help Screen", "Space"},
      {"a cut e-acute, Ctrl+F5 (no key), Up", "c3 1b 5b 31 35 3b 35 7e 1b 5b 41", 22, 1, "11| 11*2", "Down"},
      {"Latin-1 e-acute, a digit", "e9 37", 23, 1, "??: 7 ", "BSpace"},
  };
  for (const Case& c : cases) {
    screen.bytes(c.bytes);
    ASSERT_TRUE(screen.shows(c.row, c.column, c.shows)) << c.name;
    screen.keys({c.back});
    ASSERT_TRUE(screen.shows(22, 1, "12| 12*2")) << c.name;
    ASSERT_TRUE(screen.shows(23, 1, "??:   ")) << c.name;
    ASSERT_TRUE(screen.shows(24, 1, "Memory avail:")) << c.name;
  }
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
}

// The notice, as the terminal shows it: its rows joined with spaces, or ""
// when a blank row stands between two of them or a row is wider than
// "width".
std::string noticeShown(const TmuxScreen& screen, size_t width) {
  std::vector<std::string> rows = screen.lines();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) {
    if (row.empty() || row.size() > width) return "";
    text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

std::string noticeFor(int columns, int rows) {
  return "Calcorra needs a terminal of at least 80 columns and 25 rows; this one has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows. Make it 80 x 25 or larger to go on, or press Ctrl+C to save the workspace to "
         "calcorra.save and leave.";
}

// The notice says what is needed and how to leave, laid out in words at
// every width; growing the terminal goes on, and Ctrl+C leaves through the
// termination save, keeping the work typed before.
TEST(TextScreenSize, TooSmallNoticeSaysWhatToDoAndCtrlCSavesTheWork) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("y=3*x");
  screen.enter("f(x)=x+1");
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{60, 20}, Size{70, 20}, Size{20, 20}}) {
    screen.tmux("resize-window -t main -x " + std::to_string(size.columns) + " -y " + std::to_string(size.rows));
    std::string expected = noticeFor(size.columns, size.rows);
    EXPECT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) {
      return noticeShown(screen, size_t(size.columns)) == expected;
    })) << size.columns << " columns:\n" << screen.screenText();
  }
  screen.tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(screen.shows(24, 1, "Memory avail:"));
  EXPECT_TRUE(screen.shows(22, 1, " 1\u25BA y=3*x --> y=3."));

  screen.tmux("resize-window -t main -x 60 -y 20");
  ASSERT_TRUE(screen.waitFor("press Ctrl+C"));
  screen.keys({"q", "Escape"});  // no way out
  screen.settle();
  EXPECT_EQ(noticeShown(screen, 60), noticeFor(60, 20));
  screen.keys({"C-c"});
  ASSERT_TRUE(screen.waitFor("[exit 143]"));
  screen.tmux("resize-window -t main -x 200 -y 25");  // the terminal's modes on one row
  expectTerminalGivenBack(screen, "[exit 143]");
  EXPECT_TRUE(screen.waitFor("calcorra: received SIGTERM; the workspace was saved to calcorra.save"));
  std::string report = runCommand("cd " + shellQuoted(screen.directory().string()) + " && " +
                                  shellQuoted(CALCORRA_BINARY) + " --batch calcorra.save < /dev/null 2>&1");
  EXPECT_NE(report.find(" 1: y=3*x --> "), std::string::npos) << report;
  EXPECT_NE(report.find(" 1: f(x)=x+1"), std::string::npos) << report;
}

}  // namespace
}  // namespace calcorra::testing
