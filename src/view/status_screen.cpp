#include "view/status_screen.h"

#include <cstdio>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "view/viewer_keys.h"

namespace calcorra {

namespace {

struct ColourLine {
  const char* format;
  int16_t Settings::*field;
};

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

void showStatusScreen(const Settings& settings, UserInterface& ui, const Workspace& ws, bool modern) {
  std::array<std::string, kStatusLines> lines = statusLines(settings);
  for (size_t k = 0; k < lines.size();) {
    int16_t pressed = showMessage(ui, ws, MessageId::statusLine, lines[k]);
    switch (modern ? modernPageKey(pressed) : PageKey::forward) {
      case PageKey::forward: ++k; break;
      case PageKey::back: k = k > 0 ? k - 1 : 0; break;
      default: return;
    }
  }
}

}  // namespace calcorra
