/*
 * Fills in a message's printf format and puts the bracketed numbers in front of a message's text.
 */
#include "base/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace calcorra {

MessageText formatMessageArguments(const Message* message, ...) {
  const char* format = message->format;
  va_list args;
  va_start(args, message);
  va_list measure;
  // vsnprintf uses up the list it reads, so the length is measured on a copy; a negative result,
  // an error, counts as 0 below.
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(size_t(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return {message->id, std::move(text)};
}

std::string messageLine(int16_t number, int16_t formulaNumber, std::string_view text) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "[%03d:%02d] ", number, formulaNumber);
  return std::string(prefix) + std::string(text);
}

}  // namespace calcorra
