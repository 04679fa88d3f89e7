#include "io/report.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/format.h"

namespace calcorra {

inline constexpr size_t kReportWidth = 80;     // characters of one printed row
inline constexpr int kResultColumn = 75;       // the result stays on a row that ends before it
inline constexpr size_t kNameWidth = 10;       // variable names, right-aligned
inline constexpr char kFormFeed = '\f';

// "text" right-aligned in "width" columns ("%*s"); a longer text is not cut.
static std::string rightAligned(std::string_view text, size_t width) {
  std::string aligned(width > text.size() ? width - text.size() : 0, ' ');
  aligned.append(text);
  return aligned;
}

// The line text "\n%2d: %s" for entry "number" with "source".
static std::string numberedLine(int number, std::string_view source) {
  return "\n" + rightAligned(std::to_string(number), 2) + ": " + std::string(source);
}

// Writes the title and the Formulas rule.
static void printHeading(std::ostream& out) {
  out << std::string(26, ' ') << "Calcorra Analysis Report\n\n";
  out << "Formulas" << std::string(72, '-') << '\n';
}

// Writes formula "index": its line text in rows of 80 characters (the
// leading line feed counted), then " --> " and the result, on a row of its
// own when it would not fit before column 75.
static void printFormula(const Formula& formula, int index, std::ostream& out) {
  std::string line = numberedLine(index + 1, formula.sourceText);
  std::string_view rest = line;
  while (rest.size() > kReportWidth) {
    out << rest.substr(0, kReportWidth) << '\n';
    rest.remove_prefix(kReportWidth);
  }
  out << rest;
  int written = int(rest.size());
  if (kResultColumn - written < int(formula.resultText.size())) out << '\n';
  out << " --> " << formula.resultText;
}

// Writes the Functions rule and one row per used function slot.
static void printFunctions(const Workspace& ws, std::ostream& out) {
  out << "\n\nFunctions" << std::string(71, '-');
  for (int slot = 0; slot < kTableSlots; ++slot) {
    const CustomFunction& function = ws.functions[slot];
    if (!function.name.empty()) out << numberedLine(slot + 1, function.sourceText);
  }
}

// One variable as the report shows it: its name in 10 columns, a colon and
// its padded value, or the unknown mark.
static std::string variableEntry(const Variable& variable, const Settings& settings) {
  std::string entry = rightAligned(variable.name, kNameWidth) + ":";
  if (!variable.known) return entry + " --(unknown)--" + std::string(14, ' ');
  formatNumber(entry, variable.value, true, settings);
  return entry;
}

// Writes the Variables rule and the used variable slots, two to a row.
static void printVariables(const Workspace& ws, const Settings& settings, std::ostream& out) {
  out << "\n\nVariables" << std::string(71, '-');
  int column = 2;
  for (const Variable& variable : ws.variables) {
    if (variable.name.empty()) continue;
    if (++column == 3) {
      column = 1;
      out << '\n';
    }
    out << variableEntry(variable, settings);
  }
}

void printReport(const Workspace& ws, const Settings& settings, std::ostream& out) {
  printHeading(out);
  int last = std::min<int>(ws.lastFormula, kTableSlots - 1);
  for (int index = 0; index <= last; ++index) printFormula(ws.formulas[index], index, out);
  printFunctions(ws, out);
  printVariables(ws, settings, out);
  out << '\n' << std::string(81, '-') << kFormFeed;
}

}  // namespace calcorra
