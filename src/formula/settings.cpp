/*
 * Reads the arguments of setting commands and applies them to a Settings record. The readers give
 * 0 for unusable text instead of failing, the format setters limit the precision, and colourField
 * returns a pointer into the record itself, so colours stay unchecked until colourAttribute packs
 * them.
 */
#include "formula/settings.h"

#include <cctype>

#include "formula/decimal.h"

namespace calcorra {

uint8_t colourAttribute(int16_t foreground, int16_t background) {
  // The default formula colours, 11 on 1, give 27; foreground 16 on background 0 gives 16, the
  // same as 0 on 1.
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

uint8_t formulaAttribute(const Settings& settings) {
  return colourAttribute(settings.clrformf, settings.clrformb);
}

// The cast is needed because std::isspace is undefined for negative char values other than EOF.
static bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int16_t readIntegerArgument(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isWhiteSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Accumulate modulo 2^16: only the low 16 bits reach the setting.
  uint16_t value = 0;
  // For example, "70000" leaves 4464, and "40000" is returned as -25536.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = static_cast<uint16_t>(value * 10u + unsigned(text[at] - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

double readNumberArgument(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isWhiteSpace(text[at])) ++at;
  return decimalPrefixValue(text.substr(at), true);
}

void setFixedFormat(Settings& settings, int16_t decimals) {
  settings.numericFormat = decimals > 15 ? int16_t{15} : decimals;
}

void setScientificFormat(Settings& settings, int16_t decimals) {
  int16_t format = static_cast<int16_t>(-decimals);
  // 20 becomes -20 and is held at -15; 0 stays 0, which means fixed with no decimals.
  settings.numericFormat = format < -15 ? int16_t{-15} : format;
}

int16_t* colourField(Settings& settings, std::string_view word) {
  struct Entry {
    std::string_view word;
    int16_t Settings::*field;
  };
  static constexpr Entry kColourWords[] = {
      {"clrformf", &Settings::clrformf}, {"clrformb", &Settings::clrformb},
      {"clrfuncf", &Settings::clrfuncf}, {"clrfuncb", &Settings::clrfuncb},
      {"clrvarif", &Settings::clrvarif}, {"clrvarib", &Settings::clrvarib},
      {"clrmessf", &Settings::clrmessf}, {"clrmessb", &Settings::clrmessb},
      {"clrinpuf", &Settings::clrinpuf}, {"clrinpub", &Settings::clrinpub},
      {"clrboard", &Settings::clrboard},
  };
  // The match is exact, including case.
  for (const Entry& entry : kColourWords)
    if (word == entry.word) return &(settings.*entry.field);
  return nullptr;
}

}  // namespace calcorra
