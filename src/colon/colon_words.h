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
struct ColonState;
struct LoopPlace;

namespace colon_message {
inline constexpr int16_t unknownWord = 600;    // "Unknown ':%s'; known: undo redo ..."
inline constexpr int16_t nothingToUndo = 601;  // "Nothing to undo."
inline constexpr int16_t nothingToRedo = 602;  // "Nothing to redo."
inline constexpr int16_t noHistoryLine = 603;  // "No line %d in the history."
inline constexpr int16_t usage = 604;          // "Usage: ..."
inline constexpr int16_t notFound = 605;       // "No action: '%s' not found."
inline constexpr int16_t noValue = 606;        // "No action: '%s' has no value."
inline constexpr int16_t copied = 607;         // "Copied to the clipboard: %s = %s"
inline constexpr int16_t noSolve = 608;        // "No solve to trace."
inline constexpr int16_t noSolveIn = 609;      // "No action: '%s' makes no solve."
}  // namespace colon_message

// Handles loop.inputLine before the command words: remembers it in the
// history and settles the undo steps of the line before; runs it when it
// begins with ":" and returns true, else keeps the state before it for
// :undo and returns false.  A colon line leaves stepStatus 5 (no
// recalculation, the input line emptied), 2 after :hist N, and 1 after a
// refusal, whose message it shows.  Without colon.host there are no colon
// words: false, and nothing is kept.
bool runColonLine(Workspace& ws, Settings& settings, UserInterface& ui, ColonState& colon, LoopPlace& loop);

// The known words without their colons, "undo redo ...", in table order.
std::string colonWordList();

}  // namespace calcorra
