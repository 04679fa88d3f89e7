// The printer: where the analysis report (F10) goes.
#pragma once

#include <string>
#include <string_view>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// The file, or the command after a leading "|", that receives printed text.
struct PrinterDestination {
  std::string name;
  bool command = false;
};

// The destination that "setting" (CALCORRA_PRINTER's value, nullptr when
// unset) names: without a value the file "prn" in the current directory.
PrinterDestination printerDestination(const char* setting);

enum class PrintOutcome { printed, cannotOpen, failed, stopped };

// Sends "text" to "destination": appended to a file or a device, as a
// printer adds page after page, or piped into a command run by the shell,
// which must read all of it and exit with status 0.  Nothing waits on the
// printer: a FIFO without a reader, or a device that is not ready, cannot
// be opened.  While the printer takes its time, message 572 stays on "ui"
// (for the formula of "ws") and its keys are read: Esc or Ctrl-C stops the
// printing, a command with every process of its group, and gives "stopped".
// The command runs in a process group of its own that never outlives
// Calcorra; what it writes goes nowhere, so that it does not disturb the
// screen.
PrintOutcome sendToPrinter(const PrinterDestination& destination, std::string_view text, UserInterface& ui,
                           const Workspace& ws);

// F10: prints the analysis report to the destination that "printer" (the
// CALCORRA_PRINTER setting) names; a printer that cannot be opened gets
// message 570 and nothing is written, one that fails, or is stopped, gets
// message 571.
void printToPrinter(const Workspace& ws, const Settings& settings, UserInterface& ui, const std::string& printer);

}  // namespace calcorra
