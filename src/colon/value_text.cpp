/*
 * Formats doubles with std::to_chars, whose longest result here, 24 characters, fits the buffer.
 */
#include "colon/value_text.h"

#include <charconv>

namespace calcorra {

std::string fullPrecisionText(double value) {
  char text[32];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace calcorra
