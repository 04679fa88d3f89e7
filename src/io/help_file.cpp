/*
 * Finds the help file and turns it into pages of rows. Each row comes from one bounded read of the
 * stream, whose position is the only state carried between pages. The caller must close the
 * stream.
 */
#include "io/help_file.h"

#include <unistd.h>

#include <initializer_list>

#include "io/file_access.h"

namespace calcorra {

namespace {

constexpr int kTabWidth = 8;

}  // namespace

std::FILE* openHelpFile() {
  for (const char* path : {"calcorra.hlp", CALCORRA_DATA_DIR "/calcorra.hlp",
                           CALCORRA_SOURCE_DATA_DIR "/calcorra.hlp"}) {
    int fd = openRegularFile(path);
    if (fd < 0) continue;
    if (std::FILE* file = fdopen(fd, "r")) return file;
    // A failed fdopen leaves the descriptor open.
    close(fd);
  }
  return nullptr;
}

bool readHelpPiece(std::FILE* file, std::string& piece) {
  piece.clear();
  bool readAny = false;
  // A line of exactly 80 characters leaves its line end unread, so the next call gives an empty
  // piece and true.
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
      // A leading tab gives (2 / 8 + 1) * 8 - 2 = 6 blanks.
      size_t stop = size_t(((kHelpTextColumn + shown.size()) / kTabWidth + 1) * kTabWidth - kHelpTextColumn);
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
      // Never cleared here; a file ending exactly at row 22 sets it only on the next call.
      ended = true;
      break;
    }
    page.push_back(shownHelpText(piece));
  }
  return page;
}

}  // namespace calcorra
