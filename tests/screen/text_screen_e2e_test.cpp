// The text screen on a real terminal (tmux): bytes that are not UTF-8
// among the keys, Esc and Alt, what an echoed character costs, the input
// line's colours as they change, and a terminal too small for the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// Esc alone is a key of its own, and Esc with a character that comes with
// it is Alt and that key: Alt+X ends the empty line and does nothing,
// where Esc and an x would change the panes and type the x.
TEST(TextScreenKeys, EscAloneAndAltKeys) {
  TmuxScreen screen("--no-title 0");
  ASSERT_TRUE(screen.waitFor("??:"));
  screen.settle();
  std::vector<std::string> shown = screen.lines();
  screen.bytes("1b 78");
  screen.settle();
  EXPECT_EQ(screen.lines(), shown);
  screen.bytes("1b");
  screen.settle();
  EXPECT_NE(screen.lines(), shown);
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
}

// Every character typed at the end of the input line reaches the terminal
// alone, in 16, 256 and direct colours: no colours before it, no reset
// after it.  The program's output is recorded as tmux receives it.
TEST(TextScreenOutput, EchoedCharacterIsSentAlone) {
  for (const char* term : {"xterm", "tmux-256color", "xterm-direct"}) {
    SCOPED_TRACE(term);
    TmuxScreen screen("--no-title 0", 80, 25, {std::string("TERM=") + term});
    ASSERT_TRUE(screen.waitFor("??:"));
    screen.settle();
    std::filesystem::path recording = screen.directory() / "output";
    screen.tmux("pipe-pane -t main " + shellQuoted("cat > " + shellQuoted(recording.string())));
    std::string typed = "1";
    screen.type(typed);
    ASSERT_TRUE(screen.shows(23, 1, "??: " + typed));
    screen.settle();
    for (char next : std::string("2+x*")) {
      size_t before = readFile(recording).size();
      screen.type(std::string(1, next));
      typed += next;
      ASSERT_TRUE(screen.shows(23, 1, "??: " + typed));
      screen.settle();
      EXPECT_EQ(readFile(recording).substr(before), std::string(1, next));
    }
    screen.tmux("pipe-pane -t main");
    screen.keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    screen.enter("nosave");
    expectTerminalGivenBack(screen, "[exit 0]");
  }
}

// Whether the colour code "code" (its parameters) sets a background.
bool setsBackground(const std::string& code) {
  for (size_t from = 0; from <= code.size();) {
    size_t to = std::min(code.find(';', from), code.size());
    int parameter = std::atoi(code.substr(from, to - from).c_str());
    if ((parameter >= 40 && parameter <= 49) || (parameter >= 100 && parameter <= 107)) return true;
    if (parameter == 38) return false;  // a foreground's colour follows
    from = to + 1;
  }
  return false;
}

// The colour codes of a "capture-pane -e" row that apply to its cells from
// column "first" to "last", each without its ESC [ and m.
std::vector<std::string> codesOfCells(const std::string& row, int first, int last) {
  std::vector<std::string> codes;
  int column = 0;
  for (size_t at = 0; at < row.size(); ++at) {
    if (row.compare(at, 2, "\x1b[") == 0) {
      size_t end = row.find('m', at);
      if (column >= first && column <= last) codes.push_back(row.substr(at + 2, end - at - 2));
      at = end;
    } else if ((static_cast<unsigned char>(row[at]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return codes;
}

// The input line takes its colours as they change, on the whole line:
// green, then grey on black (the terminal's plain colours), then yellow,
// bright and so drawn bold with eight colours.  The input area shows one
// background from the prompt to the frame's edge.
TEST(TextScreenOutput, InputLineTakesItsNewColoursWhole) {
  for (const char* term : {"xterm", "tmux-256color", "xterm-direct"}) {
    SCOPED_TRACE(term);
    TmuxScreen screen("--no-title 0", 80, 25, {std::string("TERM=") + term});
    ASSERT_TRUE(screen.waitFor("??:"));
    for (const char* command : {"clrinpub 2", "clrinpub 0", "clrinpuf 7", "clrinpuf 14"}) {
      SCOPED_TRACE(command);
      screen.enter(command);
      ASSERT_TRUE(screen.shows(23, 1, "??:   "));
      std::vector<std::string> rows;
      std::string capture = screen.tmux("capture-pane -p -e -t main");
      for (size_t from = 0, to; (to = capture.find('\n', from)) != std::string::npos; from = to + 1)
        rows.push_back(capture.substr(from, to - from));
      ASSERT_GT(rows.size(), 23u);
      // The input area, columns 5 to 78, sets its background once (its
      // blanks' foregrounds may change).
      int backgrounds = 0;
      std::string shown;
      for (const std::string& code : codesOfCells(rows[23], 5, 78)) {
        backgrounds += setsBackground(code);
        shown += "[" + code + "]";
      }
      EXPECT_EQ(backgrounds, 1) << shown;
    }
    screen.enter("nosave");
    expectTerminalGivenBack(screen, "[exit 0]");
  }
}

// A change of the input line's colours leaves the other windows' colours
// as they were, in the same update: with eight colours, a formula pane in
// grey on black (the terminal's plain colours) and one in the input line's
// old colours, black on grey.
TEST(TextScreenOutput, OtherWindowsKeepTheirColoursWhenTheInputLinesChange) {
  for (const char* colours : {"clrformf 7|clrformb 0", "clrformf 0|clrformb 7"}) {
    SCOPED_TRACE(colours);
    TmuxScreen screen("--no-title 0", 80, 25, {"TERM=xterm"});
    ASSERT_TRUE(screen.waitFor("??:"));
    std::string settings = colours;
    screen.enter(settings.substr(0, settings.find('|')));
    screen.enter(settings.substr(settings.find('|') + 1));
    screen.enter("1+1");
    ASSERT_TRUE(screen.waitFor("1+1"));
    auto formulaCell = [&screen] {
      std::vector<std::string> rows = screen.lines();
      for (size_t row = 0; row < rows.size(); ++row)
        if (size_t at = rows[row].find("1+1"); at != std::string::npos) return screen.cells()[row][at];
      return Cell{};
    };
    Cell before = formulaCell();
    screen.enter("clrinpub 2");
    Cell after = formulaCell();
    EXPECT_EQ(after.foreground, before.foreground);
    EXPECT_EQ(after.background, before.background);
    screen.enter("nosave");
    expectTerminalGivenBack(screen, "[exit 0]");
  }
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
