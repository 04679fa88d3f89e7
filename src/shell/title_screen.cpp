/*
 * Translates a banner drawn in plain characters to code page 437 blocks, then paints it with the
 * version text inside a full-block border. The whole window is composed before the one refresh
 * sends it. The timed wait comes before the key is read, so the picture stays up for its minimum
 * time even when a key is already queued.
 */
#include "shell/title_screen.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "formula/settings.h"
#include "screen/cp437.h"
#include "screen/text_screen.h"

namespace calcorra {

namespace {

// "Calcorra" in block letters: '#' a full block, '_' a lower half, '^' an
// upper half.
constexpr std::array<const char*, kBannerRows> kBannerDrawing{{
    " _####_          ###                                            ",
    "##^  ^##          ##                                            ",
    "##                ##                                            ",
    "##        _###_   ##      _###_   _###_  ## _##_ ## _##_  _###_ ",
    "##            ##  ##     ##^  ^^ ##^ ^## ###^ ^^ ###^ ^^      ##",
    "##        _#####  ##     ##      ##   ## ##      ##       _#####",
    "##_  _## ##   ##  ##_    ##_  __ ##_ _## ##      ##      ##   ##",
    " ^####^   ^###^#   ^##    ^###^   ^###^  ##      ##       ^###^#",
}};

uint8_t blockCharacter(char drawing) {
  switch (drawing) {
    case '#': return cp437::fullBlock;
    case '_': return cp437::lowerHalfBlock;
    case '^': return cp437::upperHalfBlock;
    default: return ' ';
  }
}

constexpr int kWaitSeconds = 4;

// Sleeps until the clock's count of whole seconds has advanced by 4; keys
// typed meanwhile wait in the terminal's input.
void waitFourSeconds() {
  // Whole seconds are compared, so the real wait can fall short of 4: a start at 10.9 reads as 10
  // and ends when the clock shows 14, about 3.1 seconds later.
  std::time_t start = std::time(nullptr);
  while (std::time(nullptr) < start + kWaitSeconds)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

std::array<std::string, kBannerRows> titleBanner() {
  std::array<std::string, kBannerRows> banner;
  // One drawing character gives one byte, blanks included, so the columns stay aligned as drawn.
  for (int row = 0; row < kBannerRows; ++row)
    for (const char* at = kBannerDrawing[row]; *at != '\0'; ++at)
      banner[row] += char(blockCharacter(*at));
  return banner;
}

void showTitleScreen(TextScreen& screen, const Settings& settings) {
  TextWindow& frame = screen.frame;
  setAttribute(screen, frame, formulaAttribute(settings));
  eraseWindow(frame);
  drawBox(frame, cp437::fullBlock, cp437::fullBlock);
  std::array<std::string, kBannerRows> banner = titleBanner();
  // The eight rows fill rows 2 to 9, leaving row 10 blank above the version.
  for (int row = 0; row < kBannerRows; ++row) writeTextAt(frame, 2 + row, 5, banner[row]);
  writeTextAt(frame, 11, 35, "Version " CALCORRA_VERSION);
  writeTextAt(frame, 23, 33, "(Press any key)");
  refreshWindow(screen, frame);
  waitFourSeconds();
  readKey(screen);
}

}  // namespace calcorra
