// The key codes that every layer reads and compares.
#pragma once

#include <cstdint>

namespace calcorra {

// Key codes as readKey returns them: characters as themselves, function and
// cursor keys as their negated PC scan codes.
namespace key {
inline constexpr int16_t ctrlC = 3;
inline constexpr int16_t backspace = 8;
inline constexpr int16_t tab = 9;
inline constexpr int16_t enter = 13;
inline constexpr int16_t escape = 27;
inline constexpr int16_t f1 = -59;
inline constexpr int16_t f2 = -60;
inline constexpr int16_t f3 = -61;
inline constexpr int16_t f4 = -62;
inline constexpr int16_t f5 = -63;
inline constexpr int16_t f10 = -68;
inline constexpr int16_t home = -71;
inline constexpr int16_t up = -72;
inline constexpr int16_t pageUp = -73;
inline constexpr int16_t left = -75;
inline constexpr int16_t right = -77;
inline constexpr int16_t end = -79;
inline constexpr int16_t down = -80;
inline constexpr int16_t pageDown = -81;
inline constexpr int16_t del = -83;
// Modern mode's editing keys: control characters, Alt keys as their scan
// codes, and the PC codes of the Ctrl cursor keys.
inline constexpr int16_t ctrlA = 1;
inline constexpr int16_t ctrlB = 2;
inline constexpr int16_t ctrlD = 4;
inline constexpr int16_t ctrlE = 5;
inline constexpr int16_t ctrlF = 6;
inline constexpr int16_t ctrlG = 7;
inline constexpr int16_t ctrlK = 11;
inline constexpr int16_t ctrlR = 18;
inline constexpr int16_t ctrlU = 21;
inline constexpr int16_t ctrlW = 23;
inline constexpr int16_t ctrlY = 25;
inline constexpr int16_t altF = -33;
inline constexpr int16_t altB = -48;
inline constexpr int16_t ctrlLeft = -115;
inline constexpr int16_t ctrlRight = -116;
inline constexpr int16_t ctrlUp = -141;
inline constexpr int16_t ctrlDown = -145;
}  // namespace key

}  // namespace calcorra
