// What the main screen's panes and memory line say, as texts: the layout
// rules without the drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace calcorra {

struct Workspace;
struct Settings;
struct MemoryBudget;

inline constexpr int kFormulaRows = 22;      // rows of the formula pane
inline constexpr int kListedFunctions = 20;  // lines of the functions pane
inline constexpr int kListedVariables = 21;  // lines of the variables pane
inline constexpr int kVariableLineWidth = 33;

// "Memory avail:%3ldk:%3ld%": the free memory in kilobytes and as a
// percentage of the baseline (0 when the baseline is 0).
std::string memoryLine(const MemoryBudget& memory);

// The rows of the formula pane, top to bottom, each at most 205 characters.
// "formulaBottom" is first brought up to 10 and then down to lastFormula;
// the formulas are laid out from it upwards, one row each, or two when the
// text and the result together would pass column 78.
std::array<std::string, kFormulaRows> formulaPaneRows(const Workspace& ws, int16_t& formulaBottom);

// The lines of the functions pane from the used function functionTop on:
// "%2d:%s" with the slot number and the definition.
std::vector<std::string> functionPaneLines(const Workspace& ws);

// The lines of the variables pane from the used variable variableTop on:
// the name in 10 columns, a colon and the padded value, or the unknown mark;
// 33 columns, the pane's inner width.
std::vector<std::string> variablePaneLines(const Workspace& ws, const Settings& settings);

// Brings functionTop into 1..max(1, functionCount - 19) and variableTop into
// 1..max(1, variableCount - 20).
void clampPaneTops(Workspace& ws);

// The sideways offset after "key" at "offset": F5 moves right by 39 (to 127
// at most), F4 back; the offsets are 0, 39, 78, 117 and 127.
int16_t nextSidewaysOffset(int16_t offset, int16_t key);

}  // namespace calcorra
