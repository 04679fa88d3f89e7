// Gives the terminal back however the program ends: normal exit, SIGINT,
// SIGQUIT, a fatal signal, std::terminate, or (through giveTerminalBack)
// the emergency save of SIGHUP and SIGTERM.  No raw mode and no alternate
// screen is left behind, and no printer command outlives the program.
#pragma once

namespace calcorra {

// Remembers the terminal's modes as the shell left them; called before the
// text screen takes the terminal over.
void saveTerminalModes();

// Arms the guard once the text screen is open: the signal handlers and the
// terminate handler restore the saved modes and leave the alternate screen.
void armTerminalGuard();

// Restores the saved modes and leaves the alternate screen now, whatever
// holds the terminal (the text screen, a graph, a printer command), and
// disarms the guard.
void giveTerminalBack();

// Disarms the guard after the text screen was closed in order.
void disarmTerminalGuard();

}  // namespace calcorra
