// The lines that modern mode refuses before the formula language reads
// them, because the PC program would take them silently as something the
// person did not mean: a name cut to its first 10 characters (so that two
// long names become one), and two operands side by side, of which all but
// the first would be left over as a remainder.
#pragma once

#include <optional>
#include <string_view>

#include "base/messages.h"

namespace calcorra {

// Why modern mode refuses formula line "line": message 660 for a name
// longer than 10 characters, 661 for two operands with no operator between
// them ("3 4", "2(3)", "2x", "sin 30", "(1)(2)"), naming both and the
// column (from 1) of the second; none for a line it takes.  It reads the
// line as the tokenizer does (1e5 is one number, a name before "(" is a
// call, "{" and "}" mark a solve) and leaves characters that the tokenizer
// refuses to it.  Command words and colon lines are not formula lines: the
// caller keeps them from it.
std::optional<MessageText> modernRefusal(std::string_view line);

}  // namespace calcorra
