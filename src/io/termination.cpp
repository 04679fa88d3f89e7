#include "io/termination.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/file_access.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

// A signal handler reaches nothing but globals: these two are written by
// handlers or read by them, and stay plain words for that reason.
volatile sig_atomic_t caughtSignal = 0;
volatile pid_t childGroup = 0;

std::function<void(int)>& terminationWork() {
  static std::function<void(int)> work;
  return work;
}

void noteSignal(int signalNumber) { caughtSignal = signalNumber; }

}  // namespace

void catchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGHUP, SIGTERM}) sigaction(signalNumber, &action, nullptr);
}

void setTerminationWork(std::function<void(int signal)> work) { terminationWork() = std::move(work); }

void endIfTerminationRequested() {
  int signalNumber = caughtSignal;
  if (signalNumber == 0) return;
  stopChildGroup();
  if (terminationWork()) terminationWork()(signalNumber);
  signal(signalNumber, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signalNumber);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

// No screen shows the save's messages: they go to "messages" as lines.
void saveForTermination(Workspace& ws, const Settings& settings, int signal, std::ostream& messages) {
  std::string keptAs;
  bool saved = writeWorkspaceFile(ws, settings, kEmergencyWorkspaceFile, SaveKind::implicit, &keptAs);
  const char* name = sigabbrev_np(signal);
  messages << "calcorra: received SIG" << (name != nullptr ? name : "?") << "; the workspace "
           << (saved ? "was saved to " : "could not be saved to ") << kEmergencyWorkspaceFile << '\n';
  if (!keptAs.empty()) {
    MessageText kept = keptFileMessage(keptAs);
    messages << messageLine(messageEntry(kept.id).number, int16_t(ws.currentFormula + 1), kept.text) << '\n';
  }
  messages << std::flush;
}

void noteNewerEmergencySave(const Workspace& ws, UserInterface& ui, const char* firstArgument) {
  const char* loaded = startWorkspaceFile(firstArgument);
  if (loaded == nullptr) return;
  std::optional<FileIdentity> workspace = regularFileIdentity(loaded);
  // The save on the way out is written in the current folder: where this
  // run starts, or beside the workspace file for a run started there.
  const std::string besideIt = folderOf(loaded) + kEmergencyWorkspaceFile;
  for (const std::string& save : {std::string(kEmergencyWorkspaceFile), besideIt}) {
    std::optional<FileIdentity> saved = regularFileIdentity(save);
    if (saved && (!workspace || saved->modifiedNs > workspace->modifiedNs)) {
      showMessage(ui, ws, MessageId::newerEmergencySave, save);
      return;
    }
  }
}

void watchChildGroup(pid_t group) { childGroup = group; }

void stopChildGroup() {
  pid_t group = childGroup;
  if (group > 0) kill(-group, SIGKILL);
}

}  // namespace calcorra
