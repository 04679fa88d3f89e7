#include "view/help_viewer.h"

#include <memory>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"

namespace calcorra {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Whether a read would find nothing more; the next character stays unread.
bool nothingFollows(std::FILE* file) {
  int next = std::getc(file);
  if (next == EOF) return true;
  std::ungetc(next, file);
  return false;
}

}  // namespace

std::vector<std::string> readViewerPage(std::FILE* file, bool& ended) {
  std::vector<std::string> page = readHelpPage(file, ended);
  if (!ended && nothingFollows(file)) ended = true;
  return page;
}

void showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                    const Workspace& ws) {
  std::unique_ptr<std::FILE, FileCloser> file(openHelpFile());
  if (!file) {
    showMessage(ui, ws, MessageId::helpFileNotFound);
    return;
  }
  TextWindow window = newWindow(24, 74, 0, 3);
  uint8_t attribute = colourAttribute(settings.clrmessf, settings.clrmessb);
  bool ended = false;
  while (!ended) {
    setAttribute(screen, window, attribute);
    eraseWindow(window);
    std::vector<std::string> page = readViewerPage(file.get(), ended);
    for (size_t row = 0; row < page.size(); ++row)
      writeTextAt(window, int(row) + 1, kHelpTextColumn, page[row]);
    drawBox(window, cp437::singleVertical, cp437::singleHorizontal);
    writeTextAt(window, 0, 25, "Calcorra Help Screen");
    writeTextAt(window, 23, 22, "<To continue, press any key>");
    refreshWindow(screen, window);
    readKey(screen);
  }
  eraseWindow(window);
  deleteWindow(window);
  file.reset();
  stageWindow(screen, screen.frame);  // the next pass sends the main screen whole
  setAttribute(screen, screen.frame, formulaAttribute(settings));
}

}  // namespace calcorra
