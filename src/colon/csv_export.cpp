/*
 * Turns the workspace into one CSV string and only reads it. workspaceCsv goes through the
 * formula, function and variable tables in turn and builds each row with csvRow, which passes
 * every field through csvField, so that the spreadsheet guard and the quoting are applied in one
 * place.
 */
#include "colon/csv_export.h"

#include <regex>

#include "colon/value_text.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

std::string_view formulaKind(int16_t varRefs) {
  if (varRefs == kConstantFormula) return "constant";
  if (varRefs == kOpenFormula) return "open";
  return varRefs == kAssignmentFormula ? "assignment" : "dependent";
}

// Whether a spreadsheet could read "text" as the start of a formula.
bool startsLikeAFormula(std::string_view text) {
  // The whole text must match for the guard to be left out: -5 and +1e3 stay numbers, while -5+x
  // does not match and is treated as a formula.
  static const std::regex plainNumber(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
         !std::regex_match(text.begin(), text.end(), plainNumber);
}

// csvRow for either kind of field list.
template <class Fields>
std::string joinedRow(const Fields& fields) {
  std::string row;
  const char* separator = "";
  for (std::string_view field : fields) {
    row += separator + csvField(field);
    separator = ",";
  }
  return row + "\r\n";
}

}  // namespace

std::string csvField(std::string_view text) {
  // The guard goes in before the quoting, so that it lands inside the quotes: =a,b becomes
  // "'=a,b".
  std::string field = startsLikeAFormula(text) ? "'" + std::string(text) : std::string(text);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csvRow(std::initializer_list<std::string_view> fields) { return joinedRow(fields); }
std::string csvRow(const std::vector<std::string>& fields) { return joinedRow(fields); }

std::string workspaceCsv(const Workspace& ws) {
  std::string csv;
  for (int slot = 0; slot <= ws.lastFormula; ++slot) {
    const Formula& formula = ws.formulas[slot];
    csv += csvRow({"formula", std::to_string(slot + 1), formulaKind(formula.varRefs), formula.sourceText,
                   formula.resultText});
  }
  // An empty name marks an unused slot. The number written is still slot + 1, so unused slots
  // leave gaps in the numbering.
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
