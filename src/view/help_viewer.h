// The help viewer (F1): the help file page by page in a framed window.
#pragma once

#include "io/help_file.h"

namespace calcorra {

struct TextScreen;
struct Settings;
struct Workspace;
class UserInterface;

// showHelpViewer: pages through the help file, one key per page, until a
// read finds nothing; message 555 when there is no help file.
void showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                    const Workspace& ws);

}  // namespace calcorra
