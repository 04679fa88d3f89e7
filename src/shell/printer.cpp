#include "shell/printer.h"

#include <csignal>
#include <cstdio>
#include <sstream>

#include "formula/workspace.h"
#include "io/report.h"
#include "shell/screen_ui.h"

namespace calcorra {

namespace {

constexpr int16_t kCannotOpenPrinter = 570;
constexpr int16_t kPrinterFailed = 571;

bool writeAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

PrintOutcome appendToFile(const std::string& name, std::string_view text) {
  std::FILE* file = std::fopen(name.c_str(), "a");
  if (file == nullptr) return PrintOutcome::cannotOpen;
  bool written = writeAll(file, text);
  bool closed = std::fclose(file) == 0;
  return written && closed ? PrintOutcome::printed : PrintOutcome::failed;
}

// A command that stops reading must not end Calcorra with SIGPIPE.
PrintOutcome pipeToCommand(const std::string& command, std::string_view text) {
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  PrintOutcome outcome = PrintOutcome::cannotOpen;
  if (std::FILE* pipe = popen(command.c_str(), "w")) {
    bool written = writeAll(pipe, text);
    bool exited = pclose(pipe) == 0;
    outcome = written && exited ? PrintOutcome::printed : PrintOutcome::failed;
  }
  std::signal(SIGPIPE, previous);
  return outcome;
}

}  // namespace

PrinterDestination printerDestination(const char* setting) {
  std::string_view value = setting != nullptr ? setting : "";
  if (value.empty()) return {"prn", false};
  if (value.front() == '|') return {std::string(value.substr(1)), true};
  return {std::string(value), false};
}

PrintOutcome sendToPrinter(const PrinterDestination& destination, std::string_view text) {
  if (destination.name.empty()) return PrintOutcome::cannotOpen;
  return destination.command ? pipeToCommand(destination.name, text)
                             : appendToFile(destination.name, text);
}

void printToPrinter(const Workspace& ws, const Settings& settings, ScreenUi& ui, const std::string& printer) {
  std::ostringstream report;
  printReport(ws, settings, report);
  PrinterDestination destination = printerDestination(printer.c_str());
  PrintOutcome outcome = PrintOutcome::printed;
  auto print = [&] { outcome = sendToPrinter(destination, report.str()); };
  if (destination.command)
    ui.runWithoutScreen(print);
  else
    print();
  const char* shownName = destination.name.c_str();
  if (outcome == PrintOutcome::cannotOpen)
    showMessage(ui, ws, kCannotOpenPrinter, "Error: cannot open the printer '%s'.", shownName);
  else if (outcome == PrintOutcome::failed)
    showMessage(ui, ws, kPrinterFailed, "Error: printing to '%s' failed.", shownName);
}

}  // namespace calcorra
