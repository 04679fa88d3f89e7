/*
 * Steps through the settings lines as messages that each wait for a key, which moves the index on
 * or back or, in modern mode, may end the display.
 */
#include "view/status_screen.h"

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "view/viewer_keys.h"

namespace calcorra {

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
