// The tokenizer: cuts an input line into the tokens of the TokenBuffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace calcorra {

struct Workspace;
class UserInterface;

// Tokenizes "line" into ws.tokenBuffer and returns the token count.  On an
// unknown character (messages 160) or unbalanced parentheses (170) the
// message is shown, stepStatus is failed and the result is empty.
std::optional<int16_t> tokenize(Workspace& ws, UserInterface& ui, std::string_view line);

}  // namespace calcorra
