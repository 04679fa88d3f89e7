// The reduction (reduction.cpp): the rules that reduce a token array in
// place, and the custom calls made for it.  Private to src/eval/.
#pragma once

#include <cstdint>
#include <optional>

#include "eval/evaluation_state.h"
#include "eval/interpreter.h"
#include "formula/token.h"

namespace calcorra {

// Reduces the "count" tokens at "tokens" in place until no rule applies;
// true when one number is left.  ws.remainingTokens and "count" hold the
// number of tokens left either way.
bool reduceTokens(Evaluation& ev, Token* tokens, int16_t& count);

// Evaluates "tokens", a fresh copy of "source", whose direct run left
// "part": the part's value replaces it, and the reduction does the rest.
// True when one number is left.  The copy of the part's own tokens is never
// read.
bool evaluateFrom(Evaluation& ev, const LeadingPart& part, const Token* source, Token* tokens, int16_t& count);

// Copies the first "count" tokens of the body of "function" into "work" with
// every parameter token replaced by its argument value ("args", by
// parameter number; an error value for a parameter the function lacks).
void copyBody(const CustomFunction& function, const double* args, int count, Token* work);

// Evaluates custom function "slot"'s body with "args" (by parameter
// number) as a call of the reduction: counted against the bounds, directly
// where that settles it, else by the reduction of a copy in "work" (room
// for kMaxTokens).  The value, or none when the body does not reduce to a
// number.
std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work);

}  // namespace calcorra
