/*
 * Formats doubles with std::to_chars, which ignores the locale: 0.1 + 0.2 gives
 * "0.30000000000000004" in full and "0.3" for reading.
 */
#include "colon/value_text.h"

#include <charconv>

namespace calcorra {

namespace {

constexpr int kReadableDigits = 15;

}  // namespace

std::string fullPrecisionText(double value) {
  // The longest result, such as "-1.7976931348623157e+308", has 24 characters, so the conversion
  // cannot run out of room.
  char text[32];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string readableText(double value) {
  char text[32];
  std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, kReadableDigits);
  return std::string(text, written.ptr);
}

}  // namespace calcorra
