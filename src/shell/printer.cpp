#include "shell/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sstream>

#include "base/work_pace.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/pipe_write.h"
#include "io/report.h"
#include "io/termination.h"

namespace calcorra {

namespace {

constexpr int kLookMs = 50;       // how often the keys are read, and an ended command looked for
constexpr int kKeysPerLook = 64;  // keys that never run dry cannot hold the printing

// What the printing waits with: the user's keys, and message 572 shown the
// first time it has to wait.
struct PrinterWait {
  UserInterface& ui;
  const Workspace& ws;
  const std::string& name;
  bool shown = false;
};

// Whether Esc or Ctrl-C is among the keys typed since the last look; the
// others are dropped, as during other long work.
bool stopKeyTyped(UserInterface& ui) {
  for (int keys = 0; keys < kKeysPerLook; ++keys) {
    std::optional<int16_t> key = ui.pollKey();
    if (!key) return false;
    if (isStopKey(*key)) return true;
  }
  return false;
}

// Waits up to kLookMs for "output" to take more (-1: for nothing but the
// time), then reads the keys; false when the user stops the printing.
bool waitOnPrinter(PrinterWait& wait, int output) {
  endIfTerminationRequested();
  if (!wait.shown) {
    showMessage(wait.ui, wait.ws, formatMessage(MessageId::printing, wait.name), MessageKind::status);
    wait.shown = true;
  }
  pollfd watched{output, POLLOUT, 0};
  poll(&watched, 1, kLookMs);
  return !stopKeyTyped(wait.ui);
}

PrintOutcome writeToFile(int output, std::string_view rest, PrinterWait& wait) {
  BrokenPipesIgnored brokenPipes;
  for (;;) {
    if (!writeSome(output, rest)) return PrintOutcome::failed;
    if (rest.empty()) return PrintOutcome::printed;
    if (!waitOnPrinter(wait, output)) return PrintOutcome::stopped;
  }
}

// Opened without blocking, so that a FIFO without a reader, or a device
// that is not ready, is a printer that cannot be opened rather than a wait.
PrintOutcome appendToFile(const std::string& name, std::string_view text, PrinterWait& wait) {
  int output = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (output < 0) return PrintOutcome::cannotOpen;
  PrintOutcome outcome = writeToFile(output, text, wait);
  bool closed = close(output) == 0;
  return outcome == PrintOutcome::printed && !closed ? PrintOutcome::failed : outcome;
}

// Starts "command" with the shell, reading from "input" and writing
// nowhere, in a process group of its own (so that stopping it stops all of
// it) that dies with Calcorra.  The child's process id, or -1.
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
  std::signal(SIGPIPE, SIG_DFL);        // an ignored signal would stay ignored in the command
  int nowhere = open("/dev/null", O_WRONLY);
  dup2(input, STDIN_FILENO);
  dup2(nowhere, STDOUT_FILENO);
  dup2(nowhere, STDERR_FILENO);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// A printer command at work.  Calcorra keeps the reading end of the
// command's input as well: a write then never meets a pipe without a
// reader, and what the command left unread can be counted once it ended.
struct CommandRun {
  pid_t child;
  int input;   // the writing end; -1 once the whole text is in
  int unread;  // the reading end
  std::string_view rest;
};

// Whether the command has ended; "succeeded" tells whether with status 0.
bool commandEnded(pid_t child, bool& succeeded) {
  int status = 0;
  pid_t ended = waitpid(child, &status, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
  succeeded = ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return true;
}

bool nothingUnread(int pipeEnd) {
  int count = 0;
  return ioctl(pipeEnd, FIONREAD, &count) == 0 && count == 0;
}

// Writes what the command's input takes now, and closes it after the
// whole text, so that the command reads its end; false when a write fails.
bool feedCommand(CommandRun& run) {
  if (run.input < 0) return true;
  if (!writeSome(run.input, run.rest)) return false;
  if (run.rest.empty()) {
    close(run.input);
    run.input = -1;
  }
  return true;
}

// Kills every process of the command, whose printing ended with "outcome".
PrintOutcome stopCommand(const CommandRun& run, PrintOutcome outcome) {
  stopChildGroup();
  while (waitpid(run.child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return outcome;
}

// Feeds the command until it ends by itself, the user stops it or a write
// fails.
PrintOutcome runCommand(CommandRun& run, PrinterWait& wait) {
  bool succeeded = false;
  while (!commandEnded(run.child, succeeded)) {
    if (!feedCommand(run)) return stopCommand(run, PrintOutcome::failed);
    if (!waitOnPrinter(wait, run.input)) return stopCommand(run, PrintOutcome::stopped);
  }
  bool readAll = run.rest.empty() && nothingUnread(run.unread);
  return succeeded && readAll ? PrintOutcome::printed : PrintOutcome::failed;
}

PrintOutcome pipeToCommand(const std::string& command, std::string_view text, PrinterWait& wait) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return PrintOutcome::cannotOpen;
  CommandRun run{startCommand(command, ends[0]), ends[1], ends[0], text};
  PrintOutcome outcome = PrintOutcome::cannotOpen;
  if (run.child > 0) {
    watchChildGroup(run.child);
    fcntl(run.input, F_SETFL, O_NONBLOCK);
    outcome = runCommand(run, wait);
    watchChildGroup(0);
  }
  if (run.input >= 0) close(run.input);
  close(run.unread);
  return outcome;
}

}  // namespace

PrinterDestination printerDestination(const char* setting) {
  std::string_view value = setting != nullptr ? setting : "";
  if (value.empty()) return {"prn", false};
  if (value.front() == '|') return {std::string(value.substr(1)), true};
  return {std::string(value), false};
}

PrintOutcome sendToPrinter(const PrinterDestination& destination, std::string_view text, UserInterface& ui,
                           const Workspace& ws) {
  if (destination.name.empty()) return PrintOutcome::cannotOpen;
  PrinterWait wait{ui, ws, destination.name};
  return destination.command ? pipeToCommand(destination.name, text, wait)
                             : appendToFile(destination.name, text, wait);
}

void printToPrinter(const Workspace& ws, const Settings& settings, UserInterface& ui, const std::string& printer) {
  std::ostringstream report;
  printReport(ws, settings, report);
  PrinterDestination destination = printerDestination(printer.c_str());
  PrintOutcome outcome = sendToPrinter(destination, report.str(), ui, ws);
  const char* shownName = destination.name.c_str();
  if (outcome == PrintOutcome::cannotOpen)
    showMessage(ui, ws, MessageId::cannotOpenPrinter, shownName);
  else if (outcome == PrintOutcome::failed)
    showMessage(ui, ws, MessageId::printingFailed, shownName);
  else if (outcome == PrintOutcome::stopped)
    showMessage(ui, ws, MessageId::printingStopped, shownName);
}

}  // namespace calcorra
