// Parses arbitrary bytes as the configuration file and as the history
// file, the user's files that the program reads at every start.
//
// Input: the bytes of either file, as they would be on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "colon/history.h"
#include "io/config_file.h"

namespace {

using namespace calcorra;

// Whether "text" shows only printable ASCII, as every message must.
bool isPrintable(std::string_view text) {
  for (char byte : text)
    if (byte < ' ' || byte > '~') return false;
  return true;
}

void checkConfig(std::string_view bytes) {
  ConfigFile config = parseConfig(bytes, "F");
  for (const std::string& error : config.errors)
    if (!error.starts_with("calcorra: F:") || !isPrintable(error)) __builtin_trap();
  for (const ConfigValue* value : {&config.modern, &config.history, &config.title, &config.adapter,
                                   &config.printer, &config.heap})
    if (value->text.size() > kMaxConfigLineLength || value->line < 0) __builtin_trap();
}

// What is taken writes back to a file that gives the same lines.
void checkHistory(std::string_view bytes) {
  History history;
  takeEarlierLines(history, bytes);
  if (int(history.lines.size()) > kHistoryLines || history.earlierLines != int(history.lines.size())) __builtin_trap();
  History again;
  takeEarlierLines(again, historyFileText(history));
  if (again.lines != history.lines) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkConfig(bytes);
  checkHistory(bytes);
  return 0;
}
