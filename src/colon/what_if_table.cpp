#include "colon/what_if_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "colon/csv_export.h"
#include "colon/entry_number.h"
#include "colon/value_text.h"
#include "eval/recalculation.h"
#include "formula/decimal.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/format.h"

namespace calcorra {

namespace {

constexpr size_t kColumnGap = 2;

std::vector<std::string_view> blankSeparatedWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos; at = text.find_first_not_of(' ', at)) {
    size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// A word that is a decimal number and nothing else, with a finite value.
std::optional<double> wholeNumber(std::string_view word) {
  if (decimalLiteralLength(word, true) != word.size()) return std::nullopt;
  double value = decimalPrefixValue(word, true);
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The rows from "from" to "to" by "step" (of the right sign, not 0): a
// value that misses "to" by rounding alone still counts.  None beyond
// kMaxTableRows.
std::optional<int> rowCount(double from, double to, double step) {
  double steps = (to - from) / step;
  if (!(steps < kMaxTableRows)) return std::nullopt;
  return int(std::floor(steps + 1e-9)) + 1;
}

// Every dependent and open formula, in table order.
std::vector<int16_t> changingFormulas(const Workspace& ws) {
  std::vector<int16_t> formulas;
  for (int16_t slot = 0; slot <= ws.lastFormula; ++slot)
    if (ws.formulas[slot].varRefs > 0 || ws.formulas[slot].varRefs == kOpenFormula) formulas.push_back(slot);
  return formulas;
}

bool isDependentVariable(const Workspace& ws, int16_t slot) {
  for (int16_t index = 0; index <= ws.lastFormula; ++index)
    if (ws.formulas[index].varRefs > 0 && ws.formulas[index].dependentVar == slot) return true;
  return false;
}

// Reads FROM, TO and STEP into "request"; false after the message that
// refuses them.
bool readRange(const Workspace& ws, UserInterface& ui, const std::vector<std::string_view>& words,
               WhatIfRequest& request) {
  double* numbers[] = {&request.from, &request.to, &request.step};
  for (int k = 0; k < 3; ++k) {
    std::optional<double> number = wholeNumber(words[k + 1]);
    if (!number) return showMessage(ui, ws, MessageId::tableBadNumber, std::string(words[k + 1])), false;
    *numbers[k] = *number;
  }
  if (request.step == 0) return showMessage(ui, ws, MessageId::tableZeroStep), false;
  if ((request.to - request.from) * request.step < 0) return showMessage(ui, ws, MessageId::tableStepSign), false;
  std::optional<int> rows = rowCount(request.from, request.to, request.step);
  if (!rows) return showMessage(ui, ws, MessageId::tableTooManyRows, kMaxTableRows), false;
  request.rows = *rows;
  return true;
}

// Reads the #N words after the range; false after the message that
// refuses one, or that there is no formula to list.
bool readFormulas(const Workspace& ws, UserInterface& ui, const std::vector<std::string_view>& words,
                  WhatIfRequest& request) {
  for (size_t at = 4; at < words.size(); ++at) {
    std::optional<int16_t> formula = numberedFormula(ws, words[at]);
    if (!formula) return showMessage(ui, ws, MessageId::tableNotFormula, std::string(words[at])), false;
    request.formulas.push_back(*formula);
  }
  if (request.formulas.empty()) request.formulas = changingFormulas(ws);
  if (request.formulas.empty()) return showMessage(ui, ws, MessageId::tableNoFormulas), false;
  return true;
}

// Silent, and the sweep is one long work for "outer": the steps of each
// row's recalculation are steps of the whole.
class SweepUi : public SilentUserInterface {
 public:
  SweepUi(UserInterface& outer, int rows) : outer_(outer), rows_(rows) {}
  bool workGoesOn(int done, int total) override {
    stopped_ = stopped_ || !outer_.workGoesOn(row_ * std::max(total, 1) + done, rows_ * std::max(total, 1));
    return !stopped_;
  }
  void workEnded() override {}
  void nextRow() { ++row_; }
  bool stopped() const { return stopped_; }

 private:
  UserInterface& outer_;
  int rows_;
  int row_ = 0;
  bool stopped_ = false;
};

std::string sweepTitle(const Workspace& ws, const WhatIfRequest& request) {
  return std::string(ws.variables[request.variable].name) + " from " + readableText(request.from) + " to " +
         readableText(request.to) + " step " + readableText(request.step);
}

// "text" cut or padded to "width" columns.
std::string fitted(std::string_view text, size_t width) {
  std::string cell(text.substr(0, width));
  cell.resize(width, ' ');
  return cell;
}

// The width of each column: its widest text; when they do not all fit,
// the value column takes at most half the line, the formula columns
// narrower than an even share of the rest keep their width, and the
// others share what is left (what still goes beyond the line is cut).
std::vector<size_t> columnWidths(const WhatIfTable& table) {
  std::vector<size_t> widths(table.header.size());
  size_t total = 0;
  for (size_t column = 0; column < widths.size(); ++column) {
    widths[column] = table.header[column].size();
    for (const std::vector<std::string>& row : table.rows) widths[column] = std::max(widths[column], row[column].size());
    total += (column == 0 ? 0 : kColumnGap) + widths[column];
  }
  if (total <= kTableWidth) return widths;
  widths[0] = std::min(widths[0], kTableWidth / 2);
  int formulas = int(widths.size()) - 1;
  int room = int(kTableWidth) - int(widths[0]) - formulas * int(kColumnGap);
  int evenShare = room / formulas;
  int wide = 0;
  for (size_t column = 1; column < widths.size(); ++column) {
    if (int(widths[column]) <= evenShare) room -= int(widths[column]);
    else ++wide;
  }
  size_t share = size_t(std::max(1, room / std::max(wide, 1)));
  for (size_t column = 1; column < widths.size(); ++column) widths[column] = std::min(widths[column], share);
  return widths;
}

std::string tableLine(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t column = 0; column < cells.size(); ++column)
    line += (column == 0 ? "" : std::string(kColumnGap, ' ')) + fitted(cells[column], widths[column]);
  line.erase(line.find_last_not_of(' ') + 1);
  return line.substr(0, kTableWidth);
}

}  // namespace

std::optional<WhatIfRequest> readWhatIfRequest(const Workspace& ws, UserInterface& ui, std::string_view argument) {
  std::vector<std::string_view> words = blankSeparatedWords(argument);
  if (words.size() < 4) return showMessage(ui, ws, MessageId::colonUsage, std::string(kTableUsage)), std::nullopt;
  WhatIfRequest request;
  std::optional<int16_t> variable = findVariable(ws, words[0]);
  if (!variable) return showMessage(ui, ws, MessageId::tableNotVariable, std::string(words[0])), std::nullopt;
  if (isDependentVariable(ws, *variable))
    return showMessage(ui, ws, MessageId::tableDependent, std::string(words[0])), std::nullopt;
  request.variable = *variable;
  if (!readRange(ws, ui, words, request) || !readFormulas(ws, ui, words, request)) return std::nullopt;
  return request;
}

WhatIfTable sweepWhatIf(const Workspace& ws, const Settings& settings, UserInterface& ui,
                        const WhatIfRequest& request) {
  WhatIfTable table{sweepTitle(ws, request), {std::string(ws.variables[request.variable].name)}, {}};
  for (int16_t formula : request.formulas) table.header.push_back("#" + std::to_string(formula + 1));
  auto scratch = std::make_unique<Workspace>(ws);
  SweepUi sweep(ui, request.rows);
  for (int row = 0; row < request.rows && !sweep.stopped(); ++row, sweep.nextRow()) {
    double value = request.from + row * request.step;
    Variable& variable = scratch->variables[request.variable];
    variable.known = 1;
    variable.value = value;
    scratch->stepStatus = StepStatus::ready;
    recalculate(*scratch, settings, sweep, formatResult);
    if (sweep.stopped()) break;
    std::vector<std::string> cells{readableText(value)};
    for (int16_t formula : request.formulas) cells.push_back(scratch->formulas[formula].resultText);
    table.rows.push_back(std::move(cells));
  }
  ui.workEnded();
  if (sweep.stopped())
    table.title += " (stopped after " + std::to_string(table.rows.size()) + " of " + std::to_string(request.rows) + ")";
  return table;
}

std::vector<std::string> whatIfLines(const WhatIfTable& table) {
  std::vector<size_t> widths = columnWidths(table);
  std::vector<std::string> lines{tableLine(table.header, widths)};
  for (const std::vector<std::string>& row : table.rows) lines.push_back(tableLine(row, widths));
  return lines;
}

std::string whatIfCsv(const WhatIfTable& table) {
  std::string csv = csvRow(table.header);
  for (const std::vector<std::string>& row : table.rows) csv += csvRow(row);
  return csv;
}

}  // namespace calcorra
