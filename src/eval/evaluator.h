// The expression evaluator: reduces a token array in place.
#pragma once

#include <cstdint>

#include "formula/token.h"

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Reduces the "count" tokens at "tokens" (a copy the caller owns, room for
// kMaxTokens) until no rule applies.  Returns true when one number is left;
// its value is then ws.lastResult.  ws.remainingTokens and "count" hold the
// number of tokens left either way.  Structural failures (messages 80, 90,
// 100, 120) set stepStatus to 1 and end the evaluation at once.
bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count);

// Copies a custom function's body into "work" with every parameter token
// replaced by its argument value ("args", indexed by parameter number) and
// evaluates it.  Used for calls, by the solver and by the plotter.
bool evaluateBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot,
                  const double* args, Token* work);

}  // namespace calcorra
