// The full-screen program on a real terminal: tmux at 80 x 25 (and other
// sizes), keys sent, the screen read back as text and colours.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLegend = "F1-5: Help  Int-Fns  Status  Scr-L  Scr-R   F10: Prt";

// A row of the formula pane between the frame's borders.
std::string paneRow(const std::string& text) {
  return "║" + text + std::string(78 - TmuxScreen::characterCount(text), ' ') + "║";
}

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// ====== START-UP: message, title screen, frame ======

TEST(ScreenStartUp, MissingWorkspaceThenTitleScreenThenFrame) {
  TmuxScreen screen;
  ASSERT_TRUE(screen.waitFor("[515:01] Error: file not found <Press any key>"));
  EXPECT_TRUE(screen.shows(24, 1, "[515:01] Error: file not found <Press any key>"));
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor("Version 2.10"));
  auto titleShown = std::chrono::steady_clock::now();
  screen.keys({"x"});  // pressed at once: it ends the title only after the wait

  // One capture for the layout, so that a slow machine spends none of the
  // title's wait on the checks.
  std::vector<std::string> title = screen.lines();
  ASSERT_GE(title.size(), 25u);
  auto at = [&](int row, int column, int count) { return TmuxScreen::columnsOf(title[row], column, count); };
  EXPECT_EQ(title[0], repeated("█", 80));
  EXPECT_EQ(title[24], repeated("█", 80));
  EXPECT_EQ(at(12, 0, 1), "█");
  EXPECT_EQ(at(12, 79, 1), "█");
  EXPECT_EQ(at(11, 35, 12), "Version 2.10");
  EXPECT_EQ(at(23, 33, 15), "(Press any key)");
  for (int row = 2; row <= 9; ++row) {
    std::string banner = at(row, 5, 69);
    EXPECT_NE(banner.find_first_of("\xe2"), std::string::npos) << "banner row " << row;  // block characters
    EXPECT_EQ(at(row, 74, 5), "     ") << "banner row " << row << " is at most 69 columns";
  }
  std::this_thread::sleep_until(titleShown + std::chrono::milliseconds(2500));
  EXPECT_TRUE(screen.shows(11, 35, "Version 2.10")) << "the title screen waits three to four seconds";
  ASSERT_TRUE(screen.waitFor("??:", 4));
  EXPECT_LT(std::chrono::steady_clock::now() - titleShown, std::chrono::milliseconds(5500));
  screen.settle();

  EXPECT_TRUE(screen.shows(0, 0, "╔Calcorra═"));
  EXPECT_TRUE(screen.shows(0, 44, "═"));
  EXPECT_TRUE(screen.shows(12, 0, "║"));
  EXPECT_TRUE(screen.shows(12, 79, "║"));
  EXPECT_TRUE(screen.shows(24, 0, "╚"));
  EXPECT_TRUE(screen.shows(24, 79, "╝"));
  EXPECT_TRUE(screen.shows(24, 27, kLegend));
  EXPECT_TRUE(screen.shows(23, 1, "??: "));
  EXPECT_TRUE(screen.shows(24, 1, "Memory avail:2048k:  0%═"));  // no baseline without a load
  EXPECT_TRUE(screen.shows(23, 5, std::string(74, ' '))) << "the x of the title did not reach the line";
  // All three panes of the empty workspace: the functions pane two rows
  // high at row 1, the variables pane two rows high at column 45.
  EXPECT_TRUE(screen.shows(1, 0, "┌─"));
  EXPECT_TRUE(screen.shows(1, 35, "Functions"));
  EXPECT_TRUE(screen.shows(2, 0, "└"));
  EXPECT_TRUE(screen.shows(0, 45, "┌"));
  EXPECT_TRUE(screen.shows(0, 57, "Variables"));
  EXPECT_TRUE(screen.shows(1, 45, "└"));
  EXPECT_TRUE(screen.shows(1, 79, "┘"));
  EXPECT_TRUE(screen.shows(3, 0, "║"));
}

TEST(ScreenStartUp, ColoursOfTheDefaultSettings) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  auto cells = screen.cells();
  ASSERT_GE(cells.size(), 25u);
  struct Case {
    int row, column, foreground, background;
    const char* what;
  };
  // TERM=tmux-256color: the PC colours as the nearest of the 256-colour
  // palette's fixed colours: PC 15 white 231, 11 light cyan 87, 1 blue 19,
  // 4 red 124, 7 light grey 248, 0 black 16, 3 cyan 37.
  const Case cases[] = {
      {0, 0, 231, 19, "frame border: clrboard on clrformb"},
      {0, 3, 231, 19, "product name"},
      {24, 30, 231, 19, "key legend"},
      {23, 1, 87, 19, "prompt: formulaAttribute"},
      {24, 3, 87, 19, "memory line"},
      {12, 10, 87, 19, "formula pane"},
      {23, 10, 16, 248, "input line: clrinpuf on clrinpub"},
      {1, 0, 19, 248, "functions pane border"},
      {1, 36, 231, 248, "functions title"},
      {0, 45, 124, 248, "variables pane border"},
      {0, 58, 231, 248, "variables title"},
  };
  for (const Case& c : cases) {
    ASSERT_LT(size_t(c.column), cells[c.row].size()) << c.what;
    EXPECT_EQ(cells[c.row][c.column].foreground, c.foreground) << c.what;
    EXPECT_EQ(cells[c.row][c.column].background, c.background) << c.what;
  }
  EXPECT_TRUE(screen.shows(24, 1, "Memory avail:2048k:100%"));  // a fresh start sets the baseline
  screen.type("2+#");
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor("<Press any key>"));
  cells = screen.cells();
  EXPECT_EQ(cells[24][5].foreground, 19) << "message: clrmessf on clrmessb";
  EXPECT_EQ(cells[24][5].background, 37);
}

// NO_COLOR: not one cell in a colour, not even white on black; reverse
// where the background is the brighter, bold where a bright text is.
TEST(ScreenStartUp, NoColorLeavesTheTerminalsOwnColours) {
  TmuxScreen screen("0", 80, 25, {"NO_COLOR=1"});
  screen.reachMainScreen();
  auto cells = screen.cells();
  ASSERT_GE(cells.size(), 25u);
  for (int row = 0; row < 25; ++row)
    for (size_t column = 0; column < cells[row].size(); ++column) {
      ASSERT_EQ(cells[row][column].foreground, -1) << row << "," << column;
      ASSERT_EQ(cells[row][column].background, -1) << row << "," << column;
    }
  struct Case {
    int row, column;
    bool reverse, bold;
    const char* what;
  } cases[] = {
      {0, 3, false, true, "product name: white on blue"},
      {12, 10, false, true, "formula pane: light cyan on blue"},
      {23, 10, true, false, "input line: black on light grey"},
      {1, 0, true, false, "functions pane border: blue on light grey"},
      {1, 36, false, true, "functions title: white on light grey"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cells[c.row][c.column].reverse, c.reverse) << c.what;
    EXPECT_EQ(cells[c.row][c.column].bold, c.bold) << c.what;
  }
}

// A budget of 1001k: one formula of 151 characters (152 bytes of text, 151
// tokens of 12 bytes, a result text) takes it below 1000k, and the line
// gets one character shorter.
TEST(ScreenStartUp, MemoryLineFollowsTheBudget) {
  TmuxScreen screen("0", 80, 25, {"CALCORRA_HEAP_KB=1001"});
  screen.reachMainScreen();
  EXPECT_TRUE(screen.shows(24, 0, "╚Memory avail:1001k:100%═══"));
  screen.enter("1" + repeated("+1", 75));
  ASSERT_TRUE(screen.waitFor(" --> 76."));
  EXPECT_TRUE(screen.shows(24, 0, "╚Memory avail:999k: 99%════"));
}

// ====== FORMULAS, PANES, MESSAGES ======

TEST(ScreenPanes, FormulasFunctionsAndVariables) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  for (const char* line : {"x=3", "y=2*x", "f(a)=a^2", "f(y)+z", "5"}) screen.enter(line);
  ASSERT_TRUE(screen.waitFor("5 --> 5."));
  // Formulas from the bottom row up; the bare assignment x=3 is no formula.
  EXPECT_EQ(screen.row(20), paneRow(" 1\u25BA y=2*x --> y=6.00000000000000"));
  EXPECT_EQ(screen.row(21), paneRow(" 2\u25BA f(y)+z --> 36.0000000000000+z"));
  EXPECT_EQ(screen.row(22), paneRow(" 3| 5 --> 5.00000000000000"));
  EXPECT_TRUE(screen.shows(19, 1, std::string(10, ' ')));
  // The functions pad from row 2, the variables pane over the right part.
  EXPECT_TRUE(screen.shows(2, 0, "│  1:f(a)=a^2"));
  EXPECT_TRUE(screen.shows(3, 0, "└─"));
  EXPECT_TRUE(screen.shows(1, 45, "│         x:3.00000000000000      │"));
  EXPECT_TRUE(screen.shows(2, 45, "│         y:6.00000000000000      │"));
  EXPECT_TRUE(screen.shows(3, 45, "│         z: --(unknown)--        │"));
  EXPECT_TRUE(screen.shows(4, 45, "└" + repeated("─", 33) + "┘"));

  // A refused line: its message with the number of the formula last
  // worked on (the recalculation ends with the open formula 2), and the
  // line back with the cursor where it was.
  screen.type("1+#+2");
  screen.keys({"Left", "Left", "Enter"});
  ASSERT_TRUE(screen.waitFor("[160:02] Input error: unknown symbol(s). <Press any key>"));
  EXPECT_TRUE(screen.shows(24, 0, "╚"));
  screen.keys({"Space"});
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(23, 1, "??: 1+#+2"));
  EXPECT_EQ(screen.cursor(), "8,23\n");

  // A message longer than the line loses the end of its text, never
  // " <Press any key>".
  screen.keys({"Escape"});
  screen.settle();
  screen.enter("erase " + std::string(70, 'q'));
  ASSERT_TRUE(screen.waitFor("[040:"));
  EXPECT_TRUE(screen.shows(24, 1, "[040:02] No action: '" + std::string(41, 'q') + " <Press any key>╝"));
}

TEST(ScreenPanes, ManyEntriesAndScrolling) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 25; ++i) lines.push_back("v" + std::to_string(i) + "=" + std::to_string(i));
  for (int i = 1; i <= 21; ++i) lines.push_back("g" + std::to_string(i) + "(x)=x+" + std::to_string(i));
  for (int i = 1; i <= 30; ++i) lines.push_back(std::to_string(i) + "*2");
  TmuxScreen screen("many.dat", 80, 25, {}, workspaceFrom("many.dat", lines));
  screen.reachMainScreen();

  // 21 functions: the pane covers rows 1 to 22, lists 20 and says (more).
  EXPECT_TRUE(screen.shows(1, 0, "┌─"));
  EXPECT_TRUE(screen.shows(2, 1, "  1:g1(x)=x+1 "));
  EXPECT_TRUE(screen.shows(21, 1, " 20:g20(x)=x+20 "));
  EXPECT_TRUE(screen.shows(22, 0, "└"));
  EXPECT_TRUE(screen.shows(22, 38, "(more)"));
  // 25 variables: rows 0 to 22, 21 listed, (more) on the bottom border.
  EXPECT_TRUE(screen.shows(1, 46, "        v1:1.00000000000000      "));
  EXPECT_TRUE(screen.shows(21, 46, "       v21:21.0000000000000      "));
  EXPECT_TRUE(screen.shows(22, 45, "└"));
  EXPECT_TRUE(screen.shows(22, 59, "(more)"));
  EXPECT_TRUE(screen.shows(23, 45, " "));

  // With all three panes, PgDn scrolls the formulas, hidden as they are:
  // from the eleventh at the bottom after the start (the lowest that can
  // be there) to the 21st.
  screen.keys({"PageDown"});
  screen.settle();
  EXPECT_TRUE(screen.shows(1, 46, "        v1:1"));
  // Formulas alone.
  screen.keys({"Escape"});
  ASSERT_TRUE(screen.waitFor("21| 21*2"));
  EXPECT_TRUE(screen.shows(0, 45, "═══"));
  EXPECT_TRUE(screen.shows(22, 1, "21| "));
  EXPECT_TRUE(screen.shows(2, 1, " 1| "));
  EXPECT_TRUE(screen.shows(1, 1, "    "));
  screen.keys({"PageUp", "PageUp"});
  screen.settle();
  EXPECT_TRUE(screen.shows(22, 1, "11| "));
  EXPECT_TRUE(screen.shows(12, 1, " 1| "));
  EXPECT_TRUE(screen.shows(11, 1, "    "));
  screen.keys({"Down"});
  screen.settle();
  EXPECT_TRUE(screen.shows(22, 1, "12| "));
  for (int press = 0; press < 3; ++press) screen.keys({"PageDown"});
  screen.settle();
  EXPECT_TRUE(screen.shows(22, 1, "30| ")) << "the newest formula is the highest that can be at the bottom";
  EXPECT_TRUE(screen.shows(1, 1, " 9| "));

  // With the functions, which take the scroll keys.
  screen.keys({"Escape"});
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, "  1:g1"));
  screen.keys({"Down"});
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, "  2:g2"));
  screen.keys({"PageDown"});  // 2 + 10, brought back to 21 - 19 = 2
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, "  2:g2"));
  EXPECT_TRUE(screen.shows(21, 1, " 21:g21("));
  // With the variables, which take them then.
  screen.keys({"Escape"});
  screen.settle();
  screen.keys({"PageDown"});  // 1 + 10, brought back to 25 - 20 = 5
  screen.settle();
  EXPECT_TRUE(screen.shows(1, 46, "        v5:5"));
  EXPECT_TRUE(screen.shows(21, 46, "       v25:25"));
  EXPECT_TRUE(screen.shows(22, 1, "30| ")) << "the formulas show below the variables pane";
  // The fourth Esc brings back the first layout.
  screen.keys({"Escape"});
  screen.settle();
  EXPECT_TRUE(screen.shows(22, 38, "(more)"));
  EXPECT_TRUE(screen.shows(22, 59, "(more)"));
}

TEST(ScreenPanes, SidewaysScrolling) {
  std::string longSum = "1" + repeated("+1", 75);  // 151 characters
  std::string longFunction = "h1(x)=x" + repeated("+x", 70);
  std::vector<std::string> lines{longFunction};
  for (int i = 2; i <= 20; ++i) lines.push_back("h" + std::to_string(i) + "(x)=x");
  lines.push_back(longSum);
  TmuxScreen screen("wide.dat", 80, 25, {}, workspaceFrom("wide.dat", lines));
  screen.reachMainScreen();
  screen.keys({"Escape"});  // formulas alone: the formula pad has the focus
  ASSERT_TRUE(screen.waitFor(" --> 76."));
  // Text and result do not fit one row: the result row starts at column 0.
  std::string textRow = " 1| " + longSum;
  EXPECT_TRUE(screen.shows(21, 1, textRow.substr(0, 78)));
  EXPECT_TRUE(screen.shows(22, 1, " --> 76.0000000000000 "));

  struct Step {
    const char* key;
    size_t offset;
  };
  const Step steps[] = {{"F5", 39}, {"F5", 78}, {"F5", 117}, {"F4", 78}, {"F5", 117}, {"F5", 127}, {"F5", 127}, {"F4", 117}};
  std::string padRow = textRow + std::string(205 - textRow.size(), ' ');
  for (const Step& step : steps) {
    screen.keys({step.key});
    screen.settle();
    EXPECT_TRUE(screen.shows(21, 1, padRow.substr(step.offset, 78))) << step.key << " to " << step.offset;
    EXPECT_TRUE(screen.shows(24, 1, "[010:01] Press <Esc> to quit horizontal scrolling. <Press any key>"));
  }
  screen.keys({"Escape"});
  screen.settle();
  EXPECT_TRUE(screen.shows(21, 1, textRow.substr(0, 78)));
  EXPECT_TRUE(screen.shows(24, 1, "Memory avail:"));

  // With the functions pane the functions pad scrolls, on rows 2 to 21.
  screen.keys({"Escape"});
  screen.settle();
  std::string functionRow = "  1:" + longFunction;
  functionRow += std::string(205 - functionRow.size(), ' ');
  screen.keys({"F5"});
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, functionRow.substr(39, 78)));
  EXPECT_TRUE(screen.shows(21, 1, std::string(78, ' ')));
  EXPECT_TRUE(screen.shows(22, 0, "└─"));
  screen.keys({"F5"});
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, functionRow.substr(78, 78)));
  screen.keys({"Escape"});
  screen.settle();
  EXPECT_TRUE(screen.shows(2, 1, functionRow.substr(0, 78)));
}

// ====== THE LINE EDITOR ======

TEST(ScreenEditor, LongLinesMoveTheViewInJumpsOfForty) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  std::string line;
  for (int i = 0; i < 120; ++i) line += char('a' + i % 26);
  screen.type(line);
  screen.settle();
  // Cursor 120: offset 40 * (floor(46 / 40) + 1) = 80, screen column 5 + 40.
  EXPECT_TRUE(screen.shows(23, 5, line.substr(80) + std::string(34, ' ')));
  EXPECT_EQ(screen.cursor(), "45,23\n");
  screen.keys({"Home"});
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 5, line.substr(0, 74)));
  EXPECT_EQ(screen.cursor(), "5,23\n");
  // 75 steps right: offset 40, screen column 40.
  for (int i = 0; i < 75; ++i) screen.keys({"Right"});
  screen.settle();
  EXPECT_EQ(screen.cursor(), "40,23\n");
  EXPECT_TRUE(screen.shows(23, 5, line.substr(40, 74)));
  screen.keys({"End"});
  // Up to 200 characters; more are dropped.
  screen.type(std::string(100, '9'));
  screen.settle();
  std::string full = line + std::string(80, '9');
  EXPECT_TRUE(screen.shows(23, 5, full.substr(126, 74)));
  screen.keys({"BSpace"});
  screen.type("Z");
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 5, (full.substr(0, 199) + "Z").substr(126, 74)));
  // The other Home and End sequences of terminals.
  screen.keys({"Escape"});
  screen.settle();
  screen.type("bc");
  screen.bytes("1b 5b 31 7e");  // ESC [ 1 ~
  screen.type("a");
  screen.bytes("1b 4f 46");  // ESC O F
  screen.type("d");
  screen.bytes("1b 4f 48");  // ESC O H
  screen.type("<");
  screen.bytes("1b 5b 34 7e");  // ESC [ 4 ~
  screen.type(">");
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 1, "??: <abcd>  "));
  screen.bytes("1b 4f 4d");  // the keypad's Enter: the line is entered
  ASSERT_TRUE(screen.waitFor("[160:01] Input error: unknown symbol(s)."));
}

TEST(ScreenEditor, KeysThatSubmitKeepOrDropTheLine) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.type("2*3");
  screen.keys({"Tab"});  // Tab enters the line like Enter
  ASSERT_TRUE(screen.waitFor(" 1| 2*3 --> 6."));
  EXPECT_TRUE(screen.shows(23, 1, "??:     "));
  screen.type("4*5");
  screen.keys({"F4"});
  ASSERT_TRUE(screen.waitFor(" 2| 4*5 --> 20."));
  screen.type("7");
  screen.keys({"Escape"});  // the layout changes and the typed text is gone
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 1, "??:     "));
  EXPECT_TRUE(screen.shows(0, 45, "═══"));
  screen.type("copy 1");
  screen.keys({"Enter"});
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 1, "??: 2*3 "));
  EXPECT_EQ(screen.cursor(), "8,23\n");
}

// Bytes that are no keys do not reach the line; pasted text arrives as typed.
TEST(ScreenEditor, OddInputNeverReachesTheLine) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.type("1");
  screen.bytes("1b 5b 32 30 30 7e");           // bracketed paste start
  screen.bytes("1b 5b 4d 20 21 21");           // X10 mouse report
  screen.bytes("1b 5b 3c 30 3b 31 30 3b 35 4d");  // SGR mouse report
  screen.bytes("1b 5b 31 3b 35 41");           // Ctrl+Up
  screen.bytes("1b 4f 7a");                    // unknown SS3
  screen.bytes("00 c2 85 e2 82 ac");           // NUL, a C1 control, the euro sign
  screen.type("+");
  screen.type("\xc3\xa9");  // é, code page 437 0x82: a character of the line
  screen.settle();
  EXPECT_TRUE(screen.shows(23, 1, "??: 1+é   "));
  EXPECT_EQ(screen.cursor(), "8,23\n");
  for (int row = 3; row < 23; ++row) EXPECT_EQ(screen.at(row, 1, 10), std::string(10, ' ')) << row;
  // The numeric keypad, whichever mode the terminal's keypad is in.
  screen.keys({"Escape"});
  screen.settle();
  screen.keys({"KP7", "KP*", "KP2", "KP-", "KP9", "KP/", "KP3", "KP.", "KP5", "KPEnter"});
  EXPECT_TRUE(screen.shows(22, 1, " 1| 7*2-9/3.5 --> 11.4285714285714"));  // 14 - 2.571428...
  // Pasted lines: each line end enters a line.
  screen.keys({"Escape", "Escape", "Escape", "Escape"});
  screen.settle();
  screen.type("1+1\n2+2\n");
  ASSERT_TRUE(screen.waitFor(" 3| 2+2 --> 4."));
  EXPECT_TRUE(screen.shows(21, 1, " 2| 1+1 "));
}

// ====== VIEWERS AND THE REPORT ======

TEST(ScreenViewers, InternalFunctionsAndStatus) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.type("abc");
  screen.keys({"Left"});
  screen.keys({"F2"});
  ASSERT_TRUE(screen.waitFor("Internal Functions"));
  EXPECT_TRUE(screen.shows(0, 25, "┌────Internal Functions──────┐"));
  EXPECT_TRUE(screen.shows(1, 25, "│PI = 3.14159265358979323846 │"));
  EXPECT_TRUE(screen.shows(2, 25, "│log(x), x>0                 │"));
  EXPECT_TRUE(screen.shows(15, 25, "│pmt(amt,int,# of pmts)      │"));
  EXPECT_TRUE(screen.shows(18, 25, "│inorm(x,mn,sd), 0<=x<=1     │"));
  EXPECT_TRUE(screen.shows(20, 25, "│int(x)                      │"));
  EXPECT_TRUE(screen.shows(21, 25, "└──────<Press any key>───────┘"));
  screen.keys({"Up"});  // a cursor key closes it and goes nowhere else
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(0, 25, "═════"));
  EXPECT_TRUE(screen.shows(23, 1, "??: abc "));
  EXPECT_EQ(screen.cursor(), "7,23\n");

  screen.keys({"F3"});
  ASSERT_TRUE(screen.waitFor("[500:01] STATUS: Calcorra options & their (commands): <Press any key>"));
  screen.keys({"F1"});
  ASSERT_TRUE(screen.waitFor("[500:01]   Numeric Format (fix or sci): FIXED, 15 decimals <Press any key>"));
  for (int press = 2; press < 17; ++press) screen.keys({"x"});
  ASSERT_TRUE(screen.waitFor("[500:01]   Boarder color (clrboard) = 15 <Press any key>"));
  screen.keys({"Enter"});  // the seventeenth key
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(23, 1, "??: abc "));
  screen.keys({"Enter"});  // the line was kept: Enter enters it now
  ASSERT_TRUE(screen.waitFor(" 1\u25BA abc --> abc"));
}

TEST(ScreenViewers, HelpPagesByTheReadingRule) {
  std::string help;
  for (int i = 1; i <= 20; ++i) help += "help line " + std::to_string(i) + "\n";
  help += std::string("bytes \x1b[2J\x07\x9b\x00\x10" "end", 17) + "\n";  // line 21: shown as glyphs
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += char('A' + i % 26);
  help += hundred + "\n";     // line 22: 80 characters on this page ...
  help += "last line\tend";   // ... the rest on the next, then this one
  TmuxScreen screen("0", 80, 25, {}, [&](const fs::path& folder) { writeFile(folder / "calcorra.hlp", help); });
  screen.reachMainScreen();
  screen.type("1+2");
  screen.keys({"F1"});
  ASSERT_TRUE(screen.waitFor("Calcorra Help Screen"));
  EXPECT_TRUE(screen.shows(0, 3, "┌" + repeated("─", 24) + "Calcorra Help Screen" + repeated("─", 28) + "┐"));
  EXPECT_TRUE(screen.shows(1, 3, "│ help line 1   "));
  EXPECT_TRUE(screen.shows(20, 3, "│ help line 20  "));
  EXPECT_TRUE(screen.shows(21, 3, "│ bytes ←[2J•¢ ►end "));
  EXPECT_TRUE(screen.shows(22, 3, "│ " + hundred.substr(0, 70) + " │"));
  EXPECT_TRUE(screen.shows(23, 3, "└" + repeated("─", 21) + "<To continue, press any key>" + repeated("─", 23) + "┘"));
  screen.keys({"Right"});  // a cursor key turns exactly one page
  ASSERT_TRUE(screen.waitFor("last line"));
  EXPECT_TRUE(screen.shows(1, 3, "│ " + hundred.substr(80) + "  "));
  EXPECT_TRUE(screen.shows(2, 3, "│ last line     end     "));  // the tab to column 16 of the window
  EXPECT_TRUE(screen.shows(3, 3, "│   "));
  screen.keys({"Space"});
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(23, 1, "??: 1+2 "));
  EXPECT_EQ(screen.cursor(), "8,23\n");

  // Without a help file here the shipped one is shown, and the viewer
  // can be opened again and again.
  fs::remove(screen.directory() / "calcorra.hlp");
  screen.keys({"F1"});
  ASSERT_TRUE(screen.waitFor("CALCORRA HELP"));
  EXPECT_TRUE(screen.shows(1, 3, "│ CALCORRA HELP"));
  for (int page = 0; page < 30 && screen.row(0).find("Help Screen") != std::string::npos; ++page) {
    screen.keys({"Space"});
    screen.settle();
  }
  EXPECT_TRUE(screen.shows(24, 1, "Memory avail:"));
  EXPECT_TRUE(screen.shows(23, 1, "??: 1+2 "));
}

TEST(ScreenViewers, ReportToThePrinterFile) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("y=2*x");
  screen.keys({"F10"});
  screen.settle();
  std::string report = readFile(screen.directory() / "prn");
  EXPECT_EQ(report.substr(0, 52), "                          Calcorra Analysis Report\n\n");
  EXPECT_NE(report.find(" 1: y=2*x --> y=2.00000000000000*x\n"), std::string::npos) << report;
  EXPECT_EQ(report.back(), '\f');
  screen.keys({"F10"});  // a second report is added after the first
  screen.settle();
  EXPECT_EQ(readFile(screen.directory() / "prn"), report + report);
}

TEST(ScreenViewers, ReportThroughACommandOrToAPrinterThatCannotBeOpened) {
  {
    TmuxScreen screen("0", 80, 25, {"CALCORRA_PRINTER=|cat > piped.txt"});
    screen.reachMainScreen();
    screen.enter("1+2");
    screen.keys({"F10"});
    ASSERT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) {
      return readFile(screen.directory() / "piped.txt").find('\f') != std::string::npos;
    }));
    screen.settle();
    EXPECT_NE(readFile(screen.directory() / "piped.txt").find(" 1: 1+2 --> 3."), std::string::npos);
    EXPECT_TRUE(screen.shows(22, 1, " 1| 1+2 --> ")) << "the screen is back after the command";
    EXPECT_TRUE(screen.shows(24, 1, "Memory avail:"));
  }
  {
    TmuxScreen screen("0", 80, 25, {"CALCORRA_PRINTER=missing/prn"});
    screen.reachMainScreen();
    screen.keys({"F10"});
    ASSERT_TRUE(screen.waitFor("[570:01] Error: cannot open the printer 'missing/prn'. <Press any key>"));
  }
}

// ====== TERMINAL SIZE ======

TEST(ScreenSize, TooSmallTerminalShowsANoticeAndResizeRedrawsEverything) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("y=3*x");
  screen.type("partial");
  screen.settle();
  std::vector<std::string> before = screen.lines();

  screen.tmux("resize-window -t main -x 60 -y 20");
  ASSERT_TRUE(screen.waitFor("Calcorra needs a terminal of at least 80 columns"));
  screen.type("zz");  // dropped while the screen cannot be seen
  screen.settle();
  screen.tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  screen.settle();
  EXPECT_EQ(screen.lines(), before);

  screen.tmux("resize-window -t main -x 100 -y 30");
  screen.settle();
  std::vector<std::string> larger = screen.lines();
  ASSERT_EQ(larger.size(), 30u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(TmuxScreen::columnsOf(larger[row], 0, 80), TmuxScreen::columnsOf(before[row], 0, 80));
  for (int row = 0; row < 30; ++row) EXPECT_EQ(TmuxScreen::columnsOf(larger[row], 80, 20), std::string(20, ' '));
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor(" 2\u25BA partial --> partial"));
}

TEST(ScreenSize, StartInATooSmallTerminal) {
  TmuxScreen screen("", 70, 20);
  ASSERT_TRUE(screen.waitFor("Calcorra needs a terminal of at least 80 columns"));
  screen.tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(screen.waitFor("[515:01] Error: file not found"));
  screen.reachMainScreen();
  EXPECT_TRUE(screen.shows(0, 0, "╔Calcorra═"));
}

// ====== LEAVING ======

TEST(ScreenGraph, GraphTakesTheTerminalAndGivesItBack) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("f(x)=x*x");
  screen.enter("graph 1 -2 2");
  ASSERT_TRUE(screen.waitFor("[015:01] Next screen: press Z or z to zoom, <enter> to exit."));
  screen.keys({"Space"});
  ASSERT_TRUE(screen.waitUntil(showsBraille));
  screen.keys({"z"});  // zoom in: drawn again
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(0, 0, "╔Calcorra"));
  EXPECT_TRUE(screen.shows(2, 0, "│  1:f(x)=x*x"));
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
}

TEST(ScreenLeaving, NosaveAndQuit) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("1+1");
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
  EXPECT_FALSE(fs::exists(screen.directory() / "calcorra.dat"));

  TmuxScreen quitting("0");
  quitting.reachMainScreen();
  quitting.enter("1+1");
  quitting.enter("quit");
  expectTerminalGivenBack(quitting, "[exit 0]");
  EXPECT_TRUE(fs::exists(quitting.directory() / "calcorra.dat"));
}

// quit and nosave end the program at once: no recalculation follows them,
// so a formula whose recalculation fails every time (f now takes two
// variables) shows no message that would wait for a key.
TEST(ScreenLeaving, NoRecalculationAfterQuitOrNosave) {
  const std::vector<std::string> lines = {"x=1", "f(a)=a", "f(x)", "f(a,b)=a+b", "y"};
  for (const char* word : {"quit", "nosave"}) {
    TmuxScreen screen("failing.dat", 80, 25, {}, workspaceFrom("failing.dat", lines));
    screen.reachMainScreen();
    screen.enter(word);
    expectTerminalGivenBack(screen, "[exit 0]");
  }
}

TEST(ScreenLeaving, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* how;
    const char* exitLine;
  };
  // 128 + the signal number: SIGINT 2, SIGHUP 1, SIGTERM 15, and SIGABRT 6
  // as a fatal error would raise it.
  const Case cases[] = {{"INT", "[exit 130]"}, {"HUP", "[exit 129]"}, {"TERM", "[exit 143]"}, {"ABRT", "[exit 134]"}};
  for (const Case& c : cases) {
    TmuxScreen screen("0");
    screen.reachMainScreen();
    screen.type("2*x");
    screen.signal(c.how);
    expectTerminalGivenBack(screen, c.exitLine);
  }
}

}  // namespace
}  // namespace calcorra::testing
