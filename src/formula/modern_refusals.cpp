#include "formula/modern_refusals.h"

#include <string>
#include <vector>

#include "formula/token.h"

namespace calcorra {

namespace {

// What a piece of the line is, as far as operands go.
enum class Piece { number, name, open, close, other };

struct Lexeme {
  Piece piece;
  size_t start;
  size_t end;
};

bool isDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameCharacter(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isOperator(char c) { return std::string_view(",+-*=/^()[]{}").find(c) != std::string_view::npos; }

// The end of the number that starts at "at": its digits and points, then
// an "e" or "E" with an optional sign and more digits, as the tokenizer
// takes them.
size_t numberEnd(std::string_view line, size_t at) {
  auto digits = [&] {
    while (at < line.size() && isDigitOrPoint(line[at])) ++at;
  };
  digits();
  if (at < line.size() && (line[at] == 'e' || line[at] == 'E')) {
    ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
    digits();
  }
  return at;
}

Piece operatorPiece(char c) {
  switch (c) {
    case '(': case '[': case '{': return Piece::open;
    case ')': case ']': case '}': return Piece::close;
    default: return Piece::other;
  }
}

// The pieces of "line" up to its end or up to the first character that
// the tokenizer refuses.
std::vector<Lexeme> lexemes(std::string_view line) {
  std::vector<Lexeme> found;
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (isWhiteSpace(c)) {
      ++at;
    } else if (isDigitOrPoint(c)) {
      size_t end = numberEnd(line, at);
      found.push_back({Piece::number, at, end});
      at = end;
    } else if (isNameStart(c)) {
      size_t end = at;
      while (end < line.size() && isNameCharacter(line[end])) ++end;
      found.push_back({Piece::name, at, end});
      at = end;
    } else if (isOperator(c)) {
      found.push_back({operatorPiece(c), at, at + 1});
      ++at;
    } else {
      break;
    }
  }
  return found;
}

bool endsOperand(Piece piece) { return piece == Piece::number || piece == Piece::name || piece == Piece::close; }
bool startsOperand(Piece piece) { return piece == Piece::number || piece == Piece::name || piece == Piece::open; }

// Whether "next" may follow "before" with no operator: only a name's "(",
// its call.
bool operatorMissing(const Lexeme& before, const Lexeme& next) {
  if (before.piece == Piece::name && next.piece == Piece::open) return false;
  return endsOperand(before.piece) && startsOperand(next.piece);
}

}  // namespace

std::optional<MessageText> modernRefusal(std::string_view line) {
  std::vector<Lexeme> pieces = lexemes(line);
  auto text = [line](const Lexeme& piece) { return std::string(line.substr(piece.start, piece.end - piece.start)); };
  for (const Lexeme& piece : pieces)
    if (piece.piece == Piece::name && piece.end - piece.start > size_t(kMaxNameLength))
      return formatMessage(MessageId::nameTooLong, text(piece));
  for (size_t k = 1; k < pieces.size(); ++k)
    if (operatorMissing(pieces[k - 1], pieces[k]))
      return formatMessage(MessageId::operatorMissing, text(pieces[k - 1]), text(pieces[k]), int(pieces[k].start + 1));
  return std::nullopt;
}

}  // namespace calcorra
