#include "display/terminal_display.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "display/terminal_images.h"
#include "display/terminal_screen.h"
#include "formula/user_interface.h"
#include "formula/work_pace.h"

namespace calcorra {

namespace {

constexpr int kResizeCheckMs = 250;  // how often a wait for a key looks at the terminal's size

// Where the keys that the plotter waits for come from: the terminal, read
// raw (the full-screen program), or ui.readKey() (batch mode).
enum class GraphKeys : uint8_t { terminal, userInterface };

// The plotter's display for one graph.  The terminal and the text screen
// are taken at the first frame or key, so a graph refused before it never
// touches them; the destructor gives them back.
class TerminalDisplay : public GraphDisplay {
 public:
  TerminalDisplay(GraphSession& session, UserInterface& ui, GraphKeys keys, const TextScreenHandover& screen)
      : session_(session), ui_(ui), keys_(keys), screen_(screen) {}

  ~TerminalDisplay() override {
    if (terminal_ && protocol_ == ImageProtocol::kitty) terminal_->write(kKittyDeleteImages);
    terminal_.reset();
    if (textClosed_ && screen_.reopen) screen_.reopen();
  }

  void show(const GraphicsState& g) override {
    start();
    lastFrame_ = &g;
    if (framesToFiles_) writeFrame(g);
    else showOnTerminal(g);
  }

  int16_t readKey() override {
    if (keys_ == GraphKeys::userInterface) return ui_.readKey();
    start();
    if (progressShown_) eraseProgress();
    for (;;) {
      if (std::optional<int16_t> key = terminal_->readKey(kResizeCheckMs)) return *key;
      if (!framesToFiles_ && lastFrame_ && terminal_->geometry() != shownSize_) showOnTerminal(*lastFrame_);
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

 private:
  // Takes the terminal: frames go there unless they go to files.
  void start() {
    if (terminal_) return;
    if (screen_.close) screen_.close();
    textClosed_ = true;
    terminal_.emplace(keys_ == GraphKeys::terminal);
    if (framesToFiles_) return;
    protocol_ = chooseImageProtocol(session_.options.terminal, [this] { return terminal_->answersSixel(); });
    sixteenColours_ = terminalHasSixteenColours(session_.options.terminal);
  }

  // The frame to its file, and the terminal says where it went.
  void writeFrame(const GraphicsState& g) {
    FrameFile file = writeFrameFile(session_, g);
    terminal_->write("\x1b[H\x1b[2JGraph frame " + std::string(file.written ? "written to " : "not written: ") + file.path);
  }

  // The sequence that moves the cursor to the start of the bottom row.
  std::string toBottomRow() const { return "\x1b[" + std::to_string(terminal_->geometry().rows) + ";1H"; }

  // The count on the bottom row, over the picture shown before the pass.
  void showProgress(int done, int total) {
    terminal_->write(toBottomRow() + "\x1b[7m Calculating: " + std::to_string(done) + " of " +
                     std::to_string(total) + " points. Press Esc to stop. \x1b[m");
    progressShown_ = true;
  }

  // What the count covered: the picture shown again, or the row cleared.
  void eraseProgress() {
    progressShown_ = false;
    if (!framesToFiles_ && lastFrame_) showOnTerminal(*lastFrame_);
    else terminal_->write(toBottomRow() + "\x1b[2K");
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
      case ImageProtocol::symbols: bytes += symbolScreen(g, shownSize_, sixteenColours_, environment); break;
    }
    terminal_->write(bytes);
  }

  GraphSession& session_;
  UserInterface& ui_;
  GraphKeys keys_;
  TextScreenHandover screen_;
  bool framesToFiles_ = !session_.options.graphPng.empty();
  bool textClosed_ = false;
  std::optional<TerminalScreen> terminal_;
  ImageProtocol protocol_ = ImageProtocol::symbols;
  bool sixteenColours_ = true;
  TerminalGeometry shownSize_;
  const GraphicsState* lastFrame_ = nullptr;
  WorkPace pace_;
  bool progressShown_ = false;  // the count stands on the bottom row
};

}  // namespace

GraphDisplayMaker terminalGraphDisplay(TextScreenHandover screen) {
  return [screen](GraphSession& session, UserInterface& ui) {
    return std::make_unique<TerminalDisplay>(session, ui, GraphKeys::terminal, screen);
  };
}

GraphDisplayMaker batchTerminalFrames() {
  if (!isatty(STDOUT_FILENO)) return {};
  return [](GraphSession& session, UserInterface& ui) {
    return std::make_unique<TerminalDisplay>(session, ui, GraphKeys::userInterface, TextScreenHandover{});
  };
}

}  // namespace calcorra
