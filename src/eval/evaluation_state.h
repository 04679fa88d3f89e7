// What one evaluation carries down into its custom calls and solves, and the
// small helpers every way of evaluating shares.  Private to src/eval/.
#pragma once

#include <algorithm>
#include <cstdint>

#include "eval/arithmetic.h"
#include "eval/evaluation.h"
#include "formula/token.h"
#include "formula/workspace.h"

namespace calcorra {

struct Settings;
class UserInterface;

// Custom calls nest at most this deep; a deeper call fails like an
// unresolved one (a function that calls itself can only end this way).
inline constexpr int kMaxCallDepth = 50;
// One top-level evaluation makes at most this many custom calls (solves
// inside solves multiply); beyond it every further call fails.
inline constexpr int64_t kMaxCallsPerEvaluation = 1'000'000;

struct Evaluation {
  Workspace& ws;
  const Settings& settings;
  UserInterface& ui;
  int depth = 0;      // custom calls active now
  int64_t calls = 0;  // custom calls made so far
  // Set once a bound was passed: the calls still active then fail without
  // reporting each level again.
  bool halted = false;
  // A direct evaluation (speculation.cpp) is under way: it shows nothing
  // and changes nothing that stays, and gives up at the first failure,
  // which the reduction then meets and reports.
  bool speculative = false;
  // Direct evaluations may be tried; off below a direct evaluation that
  // failed after making custom calls, so that a failing part is not tried
  // again at every level beneath.
  bool direct = !kReductionOnly;
};

// The bound of an evaluation that a custom call passes, if any.
enum class Bound : int8_t { none, depth, calls };

// Counts a custom call against the evaluation's bounds: the one it passes.
inline Bound countCall(Evaluation& ev) {
  if (ev.depth >= kMaxCallDepth) return Bound::depth;
  if (++ev.calls > kMaxCallsPerEvaluation) return Bound::calls;
  return Bound::none;
}

// The tokens of a function's body that are evaluated.
inline int bodyLength(const CustomFunction& function) {
  return int(std::min<size_t>(function.body.size(), kMaxTokens));
}

// The tokens of a formula that are evaluated.
inline int16_t formulaLength(const Formula& formula) {
  return int16_t(std::min<size_t>(formula.tokens.size(), kMaxTokens));
}

// Copies formula "index"'s tokens into the TokenBuffer, where it is
// evaluated, and returns their count.
inline int16_t copyIntoBuffer(Workspace& ws, int16_t index) {
  const Formula& formula = ws.formulas[index];
  int16_t count = formulaLength(formula);
  std::copy_n(formula.tokens.begin(), count, ws.tokenBuffer.begin());
  ws.currentFormula = index;
  return count;
}

// Leaves the workspace as the reduction of a whole expression of value
// "value" leaves it.
inline void leaveAsWhole(Workspace& ws, double value) {
  ws.remainingTokens = 1;
  ws.lastResult = value;
}

// The number token that the "length" leading tokens are, in parentheses or
// not: the reduction leaves such a token as it is.
inline const Token* loneNumber(const Token* tokens, int length) {
  int open = 0;
  while (open < length && tokens[open].kind == '(') ++open;
  if (2 * open + 1 != length || tokens[open].kind != kind::number) return nullptr;
  return &tokens[open];
}

// Makes "target" the token that the reduction leaves of the "length"
// tokens at "source", whose value is "value".
inline void storeValueOf(Token& target, const Token* source, int length, double value) {
  if (const Token* number = loneNumber(source, length))
    target = *number;
  else
    storeNumber(target, value);
}

}  // namespace calcorra
