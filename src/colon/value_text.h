// Numbers as text, for the colon words that hand values on or show them.
#pragma once

#include <string>

namespace calcorra {

// The shortest text that reads back as exactly "value" (at most 17
// significant digits), e.g. "0.30000000000000004", "1e+20", "-2.5": for
// values handed on to other programs.
std::string fullPrecisionText(double value);

// "value" to at most 15 significant digits, the most that every double
// carries, trailing zeros dropped; exponent form below 1e-4 and from 1e15
// (as printf's "%.15g"): "1e-10" for the double just below 1e-10, "200000",
// "-0.1", "1e-05", "1e+21".  For values shown to be read.
std::string readableText(double value);

}  // namespace calcorra
