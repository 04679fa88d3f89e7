/*
 * Pairs the numeric format with the current rounding mode, and finds names by range-checked slot,
 * returning pointers into the workspace's own tables, not copies.
 */
#include "eval/result_format.h"

#include <cfenv>

#include "formula/settings.h"
#include "formula/workspace.h"

namespace calcorra {

ResultFormat resultFormatOf(const Settings& settings) { return {settings.numericFormat, std::fegetround()}; }

const Name* shownName(const Workspace& ws, const Token& token) {
  int16_t index = token.index();
  // Internal function calls carry negative indexes, so they end here too.
  if (index < 0 || index >= kTableSlots) return nullptr;
  if (token.kind == kind::variable) return &ws.variables[index].name;
  if (token.kind == kind::call) return &ws.functions[index].name;
  return nullptr;
}

const Name* definedName(const Workspace& ws, const Formula& formula) {
  int16_t slot = formula.dependentVar;
  // A slot in range gives a non-null pointer even if its name is empty.
  return slot >= 0 && slot < kTableSlots ? &ws.variables[slot].name : nullptr;
}

}  // namespace calcorra
