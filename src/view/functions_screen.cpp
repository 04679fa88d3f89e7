#include "view/functions_screen.h"

#include "formula/settings.h"
#include "formula/vocabulary.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"
#include "view/viewer_keys.h"

namespace calcorra {

std::optional<int16_t> showInternalFunctionsScreen(TextScreen& screen, const Settings& settings, bool modern) {
  TextWindow window = newWindow(22, 30, 0, 25);
  setAttribute(screen, window, colourAttribute(settings.clrmessf, settings.clrmessb));
  eraseWindow(window);
  drawBox(window, cp437::singleVertical, cp437::singleHorizontal);
  writeTextAt(window, 0, 5, "Internal Functions");
  writeTextAt(window, 21, 7, "<Press any key>");
  writeTextAt(window, 1, 1, "PI = 3.14159265358979323846");
  for (int k = 0; k < kInternalFunctionCount; ++k) {
    const InternalFunction& function = kInternalFunctions[k];
    printAt(window, k + 2, 1, "%.*s%.*s", int(function.name.size()), function.name.data(),
            int(function.usage.size()), function.usage.data());
  }
  refreshWindow(screen, window);
  int16_t pressed = readKey(screen);
  deleteWindow(window);
  stageWindow(screen, screen.frame);  // the next pass sends the main screen whole
  setAttribute(screen, screen.frame, formulaAttribute(settings));
  if (modern && isCharacterKey(pressed)) return pressed;
  return std::nullopt;
}

}  // namespace calcorra
