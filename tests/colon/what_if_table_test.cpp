// :table: the sweep of a variable over a run of values, its refusals, its
// layout, and :export of the table right after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "colon/what_if_table.h"
#include "colon_session.h"
#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// y = 2*x and x^2 + c at x = 0, 0.5, 1 (the last row reached with 0.1 steps
// only by rounding: 10 * 0.1 is 1 exactly, 3 * 0.1 is 0.30000000000000004).
TEST(WhatIfTable, EachValueGivesARowAndTheWorkspaceStaysAsItWas) {
  auto s = newSession();
  s->enterLines({"c = 1", "y = 2*x", "x^2 + c", "k = 7", "x = 4"});
  std::string before = s->fileBytes();
  s->enter(":table x 0 1 0.5");
  s->enter(":table x 1 0 -0.5 #2 #1 #1");
  s->enter(":table c 0.1 0.3 0.1 #2");
  EXPECT_EQ(s->fileBytes(), before);
  EXPECT_TRUE(s->ui.messages.empty());
  ASSERT_EQ(s->host.shown.size(), 3u);
  EXPECT_EQ(s->host.shown[0],
            "x from 0 to 1 step 0.5\n"
            "x    #1                   #2\n"
            "0    y=0.000000000000000  1.00000000000000\n"
            "0.5  y=1.00000000000000   1.25000000000000\n"
            "1    y=2.00000000000000   2.00000000000000");
  EXPECT_EQ(s->host.shown[1],
            "x from 1 to 0 step -0.5\n"
            "x    #2                #1                   #1\n"
            "1    2.00000000000000  y=2.00000000000000   y=2.00000000000000\n"
            "0.5  1.25000000000000  y=1.00000000000000   y=1.00000000000000\n"
            "0    1.00000000000000  y=0.000000000000000  y=0.000000000000000");
  EXPECT_EQ(s->host.shown[2],
            "c from 0.1 to 0.3 step 0.1\n"
            "c    #2\n"
            "0.1  16.1000000000000\n"
            "0.2  16.2000000000000\n"
            "0.3  16.3000000000000");
}

TEST(WhatIfTable, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* line;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {":table x 0 1", 604, "Usage: :table NAME FROM TO STEP [#N ...]"},
      {":table q 0 1 1", 625, "No action: 'q' is not a variable."},
      {":table y 0 1 1", 626, "No action: 'y' is a dependent variable."},
      {":table x 0 1x 1", 627, "No action: '1x' is not a number."},
      {":table x 0 1e999 1", 627, "No action: '1e999' is not a number."},
      {":table x 0 1 0", 628, "No action: :table's STEP is 0."},
      {":table x 0 1 -1", 629, "No action: :table's STEP leads away from TO."},
      {":table x 0 1000 1", 630, "No action: :table makes at most 1000 rows."},
      {":table x 1 1e300 1e-300", 630, "No action: :table makes at most 1000 rows."},
      {":table x 0 1 1 #1 #4", 631, "No action: '#4' is not a formula."},
      {":table x 0 1 1 #3", 631, "No action: '#3' is not a formula."},
      {":table x 0 1 1 y", 631, "No action: 'y' is not a formula."},
  };
  for (const Case& c : cases) {
    auto s = newSession();
    s->enterLines({"y = 2*x", "x + 1"});
    s->enter(c.line);
    ASSERT_EQ(s->ui.messages.size(), 1u) << c.line;
    EXPECT_EQ(s->ui.messages[0].number, c.number) << c.line;
    EXPECT_EQ(s->ui.messages[0].text, c.text) << c.line;
    EXPECT_EQ(s->ws.stepStatus, StepStatus::failed) << c.line;
    EXPECT_TRUE(s->host.shown.empty()) << c.line;
  }
  auto s = newSession();
  s->enterLines({"x = 1", "2*x", "0", "del 1", ":table x 0 999 1"});  // 1000 rows are allowed
  EXPECT_EQ(s->ui.numbers(), (std::vector<int>{632}));
}

// The sweep is one long work: a stop ends it where it is, the rows done
// are listed, and the workspace is left alone.
TEST(WhatIfTable, AStoppedSweepListsTheRowsItDid) {
  auto s = newSession();
  s->enterLines({"y = 2*x", "x + 1", "x = 1"});
  std::string before = s->fileBytes();
  s->ui.stopAfter = 5;  // two formulas a row: two rows and a half
  s->ui.worksEnded = 0;
  s->enter(":table x 1 10 1 #2");
  EXPECT_EQ(s->fileBytes(), before);
  ASSERT_EQ(s->host.shown.size(), 1u);
  EXPECT_EQ(s->host.shown[0],
            "x from 1 to 10 step 1 (stopped after 2 of 10)\n"
            "x  #2\n"
            "1  2.00000000000000\n"
            "2  3.00000000000000");
  EXPECT_EQ(s->ui.worksEnded, 1);  // the sweep's alone: a colon line is not recalculated after
}

// Columns too wide for the line share it; the value column takes at most
// half of it.
TEST(WhatIfTable, LinesFitTheListScreen) {
  WhatIfTable table{"t", {"x", "#1", "#2", "#3"}, {{std::string(50, 'v'), std::string(40, 'a'), "b", "c"}}};
  std::vector<std::string> lines = whatIfLines(table);
  // 74 columns: 37 for the value, 6 for the gaps, 2 each for #2 and #3,
  // and the 27 left for #1.
  EXPECT_EQ(lines[0], "x" + std::string(38, ' ') + "#1" + std::string(27, ' ') + "#2  #3");
  EXPECT_EQ(lines[1], std::string(37, 'v') + "  " + std::string(27, 'a') + "  b   c");
  for (const std::string& line : lines) EXPECT_LE(line.size(), kTableWidth);
}

TEST(WhatIfTable, ExportRightAfterItWritesTheTable) {
  fs::path dir = mkdtemp((fs::temp_directory_path() / "calcorra-table-XXXXXX").string().data());
  auto s = newSession();
  s->enterLines({"y = x - 1", ":table x 0 1 1", ":export " + (dir / "t.csv").string(), ":table x 0 1 1", "2",
                 ":export " + (dir / "w.csv").string()});
  EXPECT_EQ(readFile(dir / "t.csv"), "x,#1\r\n0,y=-1.00000000000000\r\n1,y=0.000000000000000\r\n");
  EXPECT_EQ(readFile(dir / "w.csv").substr(0, 18), "formula,1,dependen");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace calcorra::testing
