/*
 * Runs one graph from start to finish: a display is made, the plotter draws and reads keys through
 * it, and refusals and failed files are reported at the end. The PNG display drops the result of
 * each write, so a failure travels through the session instead, where runGraph clears it before
 * the plot and reads it afterwards.
 */
#include "graph/graph_session.h"

#include "formula/user_interface.h"
#include "graph/graphics_modes.h"
#include "graph/png_frames.h"

namespace calcorra {

namespace {

// Frames to PNG files or nowhere; everything else from the user seam.
class PngFramesDisplay : public GraphDisplay {
 public:
  // Holds references only, so the session and the user seam must outlive the display.
  PngFramesDisplay(GraphSession& session, UserInterface& ui) : session_(session), ui_(ui) {}

  void show(const GraphicsState& g) override {
    if (!session_.options.graphPng.empty()) writeFrameFile(session_, g);
  }
  int16_t readKey() override { return ui_.readKey(); }
  bool workGoesOn(int done, int total) override { return ui_.workGoesOn(done, total); }
  void workEnded() override { ui_.workEnded(); }

 private:
  GraphSession& session_;
  UserInterface& ui_;
};

// The message with which the graphics layer refused a graph.
MessageFor<> refusalMessage(GraphicsRefusal refusal) {
  if (refusal == GraphicsRefusal::monochromeCard) return MessageId::graphMonochromeCard;
  return MessageId::graphNoGraphicsMode;
}

}  // namespace

std::unique_ptr<GraphDisplay> pngFramesDisplay(GraphSession& session, UserInterface& ui) {
  return std::make_unique<PngFramesDisplay>(session, ui);
}

FrameFile writeFrameFile(GraphSession& session, const GraphicsState& g) {
  // The count goes up before the write and stays up when the write fails, so the first frame gets
  // 1 and a failed number is not used again.
  FrameFile file{pngFramePath(session.options.graphPng, ++session.pngFramesWritten)};
  file.written = writePngFrame(g, file.path);
  if (!file.written && session.failedFrameFile.empty()) session.failedFrameFile = file.path;
  return file;
}

void runGraph(GraphSession& session, Workspace& ws, const Settings& settings, UserInterface& ui,
              const GraphDisplayMaker& makeDisplay, const GraphRequest& graph) {
  GraphicsState& g = session.graphics;
  // The flags are 0 until SCREEN detects an adapter; once they are set, the option is no longer
  // copied. The kind none detects as 0, so it is copied for each graph.
  if (g.adapterFlags == 0) g.adapterKind = session.options.adapter;
  session.failedFrameFile.clear();
  {
    std::unique_ptr<GraphDisplay> display = makeDisplay(session, ui);
    if (graph.curves.empty())
      plotGraph(g, ws, settings, *display, graph.slot, graph.xmin, graph.xmax, graph.yLow, graph.yHigh);
    else
      plotCurves(g, ws, settings, *display, graph.curves, graph.xmin, graph.xmax, graph.yLow, graph.yHigh);
  }  // the display has given the terminal back before the messages
  if (g.refusal != GraphicsRefusal::none) showMessage(ui, ws, refusalMessage(g.refusal));
  const std::string& failed = session.failedFrameFile;
  if (!failed.empty()) showMessage(ui, ws, MessageId::graphFileNotWritten, failed);
}

}  // namespace calcorra
