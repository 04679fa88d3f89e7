// The compiler: parses an array of tokens by operator precedence into its
// compiled form (compiled_form.h), as long as the array is one well-formed
// expression over values: numbers, known variables, parameters, signs,
// parentheses, calls whose arguments (and solve markers) are such
// expressions.  The reduction (reduction.cpp) can only end in the value of
// such an expression's parse tree, with the same arithmetic at every node:
//
// - a binary operator is applied once both neighbours are values and
//   neither operator beside them binds tighter; the scan from the left then
//   groups equal precedences from the left, "^" included;
// - a "-" that follows no value is a sign and is applied to the value after
//   it before any binary operator takes that value: it binds tightest;
// - "(", ")", ",", "{", "}" and the call token have precedence 0, so every
//   bracketed part reduces on its own, and a call is made once its
//   arguments are values;
// - something can always be reduced in such an expression until one value
//   is left, so the scan never goes past it; and the custom calls are made
//   in the order of the expression, innermost first.
//
// A leading part counts too.  When the array starts with such an
// expression whose outer operators all bind at least as tightly as the
// token after it (an operator, or any token of precedence 0), the reduction
// first reduces that expression as if it stood alone: nothing in it looks
// further right than that next token, and its precedence stops none of the
// operators that see it.  The compiled form marks where each leading part
// is done.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "eval/arithmetic.h"
#include "eval/compiled_form.h"
#include "eval/evaluation_state.h"
#include "eval/fast_powers.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// Library function "kPosition" (isLibraryFunction, but not abs) of x, its
// result to be judged by the interpreter; sqrt takes its shortcut first
// (fast_powers.h), whose results always pass.
template <int kPosition>
double uncheckedLibraryCall(double x) {
  if constexpr (kPosition == kSquareRootPosition)
    if (double shortcut = squareRootAsPower(x); !std::isnan(shortcut)) return shortcut;
  return callLibraryFunction(kPosition, x);
}

// uncheckedLibraryCall by position, up to sqrt: abs is an operation of its
// own, and the internal functions after sqrt are no library calls.
constexpr double (*kUncheckedLibraryCalls[])(double) = {
    uncheckedLibraryCall<0>, uncheckedLibraryCall<1>, uncheckedLibraryCall<2>, uncheckedLibraryCall<3>,
    uncheckedLibraryCall<4>, uncheckedLibraryCall<5>, uncheckedLibraryCall<6>, uncheckedLibraryCall<7>,
    uncheckedLibraryCall<8>, uncheckedLibraryCall<kSquareRootPosition>,
};
static_assert(kSquareRootPosition == 9);

// ---- recording ----

// An operation with no arguments, marker, leading part or function; its
// dispatch, and a power's function, are set once the whole is compiled.
Operation makeOperation(Code code, Operand operand, int16_t index = 0, double number = 0.0) {
  return {code, operand, index, 0, -1, 0, {}, number, nullptr};
}

// Records the operations of an expression as its compiled form, with three
// contractions that leave every result as it is:
// - a binary operator whose right operand is a value pushed just before
//   takes that operand itself ("y+2": push y, add 2), except a division by
//   the number 0; where it is a number and the left operand a variable or
//   parameter, the operator takes both, one operation ("x^2", "x*3");
// - a math library call of a variable or parameter is one operation
//   ("sin(x)");
// - "+" and "*" with a number as their left operand take it as the right
//   one ("2*x^2": x^2, multiply by 2; "2*x": x*2): IEEE 754 addition and
//   multiplication are commutative (which of two NaNs comes out is left
//   open, and the compiler swaps operands freely anyway), and a number
//   needs no evaluation whose order could matter.
// An operation that ends a leading part is never contracted away.
class Recorder {
 public:
  Recorder(Program& program, LeadingParts parts) : program_(program), parts_(parts) { program_.count = 0; }

  void push(double value) { pushValue(makeOperation(Code::push, Operand::number, 0, value)); }
  void pushVariable(int16_t slot) { pushValue(makeOperation(Code::push, Operand::variable, slot)); }
  void pushParameter(int16_t index) { pushValue(makeOperation(Code::push, Operand::parameter, index)); }
  void operateOnStack(Code code) {
    int right = starts_[--values_];
    int left = starts_[values_ - 1];
    Operation* operations = program_.operations;
    if ((code == Code::add || code == Code::multiply) && isLonePush(left, right) &&
        operations[left].operand == Operand::number) {
      double number = operations[left].number;
      std::copy(operations + right, operations + program_.count, operations + left);
      --program_.count;
      add(makeOperation(code, Operand::number, 0, number));
      takeIntoLeaf(left, program_.count - 1);  // "2*x"
      return;
    }
    if (isLonePush(right) && !isDivisionByZero(code, operations[right])) {
      operations[right].code = code;
      if (operations[right].operand == Operand::number) takeIntoLeaf(left, right);
      return;
    }
    add(makeOperation(code, Operand::stack));
  }
  void sign() { add(makeOperation(Code::sign, Operand::none)); }
  // The call takes its arguments (and a marker's two numbers) off the
  // stack and leaves its value.
  void call(const Operation& operation) {
    if (operation.code == Code::library && takesLeaf(operation)) return;
    int taken = operation.arguments + (operation.code == Code::solve ? 1 : 0);
    values_ -= taken;
    int16_t start = taken > 0 ? starts_[values_] : int16_t(program_.count);
    starts_[values_++] = start;
    add(operation);
  }
  // The tokens before "length" form a leading part; "whole" when they are
  // all the tokens.  A part that is one number token is marked only as the
  // whole: the reduction leaves such a token as it is, so the part would
  // spare it nothing, and its push stays free to be contracted ("2*x").
  void leadingPart(int length, bool whole) {
    bool loneNumber = length == 1 && program_.operations[0].operand == Operand::number;
    if (whole || (parts_ == LeadingParts::every && !loneNumber))
      program_.operations[program_.count - 1].leadingPart = int16_t(length);
  }

 private:
  void add(const Operation& operation) { program_.operations[program_.count++] = operation; }
  void pushValue(const Operation& operation) {
    starts_[values_++] = int16_t(program_.count);
    add(operation);
  }
  // Whether the value made from operation "start" up to "end" (the last
  // operation when -1) is one push that ends no leading part.
  bool isLonePush(int start, int end = -1) const {
    if (end < 0) end = program_.count;
    const Operation& first = program_.operations[start];
    return end == start + 1 && first.code == Code::push && first.leadingPart == 0;
  }
  // Whether "code" with the value of "push" divides by the number 0, which
  // stays an operation of its own: a division by a number need not test it.
  static bool isDivisionByZero(Code code, const Operation& push) {
    return code == Code::divide && push.operand == Operand::number && push.number == 0.0;
  }
  // Makes the library call "operation" one operation with the push of a
  // variable or parameter that is its argument, if it is one; false when
  // it is not.
  bool takesLeaf(const Operation& operation) {
    int start = starts_[values_ - 1];
    Operation& argument = program_.operations[start];
    if (!isLonePush(start) || argument.operand == Operand::number) return false;
    argument.code = Code::library;
    argument.function = operation.function;
    return true;
  }
  // Makes the push of a variable or parameter at "left" and the operation
  // by a number at "right" that follows it one operation.
  void takeIntoLeaf(int left, int right) {
    Operation& leaf = program_.operations[left];
    if (!isLonePush(left, right) || leaf.operand == Operand::number) return;
    const Operation& byNumber = program_.operations[right];
    leaf.code = byNumber.code;
    leaf.operand = leaf.operand == Operand::variable ? Operand::variableAndNumber : Operand::parameterAndNumber;
    leaf.number = byNumber.number;
    leaf.leadingPart = byNumber.leadingPart;
    program_.count = right;
  }

  Program& program_;
  LeadingParts parts_;
  // For each value on the stack, the first of the operations that make it.
  int16_t starts_[kMaxTokens];
  int values_ = 0;
};

// ---- parsing ----

// What waits for its right side during parsing.
enum class Waiting : int8_t { add, subtract, multiply, divide, power, sign, group, call, marker };

// How tightly a waiting entry holds its operands: brackets and calls not at
// all, a sign tighter than every operator.
int holds(Waiting waiting) {
  switch (waiting) {
    case Waiting::add: case Waiting::subtract: return 1;
    case Waiting::multiply: case Waiting::divide: return 2;
    case Waiting::power: return 3;
    case Waiting::sign: return 4;
    default: return 0;
  }
}

Waiting waitingOperator(char op) {
  switch (op) {
    case '+': return Waiting::add;
    case '-': return Waiting::subtract;
    case '*': return Waiting::multiply;
    case '/': return Waiting::divide;
    default: return Waiting::power;
  }
}

Code operationOf(Waiting waiting) {
  switch (waiting) {
    case Waiting::add: return Code::add;
    case Waiting::subtract: return Code::subtract;
    case Waiting::multiply: return Code::multiply;
    case Waiting::divide: return Code::divide;
    default: return Code::power;
  }
}

// An open call or solve marker: the call's function, the number of values
// before its first, and the call's solve marker argument (-1 for none).
struct Open {
  int16_t index;
  int16_t firstValue;
  int16_t marker;
};

// The state of one parse, which hands each operation on to "sink" as soon
// as it is known.  The stacks are left uninitialized: only what was pushed
// is read.
struct Parser {
  Parser(const Workspace& workspace, int parameters, Recorder& to)
      : ws(workspace), parameterCount(parameters), sink(to) {}

  const Workspace& ws;
  int parameterCount;
  Recorder& sink;
  bool stopped = false;  // the tokens cease to form an expression
  int values = 0;        // values on the stack once the operations so far are done
  int waitingCount = 0;
  int openCount = 0;
  Waiting waiting[kMaxTokens];
  Open open[kMaxTokens];
};

// Hands on every waiting operator that holds its operands at least as
// tightly as "minimum"; stops at a bracket or call.
void handWaitingDownTo(Parser& p, int minimum) {
  while (p.waitingCount > 0 && holds(p.waiting[p.waitingCount - 1]) >= minimum) {
    Waiting op = p.waiting[--p.waitingCount];
    if (op == Waiting::sign) {
      p.sink.sign();
    } else {
      --p.values;
      p.sink.operateOnStack(operationOf(op));
    }
  }
}

void openBracket(Parser& p, Waiting kind, int16_t index) {
  p.waiting[p.waitingCount++] = kind;
  p.open[p.openCount++] = {index, int16_t(p.values), -1};
}

// Closes the call on top of the waiting stack, whose arguments are the
// values since its first; stops where the reduction would refuse it or
// make it an error value.
void closeCall(Parser& p) {
  --p.waitingCount;
  Open call = p.open[--p.openCount];
  int arguments = p.values - call.firstValue - (call.marker >= 0 ? 1 : 0);
  p.values = call.firstValue + 1;
  Operation operation = makeOperation(Code::internal, Operand::none, call.index);
  operation.arguments = int16_t(arguments);
  operation.marker = call.marker;
  if (call.index < 0) {
    int position = -call.index - 1;
    p.stopped = position >= kInternalFunctionCount || arguments != kInternalFunctions[position].arity - '0' ||
                call.marker >= 0;
    operation.index = int16_t(position);
    if (position == kAbsolutePosition)
      operation.code = Code::absolute;
    else if (isLibraryFunction(position)) {
      operation.code = Code::library;
      operation.function = kUncheckedLibraryCalls[position];
    }
  } else {
    p.stopped = call.index >= kTableSlots || p.ws.functions[call.index].name.empty() ||
                arguments != p.ws.functions[call.index].parameterCount;
    operation.code = call.marker >= 0 ? Code::solve : Code::custom;
  }
  if (!p.stopped) p.sink.call(operation);
}

// Closes the solve marker on top of the waiting stack: its two values stay
// in the place of the argument it is.
void closeMarker(Parser& p) {
  --p.waitingCount;
  --p.openCount;
  Open& call = p.open[p.openCount - 1];
  call.marker = int16_t(p.values - 2 - call.firstValue);
}

// Parses "tokens[i]" where an operand is expected: a value, a sign, an open
// parenthesis, a call with its "(" (and an empty call's ")"), or a solve
// marker's "{"; "i" moves past what was taken.  Returns whether an operand
// is still expected.
bool parseOperand(Parser& p, const Token* tokens, int count, int& i) {
  const Token& token = tokens[i];
  if (token.kind == kind::number) {  // the most common operand, tested first
    ++p.values;
    p.sink.push(token.number());
    return false;
  }
  switch (token.kind) {
    case kind::variable:
      if (token.index() < 0 || token.index() >= kTableSlots) break;  // never known
      ++p.values;
      p.sink.pushVariable(token.index());
      return false;
    case kind::parameter:
      if (token.index() < 0 || token.index() >= p.parameterCount) break;
      ++p.values;
      p.sink.pushParameter(token.index());
      return false;
    case '-':
      p.waiting[p.waitingCount++] = Waiting::sign;
      return true;
    case '(':
      p.waiting[p.waitingCount++] = Waiting::group;
      return true;
    case kind::call:
      if (i + 1 >= count || tokens[i + 1].kind != '(') break;
      openBracket(p, Waiting::call, token.index());
      ++i;
      if (i + 1 < count && tokens[i + 1].kind == ')') {
        ++i;
        closeCall(p);
        return false;
      }
      return true;
    case '{':
      // A marker is a whole argument, one to a call.
      if (p.waitingCount > 0 && p.waiting[p.waitingCount - 1] == Waiting::call && p.open[p.openCount - 1].marker < 0) {
        openBracket(p, Waiting::marker, 0);
        return true;
      }
      break;
  }
  p.stopped = true;
  return true;
}

// Parses a ")", "," or "}" that closes or continues the open bracket, call
// or marker on top of the waiting stack (its operators handed on); false
// when "at" does not fit.  "operand" and "markerEnd" follow what may come
// next.
bool parseBracket(Parser& p, char at, bool& operand, bool& markerEnd) {
  Waiting top = p.waiting[p.waitingCount - 1];
  int values = top == Waiting::marker ? p.values - p.open[p.openCount - 1].firstValue : 0;
  if (at == ')' && top == Waiting::group && !markerEnd) {
    --p.waitingCount;
  } else if (at == ')' && top == Waiting::call) {
    closeCall(p);
    markerEnd = false;
  } else if (at == ',' && (top == Waiting::call || (top == Waiting::marker && values == 1))) {
    operand = true;
    markerEnd = false;
  } else if (at == '}' && top == Waiting::marker && values == 2) {
    closeMarker(p);
    markerEnd = true;
  } else {
    return false;
  }
  return !p.stopped;
}

// Parses "count" tokens at "tokens" (a body's with "parameterCount"
// parameters, or 0) and hands "sink" their operations in the order of
// evaluation, as long as they form an expression, and each leading part,
// which ends where nothing waits at the outer level: every operator before
// binds at least as tightly as the next token.
void parseTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Recorder& sink) {
  Parser p(ws, parameterCount, sink);
  bool operand = true;     // an operand comes next
  bool markerEnd = false;  // a solve marker has just closed: "," or ")" comes next
  int i = 0;
  for (; i < count && !p.stopped; ++i) {
    if (operand) {
      operand = parseOperand(p, tokens, count, i);
      continue;
    }
    int own = precedenceOf(tokens[i].kind);
    handWaitingDownTo(p, own > 0 ? own : 1);
    if (p.waitingCount == 0) sink.leadingPart(i, false);
    if (own > 0 && !markerEnd) {
      p.waiting[p.waitingCount++] = waitingOperator(tokens[i].kind);
      operand = true;
    } else if (own > 0 || p.waitingCount == 0 || !parseBracket(p, tokens[i].kind, operand, markerEnd)) {
      break;
    }
  }
  if (i == count && !p.stopped && !operand && !markerEnd) {
    handWaitingDownTo(p, 1);
    if (p.waitingCount == 0) sink.leadingPart(count, true);
  }
}

}  // namespace

void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, LeadingParts parts,
                   Program& program) {
  assert(!kReductionOnly && "the reduction-only build compiles nothing");
  Recorder recorder(program, parts);
  parseTokens(ws, tokens, count, parameterCount, recorder);
  for (Operation& operation : std::span(program.operations, size_t(program.count))) {
    operation.dispatch = dispatchFor(operation.code, operation.operand);
    bool byNumber = operation.operand == Operand::number || operation.operand == Operand::variableAndNumber ||
                    operation.operand == Operand::parameterAndNumber;
    if (operation.code == Code::power && byNumber) operation.function = powerShortcut(operation.number);
  }
}

std::span<const Operation> compiledForm(const Workspace& ws, CompiledForm& kept, const TokenArray& tokens, int count,
                                        int parameterCount, LeadingParts parts, Program& scratch) {
  if (keptFor(kept, tokens, parameterCount)) return kept.operations;
  compileTokens(ws, tokens.data(), count, parameterCount, parts, scratch);
  if (!compilesWhole(scratch.view(), count)) return scratch.view();
  // Only a whole expression is kept: where the tokens stop forming one (a
  // call of a function erased since, say) the form depends on the function
  // table too.
  kept.stamp = tokens.stamp();
  kept.parameterCount = int16_t(parameterCount);
  kept.operations.assign(scratch.operations, scratch.operations + scratch.count);
  kept.customCalls = makesCustomCalls(kept.operations);
  kept.stoppedBy = -1;
  return kept.operations;
}

[[gnu::noinline]] CompiledForms& makeKeptForms(Workspace& ws) {
  ws.compiledForms = std::make_shared<CompiledForms>();
  return *ws.compiledForms;
}

std::span<const Operation> formulaForm(Workspace& ws, int16_t index, Program& scratch) {
  const Formula& formula = ws.formulas[index];
  return compiledForm(ws, keptForms(ws).formulas[index], formula.tokens, formulaLength(formula), 0, LeadingParts::every,
                      scratch);
}

bool makesCustomCalls(std::span<const Operation> program) {
  return std::any_of(program.begin(), program.end(),
                     [](const Operation& o) { return o.code == Code::custom || o.code == Code::solve; });
}

}  // namespace calcorra
