// What the command and colon words do to the screen beyond the message
// line: the frame, the pane frames and the graph.
#pragma once

#include "graph/graph_session.h"

namespace calcorra {

struct Workspace;

// The shell's host for them: the full-screen program draws; batch mode only
// graphs; a program without a screen does nothing, as this base does.
class ScreenEffects {
 public:
  virtual ~ScreenEffects() = default;
  virtual void drawFrame() {}
  // Forgets a pane's frame, so that the pane makes it again when shown.
  virtual void deleteFunctionFrame() {}
  virtual void deleteVariableFrame() {}
  // Shows "graph" of a function of "ws" (the workspace, or a scratch copy
  // of it) and gives the text screen back as it was.
  virtual void showGraph(Workspace& /*ws*/, const GraphRequest& /*graph*/) {}
};

}  // namespace calcorra
