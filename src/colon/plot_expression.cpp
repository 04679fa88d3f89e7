#include "colon/plot_expression.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "formula/decimal.h"
#include "formula/definitions.h"
#include "formula/settings.h"
#include "formula/tokenizer.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/plotter.h"

namespace calcorra {

namespace {

constexpr std::string_view kSeparators = " ,";
constexpr std::string_view kFunctionName = ":plot";  // a name that no line can call

// ====== THE ARGUMENT ======

// Cuts the last word off "text", with the separators after it; what is
// left ends in a separator or is empty.
std::string_view cutLastWord(std::string_view& text) {
  size_t end = text.find_last_not_of(kSeparators);
  if (end == std::string_view::npos) {
    text = {};
    return {};
  }
  size_t start = text.find_last_of(kSeparators, end);
  start = start == std::string_view::npos ? 0 : start + 1;
  std::string_view word = text.substr(start, end + 1 - start);
  text = text.substr(0, start);
  return word;
}

bool isNumberWord(std::string_view word) {
  return !word.empty() && decimalLiteralLength(word, true) == word.size();
}

bool isYBoundWord(std::string_view word) { return isNumberWord(word) || word.starts_with('/'); }

double yBound(std::string_view word) { return word.starts_with('/') ? autoBound : readNumberArgument(word); }

// The request with the last "count" words (2 or 4) as its bounds.
std::optional<PlotRequest> requestWithBounds(std::string_view argument, int count) {
  std::array<std::string_view, 4> words{};
  for (int i = count - 1; i >= 0; --i) words[i] = cutLastWord(argument);
  argument = argument.substr(0, argument.find_last_not_of(kSeparators) + 1);
  if (argument.empty() || !isNumberWord(words[0]) || !isNumberWord(words[1])) return std::nullopt;
  if (count == 4 && !(isYBoundWord(words[2]) && isYBoundWord(words[3]))) return std::nullopt;
  PlotRequest request{argument, readNumberArgument(words[0]), readNumberArgument(words[1]), autoBound, autoBound};
  if (count == 4) {
    request.yLow = yBound(words[2]);
    request.yHigh = yBound(words[3]);
  }
  return request;
}

// ====== THE FUNCTION ======

bool hasEqualSign(const Token* tokens, int16_t count) {
  return std::any_of(tokens, tokens + count, [](const Token& token) { return token.kind == '='; });
}

// Turns the names of the expression into the parameter (x) and numbers
// (known variables); false after a message for any other name.
bool bindNames(Workspace& scratch, UserInterface& ui, Token* tokens, int16_t count) {
  for (Token* token = tokens; token != tokens + count; ++token) {
    if (token->kind != kind::variable) continue;
    std::string name(token->name());
    std::optional<int16_t> slot = findVariable(scratch, name);
    if (name == "x") {
      *token = Token::makeIndexed(kind::parameter, 0);
    } else if (slot && scratch.variables[*slot].known) {
      *token = Token::makeNumber(scratch.variables[*slot].value);
    } else {
      showMessage(ui, scratch, MessageId::plotUnknownName, name);
      return false;
    }
  }
  return true;
}

// Marks the functions that the calls among "tokens" name, and queues them.
void reachCalls(const std::vector<Token>& tokens, std::array<bool, kTableSlots>& reached,
                std::vector<int16_t>& queue) {
  for (const Token& token : tokens) {
    int16_t slot = token.index();
    if (token.kind != kind::call || slot < 0 || slot >= kTableSlots || reached[slot]) continue;
    reached[slot] = true;
    queue.push_back(slot);
  }
}

// A free function slot, else one that no chain of calls from "body"
// reaches and no other plotted expression holds, so that replacing it in
// the scratch copy changes nothing the graph evaluates.
std::optional<int16_t> plotSlot(const Workspace& scratch, const std::vector<Token>& body) {
  if (std::optional<int16_t> slot = freeFunctionSlot(scratch)) return slot;
  std::array<bool, kTableSlots> reached{};
  std::vector<int16_t> queue;
  reachCalls(body, reached, queue);
  while (!queue.empty()) {
    int16_t slot = queue.back();
    queue.pop_back();
    reachCalls(scratch.functions[slot].body, reached, queue);
  }
  for (int16_t slot = 0; slot < kTableSlots; ++slot)
    if (!reached[slot] && scratch.functions[slot].name != kFunctionName) return slot;
  return std::nullopt;
}

}  // namespace

std::optional<PlotRequest> readPlotRequest(std::string_view argument) {
  if (std::optional<PlotRequest> request = requestWithBounds(argument, 4)) return request;
  return requestWithBounds(argument, 2);
}

std::vector<std::string_view> splitPlotExpressions(std::string_view expression) {
  std::vector<std::string_view> expressions;
  for (size_t start = 0;;) {
    size_t end = std::min(expression.find(';', start), expression.size());
    std::string_view part = expression.substr(start, end - start);
    size_t first = part.find_first_not_of(' ');
    expressions.push_back(first == std::string_view::npos ? std::string_view{}
                                                          : part.substr(first, part.find_last_not_of(' ') + 1 - first));
    if (end == expression.size()) return expressions;
    start = end + 1;
  }
}

std::optional<int16_t> definePlotFunction(Workspace& scratch, UserInterface& ui, std::string_view expression) {
  std::optional<int16_t> count = tokenize(scratch, ui, expression);
  if (!count) return std::nullopt;
  Token* tokens = scratch.tokenBuffer.data();
  if (hasEqualSign(tokens, *count)) {
    showMessage(ui, scratch, MessageId::plotEqualSign);
    return std::nullopt;
  }
  if (!resolveExpressionCalls(scratch, ui, tokens, *count) || !bindNames(scratch, ui, tokens, *count))
    return std::nullopt;
  std::vector<Token> body(tokens, tokens + *count);
  std::optional<int16_t> slot = plotSlot(scratch, body);
  if (!slot) {
    showMessage(ui, scratch, MessageId::plotNoFreeSlot);
    return std::nullopt;
  }
  CustomFunction& function = scratch.functions[*slot];
  releaseFunction(scratch, function);
  scratch.memory.limit = std::numeric_limits<int64_t>::max();  // the copy's budget is not the user's
  takeTokens(scratch, function.body, body.data(), *count);
  function.name = kFunctionName;
  function.parameterCount = 1;
  function.parameterNames[0] = std::string(1, 'x');  // (assigning "x" trips a false -Wrestrict of g++ 12)
  return slot;
}

}  // namespace calcorra
