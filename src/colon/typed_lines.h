// Input lines as typing their bytes gives them: batch mode reads standard
// input this way, and :read a plain-text workspace, so that both rebuild
// the same workspace from the same file.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

#include "formula/user_interface.h"

namespace calcorra {

// What typing the bytes of one input line gives: the text, and the key
// that ended it.
struct TypedLine {
  std::string text;
  int16_t endKey = key::enter;
};

// Reads the next line as the line editor would take its bytes as keys:
// characters 32 to 255 are typed (once the line holds 200, ignored),
// Backspace (8, or 127 as terminals send it) removes the last one, and
// any other control character ends the line as its key would; what
// follows it is typed into the next line.  A line feed is Enter, and so is
// a carriage return, together with a line feed right after it.  NUL bytes,
// which no key types, are dropped.  Holds no more than the line keeps, so
// a line of any length costs no memory.  False at the end of the input.
bool readTypedLine(std::streambuf& bytes, TypedLine& line);

// The key that the next input line gives a prompt: its first byte, the
// rest of the line being skipped; Enter for an empty line or at the end of
// the input.
int16_t readLineKey(std::streambuf& bytes);

}  // namespace calcorra
