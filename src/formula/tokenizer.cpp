#include "formula/tokenizer.h"

#include <array>

#include "formula/decimal.h"
#include "formula/user_interface.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// The classes of the characters a line may hold, as bits so that a run can
// take several classes; every other byte (the zero byte, control
// characters, bytes from 128 on) is in none.
enum CharacterClass : uint8_t {
  kSpace = 1,
  kDigit = 2,
  kPoint = 4,
  kLetter = 8,  // with "_"
  kOperator = 16,
};
constexpr uint8_t kNumberCharacter = kDigit | kPoint;
constexpr uint8_t kIdentifierCharacter = kDigit | kLetter;

constexpr std::array<uint8_t, 256> kCharacterClasses = [] {
  std::array<uint8_t, 256> classes{};
  auto mark = [&classes](std::string_view characters, uint8_t characterClass) {
    for (char c : characters) classes[static_cast<unsigned char>(c)] = characterClass;
  };
  mark(" \t\n\v\f\r", kSpace);
  mark("0123456789", kDigit);
  mark(".", kPoint);
  mark("abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ", kLetter);
  mark(",+-*=/^()[]{}", kOperator);
  return classes;
}();

uint8_t classOf(char c) { return kCharacterClasses[static_cast<unsigned char>(c)]; }

// The position after the run of characters of "classes" that starts at "at".
size_t runEnd(std::string_view line, size_t at, uint8_t classes) {
  while (at < line.size() && (classOf(line[at]) & classes) != 0) ++at;
  return at;
}

// The characters a number takes: number characters, then "e"/"E", one
// sign and number characters again.
size_t numberLength(std::string_view line, size_t at) {
  size_t end = runEnd(line, at, kNumberCharacter);
  if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
    ++end;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    end = runEnd(line, end, kNumberCharacter);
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
    at = runEnd(line, at, kSpace);
    // White space at the end of the line counts as an unknown character.
    uint8_t characterClass = at < line.size() ? classOf(line[at]) : 0;
    if (characterClass & kNumberCharacter) {
      size_t length = numberLength(line, at);
      emit(Token::makeNumber(decimalPrefixValue(line.substr(at, length), false)));
      at += length;
    } else if (characterClass & kLetter) {
      size_t end = runEnd(line, at, kIdentifierCharacter);
      emit(identifierToken(line.substr(at, end - at)));
      at = end;
    } else if (characterClass & kOperator) {
      char stored = line[at] == '[' ? '(' : line[at] == ']' ? ')' : line[at];
      depth += stored == '(' ? 1 : stored == ')' ? -1 : 0;
      emit(Token::makeOperator(stored));
      ++at;
    } else {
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
