// The reduction: scan the token array for an operator, a call or an
// opening parenthesis and apply the first rule that fits.  After every
// reduction the scan goes on a little before it, as a scan from the first
// token would find nothing sooner.  What cannot be reduced (unknown
// variables, calls that are not ready, error values) stays.
//
// Most arrays, though, are one well-formed expression over values, and for
// those the reduction can only end in the value of the expression's parse
// tree.  They are evaluated directly first (speculation.h), and the
// reduction takes over wherever that is not certain.
#include "eval/reduction.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cmath>

#include "eval/arithmetic.h"
#include "eval/internal_functions.h"
#include "eval/math_errors.h"
#include "eval/solver.h"
#include "eval/speculation.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

bool isValue(const Token& token) { return token.kind == kind::number; }

// Makes "token" an error value, as Token::makeOperator(kind::error) does.
void storeError(Token& token) {
  token.kind = kind::error;
  token.payload.fill(0);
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
// must end at once (messages 90, 100, 120; stepStatus failed).
std::optional<Token> makeCall(Evaluation& ev, int16_t index, ArgumentList& list) {
  Workspace& ws = ev.ws;
  if (index < 0) {
    int position = -index - 1;
    if (position >= kInternalFunctionCount) return Token::makeOperator(kind::error);
    const InternalFunction& function = kInternalFunctions[position];
    int arity = function.arity - '0';
    if (list.count != arity) {
      showMessage(ev.ui, ws, MessageId::internalArgumentCount, std::string(function.name), arity);
      ws.stepStatus = StepStatus::failed;
      return std::nullopt;
    }
    if (list.marker) {
      showMessage(ev.ui, ws, MessageId::cannotSolveInternal);
      showMessage(ev.ui, ws, MessageId::solveSuggestion);
      ws.stepStatus = StepStatus::failed;
      return std::nullopt;
    }
    return internalResult(position, list.values.data());
  }
  if (index >= kTableSlots || ws.functions[index].name.empty()) return Token::makeOperator(kind::error);
  const CustomFunction& function = ws.functions[index];
  if (list.count != function.parameterCount) {
    showMessage(ev.ui, ws, MessageId::customArgumentCount, function.name.str(), function.parameterCount);
    ws.stepStatus = StepStatus::failed;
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
      showMessage(ev.ui, ws, MessageId::customNotResolved, function.name.str());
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
      showMessage(ev.ui, ev.ws, MessageId::solveOneVariableOnly);
      ev.ws.stepStatus = StepStatus::failed;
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

bool isListPart(char tokenKind) {
  return tokenKind == kind::number || tokenKind == ',' || tokenKind == '{' || tokenKind == '}';
}

// Where the scan goes on after a step at "i".  The step rewrote the tokens
// from i - 1 on, and a rule at p reads no further than p + 2, except a call,
// whose argument list reaches them only over values, ",", "{" and "}"; so
// before i - 3 and before such a call nothing fits, as nothing did before
// the step.  The scan goes on at a token after no call: a scan from the
// first token reaches it too, while it steps over the "(" of a call that is
// not ready.
int resumePoint(const Token* tokens, int i) {
  int resume = i - 3;
  int open = i - 2;
  while (open >= 0 && isListPart(tokens[open].kind)) --open;
  if (open >= 1 && tokens[open].kind == '(' && tokens[open - 1].kind == kind::call)
    resume = std::min(resume, open - 1);
  resume = std::max(resume, 0);
  while (resume > 0 && tokens[resume - 1].kind == kind::call) --resume;
  return resume;
}

bool finish(Workspace& ws, const Token* tokens, int16_t count) {
  ws.remainingTokens = count;
  if (count != 1 || !isValue(tokens[0])) return false;
  ws.lastResult = tokens[0].number();
  return true;
}

}  // namespace

bool reduceTokens(Evaluation& ev, Token* tokens, int16_t& count) {
  substituteKnownVariables(ev.ws, tokens, count);
  for (int i = 0;;) {
    while (i < count && !isOperatorSearched(tokens[i].kind)) ++i;
    if (i >= count) break;
    switch (reduceAt(ev, tokens, count, i)) {
      case Step::reduced: i = resumePoint(tokens, i); break;
      case Step::moveOn: i += 1; break;
      case Step::skipParenthesis: i += 2; break;
      case Step::abort: finish(ev.ws, tokens, count); return false;
    }
  }
  return finish(ev.ws, tokens, count);
}

// ======== Custom calls ========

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

namespace {


// Counts a call of the reduction against the evaluation's bounds; false,
// after the message, when it passes one.
bool withinBounds(Evaluation& ev, const CustomFunction& function) {
  Bound passed = countCall(ev);
  if (passed == Bound::none) return true;
  if (passed == Bound::depth)
    showMessage(ev.ui, ev.ws, MessageId::nestedTooDeep, function.name.str(), kMaxCallDepth);
  else
    showMessage(ev.ui, ev.ws, MessageId::tooManyCalls, static_cast<long long>(kMaxCallsPerEvaluation));
  ev.halted = true;
  return false;
}

// The call evaluated directly, when that settles it; "work" then holds the
// value as its reduced copy would.
std::optional<double> callDirectly(Evaluation& ev, int16_t slot, const double* args, Token* work) {
  double value;
  if (!evaluateBodyDirectly(ev, slot, args, value)) return std::nullopt;
  const CustomFunction& function = ev.ws.functions[slot];
  storeValueOf(work[0], function.body.data(), bodyLength(function), value);
  return value;
}

// The call by the reduction of a copy of the body in "work".
std::optional<double> callByReduction(Evaluation& ev, const CustomFunction& function, const double* args,
                                      Token* work) {
  int16_t count = int16_t(bodyLength(function));
  copyBody(function, args, count, work);
  ++ev.depth;
  bool reduced = reduceTokens(ev, work, count);
  --ev.depth;
  if (!reduced || ev.halted) return std::nullopt;
  return work[0].number();
}

// Replaces the leading part "part" of "tokens" (a copy of "source") by its
// value, and makes what the part's custom calls changed.
void replaceLeadingPart(Evaluation& ev, const LeadingPart& part, const Token* source, Token* tokens,
                        int16_t& count) {
  storeValueOf(tokens[0], source, part.length, part.value);
  ev.calls += part.calls;
  if (part.lastResult) ev.ws.lastResult = *part.lastResult;
  if (part.length == count)
    count = 1;  // nothing follows it
  else
    removeTokens(tokens, count, 1, part.length - 1);
}

}  // namespace

bool evaluateFrom(Evaluation& ev, const LeadingPart& part, const Token* source, Token* tokens, int16_t& count) {
  if (part.length == 0) return reduceTokens(ev, tokens, count);
  bool whole = part.length == count;
  replaceLeadingPart(ev, part, source, tokens, count);
  return whole ? finish(ev.ws, tokens, count) : reduceTokens(ev, tokens, count);
}

std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work) {
  assert(!ev.speculative && "a direct evaluation makes its calls itself");
  const CustomFunction& function = ev.ws.functions[slot];
  if (ev.halted || !withinBounds(ev, function)) return std::nullopt;
  // A failed direct attempt that made calls leaves "direct" off for this
  // call's reduction only.
  bool direct = ev.direct;
  if (direct)
    if (std::optional<double> value = callDirectly(ev, slot, args, work)) return value;
  std::optional<double> value = callByReduction(ev, function, args, work);
  ev.direct = direct;
  return value;
}

}  // namespace calcorra
