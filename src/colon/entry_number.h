// The numbers that colon words take to name formulas and history lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace calcorra {

struct Workspace;

// A number in digits alone, as formula and history line numbers are
// written; none for anything else, and for a number above "largest", which
// names nothing.
std::optional<int> readEntryNumber(std::string_view digits, int largest);

// The slot of the formula that a "#N" word names; none when it names none.
std::optional<int16_t> numberedFormula(const Workspace& ws, std::string_view word);

}  // namespace calcorra
