// A framed list of text lines under a title, page by page: the screens of
// :hist and :deps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

struct TextScreen;
struct Settings;

inline constexpr int kListPageRows = 20;
inline constexpr int kListShownLength = 74;  // characters of a line shown; the rest is cut

// Shows the list in a window of 22 rows and 78 columns at the top of the
// screen, in the message colours: a key shows the next page and closes the
// list after the last; PgUp and Up go back a page, Home and End go to the
// first and the last page, Esc closes.  Then the main screen shows again.
// In modern mode Backspace goes back too, and a character other than a
// blank closes the list and is returned, to start the next line.
std::optional<int16_t> showListScreen(TextScreen& screen, const Settings& settings, std::string_view title,
                                      const std::vector<std::string>& lines, bool modern);

}  // namespace calcorra
