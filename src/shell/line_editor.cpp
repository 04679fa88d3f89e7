#include "shell/line_editor.h"

#include <algorithm>
#include <optional>

#include "colon/history.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "screen/text_screen.h"
#include "shell/completion.h"
#include "shell/shell_screen.h"
#include "view/viewer_keys.h"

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
  if (!isCharacterKey(key)) return true;
  if (length < kMaxLineLength) line.insert(size_t(cursor++), 1, char(key));
  return false;
}

namespace {

// The line cut to 200 characters, the cursor at its end or where it was.
void startEdit(std::string& line, int16_t& cursor, bool cursorAtEnd) {
  if (line.size() > size_t(kMaxLineLength)) line.resize(kMaxLineLength);
  int16_t length = int16_t(line.size());
  cursor = cursorAtEnd ? length : std::clamp<int16_t>(cursor, 0, length);
}

}  // namespace

int16_t editLine(std::string& line, int16_t& cursor, bool cursorAtEnd, const KeyReader& readKey,
                 const LineShower& show) {
  if (!line.empty()) {
    startEdit(line, cursor, cursorAtEnd);
  } else {
    // The cursor keeps its value for a line brought back later; the empty
    // line shows it at the start.
    show(line, 0);
    int16_t first = readKey();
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

// ====== MODERN MODE ======

namespace {

// The start of the word before "at": back over what is no word, then over
// the word.
int16_t wordBefore(const std::string& line, int16_t at) {
  while (at > 0 && !isNameCharacter(line[size_t(at - 1)])) --at;
  while (at > 0 && isNameCharacter(line[size_t(at - 1)])) --at;
  return at;
}

// The end of the word after "at": on over what is no word, then over the
// word.
int16_t wordAfter(const std::string& line, int16_t at) {
  int16_t length = int16_t(line.size());
  while (at < length && !isNameCharacter(line[size_t(at)])) ++at;
  while (at < length && isNameCharacter(line[size_t(at)])) ++at;
  return at;
}

// Deletes the characters from "from" to "to" into "killed"; the cursor
// goes to "from".
void killText(std::string& line, int16_t& cursor, std::string& killed, int16_t from, int16_t to) {
  if (from >= to) return;
  killed = line.substr(size_t(from), size_t(to - from));
  line.erase(size_t(from), size_t(to - from));
  cursor = from;
}

// Inserts "text" at the cursor, as much of it as the line has room for.
void insertText(std::string& line, int16_t& cursor, const std::string& text) {
  size_t room = size_t(kMaxLineLength) - std::min(line.size(), size_t(kMaxLineLength));
  std::string taken = text.substr(0, room);
  line.insert(size_t(cursor), taken);
  cursor = int16_t(cursor + int16_t(taken.size()));
}

}  // namespace

bool applyReadlineKey(std::string& line, int16_t& cursor, std::string& killed, int16_t key) {
  int16_t length = int16_t(line.size());
  switch (key) {
    case key::ctrlA: cursor = 0; return true;
    case key::ctrlE: cursor = length; return true;
    case key::ctrlB: applyEditKey(line, cursor, key::left); return true;
    case key::ctrlF: applyEditKey(line, cursor, key::right); return true;
    case key::ctrlD: applyEditKey(line, cursor, key::del); return true;
    case key::altB:
    case key::ctrlLeft: cursor = wordBefore(line, cursor); return true;
    case key::altF:
    case key::ctrlRight: cursor = wordAfter(line, cursor); return true;
    case key::ctrlK: killText(line, cursor, killed, cursor, length); return true;
    case key::ctrlU: killText(line, cursor, killed, 0, cursor); return true;
    case key::ctrlW: killText(line, cursor, killed, wordBefore(line, cursor), cursor); return true;
    case key::ctrlY: insertText(line, cursor, killed); return true;
    default: return false;
  }
}

namespace {

// Where Up and Down stand in the history: at one of its lines, or past the
// newest, at the line that was being typed.
struct Recall {
  size_t position;    // lines.size(): the typed line
  std::string typed;  // the line being typed when Up left it
};

// Puts "text" on the line (200 characters at most), the cursor at its end.
void takeLine(std::string& line, int16_t& cursor, const std::string& text) {
  line = text.substr(0, size_t(kMaxLineLength));
  cursor = int16_t(line.size());
}

// Up: the newest line before the one recalled that differs from "line".
void recallEarlier(const History& history, Recall& recall, std::string& line, int16_t& cursor) {
  size_t at = std::min(recall.position, history.lines.size());
  while (at > 0 && history.lines[at - 1] == line) --at;
  if (at == 0) return;
  if (recall.position >= history.lines.size()) recall.typed = line;
  recall.position = at - 1;
  takeLine(line, cursor, history.lines[recall.position]);
}

// Down: the next newer line that differs from "line", past the newest the
// typed line.
void recallLater(const History& history, Recall& recall, std::string& line, int16_t& cursor) {
  size_t newest = history.lines.size();
  if (recall.position >= newest) return;
  size_t at = recall.position + 1;
  while (at < newest && history.lines[at] == line) ++at;
  recall.position = at;
  takeLine(line, cursor, at == newest ? recall.typed : history.lines[at]);
}

// ---- Ctrl-R ----

constexpr std::string_view kSearchPrompt = "(search) '";

// The newest line before "before" that holds "text"; none for an empty text.
std::optional<size_t> findEarlier(const History& history, const std::string& text, size_t before) {
  if (text.empty()) return std::nullopt;
  for (size_t at = std::min(before, history.lines.size()); at > 0; --at)
    if (history.lines[at - 1].find(text) != std::string::npos) return at - 1;
  return std::nullopt;
}

// What the input line shows while searching, with the cursor after the text.
void showSearch(const LineShower& show, const std::string& text, const std::string& match) {
  std::string shown = std::string(kSearchPrompt) + text + "': " + match;
  show(shown.substr(0, size_t(kMaxLineLength)), int16_t(std::min(kSearchPrompt.size() + text.size(), size_t(kMaxLineLength))));
}

// Searches the history from the newest line back as the text is typed.
// Returns the key that ended the search for the editor to act on, after
// the match (if any) was put on the line; none when the search was given
// up (Esc, Ctrl-G, or Enter without a match), the line as it was.
std::optional<int16_t> searchHistory(const History& history, std::string& line, int16_t& cursor,
                                     const KeyReader& readKey, const LineShower& show) {
  std::string text;
  std::optional<size_t> match;
  for (;;) {
    showSearch(show, text, match ? history.lines[*match] : "");
    int16_t key = readKey();
    if (key == key::ctrlR) {
      if (std::optional<size_t> earlier = findEarlier(history, text, match.value_or(history.lines.size())))
        match = earlier;
    } else if (isCharacterKey(key) && text.size() < size_t(kMaxLineLength)) {
      text += char(key);
      match = findEarlier(history, text, match ? *match + 1 : history.lines.size());
    } else if (key == key::backspace) {
      if (!text.empty()) text.pop_back();
      match = findEarlier(history, text, history.lines.size());
    } else if (key == key::escape || key == key::ctrlG || (key == key::enter && !match)) {
      return std::nullopt;
    } else if (!isCharacterKey(key)) {
      if (match) takeLine(line, cursor, history.lines[*match]);
      return key;
    }
  }
}

// ---- Tab ----

// The names of "texts" as the message row lists them, in "room" columns:
// as many whole ones as fit, then "..." when some are left out.
std::string listNames(const std::vector<std::string>& texts, size_t room) {
  std::string list;
  for (size_t k = 0; k < texts.size(); ++k) {
    std::string name = texts[k].back() == ' ' ? texts[k].substr(0, texts[k].size() - 1) : texts[k];
    std::string added = (list.empty() ? "" : " ") + name;
    bool last = k + 1 == texts.size();
    if (list.size() + added.size() + (last ? 0 : 4) > room) return list + " ...";
    list += added;
  }
  return list;
}

// "message" as the message row shows it, numbered for the current formula.
std::string messageRowText(const Workspace& ws, const MessageText& message) {
  return messageLine(messageEntry(message.id).number, int16_t(ws.currentFormula + 1), message.text);
}

// Completes the name before the cursor; returns the list for the message
// row when a second Tab in a row leaves several completions, else "".
std::string completeName(const Workspace& ws, std::string& line, int16_t& cursor, bool secondTab) {
  Completion completion = completionsAt(ws, line, cursor);
  if (completion.texts.empty()) return "";
  std::string common = commonBeginning(completion.texts);
  if (common.ends_with('(') && size_t(cursor) < line.size() && line[size_t(cursor)] == '(') common.pop_back();
  size_t typed = size_t(cursor - completion.wordStart);
  if (common.size() > typed) insertText(line, cursor, common.substr(typed));
  if (completion.texts.size() == 1 || !secondTab) return "";
  size_t prefix = messageRowText(ws, formatMessage(MessageId::completionNames, std::string())).size();
  std::string names = listNames(completion.texts, size_t(layout::messageColumns) - prefix);
  return messageRowText(ws, formatMessage(MessageId::completionNames, names));
}

// The message row while editing: the usage of the call the cursor is in.
std::string usageHint(const Workspace& ws, const std::string& line, int16_t cursor) {
  std::string usage = callUsageAt(ws, line, cursor);
  return usage.empty() ? "" : messageRowText(ws, formatMessage(MessageId::callUsage, usage));
}

// One edit in modern mode: the line, where recall stands, and what the
// message row shows.
struct ModernEdit {
  std::string& line;
  int16_t& cursor;
  ModernEditing& editing;
  Recall recall;
  std::string listing;     // the Tab list shown until the next key
  std::string shownHint;   // what the message row shows now
  bool tabBefore = false;  // the key before was Tab
};

// Acts on "key"; returns the key that ends the edit, if one does.
std::optional<int16_t> applyModernKey(ModernEdit& e, int16_t key, const KeyReader& readKey,
                                      const LineShower& show) {
  bool tab = key == key::tab;
  e.listing.clear();
  if (key == key::ctrlR) {
    std::optional<int16_t> ending = searchHistory(e.editing.history, e.line, e.cursor, readKey, show);
    return ending ? applyModernKey(e, *ending, readKey, show) : std::nullopt;
  }
  if (key == key::up) recallEarlier(e.editing.history, e.recall, e.line, e.cursor);
  else if (key == key::down) recallLater(e.editing.history, e.recall, e.line, e.cursor);
  else if (tab) e.listing = completeName(e.editing.ws, e.line, e.cursor, e.tabBefore);
  else if (!applyReadlineKey(e.line, e.cursor, e.editing.killed, key) && applyEditKey(e.line, e.cursor, key))
    return key;
  e.tabBefore = tab;
  return std::nullopt;
}

// Shows "wanted" on the message row unless it is there already.
void updateHint(ModernEdit& e, const std::string& wanted, const HintShower& hint) {
  if (wanted == e.shownHint) return;
  e.shownHint = wanted;
  hint(wanted);
}

}  // namespace

int16_t editModernLine(std::string& line, int16_t& cursor, bool cursorAtEnd, ModernEditing& editing,
                       const KeyReader& readKey, const LineShower& show, const HintShower& hint) {
  startEdit(line, cursor, cursorAtEnd);
  ModernEdit e{line, cursor, editing, {editing.history.lines.size(), {}}, {}, {}, false};
  std::optional<int16_t> ending;
  while (!ending) {
    updateHint(e, e.listing.empty() ? usageHint(editing.ws, line, cursor) : e.listing, hint);
    show(line, cursor);
    ending = applyModernKey(e, readKey(), readKey, show);
  }
  updateHint(e, "", hint);
  show(line, cursor);
  return *ending == key::enter && !line.empty() ? int16_t{0} : *ending;
}

// ====== DRAWING ======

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

void showEditorHint(ShellScreen& screen, const Settings& settings, const std::string& text) {
  if (text.empty()) {
    stagePad(screen.text, screen.text.frame, layout::messageRow, 0, layout::messageRow, 0, layout::messageRow,
             kScreenColumns - 1);
    return;
  }
  TextWindow& window = screen.messageWindow;
  setAttribute(screen.text, window, colourAttribute(settings.clrmessf, settings.clrmessb));
  eraseWindow(window);
  writeTextAt(window, 0, 0, std::string_view(text).substr(0, layout::messageColumns));
  stageWindow(screen.text, window);
}

}  // namespace calcorra
