// The texts of the main screen: memory line, formula pane rows, the
// functions and variables lists, the scroll bounds and sideways offsets.
#include "shell/pane_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {
namespace {

// Each test builds its own workspace on the heap, with 1 << 20 = 1048576 as its budget, so nothing
// carries over between tests.
std::unique_ptr<Workspace> emptyWorkspace() { return std::make_unique<Workspace>(int64_t{1} << 20); }

// lastFormula is the index of the newest formula and is -1 in an empty workspace, so the increment
// comes first: the first formula lands in slot 0 and the pane numbers it 1.
void addFormula(Workspace& ws, std::string source, std::string result, int16_t varRefs = kConstantFormula) {
  Formula& formula = ws.formulas[++ws.lastFormula];
  formula.inUse = 1;
  takeText(ws, formula.sourceText, source);
  takeText(ws, formula.resultText, result);
  formula.varRefs = varRefs;
}

// The caller picks the zero-based slot, so gaps are possible, while functionCount counts the used
// slots. Filling one slot twice would count it twice. The pane lists sourceText, so the generated
// name never shows up in the expected lines.
void addFunction(Workspace& ws, int slot, std::string source) {
  ws.functions[slot].name = "f" + std::to_string(slot);
  ws.functions[slot].sourceText = std::move(source);
  ++ws.functionCount;
}

// Variables are packed without gaps: the old count is the new index. An empty value makes the
// variable unknown and stores 0.0.
void addVariable(Workspace& ws, std::string name, std::optional<double> value) {
  Variable& variable = ws.variables[ws.variableCount++];
  variable.name = std::move(name);
  variable.known = value.has_value();
  variable.value = value.value_or(0.0);
}

// Free memory is limit minus inUse; kilobytes and percent are both rounded down, and each is
// padded to three columns. A wider number, as in the last case, lengthens the line.
TEST(MemoryLine, KilobytesAndPercentOfTheBaseline) {
  MemoryBudget memory;
  memory.limit = 204800;  // 200k
  memory.inUse = 0;
  memory.baseline = 0;
  EXPECT_EQ(memoryLine(memory), "Memory avail:200k:  0%");  // no baseline: 0 percent
  memory.baseline = 204800;
  EXPECT_EQ(memoryLine(memory), "Memory avail:200k:100%");
  memory.inUse = 102400 + 1;  // 102399 free: 99k, 102399 * 100 / 204800 = 49
  EXPECT_EQ(memoryLine(memory), "Memory avail: 99k: 49%");
  memory.inUse = memory.limit;
  EXPECT_EQ(memoryLine(memory), "Memory avail:  0k:  0%");
  // Ten gigabytes free (10485760k) of a baseline of 2^31 - 1 bytes:
  // 10737418240 * 100 / 2147483647 = 500.0000002, no overflow on the way.
  memory.limit = int64_t{10} << 30;
  // The step before left inUse at 204800, which would make this 10485560k and 499%.
  memory.inUse = 0;
  memory.baseline = 2147483647;
  EXPECT_EQ(memoryLine(memory), "Memory avail:10485760k:500%");
}

// The bottom argument is a zero-based index, and the pane has 22 rows filled from row 21 upwards.
// One-row formulas 12 down to 1 therefore take rows 21 to 10.
TEST(FormulaPane, TwelveFormulasFillTheBottomRowsNewestLast) {
  auto ws = emptyWorkspace();
  for (int i = 1; i <= 12; ++i) addFormula(*ws, std::to_string(i), std::to_string(i) + ".00");
  int16_t bottom = 11;
  auto rows = formulaPaneRows(*ws, bottom);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(rows[row], "") << "row " << row;
  EXPECT_EQ(rows[10], " 1| 1 --> 1.00");
  EXPECT_EQ(rows[21], "12| 12 --> 12.00");
}

// The function corrects the caller's bottom in place: 0 is raised to index 10, the eleventh
// formula, and 500 is lowered to index 29, the last of 30.
TEST(FormulaPane, BottomFormulaIsAtLeastTheEleventhAndAtMostTheLast) {
  auto ws = emptyWorkspace();
  for (int i = 1; i <= 30; ++i) addFormula(*ws, "f" + std::to_string(i), "r");
  int16_t bottom = 0;
  auto rows = formulaPaneRows(*ws, bottom);
  EXPECT_EQ(bottom, 10);
  EXPECT_EQ(rows[21], "11| f11 --> r");
  EXPECT_EQ(rows[11], " 1| f1 --> r");  // formulas 1 to 11 on rows 11 to 21
  EXPECT_EQ(rows[10], "");
  bottom = 500;
  // Called only for its effect on bottom; the rows are not needed.
  formulaPaneRows(*ws, bottom);
  EXPECT_EQ(bottom, 29);

  auto none = emptyWorkspace();
  bottom = 0;
  auto empty = formulaPaneRows(*none, bottom);
  // With no formulas the upper bound, lastFormula = -1, wins over the minimum of 10.
  EXPECT_EQ(bottom, -1);
  for (const std::string& row : empty) EXPECT_EQ(row, "");
}

TEST(FormulaPane, MarkerShowsWhetherAFormulaFollowsItsVariables) {
  auto ws = emptyWorkspace();
  addFormula(*ws, "5", "5.00", kConstantFormula);
  addFormula(*ws, "x=-5", "x=-5.00", kAssignmentFormula);
  addFormula(*ws, "2*z", "2.00*z", kOpenFormula);
  addFormula(*ws, "y=2*x", "y=-10.00", 1);
  int16_t bottom = 3;
  auto rows = formulaPaneRows(*ws, bottom);
  EXPECT_EQ(rows[18], " 1| 5 --> 5.00");
  EXPECT_EQ(rows[19], " 2| x=-5 --> x=-5.00");
  // \x10 is the right-pointing triangle of code page 437. The space after it also ends the hex
  // escape, which would otherwise swallow a following hex digit.
  EXPECT_EQ(rows[20], " 3\x10 2*z --> 2.00*z");
  EXPECT_EQ(rows[21], " 4\x10 y=2*x --> y=-10.00");
}

// Number and marker take 4 columns and " --> " 5, so a text and result of
// 73 characters together fill the 78 visible columns; one more takes a
// second row with the result from column 0.
TEST(FormulaPane, LongFormulasTakeTwoRows) {
  auto ws = emptyWorkspace();
  addFormula(*ws, std::string(60, 'a'), std::string(9, 'r'));   // 4 + 60 + 9 = 73: one row
  addFormula(*ws, std::string(60, 'b'), std::string(10, 'r'));  // 74: two rows
  int16_t bottom = 1;
  auto rows = formulaPaneRows(*ws, bottom);
  // Rows are filled upwards, so the result of a two-row formula is placed first and its text goes
  // on the row above.
  EXPECT_EQ(rows[21], " --> rrrrrrrrrr");
  EXPECT_EQ(rows[20], " 2| " + std::string(60, 'b'));
  EXPECT_EQ(rows[19], " 1| " + std::string(60, 'a') + " --> rrrrrrrrr");
  EXPECT_EQ(rows[19].size(), 78u);
}

// The 21 short formulas use rows 21 to 1. The result of the first formula then takes row 0, and
// its text would need a row above that.
TEST(FormulaPane, TwoRowFormulaOnTheTopRowLosesItsText) {
  auto ws = emptyWorkspace();
  addFormula(*ws, std::string(80, 'a'), "1.00");  // two rows, and only row 0 is left for it
  for (int i = 2; i <= 22; ++i) addFormula(*ws, "x", "1.00");
  int16_t bottom = 21;
  auto rows = formulaPaneRows(*ws, bottom);
  EXPECT_EQ(rows[0], " --> 1.00");
  EXPECT_EQ(rows[1], " 2| x --> 1.00");
}

TEST(FormulaPane, LongestTextAndResultFitThePad) {
  auto ws = emptyWorkspace();
  // A hundred short formulas come first so that the long one gets a three-digit number, the widest
  // prefix tested here.
  for (int i = 0; i < 100; ++i) addFormula(*ws, "x", "1");
  addFormula(*ws, std::string(200, 's'), std::string(200, 'r'));
  int16_t bottom = 100;
  auto rows = formulaPaneRows(*ws, bottom);
  EXPECT_EQ(rows[20], "101| " + std::string(200, 's'));  // 3 + 2 + 200 = 205 columns
  EXPECT_EQ(rows[21], " --> " + std::string(200, 'r'));
}

// functionTop counts used slots from 1, not slot numbers. With slots 0, 2, 4 and so on in use, top
// 6 means the sixth used slot, index 10, shown as 11. From there 25 - 6 + 1 = 20 entries remain,
// just filling the list.
TEST(FunctionPane, ListsTwentyUsedSlotsFromTheTopWithTheirNumbers) {
  auto ws = emptyWorkspace();
  for (int slot = 0; slot < 25; ++slot) addFunction(*ws, slot * 2, "f(x)=" + std::to_string(slot));
  auto lines = functionPaneLines(*ws);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], " 1:f(x)=0");
  EXPECT_EQ(lines[1], " 3:f(x)=1");  // slot numbers keep their gaps
  EXPECT_EQ(lines[19], "39:f(x)=19");
  ws->functionTop = 6;
  lines = functionPaneLines(*ws);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "11:f(x)=5");
  EXPECT_EQ(lines[19], "49:f(x)=24");
}

// A line is the name right-aligned in 10 columns, a colon and the value left-aligned in 22: 10 + 1
// + 22 = 33.
TEST(VariablePane, KnownAndUnknownVariablesFillTheInnerWidth) {
  auto ws = emptyWorkspace();
  Settings settings;  // 15 decimals: 3 shows as 3.00000000000000 (14 decimals, 15 digits)
  addVariable(*ws, "x", 3.0);
  addVariable(*ws, "rate", std::nullopt);
  auto lines = variablePaneLines(*ws, settings);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "         x:3.00000000000000      ");
  EXPECT_EQ(lines[1], "      rate: --(unknown)--        ");
  EXPECT_EQ(lines[0].size(), 33u);
  EXPECT_EQ(lines[1].size(), 33u);
}

// Fifteen decimals in scientific notation: -1.000000000000000E+100 is 23
// characters, one more than its column; the line stops at the border.
TEST(VariablePane, WideValueIsCutAtTheBorder) {
  auto ws = emptyWorkspace();
  Settings settings;
  setScientificFormat(settings, 15);
  addVariable(*ws, "big", -1e100);
  auto lines = variablePaneLines(*ws, settings);
  ASSERT_EQ(lines.size(), 1u);
  // The uncut line has 10 + 1 + 23 = 34 characters, so the last digit of the exponent is lost and
  // E+100 reads E+10.
  EXPECT_EQ(lines[0], "       big:-1.000000000000000E+10");
}

TEST(FunctionPane, LongestDefinitionStaysOnItsRow) {
  auto ws = emptyWorkspace();
  addFunction(*ws, 199, std::string(200, 'd'));
  auto lines = functionPaneLines(*ws);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "200:" + std::string(200, 'd'));  // 204 columns from pad column 1
  // Number and colon take 4 columns, so 254 characters are cut to 204, the same width as the
  // longest regular definition.
  ws->functions[199].sourceText = std::string(250, 'd');  // longer than any line can be
  EXPECT_EQ(functionPaneLines(*ws)[0].size(), 204u);
}

TEST(VariablePane, ListsTwentyOneFromTheTop) {
  auto ws = emptyWorkspace();
  for (int i = 1; i <= 25; ++i) addVariable(*ws, "v" + std::to_string(i), std::nullopt);
  EXPECT_EQ(variablePaneLines(*ws, Settings{}).size(), 21u);
  // variableTop also counts from 1: v5 to v25 are exactly 21 entries.
  ws->variableTop = 5;
  auto lines = variablePaneLines(*ws, Settings{});
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0].substr(0, 11), "        v5:");
  EXPECT_EQ(lines[20].substr(0, 11), "       v25:");
}

TEST(PaneTops, BroughtIntoTheirRanges) {
  struct Case {
    int16_t count, top, expected;
  };
  auto ws = emptyWorkspace();
  // Functions: 1..max(1, count - 19).
  const Case functions[] = {{0, 0, 1}, {0, 5, 1}, {25, 9, 6}, {25, 3, 3}, {25, -4, 1}, {20, 2, 1}};
  for (const Case& c : functions) {
    // Only the count is set and no slots are filled, so the bounds must come from functionCount
    // alone.
    ws->functionCount = c.count;
    ws->functionTop = c.top;
    clampPaneTops(*ws);
    EXPECT_EQ(ws->functionTop, c.expected) << c.count << " " << c.top;
  }
  // Variables: 1..max(1, count - 20).
  const Case variables[] = {{0, 3, 1}, {25, 9, 5}, {21, 2, 1}, {22, 2, 2}};
  for (const Case& c : variables) {
    ws->variableCount = c.count;
    ws->variableTop = c.top;
    clampPaneTops(*ws);
    EXPECT_EQ(ws->variableTop, c.expected) << c.count << " " << c.top;
  }
}

// The largest offset is 127 because a pad of 205 columns shows 78 at a time. F5 from 117 would
// give 156 and is held at 127; F4 from there returns to 117 = 3 * 39, the multiple of 39 below,
// not to 127 - 39 = 88. Other keys leave the offset alone.
TEST(SidewaysOffset, StepsOfThirtyNineUpToTheLastColumns) {
  struct Case {
    int16_t offset, key, next;
  };
  const Case cases[] = {
      {0, key::f5, 39},     {39, key::f5, 78},   {78, key::f5, 117},  {117, key::f5, 127},
      {127, key::f5, 127},  {127, key::f4, 117}, {117, key::f4, 78},  {39, key::f4, 0},
      {0, key::f4, 0},      {78, 'x', 78},       {78, key::up, 78},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nextSidewaysOffset(c.offset, c.key), c.next) << c.offset << " " << c.key;
}

}  // namespace
}  // namespace calcorra
