// The lines of a paste as the input line takes them.
#include "shell/paste.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formula/workspace.h"
#include "screen/text_screen.h"
#include "support/recording_ui.h"

namespace calcorra::testing {
namespace {

struct PastedLine {
  std::string line;
  int16_t cursor;
  int16_t endKey;  // as editLine returns it; -1: none, the text stays typed
};

// The lines that "pasted" gives on an input line holding "typed" with the
// cursor at "cursor", until nothing more of it is to be entered.
std::vector<PastedLine> pastedLines(const std::string& pasted, std::string typed, int16_t cursor) {
  TextScreen screen;
  screen.pasted = pasted;
  RecordingUi ui;
  auto ws = std::make_unique<Workspace>();
  PasteRun paste;
  beginPaste(paste, screen, ui, *ws);
  std::vector<PastedLine> lines;
  for (bool more = true; more;) {
    std::optional<int16_t> ended = nextPastedLine(paste, screen, ui, *ws, typed, cursor);
    lines.push_back({typed, cursor, ended.value_or(-1)});
    more = ended.has_value();
  }
  return lines;
}

TEST(PastedLines, AreTypedByTheEditorsRules) {
  struct Case {
    const char* name;
    std::string pasted, typed;
    int16_t cursor;
    std::vector<PastedLine> lines;
  };
  const std::string tooLong(205, '7');
  const Case cases[] = {
      {"no line end: typed at the cursor", "23", "1+9", 1, {{"123+9", 3, -1}}},
      {"the first line goes on the typed one", "0\r7\r", "1+9", 1, {{"10+9", 2, 0}, {"7", 1, 0}, {"7", 1, -1}}},
      {"later lines replace the line", "a\rb\rc", "", 0, {{"a", 1, 0}, {"b", 1, 0}, {"c", 1, -1}}},
      {"an empty line hands Enter back", "\r", "", 0, {{"", 0, 13}, {"", 0, -1}}},
      {"a stale cursor on an empty line", "ab\r", "", 9, {{"ab", 2, 0}, {"ab", 2, -1}}},
      {"other control keys end a line", "1\t2\0333\r", "", 0,
       {{"1", 1, 9}, {"2", 1, 27}, {"3", 1, 0}, {"3", 1, -1}}},
      {"Backspace removes", "12\b3\r", "", 0, {{"13", 2, 0}, {"13", 2, -1}}},
      {"at most 200 characters kept", tooLong + "\r", "", 0,
       {{std::string(200, '7'), 200, 0}, {std::string(200, '7'), 200, -1}}},
  };
  for (const Case& c : cases) {
    std::vector<PastedLine> lines = pastedLines(c.pasted, c.typed, c.cursor);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].line, c.lines[i].line) << c.name << ", line " << i;
      EXPECT_EQ(lines[i].cursor, c.lines[i].cursor) << c.name << ", line " << i;
      EXPECT_EQ(lines[i].endKey, c.lines[i].endKey) << c.name << ", line " << i;
    }
  }
}

// An Esc read while a line of the paste was entered (the key of its
// message) stops the rest, and message 680 counts what is left.
TEST(PastedLines, EscapeReadStopsTheRest) {
  TextScreen screen;
  screen.pasted = "1\r2+)\rx=3\ry";
  RecordingUi ui;
  auto ws = std::make_unique<Workspace>();
  PasteRun paste;
  beginPaste(paste, screen, ui, *ws);
  std::string line;
  int16_t cursor = 0;
  ASSERT_TRUE(nextPastedLine(paste, screen, ui, *ws, line, cursor));
  ASSERT_TRUE(nextPastedLine(paste, screen, ui, *ws, line, cursor));
  EXPECT_EQ(line, "2+)");
  screen.escapeRead = true;
  EXPECT_FALSE(nextPastedLine(paste, screen, ui, *ws, line, cursor));
  EXPECT_EQ(line, "2+)") << "the line stays for the editor";
  EXPECT_FALSE(paste.pending());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].number, 680);
  EXPECT_EQ(ui.messages[0].text, "Paste stopped: 2 lines not entered.");
}

TEST(PastedLines, ACutPasteIsSaid) {
  TextScreen screen;
  screen.pasted = "1\r";
  screen.pasteCut = true;
  RecordingUi ui;
  auto ws = std::make_unique<Workspace>();
  PasteRun paste;
  beginPaste(paste, screen, ui, *ws);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Paste too long: only its first 1024 KiB are entered.");
  EXPECT_TRUE(paste.pending());
  EXPECT_FALSE(screen.pasteCut);
}

}  // namespace
}  // namespace calcorra::testing
