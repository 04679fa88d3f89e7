// Lines run the way batch mode runs them, with the colon words' output recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "colon/colon_state.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"
#include "session/line_handling.h"
#include "session/shell_state.h"
#include "support/engine.h"
#include "support/recording_ui.h"

namespace calcorra::testing {

// What the colon words showed, one text per list, value, help or report.
class RecordingHost : public ColonHost {
 public:
  std::vector<std::string> shown;
  void showList(std::string_view title, const std::vector<std::string>& lines) override {
    std::string text(title);
    for (const std::string& line : lines) text += "\n" + line;
    shown.push_back(text);
  }
  void yank(std::string_view label, std::string_view value) override {
    shown.push_back(std::string(label) + "=" + std::string(value));
  }
  void showHelp() override { shown.push_back("help"); }
  void showFunctions() override { shown.push_back("functions"); }
  void showSettings() override { shown.push_back("settings"); }
  void printReport() override { shown.push_back("report"); }
  void showLineMessages(std::string_view title, const std::vector<LineMessage>& messages) override {
    std::string text(title);
    for (const LineMessage& message : messages)
      text += "\n" + std::to_string(message.line) + " " + messageLine(message.number, message.formulaNumber, message.text);
    shown.push_back(text);
  }
};

struct ColonSession {
  Workspace ws{kTestBudget};
  Settings settings;
  RecordingUi ui;
  ShellState shell;
  RecordingHost host;

  // The host is a member of the session, so the pointer is good for as long as the session lives
  // at this address.
  ColonSession() { shell.colon.host = &host; }
  // Every line works on the same workspace, ui and shell, so definitions, messages and history
  // build up from one call to the next.
  void enter(const std::string& line) { enterLine(ws, settings, ui, shell, line); }
  void enterLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) enter(line);
  }
  std::string fileBytes() const { return workspaceFileBytes(ws, settings); }
};

// Held on the heap, so passing the pointer around never moves the session or its host.
inline std::unique_ptr<ColonSession> newSession() { return std::make_unique<ColonSession>(); }

}  // namespace calcorra::testing
