// What one evaluation carries down into its custom calls and solves, and
// the compiled form in which arrays are evaluated directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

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

  // A direct evaluation (evaluator.cpp) is under way: it shows nothing and
  // changes nothing that stays, and gives up at the first failure, which
  // the reduction then meets and reports.
  bool speculative = false;
  // A direct evaluation called the math library without reading its error
  // reports after each call; they are read once, when it ends.
  bool uncheckedCalls = false;
  // Direct evaluations may be tried; off below a direct evaluation that
  // failed after making custom calls, so that a failing part is not tried
  // again at every level beneath.
  bool direct = true;
};

// ---- the compiled form ----

// One step of an array's compiled form: the operations of its expression
// in the order of evaluation, on a stack of values.
enum class Code : int8_t {
  push,      // push the operand
  add,       // the binary operators: the top value op the operand
  subtract,
  multiply,
  divide,
  power,
  sign,      // the top value times -1
  internal,  // internal function "index" of the "arguments" top values
  custom,    // custom function "index" of the "arguments" top values
  solve,     // custom function "index" solved for argument "marker": the
             // "arguments" + 1 top values are the arguments with the
             // marker's target and start in the marker's place
};

// Where an operation's operand comes from.
enum class Operand : int8_t {
  none,       // it has none (sign, calls)
  stack,      // the top value, taken off the stack
  number,     // "number"
  variable,   // the value of variable "index", when it is known
  parameter,  // parameter "index"
};

struct Operation {
  Code code;
  Operand operand;
  int16_t index;
  int16_t arguments;
  int16_t marker;
  int16_t leadingPart;  // when above 0: once done, the first "leadingPart" tokens form a leading part
  double number;
};

// An array's compiled form: at most one operation per token.
inline constexpr int kMaxOperations = kMaxTokens;
struct Program {
  int count = 0;
  Operation operations[kMaxOperations];  // the first "count"; the rest unused

  std::span<const Operation> view() const { return {operations, size_t(count)}; }
};

// Compiles "count" tokens (at most kMaxTokens) at "tokens" into "program":
// the tokens of a body with "parameterCount" parameters, or of a formula
// (0).  The compiled form follows the tokens as long as they form an
// expression and stops where they cease to.
void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Program& program);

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

// Evaluates the array compiled as "program" directly, leaving no trace;
// none when nothing of it stands (a failure, which the reduction meets).
// While no variable changes, the result stays the same as long as
// "unknownVariable" is unknown.
std::optional<LeadingPart> evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program);

// Whether a new direct evaluation would leave "part" again, the variables'
// values not having changed since: whether what stopped it still does.
bool stillStands(const Workspace& ws, const LeadingPart& part);

// Evaluates "tokens", a fresh copy of "source", whose direct evaluation
// left "part": the part's value replaces it, and the reduction does the
// rest.  True when one number is left.
bool evaluateFrom(Evaluation& ev, const std::optional<LeadingPart>& part, const Token* source, Token* tokens,
                  int16_t& count);

// Evaluates "count" tokens at "tokens" in place: directly where the array
// allows it, by the reduction otherwise; true when one number is left.
bool evaluateTokens(Evaluation& ev, Token* tokens, int16_t& count);

// The same for "tokens" that the caller has just copied from "source": the
// direct evaluation reads "source", since the processor hands freshly
// stored tokens on to loads only slowly.
bool evaluateCopiedTokens(Evaluation& ev, const Token* source, Token* tokens, int16_t& count);

// Evaluates custom function "slot"'s body with "args" (by parameter number);
// the value, or none when the body does not reduce to a number.  "work"
// (room for kMaxTokens) receives the reduced copy of the body; it may be
// null during a direct evaluation, which reads the body in place.  "body"
// is the body's compiled form, or null to parse the body as it goes.
std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work,
                                         const Program* body = nullptr);

// Newton's iteration for custom function "slot": the value of argument
// "marker" for which the function gives "target", starting from "start";
// none (an error value) when it fails, after its message.
std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start);

}  // namespace calcorra
