/*
 * Reads the numbers typed after colon words and turns "#N", counted from 1, into a slot counted
 * from 0.
 */
#include "colon/entry_number.h"

#include "formula/workspace.h"

namespace calcorra {

std::optional<int> readEntryNumber(std::string_view digits, int largest) {
  if (digits.empty()) return std::nullopt;
  int64_t number = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + (digit - '0');
    // Tested after each digit, so a long run of digits is refused before the number can overflow.
    if (number > largest) return std::nullopt;
  }
  return int(number);
}

std::optional<int16_t> numberedFormula(const Workspace& ws, std::string_view word) {
  if (!word.starts_with('#')) return std::nullopt;
  std::optional<int> number = readEntryNumber(word.substr(1), kTableSlots);
  // The order matters: the number must exist and be in range before it is used as a subscript.
  bool exists = number && *number >= 1 && *number <= ws.lastFormula + 1 && ws.formulas[*number - 1].inUse;
  return exists ? std::optional<int16_t>(int16_t(*number - 1)) : std::nullopt;
}

}  // namespace calcorra
