#include "display/terminal_display.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/work_pace.h"
#include "display/terminal_images.h"
#include "display/terminal_screen.h"
#include "formula/user_interface.h"

namespace calcorra {

namespace {

constexpr int kResizeCheckMs = 250;  // how often a wait for a key looks at the terminal's size

// The size questions, text area and cell in pixels, then the device
// attributes question, whose reply ends the wait.
constexpr std::string_view kSizeQuestions = "\x1b[16t\x1b[14t\x1b[c";

// Where the keys that the plotter waits for come from: the terminal, read
// raw (the full-screen program), or ui.readKey() (batch mode).
enum class GraphKeys : uint8_t { terminal, userInterface };

// The plotter's display for one graph.  The terminal and the text screen
// are taken at the first frame or key, so a graph refused before it never
// touches them; the destructor gives them back.
class TerminalDisplay : public GraphDisplay {
 public:
  TerminalDisplay(GraphSession& session, UserInterface& ui, GraphKeys keys, const TextScreenHandover& screen,
                  TerminalAnswers& answers)
      : session_(session), ui_(ui), keys_(keys), screen_(screen), answers_(answers) {}

  ~TerminalDisplay() override {
    if (terminal_ && protocol() == ImageProtocol::kitty) terminal_->write(kKittyDeleteImages);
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
    if (framesToFiles_ || answers_.protocol) return;
    answers_.protocol = chooseImageProtocol(session_.options.terminal, [this] { return terminal_->answersSixel(); });
  }

  // The protocol that frames on the terminal take.
  ImageProtocol protocol() const { return answers_.protocol.value_or(ImageProtocol::symbols); }

  // "size" with the pixels of the cell size that the terminal answers
  // where it reports none itself; asked once a run, and only of a terminal
  // that shows pixels and whose keys the graph reads raw.
  TerminalGeometry withPixels(TerminalGeometry size) {
    if ((size.pixelWidth > 0 && size.pixelHeight > 0) || protocol() == ImageProtocol::symbols) return size;
    if (!answers_.cellSizeAsked && keys_ == GraphKeys::terminal) {
      answers_.cellSizeAsked = true;
      answers_.cellSize = cellSizeFromReplies(terminal_->ask(kSizeQuestions), size);
    }
    if (answers_.cellSize) {
      size.pixelWidth = answers_.cellSize->width * size.columns;
      size.pixelHeight = answers_.cellSize->height * size.rows;
    }
    return size;
  }

  // The frame to its file, and the terminal says where it went.
  void writeFrame(const GraphicsState& g) {
    FrameFile file = writeFrameFile(session_, g);
    terminal_->showPicture("\x1b[H\x1b[2JGraph frame " + std::string(file.written ? "written to " : "not written: ") +
                           file.path);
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

  // The frame's screen, over the last one where the terminal's size has
  // not changed since.
  void showOnTerminal(const GraphicsState& g) {
    progressShown_ = false;
    TerminalGeometry size = terminal_->geometry();
    ScreenStart start = screenShown_ && size == shownSize_ ? ScreenStart::overLastScreen : ScreenStart::cleared;
    shownSize_ = size;
    screenShown_ = true;
    const TerminalEnvironment& environment = session_.options.terminal;
    terminal_->showPicture(graphScreen(protocol(), g, withPixels(size), terminalHasSixteenColours(environment),
                                       environment, start));
  }

  GraphSession& session_;
  UserInterface& ui_;
  GraphKeys keys_;
  TextScreenHandover screen_;
  TerminalAnswers& answers_;
  bool framesToFiles_ = !session_.options.graphPng.empty();
  bool textClosed_ = false;
  std::optional<TerminalScreen> terminal_;
  TerminalGeometry shownSize_;
  bool screenShown_ = false;  // a graph screen stands on the terminal, of shownSize_
  const GraphicsState* lastFrame_ = nullptr;
  WorkPace pace_;
  bool progressShown_ = false;  // the count stands on the bottom row
};

}  // namespace

GraphDisplayMaker terminalGraphDisplay(TextScreenHandover screen, TerminalAnswers& answers) {
  return [screen, &answers](GraphSession& session, UserInterface& ui) {
    return std::make_unique<TerminalDisplay>(session, ui, GraphKeys::terminal, screen, answers);
  };
}

GraphDisplayMaker batchTerminalFrames() {
  if (!isatty(STDOUT_FILENO)) return {};
  auto answers = std::make_shared<TerminalAnswers>();
  return [answers](GraphSession& session, UserInterface& ui) {
    return std::make_unique<TerminalDisplay>(session, ui, GraphKeys::userInterface, TextScreenHandover{}, *answers);
  };
}

}  // namespace calcorra
