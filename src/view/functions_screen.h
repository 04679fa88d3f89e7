// The internal functions screen (F2): PI and the nineteen internal functions.
#pragma once

namespace calcorra {

struct TextScreen;
struct Settings;

// Shows the list in a framed window until a key is pressed, then gives the
// screen back to the main screen.
void showInternalFunctionsScreen(TextScreen& screen, const Settings& settings);

}  // namespace calcorra
