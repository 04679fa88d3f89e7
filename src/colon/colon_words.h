// The colon words: additions on input lines that begin with ":", which the
// formula language refuses.  They sit before the command words and never
// reach the definitions step.
#pragma once

#include <cstdint>
#include <string>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;
class ScreenEffects;
struct ColonState;
struct LoopState;

// Sees loop.inputLine before the command words, to remember it for :hist
// and the state before it for :undo; runs it and returns true when it
// begins with ":" (stepStatus then as after a definition, lineFilled after
// :hist N, failed after a refusal).  Without colon.host: false.
bool runColonLine(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ColonState& colon,
                  LoopState& loop);

// The known words without their colons, "undo redo ...", in table order.
std::string colonWordList();

}  // namespace calcorra
