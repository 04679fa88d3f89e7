// What the full-screen program sends to the terminal: how much for a pass,
// where the cursor shows, and how the message line fits a long message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/screen_ui.h"
#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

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
