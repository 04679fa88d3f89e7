// Numbers at full precision, for the colon words that hand values on.
#pragma once

#include <string>

namespace calcorra {

// The shortest text that reads back as exactly "value" (at most 17
// significant digits), e.g. "0.30000000000000004", "1e+20", "-2.5".
std::string fullPrecisionText(double value);

}  // namespace calcorra
