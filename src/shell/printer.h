// The printer: where the analysis report (F10) goes.
#pragma once

#include <string>
#include <string_view>

namespace calcorra {

struct Workspace;
struct Settings;
class ScreenUi;

// The file, or the command after a leading "|", that receives printed text.
struct PrinterDestination {
  std::string name;
  bool command = false;
};

// The destination that "setting" (CALCORRA_PRINTER's value, nullptr when
// unset) names: without a value the file "prn" in the current directory.
PrinterDestination printerDestination(const char* setting);

enum class PrintOutcome { printed, cannotOpen, failed, stopped };

// Sends "text" to "destination": appended to a file, as a printer adds
// page after page, or piped into a command, which must exit with status 0.
// The command runs in a process group of its own that never outlives
// Calcorra; Ctrl+C (byte 3) read from "keyboard" (-1: none) while it runs
// kills that group and gives "stopped".
PrintOutcome sendToPrinter(const PrinterDestination& destination, std::string_view text,
                           int keyboard = -1);

// F10: prints the analysis report to the destination that "printer" (the
// CALCORRA_PRINTER setting) names; a printer that cannot be opened gets
// message 570 and nothing is written, one that fails, or is stopped with
// Ctrl+C, gets message 571.  A command runs with the screen given back to
// the terminal, so that what it says does not disturb the screen.
void printToPrinter(const Workspace& ws, const Settings& settings, ScreenUi& ui, const std::string& printer);

}  // namespace calcorra
