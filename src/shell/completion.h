// Tab completion on modern mode's input line, and the usage of the function
// whose call is being typed.  Plain text work: the editor shows the results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;

// A letter, a digit or "_": what names are made of, and the words that
// the editor's word keys move over.
bool isNameCharacter(char c);

// What the name before the cursor may become.
struct Completion {
  int16_t wordStart = 0;           // where that name begins in the line
  std::vector<std::string> texts;  // the whole texts it may become, sorted, each once
};

// The completions of the name that ends at "cursor" in "line": right after
// a ":" that begins the line the colon words (the empty name too);
// elsewhere the variables, the custom and internal functions (with their
// "(") and, for the line's first word, the command words (as their table
// has them, "graph " with its blank).  None for an empty name there.
Completion completionsAt(const Workspace& ws, std::string_view line, int16_t cursor);

// The longest beginning that all of "texts" share.
std::string commonBeginning(const std::vector<std::string>& texts);

// The usage of the function whose argument list "cursor" stands in (the
// innermost "(" before it that no ")" closes, after a function's name):
// an internal function's name and usage as the internal functions screen
// lists them, "pmt(amt,int,# of pmts)"; a custom function's name and
// parameters, "f(a, b)".  "" anywhere else.
std::string callUsageAt(const Workspace& ws, std::string_view line, int16_t cursor);

}  // namespace calcorra
