// The help viewer (F1): the help file page by page in a framed window.
#pragma once

#include <cstdint>
#include <optional>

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
// the end of the file; message 555 when there is no help file.  In modern
// mode Esc closes it, PgUp, Up and Backspace go back a page, and a
// character other than a blank closes it and is returned, to start the
// next line.
std::optional<int16_t> showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                                      const Workspace& ws, bool modern);

}  // namespace calcorra
