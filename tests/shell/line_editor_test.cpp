// The input line's editor: its key rules, the empty-line rule and the view
// offset that keeps the cursor among the 74 visible columns.
#include "shell/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>

#include "formula/user_interface.h"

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

}  // namespace
}  // namespace calcorra
