#include "session/environment.h"

#include <ostream>

#include "formula/workspace.h"
#include "graph/graphics_modes.h"
#include "io/config_file.h"

namespace calcorra {

namespace {

// An option as the layers read so far have set it, with the text that set
// it, which a warning about the next layer names.
template <typename T>
struct Layered {
  T value;
  std::string text;
};

// What each option accepts, for the warnings.
constexpr std::string_view kOnOrOff = "on or off";
constexpr std::string_view kAdapterName = "an adapter (see calcorra --help)";
const std::string kHeapKilobytes = "a number of kilobytes from 1 to " + std::to_string(kMaxHeapKilobytes);

TerminalEnvironment environmentOf(const char* const* environment) {
  TerminalEnvironment found;
  for (const char* const* variable = environment; variable != nullptr && *variable != nullptr; ++variable)
    found.variables.emplace_back(*variable);
  return found;
}

std::optional<std::string> anyText(std::string_view text) { return std::string(text); }

// Sets "option" from "given", the text that "source" gives (a variable's
// name, or the file and line with the key), when "read" understands it;
// else "warnings" names it, and "option" stays.  An empty text counts as
// not set.
template <typename T, typename Reader>
void layer(Layered<T>& option, std::string_view source, std::string_view given, Reader read,
           std::string_view expected, std::ostream& warnings) {
  if (given.empty()) return;
  if (std::optional<T> value = read(given)) {
    option = {*value, std::string(given)};
    return;
  }
  warnings << "calcorra: " << source << "='" << printable(given) << "' is not " << expected << "; using "
           << option.text << '\n';
}

// The layer of the configuration file's "value", given by "key".
template <typename T, typename Reader>
void fromFile(Layered<T>& option, const ConfigFile& config, std::string_view key, const ConfigValue& value,
              Reader read, std::string_view expected, std::ostream& warnings) {
  std::string source = config.name + ":" + std::to_string(value.line) + ": " + std::string(key);
  layer(option, source, value.text, read, expected, warnings);
}

// The layer of the environment variable "name".
template <typename T, typename Reader>
void fromEnvironment(Layered<T>& option, const TerminalEnvironment& found, std::string_view name, Reader read,
                     std::string_view expected, std::ostream& warnings) {
  layer(option, name, found.value(name), read, expected, warnings);
}

// modern, history and title: on or off, in the file only.
bool switchFromFile(bool initial, const ConfigFile& config, std::string_view key, const ConfigValue& value,
                    std::ostream& warnings) {
  Layered<bool> option{initial, initial ? "on" : "off"};
  fromFile(option, config, key, value, onOrOff, kOnOrOff, warnings);
  return option.value;
}

}  // namespace

ProgramOptions programOptions(const char* const* environment, const ConfigFile& config, std::ostream& warnings) {
  ProgramOptions options;
  options.terminal = environmentOf(environment);
  const TerminalEnvironment& found = options.terminal;
  for (const std::string& error : config.errors) warnings << error << '\n';

  options.modern = switchFromFile(options.modern, config, "modern", config.modern, warnings);
  options.history = switchFromFile(options.history, config, "history", config.history, warnings);
  options.title = switchFromFile(options.title, config, "title", config.title, warnings);

  Layered<int64_t> heap{options.heapBytes, std::to_string(kDefaultHeapKilobytes)};
  fromFile(heap, config, "heap", config.heap, heapBudgetFromKilobytes, kHeapKilobytes, warnings);
  fromEnvironment(heap, found, "CALCORRA_HEAP_KB", heapBudgetFromKilobytes, kHeapKilobytes, warnings);
  options.heapBytes = heap.value;

  Layered<AdapterKind> adapter{options.adapter, "vga"};
  fromFile(adapter, config, "adapter", config.adapter, adapterKindNamed, kAdapterName, warnings);
  fromEnvironment(adapter, found, "CALCORRA_ADAPTER", adapterKindNamed, kAdapterName, warnings);
  options.adapter = adapter.value;

  Layered<std::string> printer{options.printer, ""};
  fromFile(printer, config, "printer", config.printer, anyText, "", warnings);
  fromEnvironment(printer, found, "CALCORRA_PRINTER", anyText, "", warnings);
  options.printer = printer.value;

  options.graphPng = found.value("CALCORRA_GRAPH_PNG");
  if (options.history) options.historyFile = historyFilePath(found);
  return options;
}

ProgramOptions readProgramOptions(const char* const* environment, std::ostream& warnings) {
  std::string path = configFilePath(environmentOf(environment));
  std::optional<std::string> text = path.empty() ? std::nullopt : readConfigFile(path, warnings);
  return programOptions(environment, parseConfig(text.value_or(""), path), warnings);
}

}  // namespace calcorra
