// What the program takes from its environment, its configuration file and
// its command line.  main reads them once and hands them down; the
// defaults are those of an empty environment without the file, so that
// nothing below main depends on the environment it happens to run in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

// CALCORRA_HEAP_KB: the memory budget in kilobytes.  The memory line's
// numbers are 32-bit, so the budget ends one byte below 2 GiB.
inline constexpr int64_t kDefaultHeapKilobytes = 2048;
inline constexpr int64_t kMaxHeapKilobytes = 2 * 1024 * 1024;
inline constexpr int64_t kMaxHeapBytes = kMaxHeapKilobytes * 1024 - 1;

// The display adapter (and monitor) that graphs imitate; CALCORRA_ADAPTER
// names them "vga", "vga-mono", "ega", "ega-mono", "ega-200", "cga",
// "hercules", "mda" and "none".
enum class AdapterKind : uint8_t { vga, vgaMono, ega, egaMono, ega200, cga, hercules, mda, none };

// The environment as the program found it, for what tells the kind of
// terminal (TERM, TMUX, COLORTERM, ...) and for libchafa's detection.
struct TerminalEnvironment {
  std::vector<std::string> variables;  // "NAME=value"

  // The value of "name"; empty when it is not set.
  std::string_view value(std::string_view name) const {
    for (std::string_view variable : variables)
      if (variable.size() > name.size() && variable.starts_with(name) && variable[name.size()] == '=')
        return variable.substr(name.size() + 1);
    return {};
  }
};

struct ProgramOptions {
  int64_t heapBytes = kDefaultHeapKilobytes * 1024;  // CALCORRA_HEAP_KB
  AdapterKind adapter = AdapterKind::vga;            // CALCORRA_ADAPTER
  std::string graphPng;  // CALCORRA_GRAPH_PNG: where graph frames go as PNG files; empty: shown
  std::string printer;   // CALCORRA_PRINTER: a file, or "|command"; empty: the file prn
  bool modern = false;   // --modern, modern = on: start in modern mode
  bool history = true;   // history = on: the full-screen program keeps its lines
  bool title = true;     // title = on, unless --no-title: the title screen is shown
  std::string historyFile;  // where the history is kept; empty: nowhere (history off, no home folder)
  TerminalEnvironment terminal;
};

}  // namespace calcorra
