/*
 * Turns a null-terminated environment array into ProgramOptions by first copying every entry into
 * options.terminal and then looking up the CALCORRA_ variables there. Heap size and adapter are
 * parsed, while the other two are taken as they stand.
 */
#include "shell/environment.h"

#include <ostream>

#include "formula/workspace.h"
#include "graph/graphics_modes.h"

namespace calcorra {

namespace {

void warn(std::ostream& warnings, std::string_view name, std::string_view value, std::string_view expected,
          std::string_view fallback) {
  warnings << "calcorra: " << name << "='" << value << "' is not " << expected << "; using " << fallback << '\n';
}

}  // namespace

ProgramOptions readProgramOptions(const char* const* environment, std::ostream& warnings) {
  ProgramOptions options;
  // A null environment pointer is accepted and gives an empty copy.
  for (const char* const* variable = environment; variable != nullptr && *variable != nullptr; ++variable)
    options.terminal.variables.emplace_back(*variable);
  const TerminalEnvironment& found = options.terminal;

  if (std::string_view heap = found.value("CALCORRA_HEAP_KB"); !heap.empty()) {
    // On a bad value the field is left untouched, so the value that ProgramOptions starts with
    // stands and the warning only names the default.
    if (std::optional<int64_t> bytes = heapBudgetFromKilobytes(heap))
      options.heapBytes = *bytes;
    else
      warn(warnings, "CALCORRA_HEAP_KB", heap, "a number of kilobytes from 1 to " + std::to_string(kMaxHeapKilobytes),
           std::to_string(kDefaultHeapKilobytes));
  }
  if (std::string_view adapter = found.value("CALCORRA_ADAPTER"); !adapter.empty()) {
    if (std::optional<AdapterKind> kind = adapterKindNamed(adapter))
      options.adapter = *kind;
    else
      warn(warnings, "CALCORRA_ADAPTER", adapter, "an adapter (see calcorra --help)", "vga");
  }
  options.graphPng = found.value("CALCORRA_GRAPH_PNG");
  options.printer = found.value("CALCORRA_PRINTER");
  return options;
}

}  // namespace calcorra
