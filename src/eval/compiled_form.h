// The compiled form of a token array: the operations of its expression in
// the order of evaluation, on a stack of values.  The compiler
// (compiler.cpp) makes it, the interpreter (interpreter.cpp) carries it out,
// and the forms of formulas and bodies, which are evaluated again and
// again, are kept by their tokens' stamps.  Private to src/eval/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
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

inline constexpr int kCodes = int(Code::solve) + 1;

// The number of the interpreter's case for "code" with "operand".
constexpr uint8_t dispatchKey(Code code, Operand operand) {
  return uint8_t(int(code) * kOperandKinds + int(operand));
}

// The case of every operation that the interpreter does not know.
inline constexpr uint8_t kUnknownOperation = uint8_t(kCodes * kOperandKinds);

// Whether the interpreter has a case for "code" with "operand" (each of
// these pairs is one case of its switch).
constexpr bool interpreted(Code code, Operand operand) {
  bool value = operand == Operand::number || operand == Operand::variable || operand == Operand::parameter;
  switch (code) {
    case Code::push: return value;
    case Code::add: case Code::subtract: case Code::multiply: case Code::divide: case Code::power:
      return operand != Operand::none;
    case Code::library: return operand == Operand::none || (value && operand != Operand::number);
    default: return operand == Operand::none;  // sign, absolute and the calls
  }
}

// The case an operation is chosen by: dispatchKey of its code and operand
// where the interpreter has one, else kUnknownOperation.  Only dispatchFor
// makes one, so the interpreter's switch covers every value it can hold.
class DispatchKey {
 public:
  constexpr DispatchKey() = default;
  constexpr uint8_t value() const { return value_; }
  friend constexpr DispatchKey dispatchFor(Code code, Operand operand);

 private:
  constexpr explicit DispatchKey(uint8_t value) : value_(value) {}
  uint8_t value_ = kUnknownOperation;
};

constexpr DispatchKey dispatchFor(Code code, Operand operand) {
  return DispatchKey(interpreted(code, operand) ? dispatchKey(code, operand) : kUnknownOperation);
}

struct Operation {
  Code code;
  Operand operand;
  int16_t index;
  int16_t arguments;
  int16_t marker;
  int16_t leadingPart;  // when above 0: once done, the first "leadingPart" tokens form a leading part
  DispatchKey dispatch;  // dispatchFor(code, operand), which the interpreter goes by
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
  int16_t stoppedBy = -1;    // a formula's: the unknown variable that stopped its last run
  std::vector<Operation> operations;
};

// The forms kept for a workspace's formulas and function bodies, by slot.
struct CompiledForms {
  std::array<CompiledForm, kTableSlots> formulas;
  std::array<CompiledForm, kTableSlots> functions;
};

// Makes the record of the compiled forms kept for "ws".
CompiledForms& makeKeptForms(Workspace& ws);

// The compiled forms kept for "ws", made on first use.
inline CompiledForms& keptForms(Workspace& ws) {
  if (!ws.compiledForms) [[unlikely]]
    return makeKeptForms(ws);
  return *ws.compiledForms;
}

// "kept" when it is the compiled form of "tokens", a body's of
// "parameterCount" parameters (a formula's: 0); else null.
inline const CompiledForm* keptFor(const CompiledForm& kept, const TokenArray& tokens, int parameterCount) {
  return kept.stamp == tokens.stamp() && kept.parameterCount == parameterCount ? &kept : nullptr;
}

// An array's compiled form as it is made: at most one operation per token.
struct Program {
  int count = 0;
  Operation operations[kMaxTokens];  // the first "count"; the rest unused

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
enum class LeadingParts : int8_t { every, wholeOnly };

// Compiles "count" tokens (at most kMaxTokens) at "tokens" into "program":
// the tokens of a body with "parameterCount" parameters, or of a formula
// (0).  The compiled form follows the tokens as long as they form an
// expression and stops where they cease to.
void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, LeadingParts parts,
                   Program& program);

// The compiled form of the first "count" tokens of "tokens" (a body's of
// "parameterCount" parameters, or a formula's: 0): the one "kept" holds,
// when it is theirs; else compiled anew and, when the tokens form one
// whole expression, kept there, or else left in "scratch".
std::span<const Operation> compiledForm(const Workspace& ws, CompiledForm& kept, const TokenArray& tokens, int count,
                                        int parameterCount, LeadingParts parts, Program& scratch);

// Formula "index"'s compiled form, by compiledForm.
std::span<const Operation> formulaForm(Workspace& ws, int16_t index, Program& scratch);

// Whether "program" makes custom calls or solves.
bool makesCustomCalls(std::span<const Operation> program);

}  // namespace calcorra
