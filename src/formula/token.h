// Token: one parsed element of a formula or function body.
//
// A token is the 12-byte record that the workspace file stores as it is: a
// kind byte and an 11-byte payload.  The payload holds a double in its first
// 8 bytes ("n"), a signed 16-bit index in its first 2 bytes ("v", "f", "s"),
// or, until the definitions step resolves it, a name of up to 10 characters
// plus terminator ("v").  Multi-byte payloads are kept little-endian so the
// bytes are those of the file on any host.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace calcorra {

inline constexpr int kMaxNameLength = 10;  // names are cut to this many characters

namespace kind {
inline constexpr char number = 'n';
inline constexpr char variable = 'v';
inline constexpr char call = 'f';
inline constexpr char parameter = 's';
inline constexpr char error = 'e';
}  // namespace kind

struct Token {
  char kind = 0;
  std::array<uint8_t, 11> payload{};

  double number() const {
    uint64_t bits;
    std::memcpy(&bits, payload.data(), 8);
    if constexpr (std::endian::native == std::endian::big) bits = byteSwap64(bits);
    return std::bit_cast<double>(bits);
  }
  void setNumber(double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big) bits = byteSwap64(bits);
    std::memcpy(payload.data(), &bits, 8);
  }
  int16_t index() const { return static_cast<int16_t>(payload[0] | (payload[1] << 8)); }
  void setIndex(int16_t value) {
    payload[0] = static_cast<uint8_t>(value & 0xFF);
    payload[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  // The name held before resolution: up to the first zero byte, at most 10.
  std::string_view name() const {
    const char* text = reinterpret_cast<const char*>(payload.data());
    return std::string_view(text, strnlen(text, kMaxNameLength));
  }
  void setName(std::string_view text) {
    payload.fill(0);
    std::memcpy(payload.data(), text.data(), std::min<size_t>(text.size(), kMaxNameLength));
  }

  static Token makeNumber(double value) {
    Token token;
    token.kind = kind::number;
    token.setNumber(value);
    return token;
  }
  static Token makeIndexed(char tokenKind, int16_t value) {
    Token token;
    token.kind = tokenKind;
    token.setIndex(value);
    return token;
  }
  static Token makeOperator(char character) {
    Token token;
    token.kind = character;
    return token;
  }

 private:
  static uint64_t byteSwap64(uint64_t v) {
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
    return r;
  }
};
static_assert(sizeof(Token) == 12, "Token must be the 12-byte record of the workspace file");

}  // namespace calcorra
