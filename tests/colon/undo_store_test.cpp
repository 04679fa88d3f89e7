// :undo and :redo: each kind of line taken back and done again, compared
// with the workspace file's bytes before and after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "colon/colon_words.h"
#include "colon_session.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// A workspace with something for every line kind to change: an unused
// function h and an unused variable u for fdel and erase.
const std::vector<std::string> kBase = {"x = 3",      "y = 2*x",  "f(t) = t^2", "w = f(x)+y",
                                        "h(t) = t+1", "u = 7",    "1/3",        "q + 1"};

class UndoLines : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-undo-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(UndoLines, UndoGivesBackTheStateBeforeAndRedoTheStateAfter) {
  auto s = newSession();
  s->enterLines({"fix 5", "save " + (dir_ / "other.dat").string(), "restart", "sci 3"});
  s->enterLines(kBase);
  std::string line = GetParam();
  if (line.starts_with("get ")) line += (dir_ / "other.dat").string();
  s->shell.loop.paneMode = PaneMode::withFunctions;
  std::string before = s->fileBytes();
  s->enter(line);
  std::string after = s->fileBytes();
  PaneMode paneModeAfter = s->shell.loop.paneMode;
  int16_t bottomAfter = s->shell.loop.formulaBottom;
  ASSERT_NE(before, after) << line << " changes nothing";

  s->enter(":undo");
  EXPECT_EQ(s->fileBytes(), before) << line;
  EXPECT_EQ(s->shell.loop.paneMode, PaneMode::withFunctions) << line;
  s->enter(":redo");
  EXPECT_EQ(s->fileBytes(), after) << line;
  EXPECT_EQ(s->shell.loop.paneMode, paneModeAfter) << line;
  EXPECT_EQ(s->shell.loop.formulaBottom, bottomAfter) << line;
  EXPECT_TRUE(s->ui.messages.empty()) << s->ui.messages.front().text;
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfLine, UndoLines,
                         ::testing::Values("z = y+1",         // a dependent formula
                                           "x = 5",           // an assignment, which y and w follow
                                           "2*PI",            // a constant formula
                                           "g(a, b) = a*b",   // a definition
                                           "del 2-3",         // formulas deleted and renumbered
                                           "fdel 2",          // the unused function h
                                           "erase",           // the unused variable u
                                           "clear",           // x and u forgotten, y and w derived again
                                           "restart",         // everything, and the panes back to 3
                                           "get ",            // another workspace and its settings
                                           "fix 2", "sci 7", "solvedif 0.001", "iterations 7",
                                           "graphon 4", "graphoff 3", "clrformf 14", "clrboard 2"));

TEST(Undo, StepsGoBackInOrderAndForwardUntilANewChange) {
  auto s = newSession();
  s->enterLines({"a = 1", "a = 2", "a = 3"});
  s->enterLines({":undo", ":undo"});
  EXPECT_EQ(s->ws.variables[0].value, 1);
  s->enter(":redo");
  EXPECT_EQ(s->ws.variables[0].value, 2);
  s->enter("b = 9");  // a new change drops what could be redone
  s->enter(":redo");
  EXPECT_EQ(s->ui.numbers(), std::vector<int>{602});
  s->enterLines({":undo", ":undo", ":undo", ":undo"});
  EXPECT_EQ(s->ws.lastFormula, -1);
  EXPECT_EQ(s->ui.numbers(), (std::vector<int>{602, 601}));
}

// Each state takes over the formulas of the state before it that did not
// change: a result text made again with other digits of the same length
// is a change, in the first run of slots or a later one.
TEST(Undo, AStepHoldsTheResultTextsThatTheLineAheadOfItChanged) {
  for (int fillers : {0, 20}) {
    auto s = newSession();
    s->enter("a = 1");
    for (int k = 0; k < fillers; ++k) s->enter(std::to_string(k) + "+1");
    s->enterLines({"b = a*3", "a = 2"});  // b=3 becomes b=6
    std::string before = s->fileBytes();
    s->enterLines({"c = 1", ":undo"});
    EXPECT_EQ(s->fileBytes(), before) << fillers;
  }
}

// From the last of "states", the session's present one, :undo goes back
// through each of them to the first, and :redo forward again.
void expectStepsThrough(ColonSession& s, const std::vector<std::string>& states) {
  for (size_t state = states.size() - 1; state-- > 0;) {
    s.enter(":undo");
    EXPECT_TRUE(s.fileBytes() == states[state]) << state;
  }
  for (size_t state = 1; state < states.size(); ++state) {
    s.enter(":redo");
    EXPECT_TRUE(s.fileBytes() == states[state]) << state;
  }
}

// b's text goes back and forth between two texts of one length; each
// change is a step, also once the texts are those an undo or a redo read
// back from the stored bytes.
TEST(Undo, ResultTextsChangedAndChangedBackAreStepsEachTime) {
  auto s = newSession();
  s->enterLines({"a = 1", "b = a*3"});
  std::vector<std::string> states{s->fileBytes()};
  for (const char* line : {"a = 2", "a = 1", "a = 2", "a = 1"}) {
    s->enter(line);
    states.push_back(s->fileBytes());
  }
  expectStepsThrough(*s, states);
  s->enter("a = 2");
  EXPECT_NE(s->fileBytes(), states.back());
  s->enter(":undo");
  EXPECT_TRUE(s->fileBytes() == states.back());
  EXPECT_TRUE(s->ui.messages.empty()) << s->ui.messages.front().text;
}

// More formulas, functions and variables than one run of slots holds, and
// lines that change some of them in a later run only.  Each state but the
// first is made from the parts of the one before it.
TEST(Undo, ChangesBeyondTheFirstSlotsAreTakenBackAndDoneAgain) {
  auto s = newSession();
  for (int k = 0; k < 20; ++k) {
    std::string number = std::to_string(k);
    s->enterLines({"v" + number + " = " + number, "c" + number + " = v" + number + "+1",
                   "f" + number + "(t) = t+" + number});
  }
  s->enter("u = 7");
  ASSERT_GT(s->ws.lastFormula, 16);
  std::vector<std::string> states{s->fileBytes()};
  for (const char* line : {"v17 = 8", "fdel 19", "del 20", "", "fix 3", "erase", "c19 = v19-1", "clear"}) {
    s->enter(line);
    if (s->fileBytes() != states.back()) states.push_back(s->fileBytes());
  }
  ASSERT_EQ(states.size(), 8u);  // only the empty line changes nothing
  expectStepsThrough(*s, states);
  EXPECT_TRUE(s->ui.messages.empty()) << s->ui.messages.front().text;
}

// fdel marks the functions that formulas call before it deletes any: the
// mark alone is a change, here of a function beyond the first run of slots.
TEST(Undo, AFunctionMarkedActiveIsAStep) {
  auto s = newSession();
  for (int k = 0; k < 20; ++k) s->enter("f" + std::to_string(k) + "(t) = t+" + std::to_string(k));
  s->enter("f18(2)");
  std::string before = s->fileBytes();
  s->enter("fdel 99");  // refused, with f18 marked
  std::string after = s->fileBytes();
  ASSERT_NE(before, after);
  s->enter(":undo");
  EXPECT_TRUE(s->fileBytes() == before);
  s->enter(":redo");
  EXPECT_TRUE(s->fileBytes() == after);
}

TEST(Undo, LinesThatChangeNothingAreNoSteps) {
  auto s = newSession();
  s->enter("a = 1");
  s->enterLines({"#", "copy 1", "del 9", ":hist", "fdel 4", ""});  // refused, no change, or a message only
  s->enter(":undo");
  EXPECT_EQ(s->ws.lastFormula, -1);  // the one step was a = 1
}

TEST(Undo, KeepsTheLast100Steps) {
  auto s = newSession();
  for (int k = 0; k <= 105; ++k) s->enter("a = " + std::to_string(k));
  for (int k = 0; k < 100; ++k) s->enter(":undo");
  EXPECT_EQ(s->ws.variables[0].value, 5);
  EXPECT_TRUE(s->ui.messages.empty());
  s->enter(":undo");
  EXPECT_EQ(s->ui.numbers(), std::vector<int>{601});
}

TEST(Undo, ItsMemoryIsNotChargedToTheWorkspace) {
  auto s = newSession();
  s->enter("a = 1+0");
  s->ws.memory.limit = s->ws.memory.inUse + 100;  // room for one more small formula only
  for (int k = 0; k < 100; ++k) s->enter("fix " + std::to_string(k % 10));
  s->enter("b = 2+0");
  EXPECT_TRUE(s->ui.messages.empty());
  int64_t withB = s->ws.memory.inUse;
  s->enter(":undo");
  s->enter(":redo");
  EXPECT_EQ(s->ws.memory.inUse, withB);
  EXPECT_EQ(s->ws.lastFormula, 1);
}

}  // namespace
}  // namespace calcorra::testing
