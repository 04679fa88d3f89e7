#include "formula/workspace.h"

#include <gtest/gtest.h>

#include <utility>

namespace calcorra {
namespace {

// Texts with one stamp hold the same bytes: every change stamps anew, even
// to the bytes the text had, and nothing but a copy or a move shares one.
TEST(FormulaTexts, OnlyCopiesAndMovesShareAStamp) {
  Workspace ws(1 << 20);
  Workspace other(1 << 20);
  FormulaText text;
  EXPECT_EQ(text.stamp(), 0u);
  ASSERT_TRUE(takeText(ws, text, "y=1"));
  uint64_t first = text.stamp();
  EXPECT_NE(first, 0u);
  ASSERT_TRUE(takeText(ws, text, "y=1"));
  EXPECT_NE(text.stamp(), first);

  FormulaText elsewhere;
  ASSERT_TRUE(takeText(other, elsewhere, "y=1"));
  EXPECT_EQ(elsewhere, text);
  EXPECT_NE(elsewhere.stamp(), text.stamp());

  FormulaText copy = text;
  EXPECT_EQ(copy.stamp(), text.stamp());
  FormulaText moved = std::move(copy);
  EXPECT_EQ(moved.stamp(), text.stamp());
  EXPECT_EQ(moved, "y=1");
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  EXPECT_EQ(copy.stamp(), 0u);

  releaseText(ws, text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.stamp(), 0u);
  ASSERT_TRUE(takeText(ws, text, ""));
  EXPECT_EQ(text.stamp(), 0u);
}

// Formula texts cost what other owned texts do, and a refused change
// leaves the text and its stamp as they were.
TEST(FormulaTexts, AreChargedAsOtherTexts) {
  Workspace ws(10);
  FormulaText text;
  ASSERT_TRUE(takeText(ws, text, "abc"));
  EXPECT_EQ(ws.memory.inUse, 4);
  uint64_t stamp = text.stamp();
  EXPECT_FALSE(takeText(ws, text, "abcdefghijk"));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(text.stamp(), stamp);
  EXPECT_EQ(ws.memory.inUse, 4);
  releaseText(ws, text);
  EXPECT_EQ(ws.memory.inUse, 0);
}

// Names are stamped the same way, on every assignment.
TEST(Names, OnlyCopiesAndMovesShareAStamp) {
  Name name("x");
  uint64_t first = name.stamp();
  EXPECT_NE(first, 0u);
  name = "x";
  EXPECT_NE(name.stamp(), first);
  EXPECT_EQ(name, Name("x"));
  EXPECT_NE(Name("x").stamp(), name.stamp());
  Name copy = name;
  EXPECT_EQ(copy.stamp(), name.stamp());
  Name moved = std::move(copy);
  EXPECT_EQ(moved.stamp(), name.stamp());
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from name is empty
  EXPECT_EQ(copy.stamp(), 0u);
  name = "";
  EXPECT_EQ(name.stamp(), 0u);
}

TEST(Workspace, FunctionsAreFoundByTheirWholeName) {
  Workspace ws;
  const char* names[] = {"f1", "f2", "f10", "af1", "g"};
  for (int slot = 0; slot < 5; ++slot) ws.functions[slot].name = names[slot];
  ws.functions[4].name = "";  // g's slot freed
  for (auto [name, slot] : std::initializer_list<std::pair<const char*, int>>{
           {"f1", 0}, {"f2", 1}, {"f10", 2}, {"af1", 3}, {"f", -1}, {"1", -1}, {"g", -1}, {"", -1}})
    EXPECT_EQ(findFunction(ws, name).value_or(-1), slot) << name;
}

}  // namespace
}  // namespace calcorra
