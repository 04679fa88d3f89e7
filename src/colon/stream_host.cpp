/*
 * Writes what the colon words show to two streams: messages of read lines to one, all other output
 * to the other. Each method flushes when its text is complete; a missing help file is reported
 * through the user interface instead.
 */
#include "colon/stream_host.h"

#include <memory>
#include <ostream>

#include "formula/user_interface.h"
#include "io/help_file.h"
#include "io/report.h"
#include "io/screen_texts.h"

namespace calcorra {

void StreamHost::showList(std::string_view title, const std::vector<std::string>& lines) {
  out_ << title << '\n';
  for (const std::string& line : lines) out_ << line << '\n';
  out_.flush();
}

void StreamHost::yank(std::string_view /*label*/, std::string_view value) { out_ << value << '\n' << std::flush; }

void StreamHost::showHelp() {
  // Closes the file on leaving the function; a null pointer is not passed to fclose.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openHelpFile(), &std::fclose);
  if (!file) {
    showMessage(ui_, ws_, MessageId::helpFileNotFound);
    return;
  }
  // "ended" is tested only after a page's lines are written, so the last page is not lost.
  for (bool ended = false; !ended;)
    for (const std::string& line : readHelpPage(file.get(), ended)) out_ << line << '\n';
  out_.flush();
}

void StreamHost::showFunctions() {
  for (const std::string& line : internalFunctionLines()) out_ << line << '\n';
  out_.flush();
}

void StreamHost::showSettings() {
  for (const std::string& line : statusLines(settings_)) out_ << line << '\n';
  out_.flush();
}

void StreamHost::showLineMessages(std::string_view /*title*/, const std::vector<LineMessage>& messages) {
  for (const LineMessage& message : messages)
    messages_ << messageLine(message.number, message.formulaNumber, message.text) << '\n';
  messages_.flush();
}

void StreamHost::printReport() {
  // Qualified because the member of the same name would hide the free function.
  calcorra::printReport(ws_, settings_, out_);
  out_.flush();
}

}  // namespace calcorra
