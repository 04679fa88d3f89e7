#include "shell/full_screen_effects.h"

#include "shell/panes.h"
#include "shell/shell_screen.h"

namespace calcorra {

void FullScreenEffects::drawFrame() { calcorra::drawFrame(screen_, settings_); }

void FullScreenEffects::deleteFunctionFrame() { deleteWindow(screen_.functionFrame); }

void FullScreenEffects::deleteVariableFrame() { deleteWindow(screen_.variableFrame); }

// The text screen goes (def_prog_mode, endwin) when the graph takes the
// terminal, and comes back showing everything as it was.
void FullScreenEffects::showGraph(Workspace& ws, const GraphRequest& graph) {
  TextScreenHandover handover{[this] { suspendTextScreen(screen_.text); },
                              [this] {
                                resumeTextScreen(screen_.text);
                                drawFrame();
                              }};
  runGraph(graphs_, ws, settings_, ui_, terminalGraphDisplay(handover, terminalAnswers_), graph);
}

}  // namespace calcorra
