#include "io/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eval/internal_functions.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "io/settings.h"

namespace calcorra {

inline constexpr int kPaddedWidth = 22;
// Scientific notation shows at most this many decimals.  "fix" with a large
// negative number asks for up to 32768, but no text that shows a number
// holds more than 200 characters, so the rest could never be seen.
inline constexpr int kMaxScientificDecimals = kMaxResultLength;

enum class Notation { fixed, scientific };

// Appends "value" with "decimals" decimals in "notation": "%.*lf" or "%.*E",
// left-justified in 22 columns when "padded".
static void appendConverted(std::string& text, Notation notation, int decimals, double value,
                            bool padded) {
  const char* format = notation == Notation::scientific ? (padded ? "%-22.*E" : "%.*E")
                                                        : (padded ? "%-22.*lf" : "%.*lf");
  int length = std::snprintf(nullptr, 0, format, decimals, value);
  if (length <= 0) return;
  size_t start = text.size();
  text.resize(start + size_t(length) + 1);
  std::snprintf(text.data() + start, size_t(length) + 1, format, decimals, value);
  text.resize(start + size_t(length));
}

// Appends an infinity or NaN as "inf", "-inf" or "nan" (padded like a number),
// whatever the notation: the digit count does not apply to them.
static void appendNonFinite(std::string& text, double value, bool padded) {
  std::string_view word = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
  text.append(word);
  if (padded) text.append(kPaddedWidth - word.size(), ' ');
}

void formatNumber(std::string& text, double value, bool padded, const Settings& settings) {
  if (!std::isfinite(value)) {
    appendNonFinite(text, value, padded);
    return;
  }
  int format = settings.numericFormat;
  if (format < 0) {
    int decimals = std::min(-format, kMaxScientificDecimals);
    appendConverted(text, Notation::scientific, decimals, value, padded);
    return;
  }
  // Decimals that keep a fixed-point number to 15 significant digits.
  int digits = value == 0.0 ? 0 : static_cast<int>(std::log10(std::fabs(value)));
  int room = 14 - digits;
  if (value == 0.0 || format < room)
    appendConverted(text, Notation::fixed, format, value, padded);
  else if (room >= 0)
    appendConverted(text, Notation::fixed, room, value, padded);
  else
    appendConverted(text, Notation::scientific, 14, value, padded);
}

// The name a "v" or "f" token shows; empty for an index that names no slot.
static std::string_view tokenName(const Workspace& ws, const Token& token) {
  int16_t index = token.index();
  if (token.kind == kind::variable)
    return index >= 0 && index < kTableSlots ? std::string_view(ws.variables[index].name) : "";
  if (index >= 0) return index < kTableSlots ? std::string_view(ws.functions[index].name) : "";
  int position = -(index + 1);
  return position < kInternalFunctionCount ? kInternalFunctions[position].name : "";
}

// Appends "token" as the result text shows it.
static void appendToken(std::string& text, const Workspace& ws, const Settings& settings,
                        const Token& token) {
  switch (token.kind) {
    case kind::variable:
    case kind::call:
      text.append(tokenName(ws, token));
      break;
    case kind::number:
      formatNumber(text, token.number(), false, settings);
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
static std::string buildResult(const Workspace& ws, const Settings& settings,
                               const Formula& formula) {
  std::string text;
  int16_t variable = formula.dependentVar;
  if (variable >= 0 && variable < kTableSlots) text = ws.variables[variable].name + "=";
  int count = std::clamp<int>(ws.remainingTokens, 0, kMaxTokens);
  for (int at = 0; at < count && text.size() < size_t(kMaxResultLength); ++at)
    appendToken(text, ws, settings, ws.tokenBuffer[at]);
  if (text.size() > size_t(kMaxResultLength)) text.resize(kMaxResultLength);
  return text;
}

void formatResult(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index) {
  if (index < 0 || index >= kTableSlots) return;
  Formula& formula = ws.formulas[index];
  std::string text = buildResult(ws, settings, formula);
  releaseText(ws, formula.resultText);
  if (!takeText(ws, formula.resultText, text)) {
    ws.stepStatus = 1;
    showMessage(ui, ws, 550, "Error: out of memory for output.");
  }
}

}  // namespace calcorra
