// The compiled form of a token array: the operations of its expression in
// the order of evaluation, on a stack of values.  The evaluator makes it
// (eval/direct_evaluation.cpp); a formula and a custom function keep theirs
// beside their tokens, since they are evaluated again and again.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/token.h"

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

// The compiled form of an array that is one whole expression: it depends on
// nothing but the tokens and, for a body, the number of parameters (a call
// whose function has changed since is checked when it is made).
struct CompiledForm {
  std::vector<Token> source;  // the tokens it was compiled from
  int16_t parameterCount = 0;
  std::vector<Operation> operations;
  bool customCalls = false;  // whether the operations make custom calls or solves
  // The workspace's tokenArrayChanges when the form was last found to be
  // compiled from the tokens it is kept with; it stays so until the count
  // moves on.
  uint64_t checkedAt = UINT64_MAX;
};

}  // namespace calcorra
