// Gives the terminal back however the program ends: normal exit, SIGINT,
// SIGQUIT, a fatal signal, std::terminate, or (through giveTerminalBack)
// the emergency save of SIGHUP and SIGTERM.  No raw mode and no alternate
// screen is left behind, whether the text screen or a graph holds the
// terminal, and no printer command outlives the program.  A stop for the
// shell's job control gives it back too, until the job goes on.
#pragma once

#include <string_view>

namespace calcorra {

// The terminal's bracketed paste mode, on while the text screen is shown.
inline constexpr std::string_view kPasteModeOn = "\x1b[?2004h";
inline constexpr std::string_view kPasteModeOff = "\x1b[?2004l";

// Writes all of "bytes" to "fd" as far as it takes them, again after an
// interrupted write.  Async-signal-safe.
void writeAll(int fd, std::string_view bytes);

// Remembers the terminal's modes as the shell left them; called before the
// text screen takes the terminal over.
void saveTerminalModes();

// Arms the guard once the text screen is open: the signal handlers and the
// terminate handler restore the saved modes, end bracketed paste mode and
// leave the alternate screen.
void armTerminalGuard();

// Restores the saved modes and leaves the alternate screen now, whatever
// holds the terminal (the text screen or a graph), and
// disarms the guard.
void giveTerminalBack();

// Disarms the guard after the text screen was closed in order.
void disarmTerminalGuard();

// Stops the program as the shell's job control expects (SIGTSTP with its
// default action, whatever handler curses put there) and returns when the
// job goes on.  The caller gives the terminal back before and takes it
// again after.
void stopForJobControl();

// A graph takes the terminal, reading "input" and writing "output": with
// "rawKeys" the input is made raw (every key a byte of its own, no signal
// keys, no echo), then the alternate screen is entered with the cursor
// hidden.  Until releaseGraphTerminal, every way out that the guard covers
// gives this back as well, in batch mode too, where no text screen armed
// the guard.  Returns whether the input is raw.
bool holdGraphTerminal(int input, int output, bool rawKeys);

// While a graph holds the terminal, SIGTSTP (Ctrl+Z, or from outside)
// gives it back, stops the program for the shell and takes it again, blank,
// when the job goes on.  True once after that: the graph is to be shown
// again.
bool graphTakenAgain();

// Gives a graph's terminal back: the cursor shown, the alternate screen
// left, the input modes as they were before holdGraphTerminal, and
// SIGTSTP's handler.
void releaseGraphTerminal();

}  // namespace calcorra
