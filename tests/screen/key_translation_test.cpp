// Keys as PC codes: curses key codes, typed characters, and the escape
// sequences and mouse reports that must not reach the input line.
#include "screen/key_translation.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace calcorra {
namespace {

CursesInput character(int code) { return {false, code}; }
CursesInput keyCode(int code) { return {true, code}; }

// Decodes keys from a script of inputs, as the terminal delivers them.
struct Script {
  std::deque<CursesInput> inputs;
  std::optional<CursesInput> unread;

  explicit Script(std::initializer_list<CursesInput> list) : inputs(list) {}
  Script(const char* bytes) {
    for (const char* at = bytes; *at != '\0'; ++at) inputs.push_back(character(uint8_t(*at)));
  }

  std::optional<CursesInput> next() {
    if (unread) return std::exchange(unread, std::nullopt);
    if (inputs.empty()) return std::nullopt;
    CursesInput input = inputs.front();
    inputs.pop_front();
    return input;
  }

  // The keys of the whole script; ignored input gives no key.
  std::vector<int> keys() {
    std::vector<int> result;
    InputSource source = [this] {
      if (inputs.empty()) return std::optional<CursesInput>();
      CursesInput input = inputs.front();
      inputs.pop_front();
      return std::optional<CursesInput>(input);
    };
    while (std::optional<CursesInput> first = next())
      if (std::optional<int16_t> key = decodeKey(*first, source, unread)) result.push_back(*key);
    return result;
  }
};

TEST(KeyTranslation, FunctionAndCursorKeys) {
  struct Case {
    int cursesKey;
    int pcCode;
  };
  const Case cases[] = {
      {KEY_F(1), -59},      {KEY_F(2), -60},     {KEY_F(3), -61},  {KEY_F(4), -62},
      {KEY_F(5), -63},      {KEY_F(10), -68},    {KEY_HOME, -71},  {KEY_UP, -72},
      {KEY_PPAGE, -73},     {KEY_LEFT, -75},     {KEY_RIGHT, -77}, {KEY_END, -79},
      {KEY_DOWN, -80},      {KEY_NPAGE, -81},    {KEY_DC, -83},    {KEY_BACKSPACE, 8},
      {KEY_ENTER, 13},      {KEY_FIND, -71},     {KEY_SELECT, -79},
      // The keypad's corners and centre in application mode: its digits.
      {KEY_A1, '7'},        {KEY_A3, '9'},       {KEY_B2, '5'},    {KEY_C1, '1'},
      {KEY_C3, '3'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Script({keyCode(c.cursesKey)}).keys(), std::vector<int>{c.pcCode}) << keyname(c.cursesKey);
  EXPECT_TRUE(Script({keyCode(KEY_F(20))}).keys().empty());  // shifted F8: no meaning
}

TEST(KeyTranslation, TypedCharacters) {
  struct Case {
    int character;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {'a', {'a'}},   {' ', {' '}},  {'\n', {13}},   {'\r', {13}}, {127, {8}},
      {8, {8}},       {9, {9}},      {1, {1}},       {0, {}},      {0xE9, {0x82}},  // é
      {0x3C0, {0xE3}},                                                        // π
      {0x20AC, {}},                                                           // €
      {0x85, {}},                                                             // a C1 control
  };
  for (const Case& c : cases) EXPECT_EQ(Script({character(c.character)}).keys(), c.keys) << c.character;
}

TEST(KeyTranslation, EscAloneOrBeforeAControlOrACursesKey) {
  EXPECT_EQ(Script("\033").keys(), std::vector<int>{27});
  EXPECT_EQ(Script("\033\033").keys(), (std::vector<int>{27, 27}));
  EXPECT_EQ(Script("\033\r").keys(), (std::vector<int>{27, 13}));
  EXPECT_EQ(Script({character(27), keyCode(KEY_UP)}).keys(), (std::vector<int>{27, -72}));
}

// Terminals send Alt and a key as Esc and the key's character: one key,
// the negated scan code of the PC key, never an Esc and a character.
TEST(KeyTranslation, AltKeysAreTheirScanCodes) {
  struct Case {
    const char* bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      // The letter rows start at scan codes 16 (Q), 30 (A) and 44 (Z).
      {"\033q", {-16}}, {"\033p", {-25}}, {"\033a", {-30}}, {"\033l", {-38}},
      {"\033z", {-44}}, {"\033m", {-50}}, {"\033X", {-45}},  // shifted: the same key
      // The digit row: 1 to 9 and 0 are 120 to 129, then - and =.
      {"\0331", {-120}}, {"\0339", {-128}}, {"\0330", {-129}}, {"\033-", {-130}}, {"\033=", {-131}},
      {"\033O", {-24}},       // O, although it also begins keypad sequences
      {"\033x2", {-45, '2'}}, {"\033.", {}}, {"\033 ", {}},  // keys without an Alt code: nothing
  };
  for (const Case& c : cases) EXPECT_EQ(Script(c.bytes).keys(), c.keys) << c.bytes + 1;
  EXPECT_EQ(Script({character(27), character('O'), keyCode(KEY_F(1))}).keys(), (std::vector<int>{-24, -59}));
}

// Sequences curses does not know are swallowed whole: nothing of them is
// typed, and what follows them still arrives.
TEST(KeyTranslation, UnknownSequencesAndMouseReportsAreSwallowed) {
  const char* sequences[] = {
      "\033[200~",         // start of a bracketed paste
      "\033[1;2A",         // Shift+Up where the terminal description lacks it
      "\033[<0;10;5M",     // SGR mouse report
      "\033[M !!",         // X10 mouse report without a terminal entry for it
      "\033[[A",           // Linux console F1 where not defined
      "\033[?1;2c",        // a device attributes answer
      "\033Oz",            // an unknown SS3 key
  };
  for (const char* sequence : sequences) {
    std::string input = std::string(sequence) + "z";
    EXPECT_EQ(Script(input.c_str()).keys(), std::vector<int>{'z'}) << sequence + 1;
  }
  EXPECT_TRUE(Script("\033[1").keys().empty());  // a sequence cut short
  EXPECT_EQ(Script({keyCode(KEY_MOUSE), character(' '), character('!'), character('!'), character('q')}).keys(),
            std::vector<int>{'q'});
}

// The Ctrl cursor keys, which only modern mode reads: their PC codes from
// xterm's sequences, dropped by the graph's reader as by default mode's.
TEST(KeyTranslation, CtrlCursorKeysHaveCodesThatOnlyModernModeReads) {
  EXPECT_EQ(Script("\033[1;5A\033[1;5B\033[1;5C\033[1;5Dz").keys(), (std::vector<int>{-141, -145, -116, -115, 'z'}));
  EXPECT_EQ(Script("\033[1;3D\033[5D\033[1;5Ez").keys(), std::vector<int>{'z'});  // Alt+Left and others: none
  for (int16_t key : {-141, -145, -116, -115}) EXPECT_TRUE(isModernOnlyKey(key)) << key;
  for (int16_t key : {-72, -80, -75, -77, -48, -33, 1, 23}) EXPECT_FALSE(isModernOnlyKey(key)) << key;
  EXPECT_FALSE(translateKeyCode(KEY_MAX + 1).has_value());  // a curses key without a name
}

TEST(KeyTranslation, ApplicationKeypadTypesItsCharacters) {
  EXPECT_EQ(Script("\033Op\033Oy\033Ok\033Om\033Oj\033Oo\033On\033Ol\033OX").keys(),
            (std::vector<int>{'0', '9', '+', '-', '*', '/', '.', ',', '='}));
}

TEST(KeyTranslation, SequenceInterruptedByAKeyKeepsTheKey) {
  EXPECT_EQ(Script({character(27), character('['), character('1'), keyCode(KEY_F(1))}).keys(),
            std::vector<int>{-59});
}

// The sequences added where terminal descriptions lack them: Home and End
// in their four spellings and the keypad's Enter.
TEST(KeyTranslation, ExtraSequencesCoverHomeEndAndKeypadEnter) {
  struct Case {
    const char* sequence;
    int pcCode;
  };
  const Case cases[] = {
      {"\033[1~", -71}, {"\033[4~", -79}, {"\033OH", -71}, {"\033OF", -79},
      {"\033OM", 13},   {"\033[3~", -83}, {"\033OP", -59}, {"\033[15~", -63},
      {"\033[21~", -68},
  };
  for (const Case& c : cases) {
    std::optional<int16_t> pcCode;
    for (const ExtraKeySequence& extra : extraKeySequences())
      if (std::strcmp(extra.sequence, c.sequence) == 0) pcCode = translateKeyCode(extra.cursesKey);
    EXPECT_EQ(pcCode, c.pcCode) << c.sequence + 1;
  }
  for (const ExtraKeySequence& extra : extraKeySequences())
    EXPECT_TRUE(translateKeyCode(extra.cursesKey).has_value()) << extra.sequence + 1;
}

// A byte that is not UTF-8, or a character cut short, costs only itself:
// the byte, key or nothing that broke it off is put back to be read again.
TEST(KeyTranslation, BrokenUtf8PutsBackWhatBrokeIt) {
  struct Case {
    uint8_t lead;
    std::vector<int> following;  // the inputs that come after the lead byte
    int character;               // 0: broken
    std::vector<int> putBack;
  };
  const Case cases[] = {
      {0xC3, {0xA9}, 0xE9, {}},             // é
      {0xE2, {0x82, 0xAC}, 0x20AC, {}},     // €
      {0xE9, {KEY_UP}, 0, {KEY_UP}},        // Latin-1 é, then Up
      {0xC3, {KEY_SLEFT}, 0, {KEY_SLEFT}},  // a key whose code looks like a continuation byte
      {0xE9, {'7'}, 0, {'7'}},              // Latin-1 é, then a digit
      {0xE2, {0x82, 0x1B}, 0, {0x1B}},      // cut after two bytes, then Esc
      {0xC3, {}, 0, {}},                    // nothing more in time
      {0x9B, {'A'}, 0, {}},                 // a stray continuation byte reads nothing more
      {0xF8, {0x80}, 0, {}},                // no UTF-8 character begins so
  };
  for (const Case& c : cases) {
    size_t at = 0;
    RawInputSource next = [&]() -> std::optional<int> {
      if (at == c.following.size()) return std::nullopt;
      return c.following[at++];
    };
    std::vector<int> putBack;
    CursesInput input = utf8Input(c.lead, next, [&](int back) { putBack.push_back(back); });
    EXPECT_FALSE(input.isKeyCode) << int(c.lead);
    EXPECT_EQ(input.code, c.character) << int(c.lead);
    EXPECT_EQ(putBack, c.putBack) << int(c.lead);
  }
}

// Keys read from the terminal's bytes without curses, as a graph reads
// them: the same PC codes as the text screen gives.
std::vector<int> keysOfBytes(const std::string& bytes) {
  size_t at = 0;
  ByteSource source = [&](int) -> std::optional<uint8_t> {
    if (at == bytes.size()) return std::nullopt;
    return uint8_t(bytes[at++]);
  };
  ByteKeys keys;
  std::vector<int> result;
  while (std::optional<int16_t> key = readKeyFromBytes(keys, source, 0, 0)) result.push_back(*key);
  return result;
}

TEST(KeyTranslation, BytesGiveTheKeysOfTheTextScreen) {
  struct Case {
    const char* bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"zZ", {'z', 'Z'}},
      {"\r\n\x7f\x03", {13, 13, 8, 3}},             // Enter twice, Backspace, Ctrl+C
      {"\033OM", {13}},                                // the keypad's Enter
      {"\033[A\033OB\033[1~\033OP\033[15~", {-72, -80, -71, -59, -63}},
      {"\033", {27}},                                  // Esc alone
      {"\033\033", {27, 27}},
      {"\033\r", {27, 13}},
      {"\033z\033X\0331", {-44, -45, -120}},         // Alt keys
      {"\033[1;2Az", {'z'}},                           // an unknown sequence, swallowed
      {"\033[1;5Az\033[1;5D", {'z'}},                   // Ctrl+Up and Ctrl+Left: modern mode's alone
      {"\033[<0;10;5Mz", {'z'}},                       // a mouse report
      {"\033Opz", {'0', 'z'}},                         // the keypad's 0
      {"\033[1", {}},                                  // a sequence cut short
      {"\xc3\xa9\xcf\x80", {0x82, 0xE3}},           // é and π in code page 437
      {"\xe2\x82\xacz", {'z'}},                      // € has no code
      {"\x80\xc3z", {'z'}},                           // broken UTF-8: nothing, the z kept
      {"\xe9\033[A\xc3\033OP", {-72, -59}},          // Latin-1 é, Up; a cut é, F1
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOfBytes(c.bytes), c.keys) << c.bytes;
}

TEST(KeyTranslation, BytesWaitForTheFirstByteOnlyAsLongAsTold) {
  std::vector<int> waits;
  ByteSource none = [&](int timeoutMs) -> std::optional<uint8_t> {
    waits.push_back(timeoutMs);
    return std::nullopt;
  };
  ByteKeys keys;
  EXPECT_EQ(readKeyFromBytes(keys, none, 250, 30), std::nullopt);
  EXPECT_EQ(waits, std::vector<int>{250});
}

}  // namespace
}  // namespace calcorra
