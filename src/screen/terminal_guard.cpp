#include "screen/terminal_guard.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

#include "io/termination.h"

namespace calcorra {

namespace {

// The guard's state is the one global of the text screen: a signal handler
// can reach nothing else.  It is written before the handlers are armed and
// only read by them.
struct GuardState {
  termios shellModes{};
  bool haveShellModes = false;
  char restoreSequence[256] = {};  // leaves keypad mode and the alternate screen
  size_t restoreLength = 0;
  volatile sig_atomic_t armed = 0;
  bool atExitRegistered = false;
};
GuardState guard;

// SIGHUP and SIGTERM are not among them: they end the program through its
// emergency save (io/termination.h), which gives the terminal back itself.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void appendCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  size_t length = std::strlen(value);
  if (guard.restoreLength + length >= sizeof guard.restoreSequence) return;
  std::memcpy(guard.restoreSequence + guard.restoreLength, value, length);
  guard.restoreLength += length;
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void restoreTerminal() {
  if (!guard.armed) return;
  guard.armed = 0;
  if (guard.restoreLength > 0) {
    ssize_t written = write(STDOUT_FILENO, guard.restoreSequence, guard.restoreLength);
    (void)written;
  }
  if (guard.haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &guard.shellModes);
}

void onSignal(int signalNumber) {
  stopChildGroup();
  restoreTerminal();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void onTerminate() {
  stopChildGroup();
  restoreTerminal();
  std::abort();
}

// A program that ends through exit() with the screen still open.
void onExit() {
  stopChildGroup();
  if (!guard.armed) return;
  guard.armed = 0;
  endwin();
}

}  // namespace

void saveTerminalModes() { guard.haveShellModes = tcgetattr(STDIN_FILENO, &guard.shellModes) == 0; }

void armTerminalGuard() {
  guard.restoreLength = 0;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(name);
  guard.armed = 1;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
  std::set_terminate(onTerminate);
  if (!guard.atExitRegistered) guard.atExitRegistered = std::atexit(onExit) == 0;
}

void giveTerminalBack() {
  restoreTerminal();
  disarmTerminalGuard();
}

void disarmTerminalGuard() {
  guard.armed = 0;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

}  // namespace calcorra
