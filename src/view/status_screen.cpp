#include "view/status_screen.h"

#include "formula/settings.h"
#include "formula/user_interface.h"

namespace calcorra {

void showStatusScreen(const Settings& settings, UserInterface& ui, const Workspace& ws) {
  for (const std::string& line : statusLines(settings))
    showMessage(ui, ws, MessageId::statusLine, line);
}

}  // namespace calcorra
