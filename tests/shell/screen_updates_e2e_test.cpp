// What the full-screen program sends to the terminal: how much for a pass,
// where the cursor shows, and how the message line fits a long message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/screen_ui.h"
#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// Typed after the keys of a pass: once its echo reaches the terminal, the
// pass before it is done.
constexpr char kMarker = '`';

// The bytes the program sends to the terminal while "press" runs and until
// the marker typed after it is shown; the marker is taken away again.
std::string outputOf(const TmuxScreen& screen, const std::function<void()>& press) {
  fs::path file = screen.directory() / "output.bin";
  fs::remove(file);
  screen.tmux("pipe-pane -O -t main " + shellQuoted("cat > " + shellQuoted(file.string())));
  press();
  screen.type(std::string(1, kMarker));
  EXPECT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) {
    return readFile(file).find(kMarker) != std::string::npos;
  }));
  screen.tmux("pipe-pane -t main");
  std::string output = readFile(file);
  screen.keys({"BSpace"});
  EXPECT_TRUE(screen.shows(23, 1, "??:  "));
  return output;
}

// The main screen with something in every pane, all three shown.
void fillPanes(const TmuxScreen& screen) {
  screen.reachMainScreen();
  for (const char* line : {"x=3", "f(a)=a^2", "1+2"}) screen.enter(line);
  ASSERT_TRUE(screen.waitFor(" 1| 1+2 --> 3."));
  ASSERT_TRUE(screen.waitFor("1:f(a)=a^2"));
}

// Drawing the whole screen takes well over 2000 bytes (2000 cells, their
// colours and the line characters' three bytes each), which every pass used
// to send whatever it changed.
TEST(ScreenUpdates, APassSendsOnlyWhatChanged) {
  struct Case {
    const char* what;
    std::function<void(const TmuxScreen&)> press;
    size_t mostBytes;
  };
  const std::vector<Case> cases = {
      {"Enter on the empty line", [](const TmuxScreen& s) { s.keys({"Enter"}); }, 100},
      {"Up at the top of the formulas", [](const TmuxScreen& s) { s.keys({"Up"}); }, 100},
      {"PgDn at the bottom of the formulas", [](const TmuxScreen& s) { s.keys({"PgDn"}); }, 100},
      {"a new formula: two pane rows and the input line",
       [](const TmuxScreen& s) {
         s.type("2+2");
         s.keys({"Enter"});
       },
       800},
      // The marker waits for the pane to go: typed at once after Esc, it
      // would make one Alt key with it.
      {"Esc: the functions pane goes",
       [](const TmuxScreen& s) {
         s.keys({"Escape"});
         s.waitUntil([](const std::vector<std::string>& rows) { return rows[1].find("Functions") == std::string::npos; });
       },
       1000},
  };
  TmuxScreen screen("0");
  fillPanes(screen);
  for (const Case& c : cases) {
    std::string output = outputOf(screen, [&] { c.press(screen); });
    EXPECT_LT(output.size(), c.mostBytes) << c.what;
  }
  EXPECT_TRUE(screen.shows(22, 1, " 2| 2+2 --> 4."));
  EXPECT_TRUE(screen.shows(1, 0, "║ "));
}

bool cursorShown(const TmuxScreen& screen) {
  return screen.tmux("display -p -t main '#{cursor_flag}'") == "1\n";
}

::testing::AssertionResult cursorIs(const TmuxScreen& screen, bool shown) {
  if (screen.waitUntil([&](const std::vector<std::string>&) { return cursorShown(screen) == shown; }, 5))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the cursor is " << (shown ? "hidden" : "shown") << " at "
                                       << screen.cursor() << "on\n" << screen.screenText();
}

// The cursor shows on the input line only, and comes back to it after
// every screen that covers it.
TEST(ScreenUpdates, TheCursorShowsOnlyOnTheInputLine) {
  struct Case {
    const char* what;
    const char* typed;  // before the key
    const char* key;
    const char* shownText;  // appears once the screen is there
  };
  const std::vector<Case> cases = {
      {"internal functions", "", "F2", "<Press any key>"},
      {"help page", "", "F1", "<To continue, press any key>"},
      {"message line", "#", "Enter", "[160:01] Input error: unknown symbol(s). <Press any key>"},
      {"sideways scrolling", "", "F5", "[010:01] Press <Esc> to quit horizontal scrolling."},
  };
  TmuxScreen screen("0", 80, 25, {}, [](const fs::path& folder) { writeFile(folder / "calcorra.hlp", "Help\n"); });
  ASSERT_TRUE(screen.waitFor("(Press any key)"));
  EXPECT_TRUE(cursorIs(screen, false)) << "title screen";
  screen.keys({"Space"});
  ASSERT_TRUE(screen.waitFor("??:"));
  EXPECT_TRUE(cursorIs(screen, true)) << "main screen";
  EXPECT_EQ(screen.cursor(), "5,23\n");
  for (const Case& c : cases) {
    screen.type(c.typed);
    screen.keys({c.key});
    ASSERT_TRUE(screen.waitFor(c.shownText)) << c.what;
    EXPECT_TRUE(cursorIs(screen, false)) << c.what;
    screen.keys({"Escape"});
    ASSERT_TRUE(screen.waitFor("Memory avail")) << c.what;
    EXPECT_TRUE(cursorIs(screen, true)) << "after " << c.what;
  }
}

// A message too long for the line keeps " <Press any key>" and loses the
// end of its own text; one that fits is shown whole.
TEST(MessageLine, LongTextLosesItsEndNotTheSuffix) {
  struct Case {
    int16_t number, formulaNumber;
    std::string text, shown;
  };
  const std::string fits(53, 'a');  // 9 + 53 + 16 = 78 columns
  const std::vector<Case> cases = {
      {515, 1, "Error: file not found", "[515:01] Error: file not found <Press any key>"},
      {40, 2, fits, "[040:02] " + fits + " <Press any key>"},
      {40, 2, fits + "b", "[040:02] " + fits + " <Press any key>"},
      {160, 120, fits, "[160:120] " + fits.substr(1) + " <Press any key>"},
      {160, 1, std::string(300, 'c'), "[160:01] " + std::string(53, 'c') + " <Press any key>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shownMessageLine(c.number, c.formulaNumber, c.text), c.shown) << c.text;
}

TEST(MessageLine, LongPrinterNameKeepsTheSuffixOnScreen) {
  std::string printer = "missing/" + std::string(70, 'p');
  TmuxScreen screen("0", 80, 25, {"CALCORRA_PRINTER=" + printer});
  screen.reachMainScreen();
  screen.keys({"F10"});
  ASSERT_TRUE(screen.waitFor("[570:01] Error: cannot open the printer 'missing/pp"));
  EXPECT_TRUE(screen.shows(24, 63, " <Press any key>╝"));
}

}  // namespace
}  // namespace calcorra::testing
