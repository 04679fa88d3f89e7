// What the colon words keep from line to line, and how they reach the user
// beyond the message line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "colon/history.h"
#include "colon/undo_store.h"

namespace calcorra {

// The full-screen program shows these on the screen; batch mode writes
// them to standard output.
class ColonHost {
 public:
  virtual ~ColonHost() = default;
  // A list of "lines" under "title", page by page, each waiting for a key.
  virtual void showList(std::string_view title, const std::vector<std::string>& lines) = 0;
  // Hands "value", the value of "label", on: to a clipboard, with a
  // message that says which way it went, or printed.
  virtual void yank(std::string_view label, std::string_view value) = 0;
  virtual void showHelp() = 0;     // as F1
  virtual void printReport() = 0;  // as F10
};

struct ColonState {
  UndoStore undo;
  History history;
  ColonHost* host = nullptr;  // set by the program before the first line
  // Modern mode (--modern, "modern = on", :modern): how a person types and
  // reads, never what a line means or batch mode writes.
  bool modern = false;
};

}  // namespace calcorra
