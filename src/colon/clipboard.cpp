#include "colon/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "formula/user_interface.h"
#include "io/pipe_write.h"
#include "io/termination.h"

namespace calcorra {

namespace {

// ====== THE PROGRAMS ======

struct ClipboardProgram {
  std::string_view variable;  // set in the environment where the program can work
  CopyRoute route;
  const char* name;
  std::array<const char*, 3> arguments;  // after the name, nullptr after the last
};

constexpr ClipboardProgram kClipboardPrograms[] = {
    {"TMUX", CopyRoute::tmuxBuffer, "tmux", {"load-buffer", "-w", "-"}},
    {"WAYLAND_DISPLAY", CopyRoute::program, "wl-copy", {}},
    {"DISPLAY", CopyRoute::program, "xclip", {"-selection", "clipboard"}},
    {"DISPLAY", CopyRoute::program, "xsel", {"--clipboard", "--input"}},
};

constexpr std::string_view kDefaultPath = "/bin:/usr/bin";  // as execvp without PATH

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// "name" in the folders of "path", or empty.  Only absolute folders count,
// so that no program of the current folder is run.
std::string findOnPath(std::string_view name, std::string_view path) {
  while (!path.empty()) {
    std::string_view folder = path.substr(0, path.find(':'));
    path.remove_prefix(std::min(path.size(), folder.size() + 1));
    if (!folder.starts_with('/')) continue;
    std::string candidate = std::string(folder) + "/" + std::string(name);
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

// ====== RUNNING ONE ======

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kLookEvery{10};  // how often an ended program is looked for

// Writes what the pipe takes of "rest" now; closes the pipe once all is
// written, or when the program reads no more ("failed").
void feed(int& pipe, std::string_view& rest, bool& failed) {
  failed = !writeSome(pipe, rest);
  if (rest.empty() || failed) {
    close(pipe);
    pipe = -1;
  }
}

// Feeds "text" to "child" through "pipe" and waits for it until
// "deadline", after which its process group is killed.  True when it took
// the whole text and exited with status 0.
bool feedAndWait(pid_t child, int pipe, std::string_view text, Clock::time_point deadline) {
  fcntl(pipe, F_SETFL, O_NONBLOCK);
  bool failed = false;
  int status = 0;
  for (;;) {
    endIfTerminationRequested();
    if (pipe < 0 && waitpid(child, &status, WNOHANG) == child) break;
    Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (pipe >= 0) close(pipe);
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min<Clock::duration>(left, kLookEvery));
    pollfd input{pipe, POLLOUT, 0};
    if (poll(&input, pipe >= 0 ? 1 : 0, int(wait.count()) + 1) > 0) feed(pipe, text, failed);
  }
  return !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts "argv" (its first the program's path) in a process group of its
// own, reading from "input" and writing to /dev/null, with the signals at
// their defaults and no other descriptor of Calcorra's.  -1 when it cannot.
pid_t startProgram(const std::vector<char*>& argv, const std::vector<char*>& environment, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environment.data()) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// The pointers that posix_spawn takes, nullptr after the last.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Runs "program" from "path" with "text" on its standard input.  True when
// it copied it (see copyToClipboard).  A program that stops reading must
// not end Calcorra with SIGPIPE.
bool runProgram(const ClipboardProgram& program, const std::string& path, const TerminalEnvironment& environment,
                std::string_view text, std::chrono::milliseconds timeLimit) {
  std::vector<std::string> arguments{path};
  for (const char* argument : program.arguments)
    if (argument != nullptr) arguments.emplace_back(argument);
  std::vector<std::string> variables = environment.variables;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  Clock::time_point deadline = Clock::now() + timeLimit;
  pid_t child = startProgram(pointers(arguments), pointers(variables), ends[0]);
  close(ends[0]);
  if (child < 0) {
    close(ends[1]);
    return false;
  }
  BrokenPipesIgnored whileFed;
  watchChildGroup(child);
  bool copied = feedAndWait(child, ends[1], text, deadline);
  watchChildGroup(0);
  return copied;
}

// ====== THE TERMINAL ======

bool insideTmux(const TerminalEnvironment& environment) {
  return !environment.value("TMUX").empty() || environment.value("TERM").starts_with("tmux");
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[at + k]) : 0u);
    // A lone last byte "M" (0x4D) makes group 0x4D0000, which gives "T", "Q" and then "==",
    // because k 2 and 3 exceed count 1.
    for (size_t k = 0; k < 4; ++k) encoded += k <= count ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return encoded;
}

std::string clipboardSequence(std::string_view text, bool insideTmux) {
  std::string plain = "\x1b]52;c;" + base64(text) + "\a";
  if (!insideTmux) return plain;
  std::string wrapped = "\x1bPtmux;";
  for (char c : plain) wrapped += c == '\x1b' ? std::string("\x1b\x1b") : std::string(1, c);
  return plain + wrapped + "\x1b\\";
}

CopyResult copyToClipboard(std::string_view text, const TerminalEnvironment& environment,
                           std::chrono::milliseconds timeLimit) {
  std::string_view path = environment.value("PATH");
  if (path.empty()) path = kDefaultPath;
  CopyResult result;
  for (const ClipboardProgram& program : kClipboardPrograms) {
    if (environment.value(program.variable).empty()) continue;
    std::string found = findOnPath(program.name, path);
    if (found.empty()) continue;
    result.program = program.name;
    if (runProgram(program, found, environment, text, timeLimit)) {
      result.route = program.route;
      return result;
    }
    break;  // a program that fails says why it cannot; the terminal is asked instead
  }
  result.sequence = clipboardSequence(text, insideTmux(environment));
  return result;
}

void reportCopy(UserInterface& ui, const Workspace& ws, const CopyResult& result, std::string_view label) {
  std::string name(label);
  switch (result.route) {
    case CopyRoute::tmuxBuffer: return void(showMessage(ui, ws, MessageId::copiedToTmuxBuffer, name));
    case CopyRoute::program: return void(showMessage(ui, ws, MessageId::copiedWithProgram, name, result.program));
    case CopyRoute::terminal:
      if (result.program.empty()) return void(showMessage(ui, ws, MessageId::sentByOsc52, name));
      return void(showMessage(ui, ws, MessageId::clipboardProgramFailed, result.program, name));
  }
}

}  // namespace calcorra
