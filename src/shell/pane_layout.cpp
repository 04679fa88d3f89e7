/*
 * Composes the text of the memory line and the panes from the workspace and does the scrolling
 * arithmetic; nothing here draws. drawPanes writes the results into windows and pads, so the row
 * counts and widths used here have to match the sizes there. The list functions take functionTop
 * and variableTop as they stand, and clampPaneTops brings those into range. formulaPaneRows
 * corrects its own scroll position and hands it back.
 */
#include "shell/pane_layout.h"

#include <algorithm>
#include <cstdio>

#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"
#include "screen/cp437.h"
#include "shell/shell_screen.h"

namespace calcorra {

namespace {

// The length compared with this already includes the number and marker, so 73 plus the five
// characters of " --> " gives 78 columns.
constexpr int kTextAndResultLimit = 73;  // 78 columns less the number, marker and " --> "
constexpr int kLowestBottomFormula = 10;
constexpr int16_t kLastSidewaysOffset = layout::formulaPadColumns - layout::paneColumns;  // 127

std::string formatted(const char* format, int number, const std::string& text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, format, number);
  return prefix + text;
}

// Constant and assignment formulas are settled; open and dependent ones
// follow their variables, which the triangle shows.
std::string formulaMarker(const Formula& formula) {
  bool settled = formula.varRefs == kConstantFormula || formula.varRefs == kAssignmentFormula;
  return settled ? "| " : std::string(1, char(cp437::triangleRight)) + " ";
}

// "text" cut to the "width" columns a pad row has for it, so that it never
// runs on into the next row.
std::string cutToPad(std::string text, int width = layout::formulaPadColumns) {
  if (text.size() > size_t(width)) text.resize(size_t(width));
  return text;
}

}  // namespace

std::string memoryLine(const MemoryBudget& memory) {
  int64_t free = memory.available();
  // Multiplied before dividing, because free / baseline alone would truncate to 0 below the full
  // baseline: 50 of 200 gives 25.
  int64_t percent = memory.baseline == 0 ? 0 : free * 100 / memory.baseline;
  char line[64];
  std::snprintf(line, sizeof line, "Memory avail:%3ldk:%3ld%%", long(free / 1024), long(percent));
  return line;
}

std::array<std::string, kFormulaRows> formulaPaneRows(const Workspace& ws, int16_t& formulaBottom) {
  // The order matters: with lastFormula 3 the bottom becomes 10 and then 3, so it never points
  // past the last formula.
  formulaBottom = std::max<int16_t>(formulaBottom, kLowestBottomFormula);
  formulaBottom = std::min<int16_t>(formulaBottom, ws.lastFormula);
  std::array<std::string, kFormulaRows> rows;
  int row = kFormulaRows - 1;
  for (int index = formulaBottom; index >= 0 && row >= 0; --index) {
    const Formula& formula = ws.formulas[index];
    std::string text = formatted("%2d", index + 1, formulaMarker(formula) + formula.sourceText.str());
    std::string result = " --> " + formula.resultText.str();
    if (int(text.size() + formula.resultText.size()) > kTextAndResultLimit) {
      rows[row] = cutToPad(result);
      // On the top row only the result fits; the text would belong to row -1 and is left out.
      if (row > 0) rows[row - 1] = cutToPad(text);
      row -= 2;
    } else {
      rows[row] = cutToPad(text + result);
      row -= 1;
    }
  }
  return rows;
}

std::vector<std::string> functionPaneLines(const Workspace& ws) {
  std::vector<std::string> lines;
  int count = 0;
  for (int slot = 0; slot < kTableSlots && int(lines.size()) < kListedFunctions; ++slot) {
    const CustomFunction& function = ws.functions[slot];
    // An empty name skips the increment, so count numbers used slots only: functionTop 3 passes
    // over the first two used functions, whatever their slots.
    if (function.name.empty() || ++count < ws.functionTop) continue;
    std::string line = formatted("%2d:", slot + 1, function.sourceText);
    lines.push_back(cutToPad(line, layout::formulaPadColumns - 1));  // written from pad column 1
  }
  return lines;
}

std::vector<std::string> variablePaneLines(const Workspace& ws, const Settings& settings) {
  std::vector<std::string> lines;
  int count = 0;
  for (int slot = 0; slot < kTableSlots && int(lines.size()) < kListedVariables; ++slot) {
    const Variable& variable = ws.variables[slot];
    if (variable.name.empty() || ++count < ws.variableTop) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%10s:", variable.name.c_str());
    std::string value;
    if (variable.known)
      formatNumber(value, variable.value, true, settings);
    else
      value = " --(unknown)--        ";
    // A value wider than its column (a long scientific number) is cut at
    // the pane's border rather than written over it.
    lines.push_back(cutToPad(name + value, kVariableLineWidth));
  }
  return lines;
}

void clampPaneTops(Workspace& ws) {
  // Keeps the last page full: 30 functions allow a top of 11, which lists 11 to 30.
  ws.functionTop = std::clamp<int16_t>(ws.functionTop, 1, std::max(1, ws.functionCount - 19));
  ws.variableTop = std::clamp<int16_t>(ws.variableTop, 1, std::max(1, ws.variableCount - 20));
}

int16_t nextSidewaysOffset(int16_t offset, int16_t key) {
  if (key == key::f5) {
    // From 0, F5 gives 39, 78, 117 and then a short step to 127. F4 undoes that short step first,
    // so that its steps of 39 end exactly at 0.
    if (offset < 88) return int16_t(offset + 39);
    if (offset <= 126) return kLastSidewaysOffset;
  } else if (key == key::f4) {
    if (offset == kLastSidewaysOffset) return 117;
    if (offset > 0) return int16_t(offset - 39);
  }
  return offset;
}

}  // namespace calcorra
