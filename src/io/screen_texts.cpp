/*
 * Builds two fixed-size arrays of display lines and leaves the printing to the caller. The status
 * lines put current settings through printf formats, with the colour rows driven by a table that
 * pairs each format with a settings field. The function lines join the name and usage of each
 * vocabulary entry. No state is kept, so each call reflects the settings it is given.
 */
#include "io/screen_texts.h"

#include <cstdio>

#include "formula/settings.h"

namespace calcorra {

namespace {

struct ColourLine {
  const char* format;
  int16_t Settings::*field;
};

// Row order is display order, which differs from the colour order in the workspace file header.
// Another row needs a larger array size here and a larger kStatusLines.
constexpr std::array<ColourLine, 11> kColourLines{{
    {"  Formula foreground color (clrformf) = %d", &Settings::clrformf},
    {"  Formula background color (clrformb) = %d", &Settings::clrformb},
    {"  Input foreground color (clrinpuf) = %d", &Settings::clrinpuf},
    {"  Input background color (clrinpub) = %d", &Settings::clrinpub},
    {"  Function foreground color (clrfuncf) = %d", &Settings::clrfuncf},
    {"  Function background color (clrfuncb) = %d", &Settings::clrfuncb},
    {"  Variable foreground color (clrvarif) = %d", &Settings::clrvarif},
    {"  Variable background color (clrvarib) = %d", &Settings::clrvarib},
    {"  Message foreground color (clrmessf) = %d", &Settings::clrmessf},
    {"  Message background color (clrmessb) = %d", &Settings::clrmessb},
    {"  Boarder color (clrboard) = %d", &Settings::clrboard},
}};

// Each int16_t value is promoted to int in the variadic call, so "%d" fits it. Text beyond 79
// characters is cut.
template <typename... Values>
std::string formatted(const char* format, Values... values) {
  char line[80];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

}  // namespace

std::array<std::string, kStatusLines> statusLines(const Settings& settings) {
  std::array<std::string, kStatusLines> lines;
  lines[0] = "STATUS: Calcorra options & their (commands):";
  // The sign picks the notation and the magnitude the decimals: 3 gives "FIXED, 3 decimals", -3
  // gives "SCIENTIFIC, 3 decimals", and 0 counts as fixed.
  lines[1] = settings.numericFormat >= 0
                 ? formatted("  Numeric Format (fix or sci): FIXED, %d decimals", settings.numericFormat)
                 : formatted("  Numeric Format (fix or sci): SCIENTIFIC, %d decimals",
                             -int(settings.numericFormat));
  lines[2] = formatted("  Graphics video mode (graphon) = %d", settings.graphon);
  lines[3] = formatted("  Graphics text mode (graphoff) = %d", settings.graphoff);
  lines[4] = formatted("  Solve derivative difference (solvedif) = %.5lg", settings.solvedif);
  lines[5] = formatted("  Solve max number of iterations (iterations) = %d", settings.iterations);
  for (size_t k = 0; k < kColourLines.size(); ++k)
    lines[6 + k] = formatted(kColourLines[k].format, settings.*kColourLines[k].field);
  return lines;
}

std::array<std::string, kInternalFunctionCount + 1> internalFunctionLines() {
  std::array<std::string, kInternalFunctionCount + 1> lines;
  lines[0] = "PI = 3.14159265358979323846";
  for (int k = 0; k < kInternalFunctionCount; ++k)
    lines[k + 1] = std::string(kInternalFunctions[k].name) + std::string(kInternalFunctions[k].usage);
  return lines;
}

}  // namespace calcorra
