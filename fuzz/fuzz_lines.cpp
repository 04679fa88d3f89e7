// Feeds arbitrary lines through the tokenizer, the definitions step, the
// entry handling and the recalculation, as typed lines go; the command
// words, which reach files, are left out.
//
// Input: the first byte picks the memory budget and the answers to the
// replace question; the rest is split into lines at line feeds, each cut to
// the input line's 200 characters.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "io/report.h"
#include "session/line_handling.h"
#include "session/shell_state.h"

namespace {

using namespace calcorra;

class QuietUi : public UserInterface {
 public:
  explicit QuietUi(bool replace) : answer_(replace ? 'y' : 'n') {}
  int16_t readKey() override { return answer_; }

 private:
  int16_t showMessage(int16_t, int16_t, std::string_view, MessageKind kind) override {
    return kind == MessageKind::prompt ? answer_ : key::enter;
  }

  int16_t answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t control = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // A small budget now and then reaches the out-of-memory paths.
  Workspace ws((control & 0x0F) == 0 ? 64 + control * 4 : 1 << 20);
  Settings settings;
  settings.iterations = 20;  // keeps nested solves quick
  QuietUi ui(control & 0x10);
  ShellState shell;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    enterLine(ws, settings, ui, shell, line.substr(0, kMaxLineLength), LineWords::none);
  }
  std::ostringstream report;
  printReport(ws, settings, report);
  resetWorkspace(ws);
  if (ws.memory.inUse != 0) __builtin_trap();  // every charge was given back
  return 0;
}
