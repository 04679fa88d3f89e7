// Gives the terminal back however the program ends: normal exit, SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, a fatal signal or std::terminate.  No raw mode
// and no alternate screen is left behind.
#pragma once

namespace calcorra {

// Remembers the terminal's modes as the shell left them; called before the
// text screen takes the terminal over.
void saveTerminalModes();

// Arms the guard once the text screen is open: the signal handlers and the
// terminate handler restore the saved modes and leave the alternate screen.
void armTerminalGuard();

// Disarms the guard after the text screen was closed in order.
void disarmTerminalGuard();

}  // namespace calcorra
