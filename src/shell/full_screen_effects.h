// The screen effects of the words in the full-screen program.
#pragma once

#include "colon/screen_effects.h"
#include "display/terminal_display.h"
#include "graph/graph_session.h"

namespace calcorra {

struct ShellScreen;
struct Settings;
class UserInterface;

class FullScreenEffects : public ScreenEffects {
 public:
  // Graphs follow "options" and show their messages on "ui".
  FullScreenEffects(ShellScreen& screen, const Settings& settings, UserInterface& ui, const ProgramOptions& options)
      : screen_(screen), settings_(settings), ui_(ui) {
    graphs_.options = options;
  }

  void drawFrame() override;
  void deleteFunctionFrame() override;
  void deleteVariableFrame() override;
  // The graph takes the terminal, with its keys read raw, and gives it back
  // with the frame drawn again.
  void showGraph(Workspace& ws, const GraphRequest& graph) override;

 private:
  ShellScreen& screen_;
  const Settings& settings_;
  UserInterface& ui_;
  GraphSession graphs_;
  TerminalAnswers terminalAnswers_;
};

}  // namespace calcorra
