// The expression evaluator.
//
// Its rules are those of the reduction: scan the token array for an
// operator, a call or an opening parenthesis, apply the first rule that
// fits, and restart from the first token after every reduction.  What cannot
// be reduced (unknown variables, calls that are not ready, error values)
// stays.
//
// Most arrays, though, are one well-formed expression over values, and for
// those the reduction can only end in the value of the expression's parse
// tree (see "Direct evaluation" below).  They are evaluated in one pass
// instead, and the reduction takes over wherever that is not certain.
#include "eval/evaluator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>

#include "eval/evaluation.h"
#include "eval/internal_functions.h"
#include "eval/math_errors.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

bool isValue(const Token& token) { return token.kind == kind::number; }

// The value multiplied by -1.0, which leaves a NaN as it is; written out,
// because the compiler may turn the product into a sign flip.
double negated(double value) { return std::isnan(value) ? value : -value; }

// Makes "token" the number "value", byte for byte the token that
// Token::makeNumber makes, written in place (a token built elsewhere and
// copied in arrives in pieces that the processor cannot forward).
void storeNumber(Token& token, double value) {
  token.kind = kind::number;
  token.setNumber(value);
  token.payload[8] = token.payload[9] = token.payload[10] = 0;
}

// Makes "token" an error value, as Token::makeOperator(kind::error) does.
void storeError(Token& token) {
  token.kind = kind::error;
  token.payload.fill(0);
}

// Precedence of a token kind: "+" and "-" 1, "*" and "/" 2, "^" 3, every
// other kind 0.
int precedenceOf(char tokenKind) {
  switch (tokenKind) {
    case '+': case '-': return 1;
    case '*': case '/': return 2;
    case '^': return 3;
    default: return 0;
  }
}

// The value of the variable in "slot" when it is known.
std::optional<double> knownValue(const Workspace& ws, int16_t slot) {
  if (slot < 0 || slot >= kTableSlots) return std::nullopt;
  const Variable& entry = ws.variables[slot];
  if (!entry.known || entry.name.empty()) return std::nullopt;
  return entry.value;
}

// ---- the math library and its error reports ----

// Whether the math library has reported an error since the reports were
// last cleared.
bool errorReported() { return errno != 0 || std::fetestexcept(kMathErrorFlags) != 0; }

// Runs "call" (a math library call) and sets "failed" when it reported a
// domain, singularity or range error, as checkedMathCall does; the reports
// are cleared before the call only when some are set, since clearing costs
// far more than reading.
template <class Call>
double reportedCall(bool& failed, Call call) {
  if (std::fetestexcept(kMathErrorFlags) != 0) std::feclearexcept(kMathErrorFlags);
  errno = 0;
  double result = call();
  if (errorReported()) failed = true;
  return result;
}

// The internal functions that are exactly one math library call, as
// computeInternalFunction makes it; the others are computed there.
bool isLibraryFunction(int position) { return position <= 9 || position == 17; }

double callLibraryFunction(int position, double x) {
  switch (position) {
    case 0: return std::log10(x);
    case 1: return std::log(x);
    case 2: return std::sin(x);
    case 3: return std::cos(x);
    case 4: return std::tan(x);
    case 5: return std::asin(x);
    case 6: return std::acos(x);
    case 7: return std::atan(x);
    case 8: return std::exp(x);
    case 9: return std::pow(x, 0.5);  // sqrt is pow(x, 0.5), not a square-root routine
    default: return std::fabs(x);
  }
}

// a ^ b: odd roots of negative numbers are real, (-8)^(1/3) is -2.  "call"
// runs each math library call (checked or not); only those calls report
// errors, not the division before them, which is therefore done (through a
// volatile) before the reports are cleared for the call.
template <class CallMath>
double power(double a, double b, CallMath call) {
  if (a < 0) {
    volatile double reciprocal = 1.0 / b;
    if (call([&] { return std::fmod(reciprocal, 2.0); }) == 1.0) return -call([&] { return std::pow(-a, b); });
  }
  return call([&] { return std::pow(a, b); });
}

// ======== The reduction ========

bool isOperatorSearched(char tokenKind) {
  switch (tokenKind) {
    case '+': case '-': case '*': case '/': case '^': case kind::call: case '(':
      return true;
    default:
      return false;
  }
}

// Precedence of the token at "position"; 0 outside the array.
int precedence(const Token* tokens, int count, int position) {
  if (position < 0 || position >= count) return 0;
  return precedenceOf(tokens[position].kind);
}

// Removes "length" tokens from "position" on.
void removeTokens(Token* tokens, int16_t& count, int position, int length) {
  std::copy(tokens + position + length, tokens + count, tokens + position);
  count = int16_t(count - length);
}

// a op b; "failed" is set for division by exactly 0 and for the math
// library's errors in "^".
double applyOperator(char op, double a, double b, bool& failed) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
      if (b == 0.0) failed = true;
      return a / b;
    default:
      return power(a, b, [&](auto call) { return reportedCall(failed, call); });
  }
}

void substituteKnownVariables(const Workspace& ws, Token* tokens, int count) {
  for (int i = 0; i < count; ++i)
    if (tokens[i].kind == kind::variable)
      if (std::optional<double> value = knownValue(ws, tokens[i].index())) storeNumber(tokens[i], *value);
}

// ---- calls ----

struct SolveMarker {
  int argument;  // position of the marker among the arguments
  double target;
  double start;
};

struct ArgumentList {
  std::array<double, kMaxParameters> values{};
  int count = 0;
  std::optional<SolveMarker> marker;
  int close = 0;  // position of the closing ")"
};

enum class ListState { ready, notReady, twoMarkers };

bool isMarkerAt(const Token* tokens, int count, int p) {
  return p + 4 < count && tokens[p].kind == '{' && isValue(tokens[p + 1]) && tokens[p + 2].kind == ',' &&
         isValue(tokens[p + 3]) && tokens[p + 4].kind == '}';
}

// Reads the argument list of the call at "call": values and at most one
// solve marker, separated by "," and closed by ")".
ListState readArguments(const Token* tokens, int count, int call, ArgumentList& list) {
  int p = call + 2;
  if (call + 1 >= count || tokens[call + 1].kind != '(' || p >= count) return ListState::notReady;
  if (tokens[p].kind == ')') {
    list.close = p;
    return ListState::ready;
  }
  for (;;) {
    if (p < count && isValue(tokens[p])) {
      if (list.count < kMaxParameters) list.values[list.count] = tokens[p].number();
      ++p;
    } else if (isMarkerAt(tokens, count, p)) {
      if (list.marker) return ListState::twoMarkers;
      list.marker = SolveMarker{list.count, tokens[p + 1].number(), tokens[p + 3].number()};
      p += 5;
    } else {
      return ListState::notReady;
    }
    ++list.count;
    if (p < count && tokens[p].kind == ',') {
      ++p;
    } else if (p < count && tokens[p].kind == ')') {
      list.close = p;
      return ListState::ready;
    } else {
      return ListState::notReady;
    }
  }
}

// The value of internal function "position" for "args", as its result
// token: a number, or an error value.
Token internalResult(int position, const double* args) {
  bool failed = false;
  double value = isLibraryFunction(position)
                     ? reportedCall(failed, [&] { return callLibraryFunction(position, args[0]); })
                     : computeInternalFunction(position, args, failed);
  return failed ? Token::makeOperator(kind::error) : Token::makeNumber(value);
}

// The result token of a call that is ready, or none when the evaluation
// must end at once (messages 90, 100, 120; stepStatus 1).
std::optional<Token> makeCall(Evaluation& ev, int16_t index, ArgumentList& list) {
  Workspace& ws = ev.ws;
  if (index < 0) {
    int position = -index - 1;
    if (position >= kInternalFunctionCount) return Token::makeOperator(kind::error);
    const InternalFunction& function = kInternalFunctions[position];
    int arity = function.arity - '0';
    if (list.count != arity) {
      showMessage(ev.ui, ws, 100, "Error: Function '%s' requires %d variable(s).",
                  std::string(function.name).c_str(), arity);
      ws.stepStatus = 1;
      return std::nullopt;
    }
    if (list.marker) {
      showMessage(ev.ui, ws, 120, "Error: cannot solve internal function directly.");
      showMessage(ev.ui, ws, 120, "Suggestion: solve a custom function which calls it.");
      ws.stepStatus = 1;
      return std::nullopt;
    }
    return internalResult(position, list.values.data());
  }
  if (index >= kTableSlots || ws.functions[index].name.empty()) return Token::makeOperator(kind::error);
  const CustomFunction& function = ws.functions[index];
  if (list.count != function.parameterCount) {
    showMessage(ev.ui, ws, 90, "Error: Function '%s' requires %d variable(s).", function.name.c_str(),
                int(function.parameterCount));
    ws.stepStatus = 1;
    return std::nullopt;
  }
  std::optional<double> value;
  if (list.marker) {
    value = solveCustomFunction(ev, index, list.values.data(), list.marker->argument, list.marker->target,
                                list.marker->start);
  } else {
    std::array<Token, kMaxTokens> work;
    value = callCustomFunction(ev, index, list.values.data(), work.data());
    if (!value && !ev.halted)
      showMessage(ev.ui, ws, 110, "Evaluation halted: custom function '%s' not resolved.",
                  function.name.c_str());
  }
  return value ? Token::makeNumber(*value) : Token::makeOperator(kind::error);
}

enum class Step { reduced, moveOn, skipParenthesis, abort };

// Step at the call at "i": made (the whole call becomes one token), not
// ready yet, or a structural failure.
Step reduceCall(Evaluation& ev, Token* tokens, int16_t& count, int i) {
  ArgumentList list;
  switch (readArguments(tokens, count, i, list)) {
    case ListState::notReady:
      return Step::skipParenthesis;
    case ListState::twoMarkers:
      showMessage(ev.ui, ev.ws, 80, "Error: function may be solved for only one variable.");
      ev.ws.stepStatus = 1;
      return Step::abort;
    case ListState::ready:
      break;
  }
  std::optional<Token> result = makeCall(ev, tokens[i].index(), list);
  if (!result) return Step::abort;
  tokens[i] = *result;
  removeTokens(tokens, count, i + 1, list.close - i);
  return Step::reduced;
}

// Applies the first rule that fits at position "i".
Step reduceAt(Evaluation& ev, Token* tokens, int16_t& count, int i) {
  char at = tokens[i].kind;
  bool leftValue = i > 0 && isValue(tokens[i - 1]);
  bool rightValue = i + 1 < count && isValue(tokens[i + 1]);
  if (leftValue && rightValue && at != kind::call && at != '(') {
    int own = precedence(tokens, count, i);
    if (precedence(tokens, count, i - 2) > own || precedence(tokens, count, i + 2) > own) return Step::moveOn;
    bool failed = false;
    double value = applyOperator(at, tokens[i - 1].number(), tokens[i + 1].number(), failed);
    if (failed)
      storeError(tokens[i - 1]);
    else
      storeNumber(tokens[i - 1], value);
    removeTokens(tokens, count, i, 2);
    return Step::reduced;
  }
  if (at == '-' && rightValue) {
    storeNumber(tokens[i], negated(tokens[i + 1].number()));
    removeTokens(tokens, count, i + 1, 1);
    return Step::reduced;
  }
  if (at == kind::call) return reduceCall(ev, tokens, count, i);
  if (at == '(' && i + 2 < count && tokens[i + 2].kind == ')' &&
      (isValue(tokens[i + 1]) || tokens[i + 1].kind == kind::variable)) {
    tokens[i] = tokens[i + 1];
    removeTokens(tokens, count, i + 1, 2);
    return Step::reduced;
  }
  return Step::moveOn;
}

bool finish(Workspace& ws, const Token* tokens, int16_t count) {
  ws.remainingTokens = count;
  if (count != 1 || !isValue(tokens[0])) return false;
  ws.lastResult = tokens[0].number();
  return true;
}

// Reduces "count" tokens at "tokens" in place by the rules above; true when
// one number is left.
bool reduceTokens(Evaluation& ev, Token* tokens, int16_t& count) {
  substituteKnownVariables(ev.ws, tokens, count);
  for (int i = 0;;) {
    while (i < count && !isOperatorSearched(tokens[i].kind)) ++i;
    if (i >= count) break;
    switch (reduceAt(ev, tokens, count, i)) {
      case Step::reduced: i = 0; break;
      case Step::moveOn: i += 1; break;
      case Step::skipParenthesis: i += 2; break;
      case Step::abort: finish(ev.ws, tokens, count); return false;
    }
  }
  return finish(ev.ws, tokens, count);
}

// ======== Direct evaluation ========
//
// Take an array that is one well-formed expression over values: numbers,
// known variables, parameters, signs, parentheses, calls whose arguments
// (and solve markers) are such expressions.  The reduction can only end in
// the value of its parse tree, with the same arithmetic at every node:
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
// operations in the order of evaluation (evaluation.h), which are carried
// out on a stack of values as long as nothing fails, either at once or
// later from the recorded compiled form, which depends on nothing but the
// tokens and the function table: a caller who evaluates an array many
// times compiles it once.  At the first doubt (an unknown variable, an
// error value, a structural fault, an error report of the math library) the
// direct evaluation leaves no trace and the reduction runs.
//
// A leading part helps too.  When the array starts with such an expression
// whose outer operators all bind at least as tightly as the token after it
// (an operator, or any token of precedence 0), the reduction first reduces
// that expression as if it stood alone: nothing in it looks further right
// than that next token, and its precedence stops none of the operators
// that see it.  The part's value then replaces it, and the reduction goes
// on from there.

// ---- carrying operations out ----

// A math library call whose error report is read when the direct
// evaluation ends.
template <class Call>
double uncheckedCall(Evaluation& ev, Call call) {
  if (!ev.uncheckedCalls) {
    ev.uncheckedCalls = true;
    errno = 0;
  }
  return call();
}

// Whether the unchecked calls of the direct evaluation all went without an
// error report.  Reports left from before it count against it too; they
// are cleared, so that the next one starts clean.
bool uncheckedCallsClean(Evaluation& ev) {
  if (!ev.uncheckedCalls || !errorReported()) return true;
  std::feclearexcept(kMathErrorFlags);
  return false;
}

// 16-bit truncation as fact and int make it (see internal_functions.cpp).
int16_t truncateTo16Bits(double x) {
  if (!(x > -32769.0 && x < 32768.0)) return INT16_MIN;
  return static_cast<int16_t>(x);
}

// Internal function "position" at "args", or none for an error value.  The
// library functions, fact and pmt are computed as computeInternalFunction
// computes them, their math library calls unchecked; the others there,
// after reading what the unchecked calls so far reported, since it clears
// the reports.
std::optional<double> directInternalCall(Evaluation& ev, int position, const double* args) {
  if (isLibraryFunction(position)) return uncheckedCall(ev, [&] { return callLibraryFunction(position, args[0]); });
  if (position == 12) {  // fact: |x| in 16 bits, n × (n-1) × … × 2
    double result = 1.0;
    for (int16_t n = truncateTo16Bits(std::fabs(args[0])); n > 1; --n) result *= n;
    return result;
  }
  if (position == 13) {  // pmt(amount, rate, periods)
    if (args[2] == 0.0) return std::nullopt;
    if (args[1] == 0.0) return args[0] / args[2];
    double base = 1.0 + args[1];
    double growth = uncheckedCall(ev, [&] { return std::pow(base, -args[2]); });
    return (args[0] * args[1]) / (1.0 - growth);
  }
  if (ev.uncheckedCalls && errorReported()) return std::nullopt;
  bool failed = false;
  double value = computeInternalFunction(position, args, failed);
  if (failed) return std::nullopt;
  return value;
}

// Solves the custom call of "operation", whose values at "in" are its
// arguments with the marker's target and start in the marker's place.
std::optional<double> directSolve(Evaluation& ev, const Operation& operation, const double* in) {
  std::array<double, kMaxParameters> args{};
  int marker = operation.marker;
  for (int a = 0; a < operation.arguments && a < kMaxParameters; ++a)
    args[a] = a < marker ? in[a] : a > marker ? in[a + 1] : 0.0;
  return solveCustomFunction(ev, operation.index, args.data(), marker, in[marker], in[marker + 1]);
}

// What a direct evaluation may change and must put back when it gives up.
struct Snapshot {
  int64_t calls;
  double lastResult;
  int16_t remainingTokens;
};

Snapshot takeSnapshot(const Evaluation& ev) { return {ev.calls, ev.ws.lastResult, ev.ws.remainingTokens}; }

void restoreSnapshot(Evaluation& ev, const Snapshot& snapshot) {
  ev.calls = snapshot.calls;
  ev.ws.lastResult = snapshot.lastResult;
  ev.ws.remainingTokens = snapshot.remainingTokens;
}

// Carries the operations of an expression out as they come, on a stack of
// values, and keeps the last leading part reached.  Each operation returns
// false when it fails, which ends the evaluation.
class Runner {
 public:
  Runner(Evaluation& evaluation, const double* args, double* stack)
      : ev_(evaluation), parameters_(args), below_(stack), callsBefore_(evaluation.calls) {}

  bool push(double value) {
    if (count_ > 0) below_[count_ - 1] = top_;
    top_ = value;
    ++count_;
    return true;
  }
  // The value of the variable in "slot"; false (noted) when it is unknown.
  bool variable(int16_t slot, double& value) {
    std::optional<double> known = knownValue(ev_.ws, slot);
    if (!known) {
      part_.unknownVariable = slot;
      return false;
    }
    value = *known;
    return true;
  }
  double parameter(int16_t index) const { return parameters_[index]; }
  bool pushVariable(int16_t slot) {
    double value;
    return variable(slot, value) && push(value);
  }
  bool pushParameter(int16_t index) { return push(parameters_[index]); }
  double pop() {
    double value = top_;
    top_ = below_[--count_ - 1];
    return value;
  }
  bool operateOnStack(Code code) { return operate(code, pop()); }
  // The top value op "operand": the binary operators; false for a division
  // by 0.
  bool operate(Code code, double operand) {
    switch (code) {
      case Code::add: top_ = top_ + operand; return true;
      case Code::subtract: top_ = top_ - operand; return true;
      case Code::multiply: top_ = top_ * operand; return true;
      case Code::divide:
        if (operand == 0.0) return false;
        top_ = top_ / operand;
        return true;
      default: top_ = power(top_, operand, [&](auto call) { return uncheckedCall(ev_, call); }); return true;
    }
  }
  bool sign() {
    top_ = negated(top_);
    return true;
  }
  // Makes the call of "operation" on the top values (the arguments, with a
  // marker's two numbers).
  bool call(const Operation& operation) {
    // All the values go below, where the arguments lie in a row on top.
    if (count_ > 0) below_[count_ - 1] = top_;
    count_ -= operation.arguments + (operation.code == Code::solve ? 1 : 0);
    if (count_ > 0) top_ = below_[count_ - 1];
    double* in = &below_[count_];
    std::optional<double> value;
    if (operation.code == Code::internal)
      value = directInternalCall(ev_, operation.index, in);
    else if (operation.code == Code::custom)
      value = callCustomFunction(ev_, operation.index, in, nullptr);
    else
      value = directSolve(ev_, operation, in);
    if (!value) return false;
    if (operation.code != Code::internal) lastResult_ = ev_.ws.lastResult;
    return push(*value);
  }
  // The tokens before "length" form a leading part, whose value is the only
  // one on the stack.
  void leadingPart(int length) {
    part_.length = length;
    part_.value = top_;
    part_.calls = ev_.calls - callsBefore_;
    part_.lastResult = lastResult_;
  }
  const LeadingPart& result() const { return part_; }

 private:
  Evaluation& ev_;
  const double* parameters_;
  double* below_;  // the values under the top one (uninitialized beyond the count)
  double top_ = 0.0;
  int count_ = 0;
  int64_t callsBefore_;
  std::optional<double> lastResult_;  // left by the last custom call so far
  LeadingPart part_;
};

// Records the operations of an expression as its compiled form.  A binary
// operator whose right operand is the value pushed just before takes that
// operand itself, in one operation.
class Recorder {
 public:
  explicit Recorder(Program& program) : program_(program) { program_.count = 0; }

  bool push(double value) { return add({Code::push, Operand::number, 0, 0, -1, 0, value}); }
  bool pushVariable(int16_t slot) { return add({Code::push, Operand::variable, slot, 0, -1, 0, 0.0}); }
  bool pushParameter(int16_t index) { return add({Code::push, Operand::parameter, index, 0, -1, 0, 0.0}); }
  bool operateOnStack(Code code) {
    Operation* last = program_.count > 0 ? &program_.operations[program_.count - 1] : nullptr;
    if (last && last->code == Code::push && last->leadingPart == 0) {
      last->code = code;
      return true;
    }
    return add({code, Operand::stack, 0, 0, -1, 0, 0.0});
  }
  bool sign() { return add({Code::sign, Operand::none, 0, 0, -1, 0, 0.0}); }
  bool call(const Operation& operation) { return add(operation); }
  void leadingPart(int length) { program_.operations[program_.count - 1].leadingPart = int16_t(length); }

 private:
  bool add(const Operation& operation) {
    program_.operations[program_.count++] = operation;
    return true;
  }
  Program& program_;
};

// Runs "program" on "runner".
void runProgram(Runner& runner, std::span<const Operation> program) {
  // One dispatch per operation, on its code and its operand's source together.
  constexpr auto key = [](Code code, Operand source) { return int(code) * 5 + int(source); };
  for (const Operation& o : program) {
    double v = 0.0;
    bool done = true;
    auto known = [&](double& value) { return runner.variable(o.index, value); };
    auto parameter = [&] { return runner.parameter(o.index); };
    switch (key(o.code, o.operand)) {
      case key(Code::push, Operand::number): runner.push(o.number); break;
      case key(Code::push, Operand::variable): done = runner.pushVariable(o.index); break;
      case key(Code::push, Operand::parameter): runner.pushParameter(o.index); break;
      case key(Code::add, Operand::stack): runner.operate(Code::add, runner.pop()); break;
      case key(Code::add, Operand::number): runner.operate(Code::add, o.number); break;
      case key(Code::add, Operand::variable): done = known(v) && runner.operate(Code::add, v); break;
      case key(Code::add, Operand::parameter): runner.operate(Code::add, parameter()); break;
      case key(Code::subtract, Operand::stack): runner.operate(Code::subtract, runner.pop()); break;
      case key(Code::subtract, Operand::number): runner.operate(Code::subtract, o.number); break;
      case key(Code::subtract, Operand::variable): done = known(v) && runner.operate(Code::subtract, v); break;
      case key(Code::subtract, Operand::parameter): runner.operate(Code::subtract, parameter()); break;
      case key(Code::multiply, Operand::stack): runner.operate(Code::multiply, runner.pop()); break;
      case key(Code::multiply, Operand::number): runner.operate(Code::multiply, o.number); break;
      case key(Code::multiply, Operand::variable): done = known(v) && runner.operate(Code::multiply, v); break;
      case key(Code::multiply, Operand::parameter): runner.operate(Code::multiply, parameter()); break;
      case key(Code::divide, Operand::stack): done = runner.operate(Code::divide, runner.pop()); break;
      case key(Code::divide, Operand::number): done = runner.operate(Code::divide, o.number); break;
      case key(Code::divide, Operand::variable): done = known(v) && runner.operate(Code::divide, v); break;
      case key(Code::divide, Operand::parameter): done = runner.operate(Code::divide, parameter()); break;
      case key(Code::power, Operand::stack): runner.operate(Code::power, runner.pop()); break;
      case key(Code::power, Operand::number): runner.operate(Code::power, o.number); break;
      case key(Code::power, Operand::variable): done = known(v) && runner.operate(Code::power, v); break;
      case key(Code::power, Operand::parameter): runner.operate(Code::power, parameter()); break;
      case key(Code::sign, Operand::none): runner.sign(); break;
      default: done = runner.call(o);
    }
    if (!done) return;
    if (o.leadingPart > 0) runner.leadingPart(o.leadingPart);
  }
}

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

// The state of one parse, which hands each operation on to "sink" (a Runner
// or a Recorder) as soon as it is known.  The stacks are left
// uninitialized: only what was pushed is read.
template <class Sink>
struct Parser {
  Parser(const Workspace& workspace, int parameters, Sink& to)
      : ws(workspace), parameterCount(parameters), sink(to) {}

  const Workspace& ws;
  int parameterCount;
  Sink& sink;
  bool stopped = false;  // the tokens cease to form an expression, or an operation failed
  int values = 0;        // values on the stack once the operations so far are done
  int waitingCount = 0;
  int openCount = 0;
  Waiting waiting[kMaxTokens];
  Open open[kMaxTokens];
};

// Notes whether the sink took an operation.
template <class Sink>
void taken(Parser<Sink>& p, bool done) {
  if (!done) p.stopped = true;
}

// Hands on every waiting operator that holds its operands at least as
// tightly as "minimum"; stops at a bracket or call.
template <class Sink>
void handWaitingDownTo(Parser<Sink>& p, int minimum) {
  while (!p.stopped && p.waitingCount > 0 && holds(p.waiting[p.waitingCount - 1]) >= minimum) {
    Waiting op = p.waiting[--p.waitingCount];
    if (op == Waiting::sign) {
      taken(p, p.sink.sign());
    } else {
      --p.values;
      taken(p, p.sink.operateOnStack(operationOf(op)));
    }
  }
}

template <class Sink>
void openBracket(Parser<Sink>& p, Waiting kind, int16_t index) {
  p.waiting[p.waitingCount++] = kind;
  p.open[p.openCount++] = {index, int16_t(p.values), -1};
}

// Closes the call on top of the waiting stack, whose arguments are the
// values since its first; stops where the reduction would refuse it or
// make it an error value.
template <class Sink>
void closeCall(Parser<Sink>& p) {
  --p.waitingCount;
  Open call = p.open[--p.openCount];
  int arguments = p.values - call.firstValue - (call.marker >= 0 ? 1 : 0);
  p.values = call.firstValue + 1;
  Operation operation{Code::internal, Operand::none, call.index, int16_t(arguments), call.marker, 0, 0.0};
  if (call.index < 0) {
    int position = -call.index - 1;
    p.stopped = position >= kInternalFunctionCount || arguments != kInternalFunctions[position].arity - '0' ||
                call.marker >= 0;
    operation.index = int16_t(position);
  } else {
    p.stopped = call.index >= kTableSlots || p.ws.functions[call.index].name.empty() ||
                arguments != p.ws.functions[call.index].parameterCount;
    operation.code = call.marker >= 0 ? Code::solve : Code::custom;
  }
  if (!p.stopped) taken(p, p.sink.call(operation));
}

// Closes the solve marker on top of the waiting stack: its two values stay
// in the place of the argument it is.
template <class Sink>
void closeMarker(Parser<Sink>& p) {
  --p.waitingCount;
  --p.openCount;
  Open& call = p.open[p.openCount - 1];
  call.marker = int16_t(p.values - 2 - call.firstValue);
}

// Parses "tokens[i]" where an operand is expected: a value, a sign, an open
// parenthesis, a call with its "(" (and an empty call's ")"), or a solve
// marker's "{"; "i" moves past what was taken.  Returns whether an operand
// is still expected.
template <class Sink>
bool parseOperand(Parser<Sink>& p, const Token* tokens, int count, int& i) {
  const Token& token = tokens[i];
  if (token.kind == kind::number) {  // the most common operand, tested first
    ++p.values;
    taken(p, p.sink.push(token.number()));
    return false;
  }
  switch (token.kind) {
    case kind::variable:
      ++p.values;
      taken(p, p.sink.pushVariable(token.index()));
      return false;
    case kind::parameter:
      if (token.index() < 0 || token.index() >= p.parameterCount) break;
      ++p.values;
      taken(p, p.sink.pushParameter(token.index()));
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
template <class Sink>
bool parseBracket(Parser<Sink>& p, char at, bool& operand, bool& markerEnd) {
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
// evaluation, as long as they form an expression and the sink takes them,
// and each leading part, which ends where nothing waits at the outer level:
// every operator before binds at least as tightly as the next token.
template <class Sink>
void parseTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Sink& sink) {
  Parser<Sink> p(ws, parameterCount, sink);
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
    if (p.stopped) break;
    if (p.waitingCount == 0) sink.leadingPart(i);
    if (own > 0 && !markerEnd) {
      p.waiting[p.waitingCount++] = waitingOperator(tokens[i].kind);
      operand = true;
    } else if (own > 0 || p.waitingCount == 0 || !parseBracket(p, tokens[i].kind, operand, markerEnd)) {
      break;
    }
  }
  if (i == count && !p.stopped && !operand && !markerEnd) {
    handWaitingDownTo(p, 1);
    if (!p.stopped && p.waitingCount == 0) sink.leadingPart(count);
  }
}

// The leading part of "count" tokens at "tokens" (a body's, with "args" for
// its parameters), evaluated directly in one pass.
LeadingPart parseAndRun(Evaluation& ev, const Token* tokens, int count, const double* args, int parameterCount) {
  double stack[kMaxTokens];
  Runner runner(ev, args, stack);
  parseTokens(ev.ws, tokens, count, parameterCount, runner);
  return runner.result();
}

// The leading part of the array compiled as "program", run directly.
LeadingPart run(Evaluation& ev, std::span<const Operation> program, const double* args) {
  double stack[kMaxTokens];
  Runner runner(ev, args, stack);
  runProgram(runner, program);
  return runner.result();
}

}  // namespace

void compileTokens(const Workspace& ws, const Token* tokens, int count, int parameterCount, Program& program) {
  Recorder recorder(program);
  parseTokens(ws, tokens, count, parameterCount, recorder);
}

namespace {

// ---- speculation ----

// The number token that the "length" leading tokens are, in parentheses or
// not: the reduction leaves such a token as it is.
const Token* loneNumber(const Token* tokens, int length) {
  int open = 0;
  while (open < length && tokens[open].kind == '(') ++open;
  if (2 * open + 1 != length || tokens[open].kind != kind::number) return nullptr;
  return &tokens[open];
}

void beginSpeculation(Evaluation& ev) {
  ev.speculative = true;
  ev.uncheckedCalls = false;
}

// Undoes what a direct evaluation changed; if more than "standing" of the
// custom calls it made were in vain, "ev.direct" is cleared for the
// reduction that follows.
void giveUp(Evaluation& ev, const Snapshot& before, int64_t standing = 0) {
  if (ev.calls - before.calls > standing) ev.direct = false;
  restoreSnapshot(ev, before);
}

// Ends a direct evaluation; true when what it computed stands, otherwise it
// is undone.
bool endSpeculation(Evaluation& ev, const Snapshot& before, bool succeeded) {
  ev.speculative = false;
  if (uncheckedCallsClean(ev) && succeeded) return true;
  giveUp(ev, before);
  return false;
}

// The leading part that "evaluate" (a direct evaluation of an array)
// leaves, the evaluation's and the workspace's state being put back as it
// was: replaceLeadingPart makes the part's effects again.  None when the
// math library reported something, so that nothing is certain.
template <class Evaluate>
std::optional<LeadingPart> speculate(Evaluation& ev, Evaluate evaluate) {
  Snapshot before = takeSnapshot(ev);
  beginSpeculation(ev);
  LeadingPart part = evaluate();
  ev.speculative = false;
  bool clean = uncheckedCallsClean(ev);
  giveUp(ev, before, clean ? part.calls : 0);
  if (!clean) return std::nullopt;
  return part;
}

// Replaces the leading part "part" of "tokens" (a copy of "source") by its
// value, and makes what the part's custom calls changed.
void replaceLeadingPart(Evaluation& ev, const LeadingPart& part, const Token* source, Token* tokens,
                        int16_t& count) {
  if (const Token* number = loneNumber(source, part.length))
    tokens[0] = *number;
  else
    storeNumber(tokens[0], part.value);
  ev.calls += part.calls;
  if (part.lastResult) ev.ws.lastResult = *part.lastResult;
  removeTokens(tokens, count, 1, part.length - 1);
}

// Evaluates the "count" tokens of a custom function's body, compiled as
// "body" (or parsed as it goes when null), with "args" for its parameters;
// leaves the workspace as the body's own evaluation would.
std::optional<double> directBody(Evaluation& ev, const CustomFunction& function, const double* args, int count,
                                 const Program* body) {
  ++ev.depth;
  LeadingPart part = body ? run(ev, body->view(), args)
                          : parseAndRun(ev, function.body.data(), count, args, function.parameterCount);
  --ev.depth;
  if (count == 0 || part.length != count) return std::nullopt;
  ev.ws.remainingTokens = 1;
  ev.ws.lastResult = part.value;
  return part.value;
}

// ======== Custom calls ========

// Counts a call against the evaluation's bounds; false (after the message,
// outside a direct evaluation) when it passes one.
bool withinBounds(Evaluation& ev, const CustomFunction& function) {
  if (ev.depth >= kMaxCallDepth) {
    if (ev.speculative) return false;
    showMessage(ev.ui, ev.ws, 115, "Evaluation halted: custom function '%s' nested more than %d deep.",
                function.name.c_str(), kMaxCallDepth);
    ev.halted = true;
    return false;
  }
  if (++ev.calls > kMaxCallsPerEvaluation) {
    if (ev.speculative) return false;
    showMessage(ev.ui, ev.ws, 116, "Evaluation halted: more than %lld custom function calls.",
                static_cast<long long>(kMaxCallsPerEvaluation));
    ev.halted = true;
    return false;
  }
  return true;
}

// Copies the body into "work" with every parameter token replaced by its
// argument value (an error value for a parameter the function lacks).
void copyBody(const CustomFunction& function, const double* args, int count, Token* work) {
  for (int i = 0; i < count; ++i) {
    const Token& token = function.body[i];
    bool parameter = token.kind == kind::parameter;
    bool known = parameter && token.index() >= 0 && token.index() < function.parameterCount;
    if (!parameter)
      work[i] = token;
    else if (known)
      storeNumber(work[i], args[token.index()]);
    else
      storeError(work[i]);
  }
}

// The call evaluated directly, when that settles it; "work" then holds the
// value as its reduced copy would.
std::optional<double> callDirectly(Evaluation& ev, const CustomFunction& function, const double* args, int count,
                                   Token* work, const Program* body) {
  Snapshot before = takeSnapshot(ev);
  beginSpeculation(ev);
  std::optional<double> value = directBody(ev, function, args, count, body);
  if (!endSpeculation(ev, before, value.has_value())) return std::nullopt;
  if (const Token* number = loneNumber(function.body.data(), count))
    work[0] = *number;
  else
    storeNumber(work[0], *value);
  return value;
}

// The call by the reduction of a copy of the body in "work".
std::optional<double> callByReduction(Evaluation& ev, const CustomFunction& function, const double* args,
                                      int16_t count, Token* work) {
  copyBody(function, args, count, work);
  ++ev.depth;
  bool reduced = reduceTokens(ev, work, count);
  --ev.depth;
  if (!reduced || ev.halted) return std::nullopt;
  return work[0].number();
}

}  // namespace

bool evaluateTokens(Evaluation& ev, Token* tokens, int16_t& count) {
  return evaluateCopiedTokens(ev, tokens, tokens, count);
}

bool evaluateCopiedTokens(Evaluation& ev, const Token* source, Token* tokens, int16_t& count) {
  if (!ev.direct || ev.speculative || count > kMaxTokens) return reduceTokens(ev, tokens, count);
  std::optional<LeadingPart> part = speculate(ev, [&] { return parseAndRun(ev, source, count, nullptr, 0); });
  return evaluateFrom(ev, part, source, tokens, count);
}

std::optional<LeadingPart> evaluateLeadingPart(Evaluation& ev, std::span<const Operation> program) {
  return speculate(ev, [&] { return run(ev, program, nullptr); });
}

bool stillStands(const Workspace& ws, const LeadingPart& part) {
  return part.unknownVariable < 0 || !knownValue(ws, part.unknownVariable);
}

bool evaluateFrom(Evaluation& ev, const std::optional<LeadingPart>& part, const Token* source, Token* tokens,
                  int16_t& count) {
  if (!part || part->length == 0) return reduceTokens(ev, tokens, count);
  bool whole = part->length == count;
  replaceLeadingPart(ev, *part, source, tokens, count);
  return whole ? finish(ev.ws, tokens, count) : reduceTokens(ev, tokens, count);
}

std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work,
                                         const Program* body) {
  const CustomFunction& function = ev.ws.functions[slot];
  if (ev.halted || !withinBounds(ev, function)) return std::nullopt;
  int16_t count = int16_t(std::min<size_t>(function.body.size(), kMaxTokens));
  if (ev.speculative) return directBody(ev, function, args, count, body);
  // A failed direct attempt that made calls leaves "direct" off for this
  // call's reduction only.
  bool direct = ev.direct;
  if (direct)
    if (std::optional<double> value = callDirectly(ev, function, args, count, work, body)) return value;
  std::optional<double> value = callByReduction(ev, function, args, count, work);
  ev.direct = direct;
  return value;
}

bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count) {
  Evaluation ev{ws, settings, ui};
  return evaluateTokens(ev, tokens, count);
}

bool evaluateBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot,
                  const double* args, Token* work) {
  if (slot < 0 || slot >= kTableSlots || ws.functions[slot].name.empty()) return false;
  Evaluation ev{ws, settings, ui};
  return callCustomFunction(ev, slot, args, work).has_value();
}

}  // namespace calcorra
