/*
 * Draws a framed list of the internal functions over the main screen, blocks for one key, then
 * removes the window and stages the main frame again. The key is handed back only in modern mode
 * and only if it is a character, a blank included.
 */
#include "view/functions_screen.h"

#include "formula/settings.h"
#include "io/screen_texts.h"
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
  // Rows 1 to 20 lie between the borders at rows 0 and 21; a 21st line would overwrite the bottom
  // border.
  int row = 1;
  for (const std::string& line : internalFunctionLines()) writeTextAt(window, row++, 1, line);
  refreshWindow(screen, window);
  int16_t pressed = readKey(screen);
  deleteWindow(window);
  stageWindow(screen, screen.frame);  // the next pass sends the main screen whole
  setAttribute(screen, screen.frame, formulaAttribute(settings));
  if (modern && isCharacterKey(pressed)) return pressed;
  return std::nullopt;
}

}  // namespace calcorra
