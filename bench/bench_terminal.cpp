// What reaches the terminal: a graph frame in each back end's bytes (W5's
// frame), and the real program's answers to keys on a pseudo-terminal
// (W8).  Every benchmark reports a "bytes" counter beside its time; run.sh
// shows both.
//
//   ./build/bench/bench_terminal --benchmark_repetitions=10
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal_images.h"
#include "graph/display_colours.h"
#include "graph/graphics_modes.h"
#include "graph/plotter.h"
#include "graph/png_frames.h"
#include "workloads.h"

namespace bench {
namespace {

using namespace calcorra;
using Clock = std::chrono::steady_clock;

void reportBytes(benchmark::State& state, double bytes) {
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

// ---- W5: the frame on its way to the terminal ----

// Keeps the last frame shown and ends the graph at once.
class KeepingDisplay : public GraphDisplay {
 public:
  GraphicsState frame;
  void show(const GraphicsState& g) override { frame = g; }
  int16_t readKey() override { return key::enter; }
};

// The frame that W5's pass leaves: its function over -10..10.
const GraphicsState& plotFrame() {
  static const GraphicsState frame = [] {
    const PlotCase& c = plotCase();
    auto session = formulaSession(true);
    session->enter(c.function.line);
    GraphicsState g;
    KeepingDisplay display;
    plotGraph(g, session->ws, session->settings, display, *findFunction(session->ws, c.function.name), -c.xRange,
              c.xRange, autoBound, autoBound);
    return display.frame;
  }();
  return frame;
}

// kitty's default font at 80 x 25: cells of 9 x 20, the picture 640 x 480.
constexpr TerminalGeometry kTerminal{80, 25, 720, 500};

// One graph screen in "protocol", as the terminal gets it for a new graph.
void frameBytes(benchmark::State& state, ImageProtocol protocol, const char* term) {
  const TerminalEnvironment environment{{std::string("TERM=") + term}};
  const GraphicsState& g = plotFrame();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string screen = graphScreen(protocol, g, kTerminal, true, environment, ScreenStart::cleared);
    bytes += screen.size();
    benchmark::DoNotOptimize(screen.data());
  }
  reportBytes(state, double(bytes));
}

// What the frame rows are held against: the picture that the terminal
// shows (the frame scaled to the cells' pixels) as a PNG of its 16 colours.
void picturePng(benchmark::State& state) {
  const GraphicsState& g = plotFrame();
  PictureFit fit = fitPicture(kTerminal);
  std::vector<PaletteEntry> palette;
  for (uint32_t rgb : kPcColours) palette.push_back({rgb});
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> colours =
        shrinkFrame(g, fit.width, fit.height, displayedColour(g, static_cast<uint8_t>(g.clearValue)));
    std::string png = encodeIndexedPng(fit.width, fit.height, colours, palette);
    bytes += png.size();
    benchmark::DoNotOptimize(png.data());
  }
  reportBytes(state, double(bytes));
}

// ---- W8: keys on the real program ----

// The full-screen program on a pseudo-terminal of 80 x 25 (TERM=xterm),
// past its start, in a folder of its own with a help file of one page.
class PtyProgram {
 public:
  PtyProgram() {
    char folder[] = "/tmp/calcorra-bench-XXXXXX";
    directory_ = mkdtemp(folder);
    std::ofstream(directory_ / "calcorra.hlp") << "The only page.\n";
    winsize size{25, 80, 0, 0};
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      const char* arguments[] = {CALCORRA_BINARY, "--no-title", "0", nullptr};
      const char* environment[] = {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", nullptr};
      if (chdir(directory_.c_str()) == 0)
        execve(CALCORRA_BINARY, const_cast<char**>(arguments), const_cast<char**>(environment));
      _exit(127);
    }
    started_ = readUntil("??:") && settle();
  }
  ~PtyProgram() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  bool started() const { return started_; }
  void send(std::string_view keys) const {
    if (write(master_, keys.data(), keys.size()) != ssize_t(keys.size())) std::abort();
  }
  // The output from the start of this key's answer.
  std::string_view answer() const { return std::string_view(output_).substr(mark_); }
  void mark() { mark_ = output_.size(); }

  // Reads until the answer holds "text" (anything at all when empty);
  // false after five seconds without it.
  bool readUntil(std::string_view text) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (answer().empty() || answer().find(text) == std::string_view::npos)
      if (Clock::now() > deadline) return false;
      else readSome(100);
    return true;
  }
  // Reads until the program has written nothing for "quietMs".
  bool settle(int quietMs = 40) {
    while (readSome(quietMs)) {
    }
    return true;
  }

 private:
  bool readSome(int waitMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return false;
    char buffer[65536];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, size_t(got));
    return true;
  }

  std::filesystem::path directory_;
  int master_ = -1;
  pid_t child_ = -1;
  bool started_ = false;
  std::string output_;
  size_t mark_ = 0;
};

// One digit typed at the end of the input line: the time until its echo
// comes, and every byte of the screen's update.  The line is emptied with
// Backspace, untimed, before it reaches the 74 columns shown.
void keyEcho(benchmark::State& state) {
  PtyProgram program;
  if (!program.started()) return state.SkipWithError("the program did not start");
  size_t bytes = 0;
  int length = 0;
  for (auto _ : state) {
    char digit = char('0' + length % 10);
    program.mark();
    auto start = Clock::now();
    program.send(std::string_view(&digit, 1));
    if (!program.readUntil(std::string_view(&digit, 1))) return state.SkipWithError("no echo");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    program.settle(5);  // an update comes in one write
    bytes += program.answer().size();
    if (++length == 70) {
      program.send(std::string(size_t(length), '\x7f'));
      program.settle();
      length = 0;
    }
  }
  reportBytes(state, double(bytes));
}

// Esc on the help (F1), the internal functions (F2) and the status screen
// (F3) in turn: the time until the main screen's first bytes come back, and
// the bytes that restore it.
void escapeLeaves(benchmark::State& state) {
  PtyProgram program;
  if (!program.started()) return state.SkipWithError("the program did not start");
  const std::string_view screens[] = {"\x1bOP", "\x1bOQ", "\x1bOR"};
  size_t bytes = 0, count = 0;
  for (auto _ : state) {
    program.mark();
    program.send(screens[count++ % 3]);
    program.settle();
    program.mark();
    auto start = Clock::now();
    program.send("\x1b");
    if (!program.readUntil("")) return state.SkipWithError("Esc left nothing");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    program.settle();
    bytes += program.answer().size();
  }
  reportBytes(state, double(bytes));
}

int registerAll() {
  struct BackEnd {
    const char* name;
    ImageProtocol protocol;
    const char* term;
  };
  for (BackEnd b : {BackEnd{"kitty", ImageProtocol::kitty, "xterm-kitty"},
                    BackEnd{"sixel", ImageProtocol::sixel, "xterm-256color"},
                    BackEnd{"iterm2", ImageProtocol::iterm2, "xterm-256color"},
                    BackEnd{"symbols", ImageProtocol::symbols, "xterm-256color"}}) {
    std::string workload = std::string("W5_") + b.name;
    benchmark::RegisterBenchmark((workload + "/calcorra").c_str(), frameBytes, b.protocol, b.term)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((workload + "/png").c_str(), picturePng)->Unit(benchmark::kMicrosecond);
  }
  // Their waits for quiet output last far longer than what they time.
  benchmark::RegisterBenchmark("W8_echo/calcorra", keyEcho)
      ->UseManualTime()
      ->Iterations(20)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("W8_escape/calcorra", escapeLeaves)
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = registerAll();

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
