#include "colon/typed_lines.h"

#include "formula/workspace.h"

namespace calcorra {

namespace {

constexpr int kEndOfInput = std::char_traits<char>::eof();

// Whether "byte" ends an input line; a line feed right after a carriage
// return belongs to it.
bool endsLine(std::streambuf& bytes, int byte) {
  if (byte == '\r' && bytes.sgetc() == '\n') bytes.sbumpc();
  return byte == '\n' || byte == '\r';
}

}  // namespace

bool readTypedLine(std::streambuf& bytes, TypedLine& line) {
  line.text.clear();
  bool keyRead = false;  // on an empty line, a first control key is handed back at once
  for (;;) {
    int next = bytes.sbumpc();
    if (next == kEndOfInput || endsLine(bytes, next)) {
      line.endKey = key::enter;
      return next != kEndOfInput || keyRead;
    }
    if (next == 0) continue;
    int16_t code = next == 127 ? key::backspace : int16_t(next);
    bool firstKey = !keyRead;
    keyRead = true;
    if (code == key::backspace && !firstKey) {
      if (!line.text.empty()) line.text.pop_back();
    } else if (code < 32) {
      line.endKey = code;
      return true;
    } else if (line.text.size() < size_t(kMaxLineLength)) {
      line.text += char(code);
    }
  }
}

int16_t readLineKey(std::streambuf& bytes) {
  int first = bytes.sbumpc();
  if (first == kEndOfInput || endsLine(bytes, first)) return key::enter;
  for (int next = bytes.sbumpc(); next != kEndOfInput && !endsLine(bytes, next);) next = bytes.sbumpc();
  return int16_t(first);
}

}  // namespace calcorra
