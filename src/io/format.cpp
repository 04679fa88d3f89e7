#include "io/format.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "eval/result_format.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/vocabulary.h"
#include "formula/workspace.h"

namespace calcorra {

inline constexpr size_t kPaddedWidth = 22;
// Scientific notation writes at most this many decimals.  "fix" with a large
// negative number asks for up to 32768.  A double's exact decimal expansion
// ends within 767 significant digits, so beyond this bound every decimal is
// a zero: rounding there never carries into the digits a text shows.
inline constexpr int kMaxScientificDecimals = 800;

// Characters of a conversion besides its decimals: a sign, at most 16
// integer digits in fixed-point notation (under 10^15, and one more where
// rounding carries), the point, or in scientific notation one digit, the
// point and "E+308".
inline constexpr size_t kConversionRoom = 18;

enum class Notation { fixed, scientific };

// Appends "value" with "decimals" decimals in "notation" as printf's "%.*f"
// or "%.*E" writes it under "rounding", the mode in force.  std::to_chars
// writes the same digits in one pass, but it rounds exact ties to even, as
// printf does only in the mode to nearest; under another, printf writes.
static void appendDigits(std::string& text, Notation notation, int decimals, double value, int rounding) {
  bool scientific = notation == Notation::scientific;
  size_t start = text.size();
  size_t room = kConversionRoom + size_t(decimals);
  text.resize(start + room + 1);  // and printf's terminator
  char* first = text.data() + start;
  char* end = first;
  if (rounding == FE_TONEAREST) {
    auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;
    auto [last, error] = std::to_chars(first, first + room, value, format, decimals);
    if (error == std::errc()) end = last;
  } else {
    int length = std::snprintf(first, room + 1, scientific ? "%.*e" : "%.*f", decimals, value);
    if (length > 0 && size_t(length) <= room) end = first + length;
  }
  if (scientific) std::replace(first, end, 'e', 'E');
  text.resize(size_t(end - text.data()));
}

// Appends "value" as appendDigits does, left-justified in 22 columns when
// "padded".
static void appendConverted(std::string& text, Notation notation, int decimals, double value,
                            bool padded, int rounding) {
  size_t start = text.size();
  appendDigits(text, notation, decimals, value, rounding);
  size_t length = text.size() - start;
  if (padded && length < kPaddedWidth) text.append(kPaddedWidth - length, ' ');
}

// Appends an infinity or NaN as "inf", "-inf" or "nan" (padded like a number),
// whatever the notation: the digit count does not apply to them.
static void appendNonFinite(std::string& text, double value, bool padded) {
  std::string_view word = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
  text.append(word);
  if (padded) text.append(kPaddedWidth - word.size(), ' ');
}

// Appends "value" in "format": plain, or left-justified in 22 columns when
// "padded".
static void appendNumber(std::string& text, double value, bool padded, const ResultFormat& format) {
  if (!std::isfinite(value)) {
    appendNonFinite(text, value, padded);
    return;
  }
  int wanted = format.numericFormat;
  if (wanted < 0) {
    int decimals = std::min(-wanted, kMaxScientificDecimals);
    appendConverted(text, Notation::scientific, decimals, value, padded, format.rounding);
    return;
  }
  // Decimals that keep a fixed-point number to 15 significant digits.
  int digits = value == 0.0 ? 0 : static_cast<int>(std::log10(std::fabs(value)));
  int room = 14 - digits;
  if (value == 0.0 || wanted < room)
    appendConverted(text, Notation::fixed, wanted, value, padded, format.rounding);
  else if (room >= 0)
    appendConverted(text, Notation::fixed, room, value, padded, format.rounding);
  else
    appendConverted(text, Notation::scientific, 14, value, padded, format.rounding);
}

void formatNumber(std::string& text, double value, bool padded, const Settings& settings) {
  appendNumber(text, value, padded, resultFormatOf(settings));
}

// The name a "v" or "f" token shows; empty for an index that names nothing.
static std::string_view tokenName(const Workspace& ws, const Token& token) {
  if (const Name* name = shownName(ws, token)) return *name;
  int position = -(token.index() + 1);
  bool internal = token.kind == kind::call && position >= 0 && position < kInternalFunctionCount;
  return internal ? kInternalFunctions[position].name : "";
}

// Appends "token" as the result text shows it.
static void appendToken(std::string& text, const Workspace& ws, const ResultFormat& format, const Token& token) {
  switch (token.kind) {
    case kind::variable:
    case kind::call:
      text.append(tokenName(ws, token));
      break;
    case kind::number:
      appendNumber(text, token.number(), false, format);
      break;
    case kind::error:
      text.append("!Error!");
      break;
    default:
      text.push_back(token.kind);
  }
}

// The result text of formula "formula": its variable's name and "=", then
// what the evaluation left, cut to the 200 characters of the work area.
static std::string buildResult(const Workspace& ws, const ResultFormat& format, const Formula& formula) {
  std::string text;
  if (const Name* name = definedName(ws, formula)) text = name->str() + "=";
  int count = std::clamp<int>(ws.remainingTokens, 0, kMaxTokens);
  for (int at = 0; at < count && text.size() < size_t(kMaxResultLength); ++at)
    appendToken(text, ws, format, ws.tokenBuffer[at]);
  if (text.size() > size_t(kMaxResultLength)) text.resize(kMaxResultLength);
  return text;
}

void formatResult(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  if (index < 0 || index >= kTableSlots) return;
  Formula& formula = ws.formulas[index];
  std::string text = buildResult(ws, resultFormatOf(settings), formula);
  // takeText counts the old text as freed, as a release before it would.
  if (!takeText(ws, formula.resultText, text)) {
    releaseText(ws, formula.resultText);
    ws.stepStatus = StepStatus::failed;
    showMessage(ui, ws, MessageId::noMemoryForResult);
  }
}

}  // namespace calcorra
