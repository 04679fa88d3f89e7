// Text pasted on the input line (the terminal's bracketed paste): each
// pasted line is typed as a whole, by the editor's rules, and ended by the
// key that ends it, as batch mode takes the lines of its input.  The first
// line goes on what is typed, at the cursor; every later one replaces the
// input line, so that a line kept after an error does not carry over.
// Text after the last line end stays typed on the line.  Pasted text
// never answers a message or a question: a paste goes on once the key
// that answers it is read, and an Esc read meanwhile stops it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace calcorra {

struct TextScreen;
struct Workspace;
class UserInterface;

// A paste being entered.
struct PasteRun {
  std::string keys;          // the key codes of its characters (TextScreen::pasted)
  size_t at = 0;             // the first one not yet typed
  bool lineEntered = false;  // a line of it was ended: the next one replaces the input line
  bool pending() const { return at < keys.size(); }
};

// Takes the screen's pasted text as a new paste; message 681 says when it
// was cut.
void beginPaste(PasteRun& paste, TextScreen& screen, UserInterface& ui, const Workspace& ws);

// Types the paste's next line into "line" at "cursor" and returns the key
// that ended it, as editLine hands it back (0 for Enter after text); none
// when nothing more of the paste is to be entered: its last text is typed
// on the line, or an Esc read since its last line stopped it, which
// message 680 says with the lines not entered.
std::optional<int16_t> nextPastedLine(PasteRun& paste, TextScreen& screen, UserInterface& ui,
                                      const Workspace& ws, std::string& line, int16_t& cursor);

// The lines of the paste not yet typed, text after the last line end
// counted as one.
int pastedLinesLeft(const PasteRun& paste);

}  // namespace calcorra
