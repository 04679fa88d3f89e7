/*
 * Builds the clipboard escape sequence as a string, encoding the text first; sending it to the
 * terminal is left to the caller.
 */
#include "colon/clipboard.h"

#include <algorithm>
#include <cstdint>

namespace calcorra {

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    size_t count = std::min<size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[at + k]) : 0u);
    // A lone last byte "M" (0x4D) makes group 0x4D0000, which gives "T", "Q" and then "==",
    // because k 2 and 3 exceed count 1.
    for (size_t k = 0; k < 4; ++k) encoded += k <= count ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return encoded;
}

std::string clipboardSequence(std::string_view text, bool insideTmux) {
  std::string plain = "\x1b]52;c;" + base64(text) + "\a";
  if (!insideTmux) return plain;
  std::string wrapped = "\x1bPtmux;";
  for (char c : plain) wrapped += c == '\x1b' ? std::string("\x1b\x1b") : std::string(1, c);
  return plain + wrapped + "\x1b\\";
}

}  // namespace calcorra
