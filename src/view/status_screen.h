// The status screen (F3): every setting with the command that changes it,
// one line at a time on the message line.
#pragma once

#include "io/screen_texts.h"

namespace calcorra {

struct Settings;
struct Workspace;
class UserInterface;

// Shows each line as message 500 and waits for a key after each; in
// modern mode PgUp, Up and Backspace show the line before, and Esc or a
// character other than a blank ends it early.
void showStatusScreen(const Settings& settings, UserInterface& ui, const Workspace& ws, bool modern = false);

}  // namespace calcorra
