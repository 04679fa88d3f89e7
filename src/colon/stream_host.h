// The colon words' output in batch mode: lists, values, the help file, the
// screens of F2 and F3 and the report, written to a stream (standard
// output); no terminal for an editor.
#pragma once

#include <iosfwd>

#include "colon/colon_state.h"

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

class StreamHost : public ColonHost {
 public:
  // Lists, values and texts go to "out"; the messages of lines read from a
  // file to "messages", as batch mode writes every message.
  StreamHost(std::ostream& out, std::ostream& messages, const Workspace& ws, const Settings& settings,
             UserInterface& ui)
      : out_(out), messages_(messages), ws_(ws), settings_(settings), ui_(ui) {}

  // The title, then one line each.
  void showList(std::string_view title, const std::vector<std::string>& lines) override;
  // The value alone on its line.
  void yank(std::string_view label, std::string_view value) override;
  // The help file's lines as the viewer shows them; message 555 without one.
  void showHelp() override;
  // The analysis report.
  void printReport() override;
  // The lines of the internal functions screen and of the status screen.
  void showFunctions() override;
  void showSettings() override;
  // Each as a message line, as batch mode writes it.
  void showLineMessages(std::string_view title, const std::vector<LineMessage>& messages) override;

 private:
  std::ostream& out_;
  std::ostream& messages_;
  const Workspace& ws_;
  const Settings& settings_;
  UserInterface& ui_;
};

}  // namespace calcorra
