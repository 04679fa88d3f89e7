// Settings: the one record of user options, stored in the workspace file.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace calcorra {

struct Settings {
  int16_t numericFormat = 15;  // d >= 0: fixed with d decimals; d < 0: scientific with -d
  int16_t graphon = 0;         // video mode for a graph; 0 lets the plotter choose
  int16_t graphoff = 0;        // video mode after a graph; 0 is text mode
  // The neighbour just below the double nearest to 1e-10; prints as 1e-10.
  double solvedif = std::bit_cast<double>(uint64_t{0x3DDB7CDFD9D7BDBA});
  int16_t iterations = 100;
  int16_t clrformf = 11;  // formula foreground
  int16_t clrformb = 1;   // formula background
  int16_t clrfuncf = 1;   // function foreground
  int16_t clrfuncb = 7;   // function background
  int16_t clrvarif = 4;   // variable foreground
  int16_t clrvarib = 7;   // variable background
  int16_t clrmessf = 1;   // message foreground
  int16_t clrmessb = 3;   // message background
  int16_t clrinpuf = 0;   // input foreground
  int16_t clrinpub = 7;   // input background
  int16_t clrboard = 15;  // borders and titles
};

// The PC text attribute background * 16 + foreground, kept to 8 bits (a sum,
// so out-of-range numbers carry into the neighbouring bits).
uint8_t colourAttribute(int16_t foreground, int16_t background);
uint8_t formulaAttribute(const Settings& settings);

// A decimal integer as the setting commands read it: leading white space,
// an optional sign, the digits up to the first other character; no digits
// give 0.  The value wraps to 16 bits as the program's integers do.
int16_t readIntegerArgument(std::string_view text);
// The longest decimal floating-point beginning after leading white space;
// none gives 0.
double readNumberArgument(std::string_view text);

// "fix" N: numericFormat := N, at most 15.  "sci" N: numericFormat := -N, at least -15.
void setFixedFormat(Settings& settings, int16_t decimals);
void setScientificFormat(Settings& settings, int16_t decimals);

// The colour field named by an eight-letter colour word ("clrformf", ...),
// or nullptr when the word names none.
int16_t* colourField(Settings& settings, std::string_view word);

}  // namespace calcorra
