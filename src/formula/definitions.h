// The definitions step: turns a typed line into a formula or a custom function.
#pragma once

#include <cstdint>
#include <string_view>

namespace calcorra {

struct Workspace;
class UserInterface;
struct Token;

// Tokenizes "line", resolves its names and stores it; the outcome is in
// ws.stepStatus: ready a formula was appended at lastFormula, failed
// refused, outOfResources refused after the formula slot was taken (the
// caller drops it), functionDefined a custom function was defined or
// replaced.  The caller sets stepStatus to ready before the line.
void defineLine(Workspace& ws, UserInterface& ui, std::string_view line);

// Resolves the calls of the expression in the "count" tokens at "tokens"
// (a line without "="), as a formula's calls are resolved; false after
// message 180 for a name that no function has.
bool resolveExpressionCalls(Workspace& ws, UserInterface& ui, Token* tokens, int16_t count);

}  // namespace calcorra
