// The text screen on a real terminal (tmux): bytes that are not UTF-8
// among the keys.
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

}  // namespace
}  // namespace calcorra::testing
