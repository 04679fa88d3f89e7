// What one evaluation carries down into its custom calls and solves, and
// the direct evaluation that the reduction (evaluator.cpp) hands arrays to
// first (direct_evaluation.cpp).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "eval/arithmetic.h"
#include "eval/compiled_form.h"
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

  // A direct evaluation (direct_evaluation.cpp) is under way: it shows
  // nothing and changes nothing that stays, and gives up at the first
  // failure, which the reduction then meets and reports.
  bool speculative = false;
  // Direct evaluations may be tried; off below a direct evaluation that
  // failed after making custom calls, so that a failing part is not tried
  // again at every level beneath.
  bool direct = true;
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

// ---- the compiled form (formula/compiled_form.h) ----

// An array's compiled form as it is made: at most one operation per token.
inline constexpr int kMaxOperations = kMaxTokens;
struct Program {
  int count = 0;
  Operation operations[kMaxOperations];  // the first "count"; the rest unused

  std::span<const Operation> view() const { return {operations, size_t(count)}; }
};

// Whether "program", compiled from "count" tokens, compiles all of them:
// they are one whole expression.
inline bool compilesWhole(std::span<const Operation> program, int count) {
  return count > 0 && !program.empty() && program.back().leadingPart == count;
}

// Which leading parts a compiled form marks: every one, for a formula,
// whose evaluation may stop part-way; only the whole, for a body, which is
// evaluated directly only as a whole.
enum class Parts : int8_t { every, wholeOnly };

// Compiles "count" tokens (at most kMaxTokens) at "tokens" into "program":
// the tokens of a body with "parameterCount" parameters, or of a formula
// (0).  The compiled form follows the tokens as long as they form an
// expression and stops where they cease to.
void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Parts parts,
                   Program& program);

// The compiled form of the first "count" tokens of "tokens" (a body's of
// "parameterCount" parameters, or a formula's: 0): the one "kept" holds,
// when it is theirs; else compiled anew and, when the tokens form one
// whole expression, kept there, or else left in "scratch".
std::span<const Operation> compiledForm(const Workspace& ws, CompiledForm& kept, const TokenArray& tokens, int count,
                                        int parameterCount, Parts parts, Program& scratch);

// What a direct evaluation of an array left standing: its leading part
// (length 0 for none) with its value, the custom calls it made and the
// lastResult that the last of them left (none when it made none), and the
// variable whose being unknown stopped the evaluation there (-1 when
// something else did).
struct LeadingPart {
  int length = 0;
  double value = 0.0;
  int64_t calls = 0;
  std::optional<double> lastResult;
  int16_t unknownVariable = -1;
};

// Evaluates the formula compiled as "program" directly, leaving no trace;
// what it leaves has length 0 when nothing of it stands (a failure, which
// the reduction meets).  While no variable changes, the result stays the
// same as long as "unknownVariable" is unknown.
LeadingPart evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program);

// Whether a new direct evaluation would leave "part" again, the variables'
// values not having changed since: whether what stopped it still does.
bool stillStands(const Workspace& ws, const LeadingPart& part);

// Evaluates "tokens", a fresh copy of "source", whose direct evaluation
// left "part": the part's value replaces it, and the reduction does the
// rest.  True when one number is left.
bool evaluateFrom(Evaluation& ev, const LeadingPart& part, const Token* source, Token* tokens,
                  int16_t& count);

// Evaluates "count" tokens at "tokens" in place, as evaluateCompiled does.
bool evaluateTokens(Evaluation& ev, Token* tokens, int16_t& count);

// Evaluates custom function "slot"'s body with "args" (by parameter
// number) for the reduction; the value, or none when the body does not
// reduce to a number.  "work" (room for kMaxTokens) receives the reduced
// copy of the body.
std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work);

// The body of custom function "slot" evaluated directly with "args"
// outside a direct evaluation, which it starts and ends, for a call
// counted already: true, with the value in "value", unless it fails;
// nothing remains of a failure.
bool evaluateBodyDirectly(Evaluation& ev, int16_t slot, const double* args, double& value);

// Whether "program" makes custom calls or solves.
bool makesCustomCalls(std::span<const Operation> program);

// Leaves the workspace as the reduction of a whole expression of value
// "value" leaves it.
inline void leaveAsWhole(Workspace& ws, double value) {
  ws.remainingTokens = 1;
  ws.lastResult = value;
}

// What carrying out an expression gave: its value, when it was done (it
// comes back in registers).
struct Carried {
  double value = 0.0;
  bool done = false;
};

// Carries out "program", compiled from tokens that are one whole expression
// (compilesWhole) and making no custom calls or solves (a body's, with
// "parameters" for its parameters).  It changes nothing that stays.  (A
// loop of its own, which returns the value in registers.)
Carried carryOutWithoutCalls(Evaluation& ev, std::span<const Operation> program, const double* parameters);

// evaluateWholeDirectly for a "program" that makes custom calls or solves.
bool evaluateCallingDirectly(Evaluation& ev, std::span<const Operation> program, const double* parameters,
                             double& value);

// Evaluates "program", compiled from tokens that are one whole expression
// (compilesWhole; a body's, with "parameters" for its parameters), which
// makes custom calls or solves when "customCalls" says so, directly, as
// evaluateBodyDirectly does: true, with the value in "value", which the
// workspace is left with; nothing remains of a failure.  Without custom
// calls the plain loop serves, which costs less per operation than the one
// that carries calls out in place, and a failure leaves nothing to undo:
// only custom calls change what the workspace keeps, or read whether an
// evaluation is speculative.  (Inline, to spare that common case a layer.)
inline bool evaluateWholeDirectly(Evaluation& ev, std::span<const Operation> program, bool customCalls,
                                  const double* parameters, double& value) {
  if (customCalls) return evaluateCallingDirectly(ev, program, parameters, value);
  Carried carried = carryOutWithoutCalls(ev, program, parameters);
  if (!carried.done) return false;
  value = carried.value;
  leaveAsWhole(ev.ws, value);
  return true;
}

// The reduction's solve of custom function "slot" (newton.h): the value of
// argument "marker" for which the function gives "target", starting from
// "start"; none (an error value) when it fails, after its message.
std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start);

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

// evaluateCompiled for an array that is not tried as a whole: by its
// leading parts and the reduction, or by the reduction alone where no
// direct evaluation may be tried.
bool evaluateByParts(Evaluation& ev, std::span<const Operation> program, const Token* source, Token* tokens,
                     int16_t& count);

// evaluateCompiled for a "program" compiled whole (compilesWhole), which
// makes custom calls or solves when "customCalls" says so, in an
// evaluation that may try it directly (ev.direct, not speculative).  Most
// formulas are evaluated wholly: the whole is tried first, which needs no
// bookkeeping of its leading parts.  Where that fails, the leading parts are
// tried all the same, and make their custom calls again; but the formulas
// evaluated this way as they are entered, constants and assignments, read
// no variables, and the recalculation goes by leading parts from the
// start.  (Inline, for the common case of a whole array evaluated
// directly.)
inline bool evaluateWhole(Evaluation& ev, std::span<const Operation> program, bool customCalls, const Token* source,
                          Token* tokens, int16_t& count) {
  assert(ev.direct && !ev.speculative && compilesWhole(program, count));
  if (double value; evaluateWholeDirectly(ev, program, customCalls, nullptr, value)) {
    storeValueOf(tokens[0], source, count, value);
    count = 1;
    return true;
  }
  ev.direct = true;  // the failure may have cleared it
  return evaluateFrom(ev, evaluateLeadingPart(ev, program), source, tokens, count);
}

// Evaluates "tokens", a fresh copy of "source" compiled as "program":
// directly where the array allows it, by the reduction otherwise; true when
// one number is left.  The direct evaluation reads "source", since the
// processor hands freshly stored tokens on to loads only slowly.
inline bool evaluateCompiled(Evaluation& ev, std::span<const Operation> program, const Token* source, Token* tokens,
                             int16_t& count) {
  if (ev.direct && !ev.speculative && compilesWhole(program, count))
    return evaluateWhole(ev, program, makesCustomCalls(program), source, tokens, count);
  return evaluateByParts(ev, program, source, tokens, count);
}

}  // namespace calcorra
