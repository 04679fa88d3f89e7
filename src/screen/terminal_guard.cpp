#include "screen/terminal_guard.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string_view>

#include "io/termination.h"

namespace calcorra {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(size_t(written));
  }
}

namespace {

// A graph's hold on the terminal (holdGraphTerminal).
struct GraphTerminal {
  int input = -1;
  int output = -1;
  termios modes{};     // the input modes before raw mode
  termios rawModes{};  // and in it
  bool raw = false;
  struct sigaction keptStop {};  // what SIGTSTP did before the graph
  volatile sig_atomic_t held = 0;
  volatile sig_atomic_t takenAgain = 0;  // after a stop, the picture is to be shown again
};

// The guard's state is the one global of the terminal's owners (the text
// screen, a graph): a signal handler can reach nothing else.  It is written
// before the handlers are armed and only read by them.
struct GuardState {
  termios shellModes{};
  bool haveShellModes = false;
  char restoreSequence[256] = {};  // leaves keypad mode, paste mode and the alternate screen
  size_t restoreLength = 0;
  volatile sig_atomic_t armed = 0;  // the text screen is open
  GraphTerminal graph;
  bool handlersRegistered = false;  // the terminate and exit handlers
};
GuardState guard;

// A graph enters its alternate screen with the cursor hidden, and leaves it
// with the cursor shown.
constexpr std::string_view kGraphEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr std::string_view kGraphLeaveSequence = "\x1b[?25h\x1b[?1049l";

// SIGHUP and SIGTERM are not among them: they end the program through its
// emergency save (io/termination.h), which gives the terminal back itself.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void appendRestore(std::string_view bytes) {
  if (guard.restoreLength + bytes.size() >= sizeof guard.restoreSequence) return;
  std::memcpy(guard.restoreSequence + guard.restoreLength, bytes.data(), bytes.size());
  guard.restoreLength += bytes.size();
}

void appendCapability(const char* name) {
  char* value = tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) appendRestore(value);
}

// The graph's terminal as it was before the graph took it, and as the
// graph wants it.  Async-signal-safe.
void leaveGraphTerminal(const GraphTerminal& graph) {
  writeAll(graph.output, kGraphLeaveSequence);
  if (graph.raw) tcsetattr(graph.input, TCSANOW, &graph.modes);
}

void enterGraphTerminal(const GraphTerminal& graph) {
  if (graph.raw) tcsetattr(graph.input, TCSANOW, &graph.rawModes);
  writeAll(graph.output, kGraphEnterSequence);
}

// Async-signal-safe.
void restoreGraphTerminal() {
  GraphTerminal& graph = guard.graph;
  if (!graph.held) return;
  graph.held = 0;
  leaveGraphTerminal(graph);
}

// SIGTSTP while a graph holds the terminal (Ctrl+Z, kill -TSTP): the shell
// gets its terminal back while the program is stopped, and the graph takes
// it again, blank, when the job goes on.  curses' own handler would show
// the text screen there instead.  Async-signal-safe.
void onGraphStop(int) {
  int keptErrno = errno;
  GraphTerminal& graph = guard.graph;
  if (graph.held) leaveGraphTerminal(graph);
  stopForJobControl();
  if (graph.held) {
    enterGraphTerminal(graph);
    graph.takenAgain = 1;
  }
  errno = keptErrno;
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void restoreTerminal() {
  restoreGraphTerminal();
  if (!guard.armed) return;
  guard.armed = 0;
  writeAll(STDOUT_FILENO, std::string_view(guard.restoreSequence, guard.restoreLength));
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

// A program that ends through exit() with the screen or a graph still open.
void onExit() {
  stopChildGroup();
  restoreGraphTerminal();
  if (!guard.armed) return;
  guard.armed = 0;
  endwin();
  writeAll(STDOUT_FILENO, kPasteModeOff);
}

// The signal handlers while the text screen or a graph holds the terminal,
// the default actions otherwise; the terminate and exit handlers once.
void updateHandlers() {
  struct sigaction action {};
  action.sa_handler = guard.armed || guard.graph.held ? onSignal : SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
  if (action.sa_handler == SIG_DFL || guard.handlersRegistered) return;
  std::set_terminate(onTerminate);
  guard.handlersRegistered = std::atexit(onExit) == 0;
}

}  // namespace

void saveTerminalModes() { guard.haveShellModes = tcgetattr(STDIN_FILENO, &guard.shellModes) == 0; }

void armTerminalGuard() {
  guard.restoreLength = 0;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(name);
  appendRestore(kPasteModeOff);
  guard.armed = 1;
  updateHandlers();
}

void giveTerminalBack() {
  restoreTerminal();
  disarmTerminalGuard();
}

void disarmTerminalGuard() {
  guard.armed = 0;
  updateHandlers();
}

// Unblocked too: a handler of SIGTSTP calls it with the signal blocked.
void stopForJobControl() {
  struct sigaction stop {}, kept {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &kept);
  sigset_t just, mask;
  sigemptyset(&just);
  sigaddset(&just, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &just, &mask);
  std::raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &kept, nullptr);
}

bool holdGraphTerminal(int input, int output, bool rawKeys) {
  GraphTerminal& graph = guard.graph;
  graph.input = input;
  graph.output = output;
  graph.raw = false;
  if (rawKeys && tcgetattr(input, &graph.modes) == 0) {
    graph.rawModes = graph.modes;
    termios& raw = graph.rawModes;
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    graph.raw = tcsetattr(input, TCSANOW, &raw) == 0;
  }
  graph.held = 1;
  graph.takenAgain = 0;
  updateHandlers();
  struct sigaction stop {};
  stop.sa_handler = onGraphStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &graph.keptStop);
  writeAll(output, kGraphEnterSequence);
  return graph.raw;
}

bool graphTakenAgain() {
  bool again = guard.graph.takenAgain;
  guard.graph.takenAgain = 0;
  return again;
}

void releaseGraphTerminal() {
  bool held = guard.graph.held;
  restoreGraphTerminal();
  if (held) sigaction(SIGTSTP, &guard.graph.keptStop, nullptr);
  updateHandlers();
}

}  // namespace calcorra
