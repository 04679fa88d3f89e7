#include "shell/batch.h"

#include <istream>
#include <memory>
#include <ostream>

#include "colon/colon_words.h"
#include "colon/stream_host.h"
#include "eval/recalculation.h"
#include "formula/definitions.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/graph_session.h"
#include "io/report.h"
#include "io/settings.h"
#include "io/workspace_file.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace calcorra {

namespace {

// Reads the next input line: false at the end of the input.  A trailing
// carriage return (a CRLF line) is dropped, and the line is cut to the 200
// characters that the input line holds.
bool readInputLine(std::istream& input, std::string& line) {
  if (!std::getline(input, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > size_t(kMaxLineLength)) line.resize(kMaxLineLength);
  return true;
}

// Messages on a stream, one line each; the key of a prompt, and every key
// read, is the first character of the next input line (Enter for an empty
// line or at the end of the input).
class BatchUi : public UserInterface {
 public:
  BatchUi(std::istream& input, std::ostream& messages, Workspace& ws, const Settings& settings)
      : input_(input), messages_(messages), ws_(ws), settings_(settings) {}

  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override {
    messages_ << messageLine(number, formulaNumber, text) << '\n' << std::flush;
    return kind == MessageKind::prompt ? readKey() : key::enter;
  }

  int16_t readKey() override {
    std::string line;
    if (!readInputLine(input_, line) || line.empty()) return key::enter;
    return static_cast<unsigned char>(line.front());
  }

  // A graph takes its keys from the input lines; its frames go to
  // CALCORRA_GRAPH_PNG's files.
  void plotGraph(int16_t slot, double xmin, double xmax, double yLow, double yHigh) override {
    runGraph(graphs_, ws_, settings_, *this, GraphKeys::userInterface, {}, slot, xmin, xmax, yLow, yHigh);
  }

 private:
  std::istream& input_;
  std::ostream& messages_;
  Workspace& ws_;
  const Settings& settings_;
  GraphSession graphs_;
};

}  // namespace

void submitLine(Workspace& ws, Settings& settings, UserInterface& ui, ShellState& shell,
                const std::string& line) {
  ws.stepStatus = 0;
  shell.inputLine = line;
  if (runColonLine(ws, settings, ui, shell)) return;
  if (!runCommand(ws, settings, ui, shell) && !line.empty()) {
    defineLine(ws, ui, line);
    handleEntry(ws, settings, ui);
    shell.formulaBottom = ws.lastFormula;
  }
  if (ws.stepStatus == 0 && !shell.exitRequested) recalculate(ws, settings, ui);
}

int runBatch(const char* firstArgument, std::istream& input, std::ostream& output, std::ostream& messages) {
  auto ws = std::make_unique<Workspace>();
  Settings settings;
  ShellState shell;
  BatchUi ui(input, messages, *ws, settings);
  StreamHost colonHost(output, *ws, settings, ui);
  shell.colon.host = &colonHost;
  applyStartArgument(*ws, settings, ui, firstArgument);
  std::string line;
  while (!shell.exitRequested && readInputLine(input, line)) submitLine(*ws, settings, ui, shell, line);
  printReport(*ws, settings, output);
  output.flush();
  return 0;
}

}  // namespace calcorra
