/*
 * Puts messages and work progress on the one message line and reads the keys that answer them.
 * Text shown here passes through showOnMessageLine, which erases the row first, so no tail of a
 * longer message remains. A message that waits then blocks in readKey, while long work only polls
 * for keys, and workEnded closes the work_ state that workGoesOn paces.
 */
#include "shell/screen_ui.h"

#include <string>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "shell/shell_screen.h"
#include "view/viewer_keys.h"

namespace calcorra {

namespace {

constexpr std::string_view kPressAnyKey = " <Press any key>";

}  // namespace

std::string shownMessageLine(int16_t number, int16_t formulaNumber, std::string_view text) {
  std::string line = messageLine(number, formulaNumber, "");  // at most 16 characters
  // With a 9-character prefix such as "[505:01] " the text gets 78 - 9 - 16 = 53 characters; a
  // 16-character prefix still leaves 46, so the unsigned subtraction cannot wrap.
  line += text.substr(0, layout::messageColumns - line.size() - kPressAnyKey.size());
  line += kPressAnyKey;
  return line;
}

void ScreenUi::showOnMessageLine(const std::string& line) {
  TextWindow& window = screen_.messageWindow;
  setAttribute(screen_.text, window, colourAttribute(settings_.clrmessf, settings_.clrmessb));
  eraseWindow(window);
  writeTextAt(window, 0, 0, std::string_view(line).substr(0, layout::messageColumns));
  refreshWindow(screen_.text, window);
}

int16_t ScreenUi::showMessage(int16_t number, int16_t formulaNumber, std::string_view text,
                              MessageKind kind) {
  if (kind == MessageKind::status) {
    showOnMessageLine(messageLine(number, formulaNumber, text));
    // No key is read here, so Enter is the result and dismissingKey_ keeps its earlier value.
    return key::enter;
  }
  showOnMessageLine(shownMessageLine(number, formulaNumber, text));
  int16_t pressed = readKey();
  bool handedOn = kind == MessageKind::notice && isCharacterKey(pressed);
  // Assigned after each message that waits, so a prompt's answer or a key such as Esc also clears
  // an older character.
  dismissingKey_ = handedOn ? std::optional<int16_t>(pressed) : std::nullopt;
  return pressed;
}

int16_t ScreenUi::readKey() { return calcorra::readKey(screen_.text); }

std::optional<int16_t> ScreenUi::pollKey() { return calcorra::pollKey(screen_.text); }

bool ScreenUi::workGoesOn(int done, int total) {
  return paceWork(
      work_, [this] { return pollKey(); },
      [&] {
        MessageText working = formatMessage(MessageId::working, done, total);
        int16_t formulaNumber = int16_t(ws_.currentFormula + 1);
        showOnMessageLine(messageLine(messageEntry(working.id).number, formulaNumber, working.text));
      });
}

void ScreenUi::workEnded() {
  if (endWork(work_)) dropTypeahead(screen_.text);
}

}  // namespace calcorra
