// The status screen (F3): every setting with the command that changes it,
// one line at a time on the message line.
#pragma once

#include "io/screen_texts.h"

namespace calcorra {

struct Settings;
struct Workspace;
class UserInterface;

// Shows each line as message 500 and waits for a key after each.
void showStatusScreen(const Settings& settings, UserInterface& ui, const Workspace& ws);

}  // namespace calcorra
