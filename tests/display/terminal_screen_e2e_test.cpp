// A graph's terminal and the shell's job control (tmux, symbols): a graph
// stopped for the shell comes back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

// Ctrl+Z, read raw from the graph's keys, and SIGTSTP from outside both
// give the terminal to the shell; after fg the graph stands as it stood,
// with its key line, its keys work, and Enter gives the main screen back.
TEST(GraphTerminalStop, StoppedGraphComesBackWholeAfterFg) {
  TmuxScreen screen("--version");  // the program runs in a shell of its own below
  screen.tmux("new-window -t main 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 "
              "PS1=shell: bash --norc --noprofile -i'");
  ASSERT_TRUE(screen.waitFor("shell:"));
  screen.type("cd " + shellQuoted(screen.directory().string()) + " && sh -c 'echo $$ > graph.pid; exec " +
              CALCORRA_BINARY + " 0'");
  screen.keys({"Enter"});
  screen.reachMainScreen();
  screen.enter("f(x)=x^2");
  screen.enter("graph 1 -2 2");
  ASSERT_TRUE(screen.waitFor("[015:01]"));
  screen.keys({"Space"});
  ASSERT_TRUE(screen.shows(24, 0, "Z: zoom out   z: zoom in   Enter: back"));

  struct Case {
    const char* stop;
    const char* key;       // a key of the plotter's after fg
    const char* topLabel;  // the corner label that it brings
  };
  const Case cases[] = {{"Ctrl+Z", "Z", "(-4,16)"}, {"SIGTSTP", "z", "(-2,4)"}};
  for (const Case& c : cases) {
    screen.settle();
    std::vector<std::string> graph = screen.lines();
    if (std::string(c.stop) == "Ctrl+Z") screen.keys({"C-z"});
    else runCommand("kill -TSTP $(cat " + shellQuoted((screen.directory() / "graph.pid").string()) + ")");
    ASSERT_TRUE(screen.waitFor("Stopped")) << c.stop;
    EXPECT_FALSE(screen.alternateScreen()) << c.stop;
    screen.enter("clear");  // the shell's screen, cleared, so that what comes after fg is the graph's
    screen.enter("fg");
    EXPECT_TRUE(screen.alternateScreen()) << c.stop;
    EXPECT_EQ(screen.lines(), graph) << c.stop;
    screen.keys({c.key});
    EXPECT_TRUE(screen.shows(0, 0, c.topLabel)) << c.stop;
    EXPECT_TRUE(screen.shows(24, 0, "Z: zoom out   z: zoom in   Enter: back")) << c.stop;
  }
  screen.keys({"Enter"});
  EXPECT_TRUE(screen.shows(24, 0, "╚Memory avail:"));
  EXPECT_TRUE(screen.shows(0, 0, "╔Calcorra═"));
  EXPECT_TRUE(screen.shows(2, 0, "│  1:f(x)=x^2"));
  screen.enter("nosave");
  EXPECT_TRUE(screen.waitFor("shell:"));
}

}  // namespace
}  // namespace calcorra::testing
