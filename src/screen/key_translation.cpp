#include "screen/key_translation.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "formula/user_interface.h"
#include "screen/cp437.h"

namespace calcorra {

namespace {

constexpr int kEscape = 27;
constexpr int kLongestSequence = 64;  // inputs of a sequence before it is given up

struct KeyCode {
  int cursesKey;
  int16_t pcCode;
};

// Function and cursor keys: the PC scan codes, negated, and the Find and
// Select keys that some terminals send for Home and End.  The keypad's
// corner and centre keys come as curses keys only in the keypad's
// application mode, where they are its digits.
constexpr std::array<KeyCode, 32> kKeyCodes{{
    {KEY_F0 + 1, -59}, {KEY_F0 + 2, -60}, {KEY_F0 + 3, -61}, {KEY_F0 + 4, -62},
    {KEY_F0 + 5, -63}, {KEY_F0 + 6, -64}, {KEY_F0 + 7, -65}, {KEY_F0 + 8, -66},
    {KEY_F0 + 9, -67}, {KEY_F0 + 10, -68}, {KEY_F0 + 11, -133}, {KEY_F0 + 12, -134},
    {KEY_HOME, -71}, {KEY_UP, -72}, {KEY_PPAGE, -73}, {KEY_LEFT, -75},
    {KEY_RIGHT, -77}, {KEY_END, -79}, {KEY_DOWN, -80}, {KEY_NPAGE, -81},
    {KEY_IC, -82}, {KEY_DC, -83}, {KEY_BTAB, -15},
    {KEY_A1, '7'}, {KEY_A3, '9'}, {KEY_B2, '5'}, {KEY_C1, '1'}, {KEY_C3, '3'},
    {KEY_FIND, -71}, {KEY_SELECT, -79},
    {KEY_BACKSPACE, 8}, {KEY_ENTER, 13},
}};

// Sequences of xterm, the Linux console, rxvt and tmux that terminal
// descriptions often lack (xterm's, inside tmux, has no ESC[1~ Home, and
// none has the keypad's Enter).
constexpr std::array<ExtraKeySequence, 45> kExtraKeySequences{{
    {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033OH", KEY_HOME}, {"\033OF", KEY_END},
    {"\033[H", KEY_HOME}, {"\033[F", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
    {"\033OM", KEY_ENTER},
    {"\033[A", KEY_UP}, {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP}, {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
    {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC}, {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F0 + 1}, {"\033OQ", KEY_F0 + 2}, {"\033OR", KEY_F0 + 3}, {"\033OS", KEY_F0 + 4},
    {"\033[11~", KEY_F0 + 1}, {"\033[12~", KEY_F0 + 2}, {"\033[13~", KEY_F0 + 3},
    {"\033[14~", KEY_F0 + 4}, {"\033[15~", KEY_F0 + 5},
    {"\033[[A", KEY_F0 + 1}, {"\033[[B", KEY_F0 + 2}, {"\033[[C", KEY_F0 + 3},
    {"\033[[D", KEY_F0 + 4}, {"\033[[E", KEY_F0 + 5},
    {"\033[17~", KEY_F0 + 6}, {"\033[18~", KEY_F0 + 7}, {"\033[19~", KEY_F0 + 8},
    {"\033[20~", KEY_F0 + 9}, {"\033[21~", KEY_F0 + 10}, {"\033[23~", KEY_F0 + 11},
    {"\033[24~", KEY_F0 + 12},
    {"\033[Z", KEY_BTAB}, {"\033[E", KEY_B2}, {"\033OE", KEY_B2},
}};

// The characters of the numeric keypad in its application mode (ESC O and
// a letter) that terminal descriptions leave out.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=";

// The Ctrl cursor keys: what follows ESC [ when xterm sends them, and the
// names of terminal descriptions for them, whose curses keys have no fixed
// codes.  Only modern mode reads them (isModernOnlyKey).
struct CtrlArrow {
  std::string_view sequenceTail;
  std::string_view capability;
  int16_t pcCode;
};
constexpr std::array<CtrlArrow, 4> kCtrlArrows{{
    {"1;5A", "kUP5", key::ctrlUp},
    {"1;5B", "kDN5", key::ctrlDown},
    {"1;5C", "kRIT5", key::ctrlRight},
    {"1;5D", "kLFT5", key::ctrlLeft},
}};

// The Ctrl cursor key of the curses key "cursesKey", by the name that the
// terminal description gives it.
std::optional<int16_t> ctrlArrowOfCursesKey(int cursesKey) {
  const char* name = cursesKey > KEY_MAX ? keyname(cursesKey) : nullptr;
  if (name == nullptr) return std::nullopt;
  for (const CtrlArrow& arrow : kCtrlArrows)
    if (arrow.capability == name) return arrow.pcCode;
  return std::nullopt;
}

// The Ctrl cursor key of the control sequence ESC [ "tail".
std::optional<int16_t> ctrlArrowOfSequence(std::string_view tail) {
  for (const CtrlArrow& arrow : kCtrlArrows)
    if (arrow.sequenceTail == tail) return arrow.pcCode;
  return std::nullopt;
}

// Alt and a key: the PC keyboard's scan codes, row by row from the code of
// the row's first key.  Shifted letters have the scan code of their key.
struct AltRow {
  std::string_view keys;
  int16_t firstScanCode;
};
constexpr std::array<AltRow, 4> kAltRows{{
    {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890-=", 120},
}};

// The key of Alt and "character": its negated scan code, none for a
// character whose key has none.
std::optional<int16_t> altKey(int character) {
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  for (const AltRow& row : kAltRows) {
    size_t at = character < 0x80 ? row.keys.find(char(character)) : std::string_view::npos;
    if (at != std::string_view::npos) return int16_t(-(row.firstScanCode + int(at)));
  }
  return std::nullopt;
}

// What terminals send for Alt and a key: Esc and the key's character.
bool isAltCharacter(const std::optional<CursesInput>& input) {
  return input && !input->isKeyCode && input->code >= 0x20 && input->code != 0x7F;
}

bool isCharacter(const std::optional<CursesInput>& input, int character) {
  return input && !input->isKeyCode && input->code == character;
}

// Reads and drops "count" inputs, as many as come.
void dropInputs(const InputSource& next, int count) {
  for (int i = 0; i < count && next(); ++i) {
  }
}

// Swallows the rest of a control sequence after ESC [: parameter and
// intermediate bytes up to the final byte; ESC [ [ x of the Linux console
// and the three bytes of an X10 mouse report as well.  Returns the
// parameter, intermediate and final bytes of a whole sequence, "" for
// the others.  An input that cannot belong to the sequence is left in
// "unread".
std::string swallowControlSequence(const InputSource& next, std::optional<CursesInput>& unread) {
  std::string tail;
  for (int count = 0; count < kLongestSequence; ++count) {
    std::optional<CursesInput> input = next();
    if (!input) return "";
    int code = input->code;
    if (input->isKeyCode || code < 0x20 || code > 0x7E) {
      unread = input;
      return "";
    }
    if (count == 0 && (code == '[' || code == 'M')) {
      dropInputs(next, code == '[' ? 1 : 3);
      return "";
    }
    tail += char(code);
    if (code >= 0x40) return tail;  // the final byte
  }
  return "";
}

// What follows an Esc that curses did not decode: a control sequence to
// swallow (unless it is a Ctrl cursor key), an SS3 key (the keypad's characters), a character that makes it
// an Alt key, or nothing of the kind (nothing at all, a control character,
// a curses key), so that the Esc is a key of its own.
std::optional<int16_t> decodeAfterEscape(const InputSource& next, std::optional<CursesInput>& unread) {
  std::optional<CursesInput> following = next();
  if (isCharacter(following, '[')) return ctrlArrowOfSequence(swallowControlSequence(next, unread));
  if (!isAltCharacter(following)) {
    unread = following;
    return int16_t{kEscape};
  }
  if (!isCharacter(following, 'O')) return altKey(following->code);
  std::optional<CursesInput> final = next();
  if (!final || final->isKeyCode) {  // Alt+O
    unread = final;
    return altKey('o');
  }
  size_t keypad = final->code < 0x80 ? kKeypadFinals.find(char(final->code)) : std::string_view::npos;
  if (keypad == std::string_view::npos) return std::nullopt;
  return int16_t(kKeypadCharacters[keypad]);
}

// ---- inputs from bytes ----

std::optional<uint8_t> takeByte(ByteKeys& keys, const ByteSource& bytes, int timeoutMs) {
  if (keys.readAhead.empty()) return bytes(timeoutMs);
  uint8_t byte = uint8_t(keys.readAhead.front());
  keys.readAhead.erase(0, 1);
  return byte;
}

bool beginsKnownSequence(std::string_view read) {
  for (const ExtraKeySequence& extra : kExtraKeySequences)
    if (std::string_view(extra.sequence).starts_with(read)) return true;
  return false;
}

std::optional<int> knownSequenceKey(std::string_view read) {
  for (const ExtraKeySequence& extra : kExtraKeySequences)
    if (read == extra.sequence) return extra.cursesKey;
  return std::nullopt;
}

// After an Esc byte, as curses reads it: the bytes that go on a known
// sequence are read, and the whole sequence is its curses key; anything
// else is the Esc, with the bytes after it left to be read again.
CursesInput inputAfterEscape(ByteKeys& keys, const ByteSource& bytes, int waitMs) {
  std::string read(1, char(kEscape));
  while (beginsKnownSequence(read)) {
    if (std::optional<int> cursesKey = knownSequenceKey(read)) return {true, *cursesKey};
    std::optional<uint8_t> byte = takeByte(keys, bytes, waitMs);
    if (!byte) break;
    read += char(*byte);
  }
  keys.readAhead.insert(0, read, 1);
  return {false, kEscape};
}

std::optional<CursesInput> nextInputFromBytes(ByteKeys& keys, const ByteSource& bytes, int timeoutMs,
                                              int waitMs) {
  if (keys.unread) return std::exchange(keys.unread, std::nullopt);
  std::optional<uint8_t> first = takeByte(keys, bytes, timeoutMs);
  if (!first) return std::nullopt;
  if (*first == kEscape) return inputAfterEscape(keys, bytes, waitMs);
  RawInputSource next = [&]() -> std::optional<int> { return takeByte(keys, bytes, waitMs); };
  return utf8Input(*first, next, [&keys](int byte) { keys.readAhead.insert(0, 1, char(byte)); });
}

}  // namespace

std::span<const ExtraKeySequence> extraKeySequences() { return kExtraKeySequences; }

std::optional<int16_t> translateKeyCode(int cursesKey) {
  for (const KeyCode& entry : kKeyCodes)
    if (entry.cursesKey == cursesKey) return entry.pcCode;
  return ctrlArrowOfCursesKey(cursesKey);
}

bool isModernOnlyKey(int16_t key) {
  for (const CtrlArrow& arrow : kCtrlArrows)
    if (arrow.pcCode == key) return true;
  return false;
}

std::optional<int16_t> translateCharacter(int character) {
  if (character == '\n' || character == '\r') return int16_t{13};
  if (character == 127) return int16_t{8};
  if (character >= 1 && character < 127) return static_cast<int16_t>(character);
  if (character >= 128) {
    if (std::optional<uint8_t> code = unicodeToCp437(static_cast<char32_t>(character)))
      return static_cast<int16_t>(*code);
  }
  return std::nullopt;
}

CursesInput utf8Input(uint8_t lead, const RawInputSource& next, const std::function<void(int)>& putBack) {
  constexpr CursesInput kBroken{false, 0};
  if (lead < 0x80) return {false, lead};
  if (lead < 0xC0 || lead >= 0xF8) return kBroken;
  int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  int code = lead & (0x3F >> following);
  for (int i = 0; i < following; ++i) {
    std::optional<int> input = next();
    if (!input) return kBroken;
    if (*input > 0xFF || (*input & 0xC0) != 0x80) {  // a key, or a byte that goes on no character
      putBack(*input);
      return kBroken;
    }
    code = code << 6 | (*input & 0x3F);
  }
  return {false, code};
}

std::optional<int16_t> decodeKey(CursesInput first, const InputSource& next,
                                 std::optional<CursesInput>& unread) {
  if (first.isKeyCode) {
    if (first.code == KEY_MOUSE) {
      dropInputs(next, 3);  // the report's button and position bytes
      return std::nullopt;
    }
    return translateKeyCode(first.code);
  }
  if (first.code != kEscape) return translateCharacter(first.code);
  return decodeAfterEscape(next, unread);
}

std::optional<int16_t> readKeyFromBytes(ByteKeys& keys, const ByteSource& bytes, int timeoutMs,
                                        int sequenceWaitMs) {
  InputSource next = [&] { return nextInputFromBytes(keys, bytes, sequenceWaitMs, sequenceWaitMs); };
  for (;;) {
    std::optional<CursesInput> input = nextInputFromBytes(keys, bytes, timeoutMs, sequenceWaitMs);
    if (!input) return std::nullopt;
    std::optional<int16_t> key = decodeKey(*input, next, keys.unread);
    if (key && !isModernOnlyKey(*key)) return key;
  }
}

}  // namespace calcorra
