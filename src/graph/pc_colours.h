// The 16 PC colours: their RGB as a PC monitor shows them, and their
// numbers in the ANSI order that terminals and curses use.
#pragma once

#include <array>
#include <cstdint>

namespace calcorra {

// RGB (0xRRGGBB) of the PC colours 0..15.
inline constexpr std::array<uint32_t, 16> kPcColours{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey)
// in ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
inline constexpr std::array<uint8_t, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour index of PC colour "pc" (low four bits used): the orders
// of blue and red differ; 8..15 are the bright forms.
constexpr uint8_t ansiColour(uint8_t pc) { return static_cast<uint8_t>(kAnsiOfPc[pc & 7] + (pc & 8)); }

}  // namespace calcorra
