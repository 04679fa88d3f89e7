// Code page 437, the character set of Calcorra's text screen, and its
// Unicode equivalents for the terminal.
#pragma once

#include <cstdint>
#include <optional>

namespace calcorra {

// Named characters of the screen's frames and marks.
namespace cp437 {
inline constexpr uint8_t triangleRight = 16;   // ► marks open and dependent formulas
inline constexpr uint8_t singleVertical = 0xB3;
inline constexpr uint8_t singleHorizontal = 0xC4;
inline constexpr uint8_t doubleVertical = 0xBA;
inline constexpr uint8_t doubleHorizontal = 0xCD;
inline constexpr uint8_t fullBlock = 0xDB;
inline constexpr uint8_t lowerHalfBlock = 0xDC;
inline constexpr uint8_t leftHalfBlock = 0xDD;
inline constexpr uint8_t rightHalfBlock = 0xDE;
inline constexpr uint8_t upperHalfBlock = 0xDF;
}  // namespace cp437

// The glyph that code "code" shows, as a Unicode character: every one of
// the 256 codes has one, the control codes 0x00-0x1F and 0x7F included.
char32_t cp437ToUnicode(uint8_t code);

// The code 128-255 whose glyph is "character", for characters typed beyond
// ASCII; none when code page 437 has no such glyph there.
std::optional<uint8_t> unicodeToCp437(char32_t character);

// The four corners that go with a border of "vertical" and "horizontal":
// single lines get single corners, double lines double corners, and any
// other pair (such as full blocks) repeats the vertical character.
struct BoxCorners {
  uint8_t topLeft, topRight, bottomLeft, bottomRight;
};
BoxCorners boxCorners(uint8_t vertical, uint8_t horizontal);

}  // namespace calcorra
