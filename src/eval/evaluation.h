// The evaluator's public face: a token array, a formula, and a custom
// function's body made ready once to be evaluated at many points (the
// recalculation is recalculation.h).  Everything else in src/eval/ is
// private to the folder.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formula/token.h"
#include "formula/workspace.h"

namespace calcorra {

struct Settings;
class UserInterface;
struct Operation;

// Built with CALCORRA_REDUCTION_ONLY, every evaluation goes by the reduction
// alone, afresh each time: nothing of the fast path (README.md) runs.
#ifdef CALCORRA_REDUCTION_ONLY
inline constexpr bool kReductionOnly = true;
#else
inline constexpr bool kReductionOnly = false;
#endif

// Reduces the "count" tokens at "tokens" (a copy the caller owns, room for
// kMaxTokens) until no rule applies.  Returns true when one number is left;
// its value is then ws.lastResult.  ws.remainingTokens and "count" hold the
// number of tokens left either way.  Structural failures (messages 80, 90,
// 100, 120) set stepStatus to failed and end the evaluation at once.
bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count);

// Evaluates formula "index" as "evaluate" does, from a copy of its tokens
// in the TokenBuffer, where the remainder stays for the result formatter.
bool evaluateFormula(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index);

// Custom function "slot"'s body as it is when made, ready to be evaluated
// at many points (the plotter's columns).
class BodyEvaluator {
 public:
  BodyEvaluator(const Workspace& ws, int16_t slot);
  ~BodyEvaluator();

  // Evaluates the body as "evaluate" evaluates a fresh copy of it in which
  // every parameter token is replaced by its argument ("args", by parameter
  // number): true, with the value in "value", when one number is left.
  // False for a slot that holds no function.
  bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, const double* args, double& value);

 private:
  int16_t slot_;
  bool customCalls_ = false;
  std::vector<Operation> program_;  // the body compiled, when it is one whole expression
  std::array<Token, kMaxTokens> work_;  // the copy that the reduction works on
};

}  // namespace calcorra
