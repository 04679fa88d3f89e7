#include "formula/tokenizer.h"

#include <cstring>

#include "formula/decimal.h"
#include "formula/user_interface.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

constexpr std::string_view kNumberCharacters = "0123456789.";
constexpr std::string_view kIdentifierStart = "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kIdentifierCharacters =
    "0123456789abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kOperatorCharacters = ",+-*=/^()[]{}";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool isIn(std::string_view set, char c) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Length of the run of characters of "set" at "at".
size_t runLength(std::string_view line, size_t at, std::string_view set) {
  size_t end = at;
  while (end < line.size() && isIn(set, line[end])) ++end;
  return end - at;
}

// The characters a number takes: number characters, then "e"/"E", one
// sign and number characters again.
size_t numberLength(std::string_view line, size_t at) {
  size_t end = at + runLength(line, at, kNumberCharacters);
  if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
    ++end;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    end += runLength(line, end, kNumberCharacters);
  }
  return end - at;
}

Token identifierToken(std::string_view identifier) {
  if (identifier == "PI") return Token::makeNumber(kPi);
  Token token;
  token.kind = kind::variable;
  token.setName(identifier);
  return token;
}

}  // namespace

std::optional<int16_t> tokenize(Workspace& ws, UserInterface& ui, std::string_view line) {
  int16_t count = 0;
  int depth = 0;
  size_t at = 0;
  // Each token takes at least one character, so a line of at most 200
  // characters fits; longer input is cut off rather than overrun the buffer.
  auto emit = [&](const Token& token) {
    if (count < kMaxTokens) ws.tokenBuffer[count++] = token;
  };
  while (at < line.size()) {
    at += runLength(line, at, kWhiteSpace);
    if (size_t length = runLength(line, at, kNumberCharacters); length > 0) {
      length = numberLength(line, at);
      emit(Token::makeNumber(decimalPrefixValue(line.substr(at, length), false)));
      at += length;
    } else if (at < line.size() && isIn(kIdentifierStart, line[at])) {
      size_t length = runLength(line, at, kIdentifierCharacters);
      emit(identifierToken(line.substr(at, length)));
      at += length;
    } else if (size_t length = runLength(line, at, kOperatorCharacters); length > 0) {
      for (char c : line.substr(at, length)) {
        char stored = c == '[' ? '(' : c == ']' ? ')' : c;
        depth += stored == '(' ? 1 : stored == ')' ? -1 : 0;
        emit(Token::makeOperator(stored));
      }
      at += length;
    } else {
      // An unknown character, or white space at the end of the line.
      showMessage(ui, ws, MessageId::unknownSymbols);
      ws.stepStatus = StepStatus::failed;
      return std::nullopt;
    }
  }
  if (depth != 0) {
    showMessage(ui, ws, MessageId::unbalancedParentheses);
    ws.stepStatus = StepStatus::failed;
    return std::nullopt;
  }
  return count;
}

}  // namespace calcorra
