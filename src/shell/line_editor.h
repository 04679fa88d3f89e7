// The line editor of the input line: the buffer rules, and one function
// that draws the line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace calcorra {

struct TextScreen;
struct TextWindow;

inline constexpr int kVisibleInputColumns = 74;

// The first pad column shown when the cursor is at "cursor": 0 up to 74,
// then in jumps of 40 so that the cursor stays among the 74 visible
// columns, at most 126.
int16_t inputViewOffset(int16_t cursor);

// Applies "key" to "line" with the cursor at "cursor": movement, Del,
// Backspace and insertion of the characters 32-255 (ignored once the line
// holds 200).  True when the key ends the edit: Enter and every other code
// below 32 or negative.
bool applyEditKey(std::string& line, int16_t& cursor, int16_t key);

using KeyReader = std::function<int16_t()>;
using LineShower = std::function<void(const std::string& line, int16_t cursor)>;

// editLine: edits "line" with keys from "readKey", showing it after every
// change.  The cursor starts at the end when "cursorAtEnd" is set, else
// where it was (at most the line's end).  On an empty line a first key
// below 32 is handed back at once.  Returns 0 when Enter ended a non-empty
// edit, otherwise the key that ended it.
int16_t editLine(std::string& line, int16_t& cursor, bool cursorAtEnd, const KeyReader& readKey,
                 const LineShower& show);

// Draws "line" into the input pad in "attribute" and shows the part that
// "cursor" needs at row 23, columns 5-78, with the terminal cursor at it.
void showInputLine(TextScreen& screen, TextWindow& inputPad, uint8_t attribute,
                   const std::string& line, int16_t cursor);

}  // namespace calcorra
