// The main screen: its frame, the memory line and the three panes.
#pragma once

#include <cstdint>

namespace calcorra {

struct ShellScreen;
struct LoopState;
struct Workspace;
struct Settings;
class UserInterface;

// drawFrame: border, product name, key legend and prompt, into the frame.
void drawFrame(ShellScreen& screen, const Settings& settings);

// Writes the memory line over the bottom border of the frame.
void writeMemoryLine(ShellScreen& screen, const Workspace& ws, const Settings& settings);

// drawPanes: rebuilds the formula pane, and the functions and variables
// panes where they are shown and marked changed; clears both change flags.
void drawPanes(ShellScreen& screen, Workspace& ws, const Settings& settings, LoopState& loop);

// showPanes: stages the frame and the shown panes in this order, the pane
// that has the sideways focus from column "sidewaysOffset"; the next update
// (the input line's, or the message line's) sends the picture at once.
void showPanes(ShellScreen& screen, const Workspace& ws, const LoopState& loop, int16_t sidewaysOffset = 0);

// scrollSideways: the F5 mode; F5 and F4 move the focused pad by the
// offsets of nextSidewaysOffset until Esc is pressed.
void scrollSideways(ShellScreen& screen, UserInterface& ui, const Workspace& ws, const LoopState& loop);

}  // namespace calcorra
