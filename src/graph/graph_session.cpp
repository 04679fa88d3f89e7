#include "graph/graph_session.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "formula/user_interface.h"
#include "formula/work_pace.h"
#include "graph/graphics_modes.h"
#include "graph/plotter.h"
#include "graph/png_frames.h"
#include "graph/terminal_images.h"
#include "graph/terminal_screen.h"

namespace calcorra {

namespace {

constexpr int kResizeCheckMs = 250;  // how often a wait for a key looks at the terminal's size

bool sameSize(const TerminalGeometry& a, const TerminalGeometry& b) {
  return a.columns == b.columns && a.rows == b.rows && a.pixelWidth == b.pixelWidth &&
         a.pixelHeight == b.pixelHeight;
}

// The plotter's display for one graph.  The terminal and the text screen
// are taken at the first frame, so a graph refused before it (and batch
// output to PNG files) never touches them; the destructor gives them back.
class SessionDisplay : public GraphDisplay {
 public:
  SessionDisplay(GraphSession& session, UserInterface& ui, GraphKeys keys, const TextScreenHandover& screen)
      : session_(session), ui_(ui), keys_(keys), screen_(screen) {
    pngBase_ = session.options.graphPng;
  }

  ~SessionDisplay() override {
    if (terminal_ && protocol_ == ImageProtocol::kitty) terminal_->write(kKittyDeleteImages);
    terminal_.reset();
    if (textClosed_ && screen_.reopen) screen_.reopen();
  }

  void show(const GraphicsState& g) override {
    start();
    lastFrame_ = &g;
    if (!pngBase_.empty()) writeFrameFile(g);
    else if (terminalFrames_) showOnTerminal(g);
  }

  int16_t readKey() override {
    if (keys_ == GraphKeys::userInterface) return ui_.readKey();
    start();
    if (progressShown_) eraseProgress();
    for (;;) {
      if (std::optional<int16_t> key = terminal_->readKey(kResizeCheckMs)) return *key;
      if (terminalFrames_ && lastFrame_ && !sameSize(terminal_->geometry(), shownSize_)) showOnTerminal(*lastFrame_);
    }
  }

  // Keys read from the terminal: Esc or Ctrl-C stops the pass, other keys
  // typed during it are dropped, and after half a second the bottom row
  // counts the points done.
  bool workGoesOn(int done, int total) override {
    if (keys_ == GraphKeys::userInterface) return ui_.workGoesOn(done, total);
    start();
    return paceWork(
        pace_, [this] { return terminal_->readKey(0); }, [&] { showProgress(done, total); });
  }

  void workEnded() override {
    if (keys_ == GraphKeys::userInterface) return ui_.workEnded();
    if (!endWork(pace_)) return;
    for (int keys = 0; keys < WorkPace::kKeysPerLook && terminal_->readKey(0); ++keys) {
    }
  }

  // The first frame file that could not be written, or "".
  const std::string& failedFile() const { return failedFile_; }

 private:
  // Takes the terminal when frames go there or keys come from it.
  void start() {
    if (started_) return;
    started_ = true;
    terminalFrames_ = pngBase_.empty() && (keys_ == GraphKeys::terminal || isatty(STDOUT_FILENO));
    if (!terminalFrames_ && keys_ != GraphKeys::terminal) return;
    if (screen_.close) screen_.close();
    textClosed_ = true;
    terminal_.emplace(keys_ == GraphKeys::terminal);
    if (!terminalFrames_) return;
    protocol_ = chooseImageProtocol(session_.options.terminal, [this] { return terminal_->answersSixel(); });
    sixteenColours_ = terminalHasSixteenColours(session_.options.terminal);
  }

  void writeFrameFile(const GraphicsState& g) {
    std::string path = pngFramePath(pngBase_, ++session_.pngFramesWritten);
    bool written = writePngFrame(g, path);
    if (!written && failedFile_.empty()) failedFile_ = path;
    // Keys read from the terminal: say where the frame went.
    if (terminal_) terminal_->write("\x1b[H\x1b[2JGraph frame " + std::string(written ? "written to " : "not written: ") + path);
  }

  // The count on the bottom row, over the picture shown before the pass.
  void showProgress(int done, int total) {
    terminal_->write("\x1b[" + std::to_string(terminal_->geometry().rows) + ";1H\x1b[7m Calculating: " +
                     std::to_string(done) + " of " + std::to_string(total) + " points. Press Esc to stop. \x1b[m");
    progressShown_ = true;
  }

  // What the count covered: the picture shown again, or the row cleared.
  void eraseProgress() {
    progressShown_ = false;
    if (terminalFrames_ && lastFrame_) showOnTerminal(*lastFrame_);
    else terminal_->write("\x1b[" + std::to_string(terminal_->geometry().rows) + ";1H\x1b[2K");
  }

  void showOnTerminal(const GraphicsState& g) {
    progressShown_ = false;
    shownSize_ = terminal_->geometry();
    std::string bytes = "\x1b[H\x1b[2J";
    const TerminalEnvironment& environment = session_.options.terminal;
    switch (protocol_) {
      case ImageProtocol::kitty: bytes = std::string(kKittyDeleteImages) + bytes + kittyImage(g, shownSize_, environment); break;
      case ImageProtocol::iterm2: bytes += iterm2Image(g, shownSize_); break;
      case ImageProtocol::sixel: bytes += sixelImage(g, shownSize_); break;
      case ImageProtocol::symbols: bytes += symbolImage(g, shownSize_, sixteenColours_, environment); break;
    }
    terminal_->write(bytes);
  }

  GraphSession& session_;
  UserInterface& ui_;
  GraphKeys keys_;
  const TextScreenHandover& screen_;
  std::string pngBase_;
  bool started_ = false;
  bool terminalFrames_ = false;
  bool textClosed_ = false;
  std::optional<TerminalScreen> terminal_;
  ImageProtocol protocol_ = ImageProtocol::symbols;
  bool sixteenColours_ = true;
  TerminalGeometry shownSize_;
  const GraphicsState* lastFrame_ = nullptr;
  std::string failedFile_;
  WorkPace pace_;
  bool progressShown_ = false;  // the count stands on the bottom row
};

}  // namespace

void runGraph(GraphSession& session, Workspace& ws, const Settings& settings, UserInterface& ui,
              GraphKeys keys, const TextScreenHandover& screen, int16_t slot, double xmin,
              double xmax, double yLow, double yHigh) {
  GraphicsState& g = session.graphics;
  if (g.adapterFlags == 0) g.adapterKind = session.options.adapter;
  std::string failedFile;
  {
    SessionDisplay display(session, ui, keys, screen);
    plotGraph(g, ws, settings, display, slot, xmin, xmax, yLow, yHigh);
    failedFile = display.failedFile();
  }
  if (g.refusal != GraphicsRefusal::none) {
    std::string_view text = refusalText(g.refusal);
    int16_t number = g.refusal == GraphicsRefusal::monochromeCard ? kMessageMonochromeCard : kMessageNoGraphicsMode;
    showMessage(ui, ws, number, "%.*s", int(text.size()), text.data());
  }
  if (!failedFile.empty()) showMessage(ui, ws, kMessageGraphFileFailed, "Error: graph file '%s' not written.", failedFile.c_str());
}

}  // namespace calcorra
