// Graphs on a real terminal (tmux at 80 x 25, symbols): the keys of the
// graph decoded as the text screen decodes them, and the terminal given
// back when batch mode is stopped during a graph shown on it.  Graphs on a
// pseudo-terminal that the test plays itself: kitty pictures sized by the
// terminal's pixels, asked for once a run, and replaced in place; the
// device attributes of a terminal that never answers asked once a run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/terminal_images.h"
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

// :plot's trace reads out on the key line: x/2 and x*x/100 from -319 to
// 320 have their points 1 apart, and Right takes the cursor from x = 0 to 1.
TEST(GraphTerminal, PlotTraceReadsOutOnTheKeyLine) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  screen.enter("fix 3");
  screen.enter(":plot x/2; x*x/100 -319 320");
  ASSERT_TRUE(screen.waitFor("[015:01]"));
  screen.keys({"Space"});
  EXPECT_TRUE(screen.shows(24, 0, "Left, Right: trace   Z: zoom out   z: zoom in   Enter: back"));
  screen.keys({"Right"});
  EXPECT_TRUE(screen.shows(24, 0, "x=1.000 y=0.500  Tab: next curve  Enter: back"));
  screen.keys({"Tab"});
  EXPECT_TRUE(screen.shows(24, 0, "x=1.000 y=0.010  Tab: next curve  Enter: back"));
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

// The full-screen program on a pseudo-terminal of "size" with TERM "term",
// whose output the test reads as the terminal would, answering the size
// questions with "sizeAnswers" (nothing when empty).
class PtyTerminal {
 public:
  PtyTerminal(const std::string& term, winsize size, std::string sizeAnswers)
      : term_("TERM=" + term), sizeAnswers_(std::move(sizeAnswers)) {
    char folder[] = "/tmp/calcorra-e2e-XXXXXX";
    directory_ = mkdtemp(folder);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      const char* arguments[] = {CALCORRA_BINARY, "0", nullptr};
      const char* environment[] = {"PATH=/usr/bin:/bin", term_.c_str(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8", nullptr};
      if (chdir(directory_.c_str()) == 0)
        execve(CALCORRA_BINARY, const_cast<char**>(arguments), const_cast<char**>(environment));
      _exit(127);
    }
  }
  ~PtyTerminal() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  void send(const std::string& bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Reads until "text" comes after what earlier waits found; the output
  // after it is where the next wait looks.
  ::testing::AssertionResult waitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (size_t at = output_.find(text, searched_); at != std::string::npos) {
        searched_ = at + text.size();
        return ::testing::AssertionSuccess();
      }
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      output_.append(buffer, size_t(got));
      if (output_.find("\x1b[16t", answered_) != std::string::npos) {
        answered_ = output_.size();
        if (!sizeAnswers_.empty()) send(sizeAnswers_);
      }
    }
    return ::testing::AssertionFailure() << "no " << text.substr(text[0] == '\x1b' ? 1 : 0);
  }

  // How often "text" occurs in the whole output.
  int count(const std::string& text) const {
    int found = 0;
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++found;
    return found;
  }

 private:
  std::filesystem::path directory_;
  std::string term_;
  std::string sizeAnswers_;
  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
  size_t searched_ = 0;
  size_t answered_ = 0;
};

// From the start to the main screen, with f(x)=x^2-2 defined.
::testing::AssertionResult defineFunction(PtyTerminal& terminal) {
  if (::testing::AssertionResult started = terminal.waitFor("Press any key"); !started) return started;
  terminal.send(" ");
  if (::testing::AssertionResult shown = terminal.waitFor("??:"); !shown) return shown;
  terminal.send("f(x)=x^2-2\r");
  return ::testing::AssertionSuccess();
}

// Two graphs at 80 x 25 in kitty images: the picture stands on the rows
// above the keys line, as large as the cells' pixels allow; a terminal that
// gives no pixel size with its window size is asked for its cell size
// once, whether it answers or not.  A zoom replaces the picture in place:
// the screen is not cleared, which would delete it.
TEST(GraphTerminal, KittyPicturesFitTheRowsAboveTheKeys) {
  struct Case {
    const char* name;
    winsize size;
    const char* sizeAnswers;
    const char* placement;
    int questions;
  };
  const Case cases[] = {
      // Cells of 9 x 20: 640 x 480 on 72 x 24 cells.
      {"pixels in the window size", {25, 80, 720, 500}, "", "c=72,r=24,", 0},
      {"cell size answered", {25, 80, 0, 0}, "\x1b[6;20;9t\x1b[?62;c", "c=72,r=24,", 1},
      // Cells of 8 x 16 taken: 512 x 384 on 64 x 24 cells.
      {"no answer", {25, 80, 0, 0}, "", "c=64,r=24,", 1},
  };
  const std::string transmission = "\x1b_Ga=T,f=100,i=" + std::to_string(kKittyImageId) +
                                   ",p=" + std::to_string(kKittyPlacementId) + ",q=2,C=1,";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal terminal("xterm-kitty", c.size, c.sizeAnswers);
    ASSERT_TRUE(defineFunction(terminal));
    for (int graph = 0; graph < 2; ++graph) {
      terminal.send("graph 1 -3 3\r");
      ASSERT_TRUE(terminal.waitFor("[015:01]"));
      terminal.send(" ");
      ASSERT_TRUE(terminal.waitFor(transmission + c.placement));
      ASSERT_TRUE(terminal.waitFor("\x1b[25;1H"));
      ASSERT_TRUE(terminal.waitFor("Z: zoom out"));
      int clears = terminal.count("\x1b[2J");
      terminal.send("z");
      ASSERT_TRUE(terminal.waitFor(transmission + c.placement));
      ASSERT_TRUE(terminal.waitFor("\x1b[25;1H\x1b[2K"));
      ASSERT_TRUE(terminal.waitFor("Z: zoom out"));
      EXPECT_EQ(terminal.count("\x1b[2J"), clears);
      terminal.send("\r");
      ASSERT_TRUE(terminal.waitFor("Memory avail"));
    }
    EXPECT_EQ(terminal.count("\x1b[16t"), c.questions);
    terminal.send("nosave\r");
  }
}

// A terminal of no known kind that never answers is asked for its device
// attributes at the first graph only: the graphs show symbols, and the
// run waits for the answer once.
TEST(GraphTerminal, SilentTerminalIsAskedOnceARun) {
  PtyTerminal terminal("xterm-256color", {25, 80, 0, 0}, "");
  ASSERT_TRUE(defineFunction(terminal));
  for (int graph = 0; graph < 3; ++graph) {
    terminal.send("graph 1 -3 3\r");
    ASSERT_TRUE(terminal.waitFor("[015:01]"));
    terminal.send(" ");
    ASSERT_TRUE(terminal.waitFor("Z: zoom out"));
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitFor("Memory avail"));
  }
  EXPECT_EQ(terminal.count("\x1b[c"), 1);
  terminal.send("nosave\r");
}

}  // namespace
}  // namespace calcorra
