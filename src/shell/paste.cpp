/*
 * Types pasted text into the input line, one line per call. beginPaste takes the text from the
 * screen, and nextPastedLine then feeds its codes to the editor until one ends the line. PasteRun
 * carries the position from call to call.
 */
#include "shell/paste.h"

#include <algorithm>

#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "screen/text_screen.h"
#include "shell/line_editor.h"

namespace calcorra {

namespace {

// The cast matters where char is signed: byte 0xE9 would be negative there and count as a line
// end.
bool endsLine(char code) { return uint8_t(code) < 32 && code != key::backspace; }

// Drops the rest of the paste, saying how much of it that was.
void stopPaste(PasteRun& paste, UserInterface& ui, const Workspace& ws) {
  // Counted before the position jumps to the end, after which nothing is left to count.
  int left = pastedLinesLeft(paste);
  paste.at = paste.keys.size();
  showMessage(ui, ws, MessageId::pasteStopped, left);
}

}  // namespace

void beginPaste(PasteRun& paste, TextScreen& screen, UserInterface& ui, const Workspace& ws) {
  PastedText pasted = takePaste(screen);
  paste = PasteRun{std::move(pasted.keys)};
  // Cleared before the message, so that an Esc read earlier does not stop this paste.
  screen.escapeRead = false;
  if (pasted.cut) showMessage(ui, ws, MessageId::pasteCut, int(kMaxPastedBytes / 1024));
}

std::optional<int16_t> nextPastedLine(PasteRun& paste, TextScreen& screen, UserInterface& ui,
                                      const Workspace& ws, std::string& line, int16_t& cursor) {
  if (std::exchange(screen.escapeRead, false) && paste.pending()) stopPaste(paste, ui, ws);
  if (!paste.pending()) return std::nullopt;
  if (paste.lineEntered) line.clear();
  // An empty line keeps an old cursor (editLine).
  cursor = std::clamp<int16_t>(cursor, 0, int16_t(line.size()));
  while (paste.pending()) {
    int16_t code = int16_t(uint8_t(paste.keys[paste.at++]));
    if (applyEditKey(line, cursor, code)) {
      paste.lineEntered = true;
      return code == key::enter && !line.empty() ? int16_t{0} : code;
    }
  }
  return std::nullopt;
}

int pastedLinesLeft(const PasteRun& paste) {
  std::string_view rest = std::string_view(paste.keys).substr(std::min(paste.at, paste.keys.size()));
  int lines = int(std::count_if(rest.begin(), rest.end(), endsLine));
  // The keys a, Enter, b give one line end and one more for the unfinished b: 2.
  return lines + (!rest.empty() && !endsLine(rest.back()));
}

}  // namespace calcorra
