#include "view/help_viewer.h"

#include <unistd.h>

#include <initializer_list>
#include <memory>

#include "formula/user_interface.h"
#include "io/file_access.h"
#include "io/settings.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"

namespace calcorra {

namespace {

constexpr int kTextColumn = 2;  // window column of the text
constexpr int kTabWidth = 8;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::FILE* openHelpFile() {
  for (const char* path : {"calcorra.hlp", CALCORRA_DATA_DIR "/calcorra.hlp",
                           CALCORRA_SOURCE_DATA_DIR "/calcorra.hlp"}) {
    int fd = openRegularFile(path);
    if (fd < 0) continue;
    if (std::FILE* file = fdopen(fd, "r")) return file;
    close(fd);
  }
  return nullptr;
}

bool readHelpPiece(std::FILE* file, std::string& piece) {
  piece.clear();
  bool readAny = false;
  for (int count = 0; count < kHelpReadLength; ++count) {
    int character = std::getc(file);
    if (character == EOF) break;
    readAny = true;
    if (character == '\r') {
      int following = std::getc(file);
      if (following == '\n') break;
      if (following != EOF) std::ungetc(following, file);
    }
    if (character == '\n') break;
    piece += char(character);
  }
  return readAny;
}

std::string shownHelpText(std::string_view piece) {
  std::string shown;
  for (char byte : piece.substr(0, kHelpShownLength)) {
    if (byte == '\t') {
      size_t stop = size_t(((kTextColumn + shown.size()) / kTabWidth + 1) * kTabWidth - kTextColumn);
      shown.resize(stop, ' ');
    } else {
      shown += byte == '\0' ? ' ' : byte;
    }
  }
  if (shown.size() > size_t(kHelpShownLength)) shown.resize(kHelpShownLength);
  return shown;
}

std::vector<std::string> readHelpPage(std::FILE* file, bool& ended) {
  std::vector<std::string> page;
  std::string piece;
  while (int(page.size()) < kHelpPageRows) {
    if (!readHelpPiece(file, piece)) {
      ended = true;
      break;
    }
    page.push_back(shownHelpText(piece));
  }
  return page;
}

void showHelpViewer(TextScreen& screen, const Settings& settings, UserInterface& ui,
                    const Workspace& ws) {
  std::unique_ptr<std::FILE, FileCloser> file(openHelpFile());
  if (!file) {
    showMessage(ui, ws, 555, "Error: CALCORRA.HLP file not found.");
    return;
  }
  TextWindow window = newWindow(24, 74, 0, 3);
  uint8_t attribute = colourAttribute(settings.clrmessf, settings.clrmessb);
  bool ended = false;
  while (!ended) {
    setAttribute(screen, window, attribute);
    eraseWindow(window);
    std::vector<std::string> page = readHelpPage(file.get(), ended);
    for (size_t row = 0; row < page.size(); ++row)
      writeTextAt(window, int(row) + 1, kTextColumn, page[row]);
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
