// The input line's editor: its key rules, the empty-line rule and the view
// offset that keeps the cursor among the 74 visible columns.
#include "shell/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>

#include "colon/history.h"
#include "formula/user_interface.h"
#include "shell/completion.h"
#include "support/engine.h"

namespace calcorra {
namespace {

// Runs editLine on "line" with scripted keys; records what was shown last.
struct Edit {
  std::string line;
  int16_t cursor = 0;
  std::deque<int16_t> keys;
  std::string shownLine;
  int16_t shownCursor = -1;
  int shows = 0;

  int16_t run(bool cursorAtEnd = false) {
    return editLine(
        line, cursor, cursorAtEnd,
        [this] {
          EXPECT_FALSE(keys.empty()) << "the editor read more keys than scripted";
          if (keys.empty()) return key::enter;
          int16_t next = keys.front();
          keys.pop_front();
          return next;
        },
        [this](const std::string& shown, int16_t at) {
          shownLine = shown;
          shownCursor = at;
          ++shows;
        });
  }
};

std::deque<int16_t> typed(const std::string& text) { return {text.begin(), text.end()}; }

TEST(LineEditor, ViewOffsetJumpsByFortyAndStopsAt126) {
  struct Case {
    int16_t cursor, offset;
  };
  // 40 * (floor((cursor - 74) / 40) + 1), at most 126.
  const Case cases[] = {{0, 0},     {74, 0},    {75, 40},   {113, 40}, {114, 80},
                        {153, 80},  {154, 120}, {193, 120}, {194, 126}, {200, 126}};
  for (const Case& c : cases) EXPECT_EQ(inputViewOffset(c.cursor), c.offset) << "cursor " << c.cursor;
  // The cursor stays on the visible part: screen column 5 + 75 - 40 = 40.
  EXPECT_EQ(5 + 75 - inputViewOffset(75), 40);
}

// Each of "keys", pressed first on "line" with the cursor at "cursor",
// ends the edit and is handed back; line and cursor stay as they were.
void expectEachKeyEndsTheEdit(const std::string& line, int16_t cursor, std::initializer_list<int16_t> keys) {
  for (int16_t pressed : keys) {
    Edit edit;
    edit.line = line;
    edit.cursor = cursor;
    edit.keys = {pressed};
    EXPECT_EQ(edit.run(), pressed);
    EXPECT_EQ(edit.line, line) << "key " << pressed;
    EXPECT_EQ(edit.cursor, cursor) << "key " << pressed << ": the cursor stays where it was";
  }
}

TEST(LineEditor, EmptyLineHandsBackControlAndCursorKeysAtOnce) {
  expectEachKeyEndsTheEdit("", 7, {key::enter, key::left, key::right, key::home, key::end, key::del,
                                   key::backspace, key::tab, key::escape, key::f1, key::up});
}

TEST(LineEditor, TypingAndEnterReturnZero) {
  Edit edit;
  edit.keys = typed("2*x+1");
  edit.keys.push_back(key::enter);
  EXPECT_EQ(edit.run(), 0);
  EXPECT_EQ(edit.line, "2*x+1");
  EXPECT_EQ(edit.cursor, 5);
  EXPECT_EQ(edit.shownLine, "2*x+1");
}

TEST(LineEditor, MovingDeletingAndInserting) {
  struct Case {
    const char* start;
    int16_t cursor;
    std::deque<int16_t> keys;
    const char* result;
    int16_t cursorAfter;
  };
  const Case cases[] = {
      {"abc", 3, {key::backspace}, "ab", 2},
      {"abc", 0, {key::backspace}, "abc", 0},       // nothing before the cursor
      {"abc", 3, {key::del}, "abc", 3},             // nothing after it
      {"abc", 1, {key::del}, "ac", 1},
      {"abc", 3, {key::home, 'x'}, "xabc", 1},
      {"abc", 0, {key::end, 'x'}, "abcx", 4},
      {"abc", 1, {key::left, key::left, key::left}, "abc", 0},
      {"abc", 2, {key::right, key::right}, "abc", 3},
      {"ac", 1, {'b'}, "abc", 2},
      {"abc", 3, {int16_t{0xE3}}, "abc\xE3", 4},  // code page 437 pi
  };
  for (const Case& c : cases) {
    Edit edit;
    edit.line = c.start;
    edit.cursor = c.cursor;
    edit.keys = c.keys;
    edit.keys.push_back(key::enter);
    EXPECT_EQ(edit.run(), 0) << c.start;
    EXPECT_EQ(edit.line, c.result) << c.start;
    EXPECT_EQ(edit.cursor, c.cursorAfter) << c.start;
  }
}

TEST(LineEditor, OtherKeysEndTheEditAndKeepTheText) {
  expectEachKeyEndsTheEdit("x=1", 1, {key::tab, key::escape, key::f1, key::f4, key::f10, key::up, key::pageDown, 1});
}

TEST(LineEditor, CursorStartsAtTheEndOrWhereItWas) {
  Edit copied;
  copied.line = "y=2*x";
  copied.cursor = 0;
  copied.keys = {key::escape};
  copied.run(true);
  EXPECT_EQ(copied.cursor, 5);

  Edit kept;
  kept.line = "y=2*x";
  kept.cursor = 2;
  kept.keys = {key::escape};
  kept.run(false);
  EXPECT_EQ(kept.cursor, 2);

  Edit beyond;  // a cursor beyond the line comes back to its end
  beyond.line = "y=2";
  beyond.cursor = 50;
  beyond.keys = {key::escape};
  beyond.run(false);
  EXPECT_EQ(beyond.cursor, 3);
}

TEST(LineEditor, FullLineIgnoresCharactersButStillEdits) {
  Edit edit;
  edit.line = std::string(200, 'a');
  edit.cursor = 200;
  edit.keys = {'b', 'c', key::backspace, 'd', 'e', key::enter};
  EXPECT_EQ(edit.run(true), 0);
  EXPECT_EQ(edit.line, std::string(199, 'a') + "d");
  EXPECT_EQ(edit.cursor, 200);
  EXPECT_EQ(inputViewOffset(edit.cursor), 126);
}

TEST(LineEditor, EveryChangeIsShown) {
  Edit edit;
  edit.keys = {'a', 'b', key::left, key::enter};
  edit.run();
  // The first character, then b, Left and Enter: four shows after the
  // empty line's.
  EXPECT_EQ(edit.shows, 5);
  EXPECT_EQ(edit.shownCursor, 1);
}

// ====== MODERN MODE ======

TEST(ModernLineEditor, ReadlineKeys) {
  struct Case {
    const char* start;
    int16_t cursor;
    int16_t key;
    const char* result;
    int16_t cursorAfter;
    const char* killed;  // the kill buffer after the key; it held "old" before
  };
  const Case cases[] = {
      {"abc", 2, key::ctrlA, "abc", 0, "old"},
      {"abc", 1, key::ctrlE, "abc", 3, "old"},
      {"abc", 2, key::ctrlB, "abc", 1, "old"},
      {"abc", 0, key::ctrlB, "abc", 0, "old"},
      {"abc", 1, key::ctrlF, "abc", 2, "old"},
      {"abc", 3, key::ctrlF, "abc", 3, "old"},
      {"abc", 1, key::ctrlD, "ac", 1, "old"},
      {"abc", 3, key::ctrlD, "abc", 3, "old"},
      // Words are letters, digits and "_": back over ")" to the start of x1.
      {"y=sin(x1)+2", 9, key::altB, "y=sin(x1)+2", 6, "old"},
      {"y=sin(x1)+2", 9, key::ctrlLeft, "y=sin(x1)+2", 6, "old"},
      {"a_b", 3, key::altB, "a_b", 0, "old"},
      {"y=sin(x1)", 1, key::altF, "y=sin(x1)", 5, "old"},
      {"y=sin(x1)", 1, key::ctrlRight, "y=sin(x1)", 5, "old"},
      {"y=sin(x1)", 9, key::ctrlRight, "y=sin(x1)", 9, "old"},
      {"abc def", 3, key::ctrlK, "abc", 3, " def"},
      {"abc def", 4, key::ctrlU, "def", 0, "abc "},
      {"a*bc2", 5, key::ctrlW, "a*", 2, "bc2"},
      {"a*bc", 2, key::ctrlW, "bc", 0, "a*"},
      {"abc", 3, key::ctrlK, "abc", 3, "old"},  // nothing deleted: the buffer stays
      {"abc", 0, key::ctrlU, "abc", 0, "old"},
      {"abc", 0, key::ctrlW, "abc", 0, "old"},
      {"ab", 1, key::ctrlY, "aoldb", 4, "old"},
  };
  for (const Case& c : cases) {
    std::string line = c.start, killed = "old";
    int16_t cursor = c.cursor;
    EXPECT_TRUE(applyReadlineKey(line, cursor, killed, c.key)) << c.start << " key " << c.key;
    EXPECT_EQ(line, c.result) << c.start << " key " << c.key;
    EXPECT_EQ(cursor, c.cursorAfter) << c.start << " key " << c.key;
    EXPECT_EQ(killed, c.killed) << c.start << " key " << c.key;
  }
}

TEST(ModernLineEditor, PutBackFillsTheLineAndOtherKeysAreNotReadlineKeys) {
  std::string line(198, 'a'), killed = "xyz";
  int16_t cursor = 0;
  EXPECT_TRUE(applyReadlineKey(line, cursor, killed, key::ctrlY));
  EXPECT_EQ(line, "xy" + std::string(198, 'a'));
  EXPECT_EQ(cursor, 2);
  for (int16_t other : {int16_t{'x'}, key::tab, key::left, key::enter, key::up, key::ctrlR})
    EXPECT_FALSE(applyReadlineKey(line, cursor, killed, other)) << other;
}

// Runs editModernLine on "line" with scripted keys, over a history and a
// workspace of its own; records every line and hint shown.
struct ModernRun {
  testing::Engine engine;
  std::string line;
  int16_t cursor = 0;
  std::string killed;
  std::deque<int16_t> keys;
  std::vector<std::string> shownLines;
  std::vector<std::string> hints;

  explicit ModernRun(std::initializer_list<const char*> historyLines = {}) {
    for (const char* earlier : historyLines) rememberLine(engine.shell.colon.history, earlier);
  }

  int16_t run() {
    ModernEditing editing{engine.shell.colon.history, engine.ws, killed};
    return editModernLine(
        line, cursor, true, editing,
        [this] {
          EXPECT_FALSE(keys.empty()) << "the editor read more keys than scripted";
          if (keys.empty()) return key::enter;
          int16_t next = keys.front();
          keys.pop_front();
          return next;
        },
        [this](const std::string& shown, int16_t) { shownLines.push_back(shown); },
        [this](const std::string& hint) { hints.push_back(hint); });
  }
};

TEST(ModernLineEditor, EveryKeyActsOnTheEmptyLine) {
  ModernRun edit;
  edit.keys = {key::ctrlA, key::left, key::backspace, key::del, key::ctrlK, 'x', key::enter};
  EXPECT_EQ(edit.run(), 0);
  EXPECT_EQ(edit.line, "x");
  ModernRun empty;
  empty.keys = {key::enter};
  EXPECT_EQ(empty.run(), key::enter);  // as the empty line's Enter always is
}

TEST(ModernLineEditor, KeysThatEndTheEditKeepTheLine) {
  for (int16_t ending : {key::escape, key::f1, key::f4, key::pageUp, key::pageDown, key::ctrlUp, key::ctrlDown,
                         int16_t{3}, int16_t{14}}) {
    ModernRun edit;
    edit.line = "x=1";
    edit.keys = {ending};
    EXPECT_EQ(edit.run(), ending);
    EXPECT_EQ(edit.line, "x=1") << ending;
  }
}

TEST(ModernLineEditor, UpAndDownRecallTheHistory) {
  struct Case {
    std::deque<int16_t> keys;
    const char* line;
  };
  // Repeated lines come back once; past the newest is the line typed.
  const Case cases[] = {
      {{key::up}, "y=3"},
      {{key::up, key::up}, "x=2"},
      {{key::up, key::up, key::up}, "1+1"},
      {{key::up, key::up, key::up, key::up}, "1+1"},
      {{key::up, key::up, key::down}, "y=3"},
      {{key::up, key::down}, "ab"},
      {{key::down}, "ab"},
      {{key::up, key::up, key::ctrlE, 'z', key::down, key::down}, "ab"},
  };
  for (const Case& c : cases) {
    ModernRun edit{"1+1", "x=2", "x=2", "y=3"};
    edit.line = "ab";
    edit.keys = c.keys;
    edit.keys.push_back(key::enter);
    EXPECT_EQ(edit.run(), 0);
    EXPECT_EQ(edit.line, c.line) << c.keys.size() << " keys";
    EXPECT_EQ(edit.cursor, int16_t(edit.line.size()));
  }
}

TEST(ModernLineEditor, CtrlRSearchesBackAsTheTextIsTyped) {
  struct Case {
    std::deque<int16_t> keys;
    int16_t ending;
    const char* line;
  };
  const Case cases[] = {
      {{key::ctrlR, 'x', key::enter}, 0, "z=x*2"},  // Enter runs the match
      {{key::ctrlR, 'x', key::ctrlR, key::enter}, 0, "y=sin(x)"},
      {{key::ctrlR, 'x', key::ctrlR, key::ctrlR, key::ctrlR, key::enter}, 0, "x=1"},
      {{key::ctrlR, 's', 'i', key::enter}, 0, "y=sin(x)"},
      {{key::ctrlR, 'x', 'x', key::backspace, key::enter}, 0, "z=x*2"},
      {{key::ctrlR, 'x', key::escape, key::enter}, 0, "q"},  // given up: the line as it was
      {{key::ctrlR, 'x', key::ctrlG, key::enter}, 0, "q"},
      {{key::ctrlR, 'w', key::enter, 'z', key::enter}, 0, "qz"},  // no match: Enter gives up
      {{key::ctrlR, 'x', key::home, 'a', key::enter}, 0, "az=x*2"},  // taken for editing
      {{key::ctrlR, 'x', key::f4}, key::f4, "z=x*2"},
  };
  for (const Case& c : cases) {
    ModernRun edit{"x=1", "y=sin(x)", "z=x*2"};
    edit.line = "q";
    edit.keys = c.keys;
    EXPECT_EQ(edit.run(), c.ending) << c.line;
    EXPECT_EQ(edit.line, c.line);
  }
  ModernRun shown{"x=1", "y=sin(x)"};
  shown.keys = {key::ctrlR, 's', key::escape, key::enter};
  shown.run();
  EXPECT_NE(std::find(shown.shownLines.begin(), shown.shownLines.end(), "(search) 's': y=sin(x)"),
            shown.shownLines.end());
}

// Tab on "line" with the cursor at its end, in a workspace with the
// variables a1 and abc and the function area(w, h).
struct TabCase {
  const char* line;
  std::deque<int16_t> keys;
  const char* result;
  const char* lastHint;  // what the message row showed just before the Enter
};

TEST(ModernLineEditor, TabCompletesNamesAndListsThem) {
  const TabCase cases[] = {
      {"pm", {key::tab}, "pmt(", "[652:01] Usage: pmt(amt,int,# of pmts)"},
      {"2*co", {key::tab}, "2*cos(", "[652:01] Usage: cos(x), x in radians"},
      {"are", {key::tab}, "area(", "[652:01] Usage: area(w, h)"},
      {"ab", {key::tab}, "ab", ""},
      {"ab", {key::tab, key::tab}, "ab", "[651:01] Names: abc abs("},
      {"ab", {key::tab, 'c', key::tab}, "abc", ""},  // not two Tabs in a row
      {"gr", {key::tab, key::tab}, "graph", "[651:01] Names: graph graphoff graphon"},
      {"1+gr", {key::tab, key::tab}, "1+gr", ""},  // command words begin a line
      {":hi", {key::tab}, ":hist", ""},
      {"a", {key::tab}, "a", ""},
      {"zq", {key::tab, key::tab}, "zq", ""},
      {"3", {key::tab}, "3", ""},
  };
  for (const TabCase& c : cases) {
    ModernRun edit;
    edit.engine.enter("a1=1");
    edit.engine.enter("abc=2");
    edit.engine.enter("area(w,h)=w*h");
    edit.line = c.line;
    edit.keys = c.keys;
    edit.keys.push_back(key::enter);
    edit.run();
    EXPECT_EQ(edit.line, c.result) << c.line;
    // Hints are shown as they change; the last gives the message row back.
    std::string before = edit.hints.size() >= 2 ? edit.hints[edit.hints.size() - 2] : "";
    EXPECT_EQ(before, c.lastHint) << c.line;
    EXPECT_TRUE(edit.hints.empty() || edit.hints.back().empty()) << c.line;
  }
}

TEST(ModernLineEditor, TabKeepsTheBracketThatFollowsAndCutsTheList) {
  ModernRun bracket;
  bracket.line = "si(x)";
  bracket.keys = {key::ctrlA, key::ctrlF, key::ctrlF, key::tab, key::enter};
  bracket.run();
  EXPECT_EQ(bracket.line, "sin(x)");

  ModernRun many;
  for (int k = 10; k < 40; ++k) many.engine.enter("a" + std::to_string(k) + "=1");
  many.line = "a";
  many.keys = {key::tab, key::tab, key::enter};
  many.run();
  std::string list = many.hints.at(many.hints.size() - 2);
  EXPECT_TRUE(list.starts_with("[651:01] Names: a10 a11 ")) << list;
  EXPECT_TRUE(list.ends_with(" ...")) << list;
  EXPECT_LE(list.size(), 78u) << list;
}

TEST(Completion, UsageOfTheCallTheCursorIsIn) {
  testing::Engine engine;
  engine.enter("f(p,q,r)=p+q+r");
  struct Case {
    const char* line;
    const char* usage;
  };
  const Case cases[] = {
      {"pmt(1,sin(2),", "pmt(amt,int,# of pmts)"},  // the inner call is closed
      {"pmt(1,sin(", "sin(x), x in radians"},
      {"2*f(1", "f(p, q, r)"},
      {"f(1)", ""},
      {"(1+", ""},
      {"g(", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(callUsageAt(engine.ws, c.line, int16_t(std::string_view(c.line).size())), c.usage) << c.line;
}

}  // namespace
}  // namespace calcorra
