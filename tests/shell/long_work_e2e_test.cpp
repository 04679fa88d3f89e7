// Long work on a real terminal (tmux at 80 x 25): its progress shows, Esc
// and Ctrl-C stop it, and the keys typed meanwhile are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// Functions that solve inside one another, five deep: a call of n near 100
// takes some milliseconds.
std::vector<std::string> nestedSolves() {
  return {"f(x)=x^2", "g(y)=f({y,1})", "h(z)=g({z,2})", "k(w)=h({w,2})", "m(v)=k({v,2})", "n(u)=m({u,2})"};
}

bool anyRowHolds(const TmuxScreen& screen, const std::string& text) {
  for (const std::string& row : screen.lines())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST(LongWork, EscStopsARecalculationWhereItIs) {
  // 190 open formulas of n, saved while a is unknown: "a = 2" makes the
  // recalculation evaluate them all.
  std::vector<std::string> lines = nestedSolves();
  for (int k = 1; k <= 190; ++k) lines.push_back("n(a+98+" + std::to_string(k) + "/1000)");
  TmuxScreen screen("slow.dat", 80, 25, {}, workspaceFrom("slow.dat", lines));
  screen.reachMainScreen();
  screen.type("a = 2");
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor(" of 190 done. Press Esc to stop."));
  EXPECT_TRUE(screen.shows(24, 1, "[505:"));
  screen.type("xyz");  // dropped
  screen.keys({"Escape"});
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  screen.settle();
  // The last formula was not reached; the typed keys and the Esc are gone
  // (the panes keep their layout).
  EXPECT_TRUE(screen.shows(22, 0, "║190► n(a+98+190/1000) --> n(a+98.1900000000000) "));
  EXPECT_TRUE(screen.shows(23, 0, "║??:          "));
  EXPECT_TRUE(anyRowHolds(screen, "Functions"));
}

TEST(LongWork, StopKeysEndAGraphPassWithThePointsComputed) {
  for (const char* stopKey : {"Escape", "C-c"}) {
    std::vector<std::string> lines = nestedSolves();
    lines.push_back("q(x)=n(x+99)-10");
    // Frames to PNG files, keys from the terminal.
    TmuxScreen screen("slow.dat", 80, 25, {"CALCORRA_GRAPH_PNG=g.png"}, workspaceFrom("slow.dat", lines));
    screen.reachMainScreen();
    screen.enter("graph 7 0 10");
    ASSERT_TRUE(screen.waitFor("[015:01]")) << stopKey;
    screen.keys({"Space"});
    ASSERT_TRUE(screen.waitFor(" of 640 points. Press Esc to stop.")) << stopKey;
    EXPECT_TRUE(screen.shows(24, 0, " Calculating: ")) << stopKey;
    screen.type("abc");  // dropped: no further passes
    screen.keys({stopKey});
    ASSERT_TRUE(screen.waitFor("g-002.png")) << stopKey;  // the start screen, then the stopped pass
    screen.settle();
    EXPECT_FALSE(anyRowHolds(screen, "Calculating: ")) << stopKey;
    EXPECT_FALSE(fs::exists(screen.directory() / "g-003.png")) << stopKey;
    screen.keys({"Enter"});
    ASSERT_TRUE(screen.waitFor("Memory avail")) << stopKey;
    EXPECT_FALSE(fs::exists(screen.directory() / "g-003.png")) << stopKey;
  }
}

}  // namespace
}  // namespace calcorra::testing
