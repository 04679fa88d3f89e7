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
struct LoopPlace;

// Handles loop.inputLine before the command words: remembers it in the
// history and settles the undo steps of the line before; runs it when it
// begins with ":" and returns true, else keeps the state before it for
// :undo and returns false.  A colon line leaves stepStatus
// functionDefined (no recalculation, the input line emptied), lineFilled
// after :hist N, and failed after a refusal, whose message it shows.  Without colon.host
// there are no colon words: false, and nothing is kept.
bool runColonLine(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ColonState& colon,
                  LoopPlace& loop);

// The known words without their colons, "undo redo ...", in table order.
std::string colonWordList();

}  // namespace calcorra
