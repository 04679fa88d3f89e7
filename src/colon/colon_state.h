// What the colon words keep from line to line, and how they reach the user
// beyond the message line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colon/history.h"
#include "colon/plain_text.h"
#include "colon/undo_store.h"
#include "colon/what_if_table.h"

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
  virtual void showHelp() = 0;       // as F1
  virtual void showFunctions() = 0;  // as F2
  virtual void showSettings() = 0;   // as F3
  virtual void printReport() = 0;    // as F10
  // The messages of the lines that were read from a file, after the
  // reading: one list under "title", or each as any other message.
  virtual void showLineMessages(std::string_view title, const std::vector<LineMessage>& messages) = 0;

  // :edit's editor: the words of the command that edits a file ($VISUAL,
  // else $EDITOR, else vi, split at blanks), the file's name to follow
  // them; and the folder for temporary files ($TMPDIR, else /tmp).  None
  // without a terminal to lend it (batch mode).
  struct Editor {
    std::vector<std::string> words;
    std::string temporaryFolder;
  };
  virtual std::optional<Editor> editor() const { return std::nullopt; }
  // Runs "words" (a program on PATH and its arguments, without a shell)
  // with the terminal lent to it, and gives the screen back after; its
  // exit status (128 + the signal that ended it), or none when it could
  // not be started.
  virtual std::optional<int> runOnTerminal(const std::vector<std::string>& /*words*/) { return std::nullopt; }
};

// What the shell lends the colon words that type lines of their own.
struct ShellLines {
  LineTyper type;  // through the command words and the formula language
  CommandTest isCommand = nullptr;
};

struct ColonState {
  UndoStore undo;
  History history;
  CommentStore comments;
  std::optional<WhatIfTable> lastTable;  // the table of the line before, for :export
  ShellLines lines;                      // set by the shell before each line
  ColonHost* host = nullptr;             // set by the program before the first line
  // Modern mode (--modern, "modern = on", :modern): how a person types and
  // reads, never what a line means or batch mode writes.
  bool modern = false;
};

}  // namespace calcorra
