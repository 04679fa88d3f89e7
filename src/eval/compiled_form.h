// The compiled form of a token array: the operations of its expression in
// the order of evaluation, on a stack of values.  The evaluator makes it
// (direct_evaluation.cpp) and keeps those of formulas and functions, which
// are evaluated again and again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formula/token.h"
#include "formula/workspace.h"

namespace calcorra {

// One operation's kind.
enum class Code : int8_t {
  push,      // push the operand
  add,       // the binary operators: the top value op the operand
  subtract,
  multiply,
  divide,
  power,
  sign,      // the top value times -1
  absolute,  // the top value's magnitude (internal function abs)
  library,   // one math library call, "function", of the operand: the
             // top value for none, which its result replaces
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
  // For a binary operator, both its operands: variable (or parameter)
  // "index" on the left and "number" on the right; the result is pushed
  // ("x^2", "x*3", "x/4").
  variableAndNumber,
  parameterAndNumber,
};
inline constexpr int kOperandKinds = 7;

struct Operation {
  Code code;
  Operand operand;
  int16_t index;
  int16_t arguments;
  int16_t marker;
  int16_t leadingPart;  // when above 0: once done, the first "leadingPart" tokens form a leading part
  uint8_t dispatch;     // code and operand in one number, which the evaluator goes by (set once compiled)
  double number;
  // The one-argument function that gives the result of a library call
  // (which the evaluator judges), or of a power by a number where it has a
  // shortcut, NaN where the evaluator must give up (null for none).
  double (*function)(double);
};

// No token array has this stamp (TokenArray): nothing is kept.
inline constexpr uint64_t kNothingKept = UINT64_MAX;

// The compiled form of an array that is one whole expression: it depends on
// nothing but the tokens and, for a body, the number of parameters (a call
// whose function has changed since is checked when it is made).
struct CompiledForm {
  uint64_t stamp = kNothingKept;  // of the tokens it was compiled from
  int16_t parameterCount = 0;
  bool customCalls = false;  // whether the operations make custom calls or solves
  std::vector<Operation> operations;
};

// The forms kept for a workspace's formulas and function bodies, by slot.
struct CompiledForms {
  std::array<CompiledForm, kTableSlots> formulas;
  std::array<CompiledForm, kTableSlots> functions;
};

// The compiled forms kept for "ws", made on first use.
inline CompiledForms& keptForms(Workspace& ws) {
  if (!ws.compiledForms) [[unlikely]]
    ws.compiledForms = std::make_shared<CompiledForms>();
  return *ws.compiledForms;
}

// "kept" when it is the compiled form of "tokens", a body's of
// "parameterCount" parameters (a formula's: 0); else null.
inline const CompiledForm* keptFor(const CompiledForm& kept, const TokenArray& tokens, int parameterCount) {
  return kept.stamp == tokens.stamp() && kept.parameterCount == parameterCount ? &kept : nullptr;
}

}  // namespace calcorra
