// The title screen that opens the program.
#pragma once

#include <array>
#include <string>

namespace calcorra {

struct TextScreen;
struct Settings;

inline constexpr int kBannerRows = 8;

// The banner's rows in code page 437 block characters, at most 69 columns.
std::array<std::string, kBannerRows> titleBanner();

// showTitleScreen: the banner and version in a border of full blocks; waits
// until the clock's seconds have advanced by 4, then for one key (a key
// pressed meanwhile ends it at once).
void showTitleScreen(TextScreen& screen, const Settings& settings);

}  // namespace calcorra
