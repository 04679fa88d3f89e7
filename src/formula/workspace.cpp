#include "formula/workspace.h"

#include <algorithm>
#include <atomic>
#include <ostream>

namespace calcorra {

Workspace::Workspace() : Workspace(kDefaultHeapKilobytes * 1024) {}

// The free amount and the baseline of the memory line both come from the
// limit, so it must fit their 32 bits.
Workspace::Workspace(int64_t budgetBytes) { memory.limit = std::min(budgetBytes, kMaxHeapBytes); }

std::optional<int64_t> heapBudgetFromKilobytes(std::string_view setting) {
  if (setting.empty()) return std::nullopt;
  int64_t kilobytes = 0;
  for (char digit : setting) {
    if (digit < '0' || digit > '9') return std::nullopt;
    kilobytes = kilobytes * 10 + (digit - '0');
    if (kilobytes > kMaxHeapKilobytes) return std::nullopt;
  }
  if (kilobytes < 1) return std::nullopt;
  return std::min(kilobytes * 1024, kMaxHeapBytes);
}

// ---- owned storage ----

// A text costs its characters and a terminator; an empty text costs nothing.
static int64_t textCost(std::string_view text) { return text.empty() ? 0 : int64_t(text.size()) + 1; }
static int64_t tokensCost(int count) { return int64_t(count) * int64_t(sizeof(Token)); }

// Charges the change from "text" to "source" against the budget; false
// when it cannot hold it.
static bool chargeText(Workspace& ws, std::string_view text, std::string_view source) {
  int64_t freed = textCost(text);
  int64_t needed = textCost(source);
  if (ws.memory.inUse - freed + needed > ws.memory.limit) return false;
  ws.memory.inUse += needed - freed;
  return true;
}

static void emptyText(Workspace& ws, std::string& text) {
  ws.memory.inUse -= textCost(text);
  text.clear();
  text.shrink_to_fit();
}

// A stamp that no token array or text has had: one count for the whole
// program, so that those read into another workspace (a load) never share
// one.
static uint64_t newStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

bool takeText(Workspace& ws, std::string& text, std::string_view source) {
  if (!chargeText(ws, text, source)) return false;
  text.assign(source);
  return true;
}

bool takeText(Workspace& ws, FormulaText& text, std::string_view source) {
  if (!chargeText(ws, text.contents_, source)) return false;
  text.assign(source);
  return true;
}

void releaseText(Workspace& ws, std::string& text) { emptyText(ws, text); }

void releaseText(Workspace& ws, FormulaText& text) {
  emptyText(ws, text.contents_);
  text.stamp_ = 0;
}

void StampedText::assign(std::string_view text) {
  contents_.assign(text);
  stamp_ = text.empty() ? 0 : newStamp();
}

std::ostream& operator<<(std::ostream& out, const StampedText& text) { return out << text.contents_; }

bool takeTokens(Workspace& ws, TokenArray& tokens, const Token* source, int count) {
  int64_t freed = tokensCost(int(tokens.size()));
  int64_t needed = tokensCost(count);
  if (ws.memory.inUse - freed + needed > ws.memory.limit) return false;
  ws.memory.inUse += needed - freed;
  tokens.contents_.assign(source, source + count);
  tokens.stamp_ = count > 0 ? newStamp() : 0;
  return true;
}

void releaseTokens(Workspace& ws, TokenArray& tokens) {
  ws.memory.inUse -= tokensCost(int(tokens.size()));
  tokens.contents_.clear();
  tokens.contents_.shrink_to_fit();
  tokens.stamp_ = 0;
}

void releaseFormula(Workspace& ws, Formula& formula) {
  releaseTokens(ws, formula.tokens);
  releaseText(ws, formula.resultText);
  releaseText(ws, formula.sourceText);
  formula = Formula{};
}

void releaseFunction(Workspace& ws, CustomFunction& function) {
  releaseTokens(ws, function.body);
  releaseText(ws, function.sourceText);
  function = CustomFunction{};
}

// ---- table operations ----

// Free slots have empty names, which no name searched for has, so the
// sizes tell most slots apart; names of one stem (x1, x2, ...) differ at
// the end, where the comparison starts.
template <class Table>
static std::optional<int16_t> findName(const Table& table, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (int16_t slot = 0; slot < kTableSlots; ++slot) {
    const std::string& candidate = table[slot].name.str();
    if (candidate.size() == name.size() && std::equal(name.rbegin(), name.rend(), candidate.rbegin()))
      return slot;
  }
  return std::nullopt;
}

std::optional<int16_t> findVariable(const Workspace& ws, std::string_view name) {
  return findName(ws.variables, name);
}

std::optional<int16_t> createVariable(Workspace& ws, std::string_view name) {
  for (int16_t slot = 0; slot < kTableSlots; ++slot) {
    Variable& variable = ws.variables[slot];
    if (!variable.name.empty()) continue;
    variable = Variable{};
    variable.name = name.substr(0, kMaxNameLength);
    ++ws.variableCount;
    ws.variablesChanged = true;
    return slot;
  }
  return std::nullopt;
}

std::optional<int16_t> findFunction(const Workspace& ws, std::string_view name) {
  return findName(ws.functions, name);
}

std::optional<int16_t> freeFunctionSlot(const Workspace& ws) {
  for (int16_t slot = 0; slot < kTableSlots; ++slot)
    if (ws.functions[slot].name.empty()) return slot;
  return std::nullopt;
}

void resetWorkspace(Workspace& ws) {
  for (Formula& formula : ws.formulas) releaseFormula(ws, formula);
  for (CustomFunction& function : ws.functions) releaseFunction(ws, function);
  for (Variable& variable : ws.variables) variable = Variable{};
  ws.variableCount = 0;
  ws.functionCount = 0;
  ws.lastFormula = -1;
  ws.functionTop = 1;
  ws.variableTop = 1;
}

}  // namespace calcorra
