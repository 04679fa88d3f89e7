// The direct evaluation.
//
// Take an array that is one well-formed expression over values: numbers,
// known variables, parameters, signs, parentheses, calls whose arguments
// (and solve markers) are such expressions.  The reduction (evaluator.cpp)
// can only end in the value of its parse tree, with the same arithmetic at
// every node:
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
// A successful evaluation shows no message: every message goes with a
// failure.  So such an array is parsed by operator precedence into its
// compiled form, its operations in the order of evaluation
// (formula/compiled_form.h), which are carried out on a stack of values as
// long as nothing fails.  The compiled form of a whole expression depends
// on nothing but its tokens, so formulas and functions keep theirs.  At the
// first doubt (an unknown variable, an error value, a structural fault, a
// math library result that may come with an error report) the direct
// evaluation leaves no trace and the reduction runs.
//
// A leading part helps too.  When the array starts with such an expression
// whose outer operators all bind at least as tightly as the token after it
// (an operator, or any token of precedence 0), the reduction first reduces
// that expression as if it stood alone: nothing in it looks further right
// than that next token, and its precedence stops none of the operators
// that see it.  The part's value then replaces it, and the reduction goes
// on from there.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <functional>
#include <limits>

#include "eval/arithmetic.h"
#include "eval/evaluation.h"
#include "eval/fast_powers.h"
#include "eval/internal_functions.h"
#include "eval/newton.h"
#include "formula/workspace.h"
#include "io/settings.h"

namespace calcorra {

namespace {

// ---- the math library without reading its error reports ----
//
// Reading the processor's exception flags costs as much as a sine, and
// clearing them far more.  The direct evaluation does neither: the math
// library reports an error (a domain, singularity or range error, or an
// underflow) only with a result that is not a number, infinite, or tiny, as
// IEEE 754 arithmetic signals invalid operations, divisions by zero,
// overflows and underflows.  A result well inside the normal range is
// therefore certain to come without a report; any other (0 included) makes
// the direct evaluation give up, and the reduction, which reads the reports
// around every call, decides.

bool withoutReport(double result) {
  double magnitude = std::fabs(result);
  return magnitude >= 0x1p-1000 && magnitude <= 0x1p1000;  // false for a NaN
}

// Runs "call" (a math library call); sets "doubtful" unless its result is
// certain to come without an error report.
template <class Call>
double resultCall(bool& doubtful, Call call) {
  double result = call();
  if (!withoutReport(result)) doubtful = true;
  return result;
}

// Library function "kPosition" (isLibraryFunction, but not abs) of x, its
// result to be judged by withoutReport; sqrt takes its shortcut first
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

// Internal function "position" at "args" (not a library function) in
// "value"; false to give up.  pmt is computed as computeInternalFunction
// computes it, its power given by a shortcut or judged by withoutReport;
// the others there, which read the reports themselves where they call the
// library.
bool directInternalCall(int position, const double* args, double& value) {
  bool failed = false;
  if (position == kPaymentPosition)
    value = loanPayment(args, failed, [&](double x, double y) {
      double shortcut = powerByProducts(x, y);
      return std::isnan(shortcut) ? resultCall(failed, [&] { return std::pow(x, y); }) : shortcut;
    });
  else
    value = computeInternalFunction(position, args, failed);
  return !failed;
}

// Whether the custom call of "operation" can still be made as compiled: its
// function may have been erased or defined anew since.
bool callFits(const Workspace& ws, const Operation& operation) {
  const CustomFunction& function = ws.functions[operation.index];
  return !function.name.empty() && function.parameterCount == operation.arguments;
}

// ---- carrying the operations out ----

// The number an operation is chosen by: its code and its operand's source.
constexpr uint8_t dispatchKey(Code code, Operand source) { return uint8_t(int(code) * kOperandKinds + int(source)); }

// The result of the binary operator "code": a op b; false for a division by
// 0 and a doubtful power.  Powers take a shortcut where it gives pow's
// result (fast_powers.h).
[[gnu::always_inline]] inline bool operate(Code code, double& a, double b) {
  switch (code) {
    case Code::add: a = a + b; return true;
    case Code::subtract: a = a - b; return true;
    case Code::multiply: a = a * b; return true;
    case Code::divide:
      if (b == 0.0) return false;
      a = a / b;
      return true;
    default: {
      if (double shortcut = powerByProducts(a, b); !std::isnan(shortcut)) {
        a = shortcut;
        return true;
      }
      bool doubtful = false;
      a = power(a, b, [&](auto call) { return resultCall(doubtful, call); });
      return !doubtful;
    }
  }
}

// a ^ the number of "operation" (a power by a number), by the
// operation's shortcut where it has one; false for a doubtful power.
[[gnu::always_inline]] inline bool raiseByNumber(const Operation& operation, double& a) {
  if (operation.function)
    if (double shortcut = operation.function(a); !std::isnan(shortcut)) {
      a = shortcut;
      return true;
    }
  bool doubtful = false;
  a = power(a, operation.number, [&](auto call) { return resultCall(doubtful, call); });
  return !doubtful;
}

// a op the number of "operation", a binary operator other than a power
// (see carryOut).
[[gnu::noinline]] double byNumberApart(const Operation& operation, double a) {
  switch (operation.code) {
    case Code::add: return a + operation.number;
    case Code::subtract: return a - operation.number;
    case Code::multiply: return a * operation.number;
    default: return a / operation.number;  // never 0: see Recorder
  }
}

// Counts a custom call of the direct evaluation against the evaluation's
// bounds, as the reduction counts its own: false when it passes one (the
// reduction then meets the bound and reports it).
bool withinCallBounds(Evaluation& ev) { return !ev.halted && countCall(ev) == Bound::none; }

// A custom call's body run directly, once the call is counted (defined with
// the evaluation of bodies, further on).
[[gnu::always_inline]] inline bool runBody(Evaluation& ev, int16_t slot, const double* args, double& value);

// The custom call of "slot" with "args": counted against the evaluation's
// bounds, as the reduction counts its own, and its body run directly.
[[gnu::always_inline]] inline bool makeBodyCall(Evaluation& ev, int16_t slot, const double* args, double& value) {
  return withinCallBounds(ev) && runBody(ev, slot, args, value);
}

// Solves the custom call of "operation", whose values at "in" are its
// arguments with the marker's target and start in the marker's place; none
// when the solve fails (the reduction then meets the failure and reports
// it).  (Kept out of makeCall, whose other calls it would slow.)
[[gnu::noinline]] std::optional<double> directSolve(Evaluation& ev, const Operation& operation, const double* in) {
  std::array<double, kMaxParameters> args{};
  int marker = operation.marker;
  for (int a = 0; a < operation.arguments && a < kMaxParameters; ++a)
    args[a] = a < marker ? in[a] : a > marker ? in[a + 1] : 0.0;
  auto valueAt = [&](double x, double& y) {
    args[marker] = x;
    return makeBodyCall(ev, operation.index, args.data(), y);
  };
  NewtonResult result =
      newtonIteration(in[marker], in[marker + 1], ev.settings.solvedif, ev.settings.iterations, valueAt);
  if (result.end != NewtonEnd::root) return std::nullopt;
  return result.x;
}

// The call of "operation" with the arguments (and a marker's two numbers)
// at "in", its value in "value"; false to give up.  (Values come back
// beside a flag rather than in an optional: the processor cannot forward
// an optional built in memory to the caller's loads of it, which then
// wait.)
bool makeCall(Evaluation& ev, const Operation& operation, const double* in, double& value) {
  if (operation.code == Code::internal) return directInternalCall(operation.index, in, value);
  if (!callFits(ev.ws, operation)) return false;
  if (operation.code == Code::solve) {
    std::optional<double> solved = directSolve(ev, operation, in);
    value = solved.value_or(0.0);
    return solved.has_value();
  }
  return makeBodyCall(ev, operation.index, in, value);
}

// The kept compiled form of function "slot"'s body, or null.
[[gnu::always_inline]] inline const CompiledForm* keptBody(Workspace& ws, int16_t slot) {
  const CustomFunction& function = ws.functions[slot];
  return keptFor(keptForms(ws).functions[slot], function.body, function.parameterCount);
}

// A custom call whose body carryOut carries out in place, on the same stack
// of values: where the caller goes on, with its parameters.
struct Frame {
  const Operation* resume;
  const Operation* end;
  const double* parameters;
  int base;  // the values below the call's arguments
};

// The values carryOut's stack holds: a formula's, and those of the bodies
// of the custom calls it carries out in place.
inline constexpr int kStackValues = 2 * kMaxTokens;

// Carries out "program" (a body's, with "parameters" for its parameters) on
// a stack of values, up to the first operation that fails; true when every
// operation was done, the value left then in "result".  With
// "kLeadingParts", "part" follows the last leading part reached; a body,
// which only counts as a whole, has no use for them.  The stack stays in
// this function, so that its top can stay in a register.  With
// "kCallsInPlace", a custom call whose body has an up-to-date kept form is
// carried out on it too, without a call of its own (at the price of a
// little more bookkeeping for every operation).
template <bool kLeadingParts, bool kCallsInPlace>
[[gnu::always_inline]] inline bool carryOut(Evaluation& ev, std::span<const Operation> program,
                                            const double* parameters, double& result, LeadingPart& part) {
  // The values under the top one from below[1] up (uninitialized beyond
  // the count); below[0] takes the top of the empty stack, which spares
  // every push a test.
  double below[(kCallsInPlace ? kStackValues : kMaxTokens) + 1];
  double top = 0.0;
  int count = 0;
  Frame frames[kCallsInPlace ? kMaxCallDepth : 1];
  int frameCount = 0;
  const Operation* next = program.data();
  const Operation* end = next + program.size();
  const Variable* const variables = ev.ws.variables.data();
  const int64_t callsBefore = ev.calls;
  int64_t callsMade = 0;
  double lastResult = 0.0;  // left by the last custom call so far, if any
  bool customCalled = false;  // a custom call or a solve has been reached

  auto push = [&](double value) {
    below[count] = top;
    top = value;
    ++count;
  };
  auto pop = [&] {  // a value stays below the one taken
    double value = top;
    top = below[--count];
    return value;
  };
  auto variable = [&](int16_t slot, double& value) {
    std::optional<double> known = knownValue(variables[slot]);  // a compiled slot is a table's
    if constexpr (kLeadingParts)
      if (!known) part.unknownVariable = slot;
    value = known.value_or(0.0);
    return known.has_value();
  };
  // Pushes "a" "op" the number of the operation, a binary operator other
  // than a power: inline in the plain loop, apart in the one that carries
  // calls out in place, which so keeps its code as it was and its registers
  // for the rest (formulas with custom calls ran some 7 % slower with these
  // cases inline there).
  auto pushByNumber = [&](double a, auto op) {
    if constexpr (kCallsInPlace)
      push(byNumberApart(*next, a));
    else
      push(op(a, next->number));
  };
  // The same for the operation's variable (false when it is unknown) or
  // parameter.
  auto pushVariableByNumber = [&](auto op) {
    double a;
    bool known = variable(next->index, a);
    pushByNumber(a, op);
    return known;
  };
  auto pushParameterByNumber = [&](auto op) { pushByNumber(parameters[next->index], op); };
  // What a custom call or a solve made at the outer level leaves for the
  // leading parts.
  auto customCallMade = [&] {
    if constexpr (kLeadingParts) {
      callsMade = ev.calls - callsBefore;
      lastResult = ev.ws.lastResult;
      customCalled = true;
    }
  };
  auto leadingPartReached = [&](const Operation& operation) {
    if constexpr (kLeadingParts) {
      if (operation.leadingPart > 0) {  // the only value on the stack is the part's
        part.length = operation.leadingPart;
        part.value = top;
        part.calls = callsMade;
        if (customCalled) part.lastResult = lastResult;
      }
    }
  };
  // The call "operation" made by "make" with the arguments (and a
  // marker's two numbers) from the stack, its value pushed in their place.
  auto call = [&](const Operation& operation, auto make) {
    // All the values go below, where the arguments lie in a row on top.
    below[count] = top;
    count -= operation.arguments + (operation.code == Code::solve ? 1 : 0);
    top = below[count];
    double value;
    if (!make(&below[count + 1], value)) return false;
    if (operation.code != Code::internal && frameCount == 0) customCallMade();
    push(value);
    return true;
  };
  // Carries out the body of the custom call "operation" in place, one call
  // deeper, when its kept form is up to date and the stack has room for
  // its values: its parameters are the arguments on top of the stack, and
  // its values go above them.  False (nothing done) otherwise.
  auto enterBody = [&](const Operation& operation) {
    const CompiledForm* kept = keptBody(ev.ws, operation.index);
    if (!kept) return false;
    std::span<const Operation> body = kept->operations;
    assert(!body.empty());  // a kept form is a whole expression
    if (count + 2 + int(body.size()) > kStackValues) return false;
    assert(frameCount < kMaxCallDepth);  // each frame is a call deeper
    below[count] = top;
    frames[frameCount++] = {next + 1, end, parameters, count - operation.arguments};
    parameters = &below[count - operation.arguments + 1];
    ++count;  // the body's stack starts empty above the arguments
    next = body.data();
    end = next + body.size();
    ++ev.depth;
    return true;
  };
  // Leaves the body carried out in place, its value in the place of the
  // call, as a call of it leaves it.
  auto leaveBody = [&] {
    double value = top;
    const Frame& frame = frames[--frameCount];
    --ev.depth;
    leaveAsWhole(ev.ws, value);
    count = frame.base;
    top = below[count];
    parameters = frame.parameters;
    next = frame.resume;
    end = frame.end;
    push(value);
  };

  // One dispatch per operation, on its code and its operand's source together.
  constexpr auto key = dispatchKey;
  // The loop tests for the end where it costs the fewest jumps: at the top
  // where bodies carried out in place end too, at the bottom otherwise.
  if (!kCallsInPlace && next == end) {  // no operations
    result = top;
    return true;
  }
  for (;;) {
    if constexpr (kCallsInPlace) {
      if (next == end) {
        if (frameCount == 0) break;
        leaveBody();
        if (frameCount == 0) {
          customCallMade();
          leadingPartReached(next[-1]);
        }
        continue;
      }
    }
    const Operation& o = *next;
    double v = 0.0;
    bool done = true;
    switch (o.dispatch) {
      case key(Code::push, Operand::number): push(o.number); break;
      case key(Code::push, Operand::variable): done = variable(o.index, v); push(v); break;
      case key(Code::push, Operand::parameter): push(parameters[o.index]); break;
      case key(Code::add, Operand::stack): v = pop(); top = top + v; break;
      case key(Code::add, Operand::number): top = top + o.number; break;
      case key(Code::add, Operand::variable): done = variable(o.index, v); top = top + v; break;
      case key(Code::add, Operand::parameter): top = top + parameters[o.index]; break;
      case key(Code::subtract, Operand::stack): v = pop(); top = top - v; break;
      case key(Code::subtract, Operand::number): top = top - o.number; break;
      case key(Code::subtract, Operand::variable): done = variable(o.index, v); top = top - v; break;
      case key(Code::subtract, Operand::parameter): top = top - parameters[o.index]; break;
      case key(Code::multiply, Operand::stack): v = pop(); top = top * v; break;
      case key(Code::multiply, Operand::number): top = top * o.number; break;
      case key(Code::multiply, Operand::variable): done = variable(o.index, v); top = top * v; break;
      case key(Code::multiply, Operand::parameter): top = top * parameters[o.index]; break;
      case key(Code::divide, Operand::stack): done = operate(Code::divide, top, pop()); break;
      case key(Code::divide, Operand::number): top = top / o.number; break;  // never 0: see Recorder
      case key(Code::divide, Operand::variable): done = variable(o.index, v) && operate(Code::divide, top, v); break;
      case key(Code::divide, Operand::parameter): done = operate(Code::divide, top, parameters[o.index]); break;
      case key(Code::power, Operand::stack): done = operate(Code::power, top, pop()); break;
      case key(Code::power, Operand::number): done = raiseByNumber(o, top); break;
      case key(Code::power, Operand::variable): done = variable(o.index, v) && operate(Code::power, top, v); break;
      case key(Code::power, Operand::parameter): done = operate(Code::power, top, parameters[o.index]); break;
      case key(Code::add, Operand::variableAndNumber): done = pushVariableByNumber(std::plus()); break;
      case key(Code::add, Operand::parameterAndNumber): pushParameterByNumber(std::plus()); break;
      case key(Code::subtract, Operand::variableAndNumber): done = pushVariableByNumber(std::minus()); break;
      case key(Code::subtract, Operand::parameterAndNumber): pushParameterByNumber(std::minus()); break;
      case key(Code::multiply, Operand::variableAndNumber): done = pushVariableByNumber(std::multiplies()); break;
      case key(Code::multiply, Operand::parameterAndNumber): pushParameterByNumber(std::multiplies()); break;
      case key(Code::divide, Operand::variableAndNumber): done = pushVariableByNumber(std::divides()); break;
      case key(Code::divide, Operand::parameterAndNumber): pushParameterByNumber(std::divides()); break;
      case key(Code::power, Operand::variableAndNumber):
        done = variable(o.index, v) && (push(v), raiseByNumber(o, top));
        break;
      case key(Code::power, Operand::parameterAndNumber):
        push(parameters[o.index]);
        done = raiseByNumber(o, top);
        break;
      case key(Code::sign, Operand::none): top = negated(top); break;
      case key(Code::absolute, Operand::none): top = std::fabs(top); break;  // reports nothing
      case key(Code::library, Operand::none): top = o.function(top); done = withoutReport(top); break;
      case key(Code::library, Operand::variable):
        done = variable(o.index, v) && (push(o.function(v)), withoutReport(top));
        break;
      case key(Code::library, Operand::parameter):
        push(o.function(parameters[o.index]));
        done = withoutReport(top);
        break;
      case key(Code::custom, Operand::none):
        if constexpr (kCallsInPlace) {
          if (!callFits(ev.ws, o) || !withinCallBounds(ev)) {
            done = false;
            break;
          }
          if (enterBody(o)) continue;
          // Made apart, as counted already.
          done = call(o, [&](const double* in, double& value) { return runBody(ev, o.index, in, value); });
          break;
        }
        [[fallthrough]];  // a body run apart makes its calls apart too
      case key(Code::internal, Operand::none):
      case key(Code::solve, Operand::none):
        done = call(o, [&](const double* in, double& value) { return makeCall(ev, o, in, value); });
        break;
      default:  // the dispatch needs no test of its range
        assert(false && "every operation that compileTokens makes has its case");
        __builtin_unreachable();
    }
    if (!done) [[unlikely]] {
      ev.depth -= frameCount;  // the bodies carried out in place end with it
      return false;
    }
    if (frameCount == 0) leadingPartReached(o);
    ++next;
    if (!kCallsInPlace && next == end) break;
  }
  result = top;
  return true;
}

// Carries out a formula's "program" and returns the last leading part
// reached.
LeadingPart run(Evaluation& ev, std::span<const Operation> program) {
  LeadingPart part;
  double result;
  carryOut<true, true>(ev, program, nullptr, result, part);
  return part;
}

// Carries out "program" (a body's, with "args" for its parameters) as a
// whole: true, with the value in "value", when every operation was done.
// With "kCallsInPlace", as an evaluation starts, the custom calls are
// carried out in place where they can be; a body whose call was made apart
// makes its own calls apart too.
template <bool kCallsInPlace>
bool runWhole(Evaluation& ev, std::span<const Operation> program, const double* args, double& value) {
  LeadingPart unused;
  return carryOut<false, kCallsInPlace>(ev, program, args, value, unused);
}

// ---- compiling ----

// An operation with no arguments, marker, leading part or function; its
// dispatch, and a power's function, are set once the whole is compiled.
Operation makeOperation(Code code, Operand operand, int16_t index = 0, double number = 0.0) {
  return {code, operand, index, 0, -1, 0, 0, number, nullptr};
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
  Recorder(Program& program, Parts parts) : program_(program), parts_(parts) { program_.count = 0; }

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
    if (whole || (parts_ == Parts::every && !loneNumber))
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
  Parts parts_;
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

// ---- speculation ----

// What a direct evaluation may change and must put back when it gives up.
struct Snapshot {
  int64_t calls;
  double lastResult;
  int16_t remainingTokens;
};

Snapshot takeSnapshot(const Evaluation& ev) { return {ev.calls, ev.ws.lastResult, ev.ws.remainingTokens}; }

// Undoes what a direct evaluation changed; if more than "standing" of the
// custom calls it made were in vain, "ev.direct" is cleared for the
// reduction that follows.
void giveUp(Evaluation& ev, const Snapshot& before, int64_t standing = 0) {
  if (ev.calls - before.calls > standing) ev.direct = false;
  ev.calls = before.calls;
  ev.ws.lastResult = before.lastResult;
  ev.ws.remainingTokens = before.remainingTokens;
}

// Runs "attempt", a direct evaluation that says whether it went through;
// nothing remains of it when it did not.
template <class Attempt>
bool speculate(Evaluation& ev, Attempt attempt) {
  Snapshot before = takeSnapshot(ev);
  ev.speculative = true;
  bool done = attempt();
  ev.speculative = false;
  if (!done) giveUp(ev, before);
  return done;
}

// Carries out "program", compiled from tokens that are one whole
// expression (compilesWhole), with "args" for its parameters: true, with
// the value in "value", when its evaluation settles, which the workspace
// is then left with as after the reduction of the tokens.
template <bool kCallsInPlace>
bool runWholeExpression(Evaluation& ev, std::span<const Operation> program, const double* args, double& value) {
  if (!runWhole<kCallsInPlace>(ev, program, args, value)) return false;
  leaveAsWhole(ev.ws, value);
  return true;
}

}  // namespace

void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Parts parts,
                   Program& program) {
  Recorder recorder(program, parts);
  parseTokens(ws, tokens, count, parameterCount, recorder);
  for (Operation& operation : std::span(program.operations, size_t(program.count))) {
    operation.dispatch = dispatchKey(operation.code, operation.operand);
    bool byNumber = operation.operand == Operand::number || operation.operand == Operand::variableAndNumber ||
                    operation.operand == Operand::parameterAndNumber;
    if (operation.code == Code::power && byNumber) operation.function = powerShortcut(operation.number);
  }
}

std::span<const Operation> compiledForm(const Workspace& ws, CompiledForm& kept, const TokenArray& tokens, int count,
                                        int parameterCount, Parts parts, Program& scratch) {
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
  return kept.operations;
}

LeadingPart evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program) {
  Snapshot before = takeSnapshot(ev);
  ev.speculative = true;
  LeadingPart part = run(ev, program);
  ev.speculative = false;
  giveUp(ev, before, part.calls);  // the reduction makes the part's calls again
  return part;
}

bool stillStands(const Workspace& ws, const LeadingPart& part) {
  return part.unknownVariable < 0 || !knownValue(ws, part.unknownVariable);
}

namespace {

// Carries out "body", the compiled form of a body that is one whole
// expression, with "args", one call deeper.
bool runBodyForm(Evaluation& ev, std::span<const Operation> body, const double* args, double& value) {
  ++ev.depth;
  bool done = runWholeExpression<false>(ev, body, args, value);
  --ev.depth;
  return done;
}

// runBody for a body whose kept form is not known to be up to date: its
// room for compiling stays off the common path.
[[gnu::noinline]] bool compileAndRunBody(Evaluation& ev, int16_t slot, const double* args, double& value) {
  Program scratch;
  const CustomFunction& function = ev.ws.functions[slot];
  int count = bodyLength(function);
  std::span<const Operation> body = compiledForm(ev.ws, keptForms(ev.ws).functions[slot], function.body, count,
                                                 function.parameterCount, Parts::wholeOnly, scratch);
  return compilesWhole(body, count) && runBodyForm(ev, body, args, value);
}

// The body of function "slot" evaluated directly with "args", as part of
// the direct evaluation under way.  A kept form is one whole expression.
// (Inlined where it is used.)
[[gnu::always_inline]] inline bool runBody(Evaluation& ev, int16_t slot, const double* args, double& value) {
  const CompiledForm* kept = keptBody(ev.ws, slot);
  if (!kept) return compileAndRunBody(ev, slot, args, value);
  return runBodyForm(ev, kept->operations, args, value);
}

}  // namespace

bool evaluateBodyDirectly(Evaluation& ev, int16_t slot, const double* args, double& value) {
  return speculate(ev, [&] { return runBody(ev, slot, args, value); });
}

bool makesCustomCalls(std::span<const Operation> program) {
  return std::any_of(program.begin(), program.end(),
                     [](const Operation& o) { return o.code == Code::custom || o.code == Code::solve; });
}

Carried carryOutWithoutCalls(Evaluation& ev, std::span<const Operation> program, const double* parameters) {
  assert(!makesCustomCalls(program));
  LeadingPart unused;
  Carried carried;
  carried.done = carryOut<false, false>(ev, program, parameters, carried.value, unused);
  return carried;
}

bool evaluateCallingDirectly(Evaluation& ev, std::span<const Operation> program, const double* parameters,
                             double& value) {
  return speculate(ev, [&] { return runWholeExpression<true>(ev, program, parameters, value); });
}

}  // namespace calcorra
