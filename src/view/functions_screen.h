// The internal functions screen (F2): PI and the nineteen internal functions.
#pragma once

#include <cstdint>
#include <optional>

namespace calcorra {

struct TextScreen;
struct Settings;

// Shows the list in a framed window until a key is pressed, then gives the
// screen back to the main screen.  In modern mode a character that closes
// it is returned, to start the next line.
std::optional<int16_t> showInternalFunctionsScreen(TextScreen& screen, const Settings& settings, bool modern);

}  // namespace calcorra
