// The input line in modern mode on a real terminal: the readline keys,
// recall and search of the history, Tab completion and the usage hint,
// scrolling with the Ctrl cursor keys and the page keys; and the same keys
// in the default mode, where they do what the PC program's editor did.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

const std::string kMemoryLine = "Memory avail:";

// The input line's text (row 23 from column 5), without the preview at its
// right (two blanks or more, then " --> " or a message) and the blanks.
std::string inputLine(const TmuxScreen& screen) {
  std::string text = screen.at(23, 5, 74);
  text = text.substr(0, text.find("   "));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Waits until the input line holds "expected" with the cursor "cursor"
// characters into it.
::testing::AssertionResult inputShows(const TmuxScreen& screen, const std::string& expected, int cursor) {
  std::string wanted = std::to_string(5 + cursor) + ",23\n";
  if (screen.waitUntil([&](const std::vector<std::string>&) {
        return inputLine(screen) == expected && screen.cursor() == wanted;
      }, 10))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the input line shows \"" << inputLine(screen) << "\" with the cursor at "
                                       << screen.cursor() << ", not \"" << expected << "\" at " << wanted << " on\n"
                                       << screen.screenText();
}

// The program started afresh without its title, on a history file with
// "earlier" lines of an earlier run.
struct Program {
  std::string stateFolder;
  TmuxScreen screen;

  static std::string makeStateFolder(const std::string& earlier) {
    char folder[] = "/tmp/calcorra-state-XXXXXX";
    std::string state = mkdtemp(folder);
    std::filesystem::create_directories(state + "/calcorra");
    writeFile(state + "/calcorra/history", earlier);
    return state;
  }

  explicit Program(const std::string& options, const std::string& earlier = "")
      : stateFolder(makeStateFolder(earlier)),
        screen("--no-title " + options + " 0", 80, 25, {"XDG_STATE_HOME=" + stateFolder}) {
    EXPECT_TRUE(screen.waitFor("??:"));
    screen.settle();
  }
  ~Program() { std::filesystem::remove_all(stateFolder); }
};

// ====== MODERN MODE ======

TEST(ModernInputLine, ReadlineKeysEditTheLineInPlace) {
  Program program("--modern");
  const TmuxScreen& screen = program.screen;
  screen.type("b+c");
  screen.keys({"C-a"});
  screen.type("a");
  EXPECT_TRUE(inputShows(screen, "ab+c", 1));
  screen.keys({"C-e"});
  screen.type("d");
  EXPECT_TRUE(inputShows(screen, "ab+cd", 5));
  screen.keys({"C-b", "C-b", "C-d"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 3));
  screen.keys({"C-f"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 4));
  screen.keys({"M-b"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 3));
  screen.keys({"C-Left"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 0));
  screen.keys({"M-f"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 2));
  screen.keys({"C-Right"});
  EXPECT_TRUE(inputShows(screen, "ab+d", 4));
  screen.keys({"C-Left", "C-k"});
  EXPECT_TRUE(inputShows(screen, "ab+", 3));
  screen.keys({"C-a", "C-y"});
  EXPECT_TRUE(inputShows(screen, "dab+", 1));
  screen.keys({"C-e", "C-w"});  // back over "+" and the word before it
  EXPECT_TRUE(inputShows(screen, "", 0));
  screen.keys({"C-y"});
  EXPECT_TRUE(inputShows(screen, "dab+", 4));
  screen.keys({"C-b", "C-u"});
  EXPECT_TRUE(inputShows(screen, "+", 0));
  EXPECT_EQ(screen.at(22, 1, 10), std::string(10, ' ')) << "no key submitted the line";
  // Blanks at the end are dropped before the line is handled.
  screen.keys({"C-k"});
  screen.enter("2+3   ");
  EXPECT_TRUE(screen.shows(22, 1, " 1| 2+3 --> 5.00000000000000"));
}

TEST(ModernInputLine, UpAndDownRecallLinesAndCtrlRSearchesThem) {
  Program program("--modern", "old=1\n");
  const TmuxScreen& screen = program.screen;
  screen.enter("2+3");
  screen.enter("y=7");
  screen.type("q");
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "y=7", 3));
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "2+3", 3));
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "old=1", 5)) << "an earlier run's line";
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "old=1", 5));
  screen.keys({"Down", "Down"});
  EXPECT_TRUE(inputShows(screen, "y=7", 3));
  screen.keys({"Down"});
  EXPECT_TRUE(inputShows(screen, "q", 1)) << "past the newest: the line being typed";

  screen.keys({"C-r"});
  screen.type("2+");
  EXPECT_TRUE(inputShows(screen, "(search) '2+': 2+3", 12));
  screen.keys({"Escape"});
  EXPECT_TRUE(inputShows(screen, "q", 1));
  screen.keys({"C-r"});
  screen.type("=");
  EXPECT_TRUE(inputShows(screen, "(search) '=': y=7", 11));
  screen.keys({"C-r"});
  EXPECT_TRUE(inputShows(screen, "(search) '=': old=1", 11));
  screen.keys({"C-g"});
  EXPECT_TRUE(inputShows(screen, "q", 1));
  screen.keys({"C-r"});
  screen.type("ol");
  screen.keys({"Enter"});  // takes the match and runs it
  EXPECT_TRUE(screen.waitFor("old:1.00000000000000"));
  EXPECT_TRUE(inputShows(screen, "", 0));
  screen.keys({"C-r"});
  screen.type("2+");
  screen.keys({"End"});  // takes the match for editing
  screen.type("1");
  EXPECT_TRUE(inputShows(screen, "2+31", 4));
}

TEST(ModernInputLine, TabCompletesListsAndShowsTheUsage) {
  Program program("--modern");
  const TmuxScreen& screen = program.screen;
  screen.enter("area(w,h)=w*h");
  screen.type("are");
  screen.keys({"Tab"});
  EXPECT_TRUE(inputShows(screen, "area(", 5));
  EXPECT_TRUE(screen.shows(24, 1, "[652:01] Usage: area(w, h)"));
  screen.type("2,3)");
  EXPECT_TRUE(screen.shows(24, 1, kMemoryLine)) << "the frame's row again";
  screen.keys({"C-u"});
  screen.type("2*in");
  screen.keys({"Tab"});
  EXPECT_TRUE(inputShows(screen, "2*in", 4));
  EXPECT_TRUE(screen.shows(24, 1, kMemoryLine));
  screen.keys({"Tab"});
  EXPECT_TRUE(screen.shows(24, 1, "[651:01] Names: inorm( int("));
  screen.type("o");
  EXPECT_TRUE(screen.shows(24, 1, kMemoryLine));
  screen.keys({"Tab"});
  EXPECT_TRUE(inputShows(screen, "2*inorm(", 8));
  EXPECT_TRUE(screen.shows(24, 1, "[652:01] Usage: inorm(x,mn,sd), 0<=x<=1"));
  screen.keys({"C-u"});
  screen.type(":un");
  screen.keys({"Tab"});
  EXPECT_TRUE(inputShows(screen, ":undo", 5));
  screen.keys({"C-u"});
  screen.type("nos");
  screen.keys({"Tab"});
  EXPECT_TRUE(inputShows(screen, "nosave", 6));
}

TEST(ModernInputLine, CtrlUpDownAndThePageKeysScrollAndKeepTheLine) {
  Program program("--modern");
  const TmuxScreen& screen = program.screen;
  for (int k = 1; k <= 14; ++k) screen.enter(std::to_string(k));
  EXPECT_TRUE(screen.shows(22, 1, "14| 14 -->"));
  screen.type("zz");
  screen.keys({"C-Up"});
  EXPECT_TRUE(screen.shows(22, 1, "13| 13 -->"));
  EXPECT_TRUE(inputShows(screen, "zz", 2));
  screen.keys({"C-Down"});
  EXPECT_TRUE(screen.shows(22, 1, "14| 14 -->"));
  screen.keys({"PPage"});
  EXPECT_TRUE(screen.shows(22, 1, "11| 11 -->"));  // not above formula 11 on the bottom row
  screen.keys({"NPage"});
  EXPECT_TRUE(screen.shows(22, 1, "14| 14 -->"));
  EXPECT_TRUE(inputShows(screen, "zz", 2));
}

// ====== THE DEFAULT MODE ======

// Every control key and Alt key that modern mode edits with ends the edit
// here and submits the line, as the PC program's editor did.
TEST(DefaultInputLine, ModernEditingKeysSubmitTheLine) {
  Program program("");
  const TmuxScreen& screen = program.screen;
  const char* keys[] = {"C-a", "C-e", "C-b", "C-f", "C-d", "C-k", "C-u", "C-w", "C-y", "C-r", "C-g", "Tab", "M-b", "M-f"};
  char name = 'a';
  for (const char* key : keys) {
    screen.type(std::string(1, name++) + "=1");
    screen.keys({key});
    EXPECT_TRUE(inputShows(screen, "", 0)) << key;
  }
  screen.settle();
  for (int k = 0; k < 14; ++k)
    EXPECT_TRUE(screen.shows(k + 1, 46, std::string(9, ' ') + char('a' + k) + ":1.00000000000000"))
        << keys[k];
}

// The Ctrl cursor keys change nothing; Up scrolls and the text is gone;
// blanks at the end of a line are the language's unknown symbols.
TEST(DefaultInputLine, CtrlCursorKeysDoNothingAndUpScrolls) {
  Program program("", "old=1\n");
  const TmuxScreen& screen = program.screen;
  screen.type("n=5");
  screen.keys({"C-Left", "C-Right", "C-Up", "C-Down"});
  screen.settle();
  EXPECT_TRUE(inputShows(screen, "n=5", 3));
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "", 0));
  EXPECT_EQ(screen.row(1).find("n:"), std::string::npos) << screen.screenText();
  screen.keys({"Up"});
  EXPECT_TRUE(inputShows(screen, "", 0)) << "no recall";
  screen.enter("2+3   ");
  EXPECT_TRUE(screen.shows(24, 1, "[160:01] Input error: unknown symbol(s). <Press any key>"));
}

}  // namespace
}  // namespace calcorra::testing
