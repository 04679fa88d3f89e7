/*
 * Turns the workspace into rows of text, where the first field tells the kind of row and so how
 * many fields follow. There is no heading row, and functions and variables without a name are
 * skipped.
 */
#include "colon/csv_export.h"

#include "colon/value_text.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// Any value besides the three named constants counts as dependent.
std::string_view formulaKind(int16_t varRefs) {
  if (varRefs == kConstantFormula) return "constant";
  if (varRefs == kOpenFormula) return "open";
  return varRefs == kAssignmentFormula ? "assignment" : "dependent";
}

}  // namespace

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  // The text a"b becomes "a""b" with its outer quotes.
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvRow(std::initializer_list<std::string_view> fields) {
  std::string row;
  const char* separator = "";
  for (std::string_view field : fields) {
    row += separator + csvField(field);
    separator = ",";
  }
  return row + "\r\n";
}

std::string workspaceCsv(const Workspace& ws) {
  std::string csv;
  // lastFormula is an index and not a count, so the bound is inclusive.
  for (int slot = 0; slot <= ws.lastFormula; ++slot) {
    const Formula& formula = ws.formulas[slot];
    // The fields may view temporaries such as the to_string result, because these live until the
    // full expression ends, after csvRow has copied them.
    csv += csvRow({"formula", std::to_string(slot + 1), formulaKind(formula.varRefs), formula.sourceText,
                   formula.resultText});
  }
  for (int slot = 0; slot < kTableSlots; ++slot)
    if (!ws.functions[slot].name.empty())
      csv += csvRow({"function", std::to_string(slot + 1), ws.functions[slot].sourceText});
  for (const Variable& variable : ws.variables)
    if (!variable.name.empty())
      csv += csvRow({"variable", variable.name, variable.known ? "1" : "0",
                     variable.known ? fullPrecisionText(variable.value) : ""});
  return csv;
}

}  // namespace calcorra
