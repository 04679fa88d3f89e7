// What it costs to show results: one number as formatNumber writes it, and
// one graph frame as the symbols back end writes it for the terminal.
//
//   ./build/bench/bench_output --benchmark_repetitions=10
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/terminal_images.h"
#include "formula/settings.h"
#include "graph/graphics_modes.h"
#include "graph/world_drawing.h"
#include "io/format.h"

namespace bench {
namespace {

using namespace calcorra;

// Values of many sizes and digit counts, as results and variables hold them.
std::vector<double> sampleValues() {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 17);
  std::vector<double> values(1024);
  for (double& value : values) value = mantissa(random) * std::pow(10.0, exponent(random));
  return values;
}

void formattedNumber(benchmark::State& state, int16_t numericFormat, bool padded) {
  Settings settings;
  settings.numericFormat = numericFormat;
  const std::vector<double> values = sampleValues();
  std::string text;
  size_t at = 0;
  for (auto _ : state) {
    text.clear();
    formatNumber(text, values[at], padded, settings);
    benchmark::DoNotOptimize(text.data());
    at = (at + 1) % values.size();
  }
}

BENCHMARK_CAPTURE(formattedNumber, fix15, 15, false);
BENCHMARK_CAPTURE(formattedNumber, fix15_padded, 15, true);
BENCHMARK_CAPTURE(formattedNumber, fix3, 3, false);
BENCHMARK_CAPTURE(formattedNumber, sci15, -15, false);

// A graph as the plotter leaves it: axes and a curve on the background.
GraphicsState graphFrame() {
  GraphicsState g;
  g.adapterKind = AdapterKind::vga;
  SCREEN(g, 4);
  SET_WINDOW(g, 640, 480, 0, 0, 1, 1);
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  LINE(g, {0, 240}, {639, 240}, 15, 0);
  LINE(g, {320, 0}, {320, 479}, 15, 0);
  for (int x = 0; x < 639; ++x)
    LINE(g, {double(x), 240 - 200 * std::sin(x / 50.0)}, {x + 1.0, 240 - 200 * std::sin((x + 1) / 50.0)}, 14, 0);
  return g;
}

void symbolFrame(benchmark::State& state, bool sixteenColours) {
  const TerminalEnvironment terminal{{"TERM=xterm-256color"}};
  const GraphicsState g = graphFrame();
  for (auto _ : state) benchmark::DoNotOptimize(symbolImage(g, {80, 24, 0, 0}, sixteenColours, terminal));
}

BENCHMARK_CAPTURE(symbolFrame, colours16, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(symbolFrame, colours8, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

BENCHMARK_MAIN();
