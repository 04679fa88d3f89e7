// Graphs on a real terminal (tmux at 80 x 25, symbols): the keys of the
// graph decoded as the text screen decodes them, and the terminal given
// back when batch mode is stopped during a graph shown on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "support/screen_tmux.h"

namespace calcorra {
namespace {

using testing::showsBraille;
using testing::TmuxScreen;

// The writing end of the fifo "path", once the program has opened it for
// reading; -1 when it does not within ten seconds.
int openForWriting(const std::filesystem::path& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return -1;
}

// From the start to the graph of function 1, "definition", from -2 to 2:
// the offer of the next screen, then Space.
::testing::AssertionResult graphFrom(const TmuxScreen& screen, const std::string& definition) {
  screen.reachMainScreen();
  screen.enter(definition);
  screen.enter("graph 1 -2 2");
  ::testing::AssertionResult offered = screen.waitFor("[015:01]");
  if (offered) screen.keys({"Space"});
  return offered;
}

TEST(GraphTerminal, KeysAreDecodedAsOnTheTextScreen) {
  TmuxScreen screen("0");
  ASSERT_TRUE(graphFrom(screen, "f(x)=x*x"));
  ASSERT_TRUE(screen.waitUntil(showsBraille));
  // Up, Ctrl+Up (a sequence that is swallowed) and Alt+Enter's Esc: none
  // of them is Enter ...
  screen.bytes("1b 5b 41 1b 5b 31 3b 35 41 1b");
  screen.settle();
  EXPECT_TRUE(showsBraille(screen.lines())) << screen.screenText();
  // ... the keypad's Enter is.
  screen.bytes("1b 4f 4d");
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  EXPECT_TRUE(screen.shows(2, 0, "│  1:f(x)=x*x"));
  screen.enter("nosave");
  EXPECT_TRUE(screen.waitFor("[exit 0]"));
}

// Where the graph is symbols, its corner labels are characters on the
// picture's corner cells and the keys stand on the line under it.  x^2 on
// 640 points from -2 to 2: the top is 4, the bottom the square of the point
// nearest 0, 2/639 away: 9.796e-06.
TEST(GraphTerminal, SymbolsShowTheLabelsAsTextAndTheKeysBelow) {
  TmuxScreen screen("0");
  ASSERT_TRUE(graphFrom(screen, "f(x)=x^2"));
  // At 80 x 25 the picture is 64 x 24 cells; the bottom label ends at its right edge.
  EXPECT_TRUE(screen.shows(0, 0, "(-2,4)"));
  EXPECT_TRUE(screen.shows(23, 51, "(2,9.796e-06)"));
  EXPECT_TRUE(screen.shows(24, 0, "Z: zoom out   z: zoom in   Enter: back"));
  screen.keys({"Z"});
  EXPECT_TRUE(screen.shows(0, 0, "(-4,16)"));
  EXPECT_TRUE(screen.shows(23, 51, "(4,3.918e-05)"));  // (4/639)^2
  screen.keys({"Enter"});
  ASSERT_TRUE(screen.waitFor("Memory avail"));
  screen.enter("nosave");
  EXPECT_TRUE(screen.waitFor("[exit 0]"));
}

// Batch mode with the terminal on standard output shows the graph there,
// in the alternate screen; Ctrl+C ends the program and leaves it.
TEST(GraphTerminal, BatchGraphStoppedByCtrlCGivesTheTerminalBack) {
  TmuxScreen screen("--batch 0 < lines", 80, 25, {}, [](const std::filesystem::path& folder) {
    mkfifo((folder / "lines").c_str(), 0600);
  });
  int lines = openForWriting(screen.directory() / "lines");
  ASSERT_GE(lines, 0);
  const std::string input = "f(x)=x*x\ngraph 1 -2 2\n";  // the graph then waits for a line
  ASSERT_EQ(write(lines, input.data(), input.size()), ssize_t(input.size()));
  ASSERT_TRUE(screen.waitUntil(showsBraille)) << screen.screenText();
  EXPECT_TRUE(screen.alternateScreen());
  screen.keys({"C-c"});
  EXPECT_TRUE(screen.waitFor("[exit 130]"));
  EXPECT_FALSE(screen.alternateScreen());
  EXPECT_EQ(screen.tmux("display -p -t main '#{cursor_flag}'"), "1\n");  // the cursor shown
  close(lines);
}

}  // namespace
}  // namespace calcorra
