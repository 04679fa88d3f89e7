/*
 * Edits one line of text held in a string with a separate cursor, getting keys and showing the
 * result through callbacks. editLine reads a key, passes it to applyEditKey and shows the line
 * again, until a key ends the edit. showInputLine draws the line into a pad and lets
 * inputViewOffset pick the columns shown.
 */
#include "shell/line_editor.h"

#include <algorithm>

#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "screen/text_screen.h"
#include "shell/shell_screen.h"

namespace calcorra {

// Cursor 75 gives 40, 114 gives 80, and from 194 on the computed 160 is cut to 126, which leaves
// columns 126 to 199 in view.
int16_t inputViewOffset(int16_t cursor) {
  if (cursor <= kVisibleInputColumns) return 0;
  int offset = 40 * ((cursor - kVisibleInputColumns) / 40 + 1);
  return int16_t(std::min(offset, 126));
}

bool applyEditKey(std::string& line, int16_t& cursor, int16_t key) {
  int16_t length = int16_t(line.size());
  switch (key) {
    case key::left:
      if (cursor > 0) --cursor;
      return false;
    case key::right:
      if (cursor < length) ++cursor;
      return false;
    case key::home:
      cursor = 0;
      return false;
    case key::end:
      cursor = length;
      return false;
    case key::del:
      if (cursor < length) line.erase(size_t(cursor), 1);
      return false;
    case key::backspace:
      if (cursor > 0) line.erase(size_t(--cursor), 1);
      return false;
    default:
      break;
  }
  // Codes above 255 that the switch does not list end the edit too.
  if (key < 32 || key > 255) return true;
  if (length < kMaxLineLength) line.insert(size_t(cursor++), 1, char(key));
  return false;
}

int16_t editLine(std::string& line, int16_t& cursor, bool cursorAtEnd, const KeyReader& readKey,
                 const LineShower& show) {
  if (line.size() > size_t(kMaxLineLength)) line.resize(kMaxLineLength);
  int16_t length = int16_t(line.size());
  if (!line.empty()) {
    cursor = cursorAtEnd ? length : std::clamp<int16_t>(cursor, 0, length);
  } else {
    // The cursor keeps its value for a line brought back later; the empty
    // line shows it at the start.
    show(line, 0);
    int16_t first = readKey();
    // Enter on an empty line therefore comes back as its own code, not as 0.
    if (first < 32) return first;
    line.assign(1, char(first));
    cursor = 1;
  }
  show(line, cursor);
  for (;;) {
    int16_t key = readKey();
    bool ended = applyEditKey(line, cursor, key);
    show(line, cursor);
    if (ended) return key == key::enter ? int16_t{0} : key;
  }
}

void showInputLine(TextScreen& screen, TextWindow& inputPad, uint8_t attribute,
                   const std::string& line, int16_t cursor) {
  setAttribute(screen, inputPad, attribute);
  // Erasing first keeps the tail of a longer earlier line from staying behind.
  eraseWindow(inputPad);
  writeTextAt(inputPad, 0, 0, line);
  moveCursor(inputPad, 0, cursor);
  int16_t offset = inputViewOffset(cursor);
  refreshPad(screen, inputPad, 0, offset, layout::inputRow, layout::inputLeft, layout::inputRow,
             layout::inputRight);
}

}  // namespace calcorra
