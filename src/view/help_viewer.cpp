#include "view/help_viewer.h"

#include <memory>

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"
#include "view/viewer_keys.h"

namespace calcorra {

namespace {

struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
  // fclose.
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

std::optional<int16_t> showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                                      const Workspace& ws, bool modern) {
  std::unique_ptr<std::FILE, FileCloser> file(openHelpFile());
  if (!file) {
    showMessage(ui, ws, MessageId::helpFileNotFound);
    return std::nullopt;
  }
  TextWindow window = newWindow(24, 74, 0, 3);
  uint8_t attribute = colourAttribute(settings.clrmessf, settings.clrmessb);
  std::vector<long> pageStarts;  // of the pages shown so far, to go back to
  std::optional<int16_t> handedOn;
  for (size_t page = 0;;) {
    if (page < pageStarts.size()) {
      std::fseek(file.get(), pageStarts[page], SEEK_SET);
    } else {
      pageStarts.push_back(std::ftell(file.get()));
    }
    bool ended = false;
    setAttribute(screen, window, attribute);
    eraseWindow(window);
    std::vector<std::string> texts = readViewerPage(file.get(), ended);
    for (size_t row = 0; row < texts.size(); ++row)
      writeTextAt(window, int(row) + 1, kHelpTextColumn, texts[row]);
    drawBox(window, cp437::singleVertical, cp437::singleHorizontal);
    writeTextAt(window, 0, 25, "Calcorra Help Screen");
    writeTextAt(window, 23, 22, "<To continue, press any key>");
    refreshWindow(screen, window);
    int16_t pressed = readKey(screen);
    PageKey meaning = modern ? modernPageKey(pressed) : PageKey::forward;
    if (meaning == PageKey::handOn) handedOn = pressed;
    if (meaning == PageKey::handOn || meaning == PageKey::close || (meaning == PageKey::forward && ended)) break;
    if (meaning == PageKey::forward) ++page;
    // Back from the first page, or when the file cannot tell where a page
    // starts, shows the same page again.
    if (meaning == PageKey::back && page > 0 && pageStarts[page - 1] >= 0) --page;
  }
  eraseWindow(window);
  deleteWindow(window);
  file.reset();
  stageWindow(screen, screen.frame);  // the next pass sends the main screen whole
  setAttribute(screen, screen.frame, formulaAttribute(settings));
  return handedOn;
}

}  // namespace calcorra
