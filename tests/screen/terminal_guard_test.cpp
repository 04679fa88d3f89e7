// The terminal guard while a graph holds the terminal: raw input and the
// alternate screen, given back in order and on a fatal signal, on a
// pseudo-terminal of the test's own.
#include "screen/terminal_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace calcorra {
namespace {

constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l\x1b[2J";  // alternate screen, cursor hidden
constexpr const char* kLeave = "\x1b[?25h\x1b[?1049l";         // cursor shown, normal screen

// A pseudo-terminal: the program's side ("terminal") and the side that
// sees what the program writes ("screen").
struct PseudoTerminal {
  int screen = -1;
  int terminal = -1;

  PseudoTerminal() {
    screen = posix_openpt(O_RDWR | O_NOCTTY);
    if (screen < 0 || grantpt(screen) != 0 || unlockpt(screen) != 0) return;
    terminal = open(ptsname(screen), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (terminal >= 0) close(terminal);
    if (screen >= 0) close(screen);
  }

  // Everything written to the terminal so far.
  std::string written() const {
    std::string text;
    char buffer[256];
    pollfd ready{screen, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0) {
      ssize_t got = read(screen, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, size_t(got));
    }
    return text;
  }

  tcflag_t localModes() const {
    termios modes{};
    tcgetattr(terminal, &modes);
    return modes.c_lflag;
  }
};

TEST(TerminalGuard, GraphTerminalHeldAndGivenBack) {
  PseudoTerminal pty;
  ASSERT_GE(pty.terminal, 0);
  ASSERT_TRUE(holdGraphTerminal(pty.terminal, pty.terminal, true));
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(pty.written(), kEnter);
  releaseGraphTerminal();
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
  EXPECT_EQ(pty.written(), kLeave);

  // Without raw keys (batch mode) the modes stay as they are.
  EXPECT_FALSE(holdGraphTerminal(pty.terminal, pty.terminal, false));
  EXPECT_NE(pty.localModes() & ICANON, 0u);
  releaseGraphTerminal();
  EXPECT_EQ(pty.written(), std::string(kEnter) + kLeave);
}

// No text screen armed the guard, as in batch mode: a signal that ends the
// program while a graph holds the terminal still gives it back.
TEST(TerminalGuard, FatalSignalDuringAGraphGivesTheTerminalBack) {
  for (int signalNumber : {SIGINT, SIGSEGV}) {
    PseudoTerminal pty;
    ASSERT_GE(pty.terminal, 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      holdGraphTerminal(pty.terminal, pty.terminal, true);
      std::raise(signalNumber);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
    EXPECT_EQ(pty.written(), std::string(kEnter) + kLeave) << signalNumber;
    EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG)) << signalNumber;
  }
}

// SIGTSTP during a graph (Ctrl+Z read raw, or kill -TSTP): the terminal is
// the shell's while the program is stopped, the graph's again when it goes
// on, and the graph hears of it once; releasing the terminal puts back the
// handler that was there before.
TEST(TerminalGuard, StopDuringAGraphGivesTheTerminalBackUntilTheJobGoesOn) {
  PseudoTerminal pty;
  ASSERT_GE(pty.terminal, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own with a parent outside: stop signals stop it
    std::signal(SIGTSTP, SIG_IGN);
    holdGraphTerminal(pty.terminal, pty.terminal, true);
    std::raise(SIGTSTP);
    bool takenAgain = graphTakenAgain() && !graphTakenAgain();
    releaseGraphTerminal();
    struct sigaction after {};
    sigaction(SIGTSTP, nullptr, &after);
    _exit(takenAgain && after.sa_handler == SIG_IGN ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(pty.written(), std::string(kEnter) + kLeave);
  EXPECT_EQ(pty.localModes() & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pty.written(), std::string(kEnter) + kLeave);
}

}  // namespace
}  // namespace calcorra
