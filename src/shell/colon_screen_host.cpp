#include "shell/colon_screen_host.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "colon/clipboard.h"
#include "colon/editor_command.h"
#include "io/termination.h"
#include "screen/terminal_guard.h"
#include "screen/text_screen.h"
#include "shell/panes.h"
#include "shell/printer.h"
#include "shell/screen_ui.h"
#include "shell/shell_screen.h"
#include "view/functions_screen.h"
#include "view/help_viewer.h"
#include "view/list_screen.h"
#include "view/status_screen.h"

namespace calcorra {

namespace {

// SIGINT and SIGQUIT ignored while a program has the terminal, as
// system() has them: the keys that send them are the program's.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// The child's side: the signals at their defaults, then the program; 127,
// as a shell says it, when it cannot be run.
[[noreturn]] void runInChild(const std::vector<std::string>& words) {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGQUIT, SIG_DFL);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Runs "words" and waits for it; its exit status, 128 + the signal that
// ended it, or none when it could not be run.  A termination signal
// during the wait ends Calcorra as it would during a key wait.
std::optional<int> runAndWait(const std::vector<std::string>& words) {
  InterruptsIgnored interrupts;
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) runInChild(words);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
    endIfTerminationRequested();
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  int code = WEXITSTATUS(status);
  return code == 127 ? std::nullopt : std::optional<int>(code);
}

}  // namespace

void ScreenHost::showList(std::string_view title, const std::vector<std::string>& lines) {
  ui_.passOn(showListScreen(screen_.text, settings_, title, lines, modern_));
}

// The escape sequence goes straight to the terminal: it shows nothing, so
// the screen that curses keeps stays as it is.
void ScreenHost::yank(std::string_view label, std::string_view value) {
  CopyResult copy = copyToClipboard(value, options_.terminal);
  writeAll(STDOUT_FILENO, copy.sequence);
  reportCopy(ui_, ws_, copy, label);
}

void ScreenHost::showHelp() { ui_.passOn(showHelpViewer(screen_.text, settings_, ui_, ws_, modern_)); }

void ScreenHost::showFunctions() { ui_.passOn(showInternalFunctionsScreen(screen_.text, settings_, modern_)); }

void ScreenHost::showSettings() { showStatusScreen(settings_, ui_, ws_, modern_); }

void ScreenHost::printReport() { printToPrinter(ws_, settings_, ui_, options_.printer); }

void ScreenHost::showLineMessages(std::string_view title, const std::vector<LineMessage>& messages) {
  std::vector<std::string> lines;
  for (const LineMessage& message : messages)
    lines.push_back("line " + std::to_string(message.line) + ": " +
                    messageLine(message.number, message.formulaNumber, message.text));
  showList(title, lines);
}

std::optional<ColonHost::Editor> ScreenHost::editor() const {
  const TerminalEnvironment& environment = options_.terminal;
  std::string_view folder = environment.value("TMPDIR");
  return Editor{editorWords(environment.value("VISUAL"), environment.value("EDITOR")),
                std::string(folder.empty() ? "/tmp" : folder)};
}

// As a graph does: the screen is left to the program and drawn again after.
std::optional<int> ScreenHost::runOnTerminal(const std::vector<std::string>& words) {
  suspendTextScreen(screen_.text);
  std::optional<int> status = runAndWait(words);
  resumeTextScreen(screen_.text);
  drawFrame(screen_, settings_);
  return status;
}

}  // namespace calcorra
