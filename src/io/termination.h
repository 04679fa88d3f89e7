// Ending Calcorra from outside: SIGHUP (the terminal was closed) and
// SIGTERM.  Their handler only notes the signal.  Every wait for a key,
// and the wait for a printer command, notices it and ends the program: the
// work that the running mode registered (give the terminal back, save the
// workspace to calcorra.save), then the signal's own default action, so
// that the exit status still tells which signal it was.
//
// A printer command runs in a process group of its own; that group is
// stopped on every way out, the fatal signals included.
#pragma once

#include <sys/types.h>

#include <functional>
#include <ostream>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

inline constexpr const char* kEmergencyWorkspaceFile = "calcorra.save";

// Installs the handler of SIGHUP and SIGTERM, without SA_RESTART: a
// blocking read then returns with EINTR and its caller can look.
void catchTerminationSignals();

// What the running mode does before it ends for signal "signal".
void setTerminationWork(std::function<void(int signal)> work);

// When a termination signal was caught: stops the printer command, runs
// the registered work and ends the program by the signal.  Returns at once
// when none was caught.
void endIfTerminationRequested();

// The emergency save: "ws" and "settings" written atomically to
// calcorra.save in the current directory, and a line on "messages" that
// says so (or that the save failed).  It is an implicit save: an older
// calcorra.save that this run did not load is kept as calcorra.save.bak,
// and message 512 on "messages" says so.
void saveForTermination(Workspace& ws, const Settings& settings, int signal, std::ostream& messages);

// After start-up: when a calcorra.save, in the current directory or beside
// the workspace file that the first argument loads, is newer than that
// file, or that file is missing, message 513 names it, once.  Nothing is
// said after a fresh start, and nothing is loaded.
void noteNewerEmergencySave(const Workspace& ws, UserInterface& ui, const char* firstArgument);

// The process group of the printer command that is running (0: none).
void watchChildGroup(pid_t group);
// Kills the watched process group.  Async-signal-safe.
void stopChildGroup();

}  // namespace calcorra
