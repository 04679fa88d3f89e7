/*
 * Shows text lines in a framed window, one page of 20 at a time, and lets keys move between the
 * pages. The loop in showListScreen draws a page, reads a key and asks nextPage for the next page
 * number; a number equal to the page count ends it. A character handed on in modern mode leaves
 * the loop early, but both exits run the same cleanup that brings the main screen back.
 */
#include "view/list_screen.h"

#include "formula/settings.h"
#include "formula/user_interface.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"
#include "view/viewer_keys.h"

namespace calcorra {

namespace {

void drawPage(TextScreen& screen, TextWindow& window, const Settings& settings, std::string_view title,
              const std::vector<std::string>& lines, int page, int pages) {
  setAttribute(screen, window, colourAttribute(settings.clrmessf, settings.clrmessb));
  eraseWindow(window);
  drawBox(window, cp437::singleVertical, cp437::singleHorizontal);
  writeTextAt(window, 0, 3, title.substr(0, 56));
  if (pages > 1) printAt(window, 0, 62, "page %d of %d", page + 1, pages);
  for (int row = 0; row < kListPageRows; ++row) {
    size_t at = size_t(page) * kListPageRows + size_t(row);
    if (at < lines.size()) writeTextAt(window, row + 1, 2, std::string_view(lines[at]).substr(0, kListShownLength));
  }
  writeTextAt(window, 21, 31, "<Press any key>");
  refreshWindow(screen, window);
}

// The page after key "pressed" on "page" of "pages"; "pages" closes the list.
int nextPage(int16_t pressed, int page, int pages) {
  switch (pressed) {
    case key::escape: return pages;
    case key::pageUp:
    case key::up: return page > 0 ? page - 1 : 0;
    case key::home: return 0;
    case key::end: return pages - 1;
    // On the last page this gives "pages", which closes the list just as Esc does.
    default: return page + 1;
  }
}

// The pages that "lineCount" lines fill; one empty page for none.
int listPageCount(size_t lineCount) {
  // Rounds up: 40 lines give 59 / 20 = 2 pages, 41 give 60 / 20 = 3. An empty list needs its one
  // page, or the loop would end before drawing anything.
  return lineCount == 0 ? 1 : int((lineCount + kListPageRows - 1) / kListPageRows);
}

}  // namespace

std::optional<int16_t> showListScreen(TextScreen& screen, const Settings& settings, std::string_view title,
                                      const std::vector<std::string>& lines, bool modern) {
  TextWindow window = newWindow(22, 78, 0, 1);
  int pages = listPageCount(lines.size());
  std::optional<int16_t> handedOn;
  for (int page = 0; page < pages;) {
    drawPage(screen, window, settings, title, lines, page, pages);
    int16_t pressed = readKey(screen);
    PageKey meaning = modernPageKey(pressed);
    if (modern && meaning == PageKey::handOn) {
      handedOn = pressed;
      break;
    }
    // nextPage knows PgUp and Up but would take Backspace as forward, so in modern mode each back
    // key is passed as PgUp.
    page = nextPage(modern && meaning == PageKey::back ? key::pageUp : pressed, page, pages);
  }
  deleteWindow(window);
  stageWindow(screen, screen.frame);  // the next pass sends the main screen whole
  setAttribute(screen, screen.frame, formulaAttribute(settings));
  return handedOn;
}

}  // namespace calcorra
