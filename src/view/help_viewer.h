// The help viewer (F1): the help file page by page in a framed window.
#pragma once

#include "io/help_file.h"

namespace calcorra {

struct TextScreen;
struct Settings;
struct Workspace;
class UserInterface;

// The texts of the next page the viewer shows: those of readHelpPage, with
// "ended" set also when nothing follows a full page, so that the page with
// the last text is the last (an empty file still shows one page, of the
// frame alone).
std::vector<std::string> readViewerPage(std::FILE* file, bool& ended);

// showHelpViewer: pages through the help file, one key per page, until
// the end of the file; message 555 when there is no help file.
void showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                    const Workspace& ws);

}  // namespace calcorra
