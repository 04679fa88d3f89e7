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

// ---- modern mode ----

struct History;
struct Workspace;

// Applies one of modern mode's readline keys to "line" with the cursor at
// "cursor": Ctrl-A and Ctrl-E to the start and the end, Ctrl-B and Ctrl-F a
// character back and forward, Alt-B, Ctrl-Left, Alt-F and Ctrl-Right a word
// (letters, digits and "_") back and forward, Ctrl-D deletes the character
// under the cursor; Ctrl-K, Ctrl-U and Ctrl-W delete to the end, to the
// start and the word before the cursor into "killed" (unless nothing was
// deleted), and Ctrl-Y puts "killed" back at the cursor, as much of it as
// the 200 characters leave room for.  False for any other key.
bool applyReadlineKey(std::string& line, int16_t& cursor, std::string& killed, int16_t key);

// What modern mode's editor works with beyond the line.
struct ModernEditing {
  const History& history;  // Up and Down recall its lines, Ctrl-R searches them
  const Workspace& ws;     // the names Tab completes, the functions whose usage shows
  std::string& killed;     // the kill buffer, kept from line to line
};

// Shows "text" on the message row, or what the frame has there for "".
using HintShower = std::function<void(const std::string& text)>;

// editLine as modern mode has it.  Every key goes through the key loop,
// on an empty line as well: the readline keys (applyReadlineKey) and the
// keys of applyEditKey; Up and Down step through the history's lines,
// Down past the newest brings back the line that was being typed; Ctrl-R
// searches the history backwards as the search text is typed, shown on the
// input line as "(search) 'text': match" (Ctrl-R again: an earlier match;
// Enter takes the match and ends the edit with it; Esc or Ctrl-G goes back
// to the line as it was; any other key takes the match for editing and
// acts on it).  Tab completes the name before the cursor (completionsAt):
// the one completion, else as far as all of them agree; a second Tab in a
// row lists them on the message row.  While the cursor stands in a call's
// brackets, the function's usage shows there.  Enter, Esc, the function
// keys, PgUp, PgDn, Ctrl-Up, Ctrl-Down and the control keys without a
// meaning here end the edit, as in editLine.
int16_t editModernLine(std::string& line, int16_t& cursor, bool cursorAtEnd, ModernEditing& editing,
                       const KeyReader& readKey, const LineShower& show, const HintShower& hint);

// ---- drawing ----

// Draws "line" into the input pad in "attribute" and shows the part that
// "cursor" needs at row 23, columns 5-78, with the terminal cursor at it.
void showInputLine(TextScreen& screen, TextWindow& inputPad, uint8_t attribute,
                   const std::string& line, int16_t cursor);

struct ShellScreen;
struct Settings;

// Shows "text" on the message row in the message colours, cut to its 78
// columns; "" shows the frame's row there again (memory line and legend).
void showEditorHint(ShellScreen& screen, const Settings& settings, const std::string& text);

}  // namespace calcorra
