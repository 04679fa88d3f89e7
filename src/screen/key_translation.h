// Keys as Calcorra's PC codes, whatever the terminal sends.
//
// curses decodes the escape sequences its terminal description knows (and
// those added with define_key, see kExtraKeySequences); the bytes of a
// UTF-8 character are put together here (utf8Input), so that a byte that
// is not UTF-8 loses only itself.  What the decoder gets is one input at a
// time: a character, or a curses key code.  The decoder turns
// them into the codes of the line editor's table: characters 1-255 as
// themselves (code page 437 beyond ASCII), function and cursor keys and
// Alt combinations as their negated PC scan codes.  Escape sequences that
// nobody knows are swallowed whole, so none of their bytes reaches the
// input line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace calcorra {

// One input from curses: a character (isKeyCode false, code its Unicode
// value) or a curses key code such as KEY_UP.
struct CursesInput {
  bool isKeyCode = false;
  int code = 0;
  bool operator==(const CursesInput&) const = default;
};

// An escape sequence that curses is told about where the terminal
// description lacks it, with the curses key code it stands for.
struct ExtraKeySequence {
  const char* sequence;
  int cursesKey;
};
std::span<const ExtraKeySequence> extraKeySequences();

// The PC code of curses key code "cursesKey"; none for keys without one.
std::optional<int16_t> translateKeyCode(int cursesKey);

// Whether "key" is one that only modern mode reads: the Ctrl cursor keys
// (Ctrl+Left -115, Ctrl+Right -116, Ctrl+Up -141, Ctrl+Down -145).  Every
// other reader drops them, as it drops the escape sequences it does not
// know.
bool isModernOnlyKey(int16_t key);

// The PC code of typed character "character": Enter as line feed or
// carriage return gives 13, Delete (127) gives Backspace 8, characters
// beyond ASCII their code page 437 code; none for characters that have no
// code (NUL, C1 controls, glyphs outside code page 437).
std::optional<int16_t> translateCharacter(int character);

// The next input when one follows at once; none when nothing came.
using InputSource = std::function<std::optional<CursesInput>()>;

// The next byte (0-255) or curses key code when one follows at once; none
// when nothing came.
using RawInputSource = std::function<std::optional<int>()>;

// The character of the UTF-8 sequence that begins with byte "lead", its
// further bytes read from "next".  A broken sequence gives character 0,
// which is no key, so that it is dropped: a byte that begins no character
// (Latin-1 text, a stray continuation byte), or a lead byte whose next
// input is no continuation byte (a key, another byte, nothing in time).
// That input goes to "putBack" to be read again, so the key after a
// broken character still works.
CursesInput utf8Input(uint8_t lead, const RawInputSource& next, const std::function<void(int)>& putBack);

// Decodes the key that begins with "first", reading the rest of an escape
// sequence or mouse report from "next"; the numeric keypad's application
// sequences give its characters.  An Esc followed at once by a character
// is Alt and that key: its negated PC scan code (Alt+A -30, Alt+1 -120),
// none for a key without one.  The Ctrl cursor keys give their PC codes,
// from a curses key or from ESC [ 1 ; 5 and the arrow's letter.  A lone
// Esc (nothing follows, or a control character or a curses key does) gives
// 27, and the input read ahead is left in "unread" for the next key.  None
// when the input is to be ignored.
std::optional<int16_t> decodeKey(CursesInput first, const InputSource& next,
                                 std::optional<CursesInput>& unread);

// ---- keys from the terminal's bytes, without curses ----

// The next byte from the terminal within "timeoutMs"; none on time-out.
using ByteSource = std::function<std::optional<uint8_t>(int timeoutMs)>;

// What lasts from one key to the next when keys are read from bytes.
struct ByteKeys {
  std::string readAhead;              // bytes read but not yet taken
  std::optional<CursesInput> unread;  // an input read ahead of its key
};

// The next key from "bytes", as the text screen would decode it: the bytes
// are made into inputs as curses makes them (UTF-8 characters, and the
// escape sequences of extraKeySequences as their curses keys) and decoded
// by decodeKey; input that it ignores is skipped, and so are the keys of
// isModernOnlyKey.  The first byte is
// waited for up to "timeoutMs", each further one up to "sequenceWaitMs".
// None on time-out.
std::optional<int16_t> readKeyFromBytes(ByteKeys& keys, const ByteSource& bytes, int timeoutMs,
                                        int sequenceWaitMs);

}  // namespace calcorra
