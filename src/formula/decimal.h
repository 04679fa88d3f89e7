// Decimal numbers as Calcorra reads them, whatever the C locale says.
#pragma once

#include <string_view>

namespace calcorra {

// Length of the longest beginning of "text" that forms a decimal
// floating-point literal: an optional sign (when "allowSign"), digits with at
// most one point (at least one digit), optionally "e" or "E", a sign and
// digits.  0 when there is none.
size_t decimalLiteralLength(std::string_view text, bool allowSign);

// The value of the longest decimal literal at the start of "text" (0 when
// there is none).  Too large gives infinity, too small 0 or a subnormal.
double decimalPrefixValue(std::string_view text, bool allowSign);

}  // namespace calcorra
