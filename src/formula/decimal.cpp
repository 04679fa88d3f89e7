#include "formula/decimal.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace calcorra {

static bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

size_t decimalLiteralLength(std::string_view text, bool allowSign) {
  size_t at = 0;
  if (allowSign && at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0;
  size_t mantissaEnd = at;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t exponentStart = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    if (at == exponentStart) return mantissaEnd;  // "2e" and "2e-" are just 2
  }
  return at;
}

double decimalPrefixValue(std::string_view text, bool allowSign) {
  size_t length = decimalLiteralLength(text, allowSign);
  if (length == 0) return 0.0;
  // The literal holds only digits, signs, one point and an exponent mark,
  // which strtod reads alike in every locale whose decimal point is ".";
  // the program keeps LC_NUMERIC at "C".
  std::string literal(text.substr(0, length));
  return std::strtod(literal.c_str(), nullptr);
}

}  // namespace calcorra
