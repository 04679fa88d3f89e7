#include "shell/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "formula/workspace.h"
#include "io/report.h"
#include "io/termination.h"
#include "shell/screen_ui.h"

namespace calcorra {

namespace {

constexpr char kStopKey = 3;        // Ctrl+C
constexpr int kChildWaitMs = 20;   // how often an ended command is looked for

bool writeAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

PrintOutcome appendToFile(const std::string& name, std::string_view text) {
  std::FILE* file = std::fopen(name.c_str(), "a");
  if (file == nullptr) return PrintOutcome::cannotOpen;
  bool written = writeAll(file, text);
  bool closed = std::fclose(file) == 0;
  return written && closed ? PrintOutcome::printed : PrintOutcome::failed;
}

// Starts "command" with the shell, reading from "input", in a process
// group of its own (so that stopping it stops all of it) that dies with
// Calcorra.  The child's process id, or -1.
pid_t startCommand(const std::string& command, int input) {
  pid_t parent = getpid();
  pid_t child = fork();
  if (child != 0) {
    if (child > 0) setpgid(child, child);  // here as well: the group exists before it is watched
    return child;
  }
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // Calcorra ended before the line above
  std::signal(SIGPIPE, SIG_DFL);
  dup2(input, STDIN_FILENO);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// The text still to go into a command's input, and the pipe it goes into.
struct CommandInput {
  int pipe = -1;  // -1 once closed
  std::string_view rest;
  bool failed = false;
};

// Writes what the pipe takes now; closes it at the end of the text or when
// a write fails (the command stopped reading).
void feed(CommandInput& input) {
  if (!input.rest.empty()) {
    ssize_t written = write(input.pipe, input.rest.data(), input.rest.size());
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (written > 0) input.rest.remove_prefix(size_t(written));
    else input.failed = true;
  }
  if (input.rest.empty() || input.failed) {
    close(input.pipe);
    input.pipe = -1;
  }
}

// Reads the keys waiting on "keyboard": true when Ctrl+C is among them.  A
// keyboard that is gone is watched no longer.
bool stopKeyTyped(int& keyboard) {
  char keys[64];
  ssize_t count = read(keyboard, keys, sizeof keys);
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) keyboard = -1;
  return count > 0 && std::memchr(keys, kStopKey, size_t(count)) != nullptr;
}

// Feeds "input" to "child" and waits for it, watching "keyboard" for
// Ctrl+C.  True when the command ended by itself, with its status in
// "status"; false when Ctrl+C came first.
bool waitForCommand(pid_t child, CommandInput& input, int keyboard, int& status) {
  for (;;) {
    endIfTerminationRequested();
    if (input.pipe < 0 && waitpid(child, &status, WNOHANG) == child) return true;
    pollfd watched[2] = {{keyboard, POLLIN, 0}, {input.pipe, POLLOUT, 0}};
    if (poll(watched, 2, input.pipe < 0 ? kChildWaitMs : -1) <= 0) continue;
    if (watched[0].revents != 0 && stopKeyTyped(keyboard)) return false;
    if (watched[1].revents != 0) feed(input);
  }
}

// A command that stops reading must not end Calcorra with SIGPIPE.
PrintOutcome pipeToCommand(const std::string& command, std::string_view text, int keyboard) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return PrintOutcome::cannotOpen;
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  pid_t child = startCommand(command, ends[0]);
  close(ends[0]);
  PrintOutcome outcome = PrintOutcome::cannotOpen;
  if (child > 0) {
    watchChildGroup(child);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    CommandInput input{ends[1], text};
    int status = 0;
    bool ended = waitForCommand(child, input, keyboard, status);
    if (input.pipe >= 0) close(input.pipe);
    if (!ended) {
      stopChildGroup();
      waitpid(child, &status, 0);
    }
    watchChildGroup(0);
    bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome = !ended ? PrintOutcome::stopped
              : !input.failed && succeeded ? PrintOutcome::printed
                                           : PrintOutcome::failed;
  } else {
    close(ends[1]);
  }
  std::signal(SIGPIPE, previous);
  return outcome;
}

// The keyboard while a printer command runs on the shell's screen: keys
// one at a time and unechoed, and Ctrl+C a key rather than a signal.
class KeysWithoutSignals {
 public:
  KeysWithoutSignals() {
    saved_ = tcgetattr(STDIN_FILENO, &modes_) == 0;
    if (!saved_) return;
    termios keys = modes_;
    keys.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  ~KeysWithoutSignals() {
    if (saved_) tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
  }
  KeysWithoutSignals(const KeysWithoutSignals&) = delete;
  KeysWithoutSignals& operator=(const KeysWithoutSignals&) = delete;

 private:
  termios modes_{};
  bool saved_ = false;
};

}  // namespace

PrinterDestination printerDestination(const char* setting) {
  std::string_view value = setting != nullptr ? setting : "";
  if (value.empty()) return {"prn", false};
  if (value.front() == '|') return {std::string(value.substr(1)), true};
  return {std::string(value), false};
}

PrintOutcome sendToPrinter(const PrinterDestination& destination, std::string_view text, int keyboard) {
  if (destination.name.empty()) return PrintOutcome::cannotOpen;
  return destination.command ? pipeToCommand(destination.name, text, keyboard)
                             : appendToFile(destination.name, text);
}

void printToPrinter(const Workspace& ws, const Settings& settings, ScreenUi& ui, const std::string& printer) {
  std::ostringstream report;
  printReport(ws, settings, report);
  PrinterDestination destination = printerDestination(printer.c_str());
  PrintOutcome outcome = PrintOutcome::printed;
  auto print = [&] {
    KeysWithoutSignals keys;
    outcome = sendToPrinter(destination, report.str(), STDIN_FILENO);
  };
  if (destination.command)
    ui.runWithoutScreen(print);
  else
    outcome = sendToPrinter(destination, report.str());
  const char* shownName = destination.name.c_str();
  if (outcome == PrintOutcome::cannotOpen)
    showMessage(ui, ws, MessageId::cannotOpenPrinter, shownName);
  else if (outcome == PrintOutcome::failed)
    showMessage(ui, ws, MessageId::printingFailed, shownName);
  else if (outcome == PrintOutcome::stopped)
    showMessage(ui, ws, MessageId::printingStopped, shownName);
}

}  // namespace calcorra
