// The evaluator reduces a token array in place: it scans for an operator, a
// call or an opening parenthesis, applies the first rule that fits, and
// restarts from the first token after every reduction.  What cannot be
// reduced (unknown variables, calls that are not ready, error values) stays.
#include "eval/evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "eval/evaluation.h"
#include "eval/internal_functions.h"
#include "eval/math_errors.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

bool isValue(const Token& token) { return token.kind == kind::number; }

bool isOperatorSearched(char tokenKind) {
  switch (tokenKind) {
    case '+': case '-': case '*': case '/': case '^': case kind::call: case '(':
      return true;
    default:
      return false;
  }
}

int precedence(const Token* tokens, int count, int position) {
  if (position < 0 || position >= count) return 0;
  switch (tokens[position].kind) {
    case '+': case '-': return 1;
    case '*': case '/': return 2;
    case '^': return 3;
    default: return 0;
  }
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
    default: {
      // Odd roots of negative numbers are real: (-8)^(1/3) is -2.
      if (a < 0 && checkedMathCall(failed, [&] { return std::fmod(1.0 / b, 2.0); }) == 1.0)
        return -checkedMathCall(failed, [&] { return std::pow(-a, b); });
      return checkedMathCall(failed, [&] { return std::pow(a, b); });
    }
  }
}

void substituteKnownVariables(const Workspace& ws, Token* tokens, int count) {
  for (int i = 0; i < count; ++i) {
    if (tokens[i].kind != kind::variable) continue;
    int16_t slot = tokens[i].index();
    if (slot < 0 || slot >= kTableSlots) continue;
    const Variable& variable = ws.variables[slot];
    if (variable.known && !variable.name.empty()) tokens[i] = Token::makeNumber(variable.value);
  }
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
    bool failed = false;
    double value = computeInternalFunction(position, list.values.data(), failed);
    return failed ? Token::makeOperator(kind::error) : Token::makeNumber(value);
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
    tokens[i - 1] = failed ? Token::makeOperator(kind::error) : Token::makeNumber(value);
    removeTokens(tokens, count, i, 2);
    return Step::reduced;
  }
  if (at == '-' && rightValue) {
    tokens[i] = Token::makeNumber(tokens[i + 1].number() * -1.0);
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

}  // namespace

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

std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work) {
  const CustomFunction& function = ev.ws.functions[slot];
  if (ev.halted) return std::nullopt;
  if (ev.depth >= kMaxCallDepth) {
    showMessage(ev.ui, ev.ws, 115, "Evaluation halted: custom function '%s' nested more than %d deep.",
                function.name.c_str(), kMaxCallDepth);
    ev.halted = true;
    return std::nullopt;
  }
  if (++ev.calls > kMaxCallsPerEvaluation) {
    showMessage(ev.ui, ev.ws, 116, "Evaluation halted: more than %lld custom function calls.",
                static_cast<long long>(kMaxCallsPerEvaluation));
    ev.halted = true;
    return std::nullopt;
  }
  int16_t count = int16_t(std::min<size_t>(function.body.size(), kMaxTokens));
  for (int i = 0; i < count; ++i) {
    const Token& token = function.body[i];
    bool parameter = token.kind == kind::parameter;
    bool known = parameter && token.index() >= 0 && token.index() < function.parameterCount;
    work[i] = !parameter ? token : known ? Token::makeNumber(args[token.index()]) : Token::makeOperator(kind::error);
  }
  ++ev.depth;
  bool reduced = reduceTokens(ev, work, count);
  --ev.depth;
  if (!reduced || ev.halted) return std::nullopt;
  return work[0].number();
}

bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count) {
  Evaluation ev{ws, settings, ui};
  return reduceTokens(ev, tokens, count);
}

bool evaluateBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot,
                  const double* args, Token* work) {
  if (slot < 0 || slot >= kTableSlots || ws.functions[slot].name.empty()) return false;
  Evaluation ev{ws, settings, ui};
  return callCustomFunction(ev, slot, args, work).has_value();
}

}  // namespace calcorra
