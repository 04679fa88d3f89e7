#include "io/report.h"

#include <algorithm>
#include <charconv>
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

// The report is made in one string and written at once: a stream insertion
// per field cost more than making the fields.

// Appends "text" right-aligned in "width" columns ("%*s"); a longer text is
// not cut.
static void appendRightAligned(std::string& report, std::string_view text, size_t width) {
  if (width > text.size()) report.append(width - text.size(), ' ');
  report.append(text);
}

// Appends the line text "\n%2d: %s" for entry "number" with "source".
static void appendNumberedLine(std::string& report, int number, std::string_view source) {
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  report += '\n';
  appendRightAligned(report, std::string_view(digits, size_t(end - digits)), 2);
  report += ": ";
  report.append(source);
}

// Appends the title and the Formulas rule.
static void appendHeading(std::string& report) {
  report.append(26, ' ');
  report += "Calcorra Analysis Report\n\n";
  report += "Formulas";
  report.append(72, '-');
  report += '\n';
}

// Appends formula "index": its line text in rows of 80 characters (the
// leading line feed counted), then " --> " and the result, on a row of its
// own when it would not fit before column 75.
static void appendFormula(std::string& report, const Formula& formula, int index) {
  std::string line;
  appendNumberedLine(line, index + 1, formula.sourceText);
  std::string_view rest = line;
  while (rest.size() > kReportWidth) {
    report.append(rest.substr(0, kReportWidth));
    report += '\n';
    rest.remove_prefix(kReportWidth);
  }
  report.append(rest);
  int written = int(rest.size());
  if (kResultColumn - written < int(formula.resultText.size())) report += '\n';
  report += " --> ";
  report += formula.resultText;
}

// Appends the Functions rule and one row per used function slot.
static void appendFunctions(std::string& report, const Workspace& ws) {
  report += "\n\nFunctions";
  report.append(71, '-');
  for (int slot = 0; slot < kTableSlots; ++slot) {
    const CustomFunction& function = ws.functions[slot];
    if (!function.name.empty()) appendNumberedLine(report, slot + 1, function.sourceText);
  }
}

// Appends one variable as the report shows it: its name in 10 columns, a
// colon and its padded value, or the unknown mark.
static void appendVariable(std::string& report, const Variable& variable, const Settings& settings) {
  appendRightAligned(report, variable.name, kNameWidth);
  report += ':';
  if (!variable.known) {
    report += " --(unknown)--";
    report.append(14, ' ');
    return;
  }
  formatNumber(report, variable.value, true, settings);
}

// Appends the Variables rule and the used variable slots, two to a row.
static void appendVariables(std::string& report, const Workspace& ws, const Settings& settings) {
  report += "\n\nVariables";
  report.append(71, '-');
  int column = 2;
  for (const Variable& variable : ws.variables) {
    if (variable.name.empty()) continue;
    if (++column == 3) {
      column = 1;
      report += '\n';
    }
    appendVariable(report, variable, settings);
  }
}

void printReport(const Workspace& ws, const Settings& settings, std::ostream& out) {
  std::string report;
  appendHeading(report);
  int last = std::min<int>(ws.lastFormula, kTableSlots - 1);
  for (int index = 0; index <= last; ++index) appendFormula(report, ws.formulas[index], index);
  appendFunctions(report, ws);
  appendVariables(report, ws, settings);
  report += '\n';
  report.append(81, '-');
  report += kFormFeed;
  out << report;
}

}  // namespace calcorra
