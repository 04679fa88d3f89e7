// The options read from the environment: what each variable accepts, what
// is said about a value that is not understood, and the memory line that
// the largest budget gives.
#include "shell/environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/workspace_file.h"
#include "shell/pane_layout.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

// What one call of readProgramOptions gives: the options and the warning text it wrote, kept
// together so a test can check a fallback value and its message from the same read.
struct Read {
  ProgramOptions options;
  std::string warnings;
};

// Each entry has the form NAME=value. The vector holds bare pointers, so the strings behind them
// must live until the call returns.
Read readFrom(std::vector<const char*> environment) {
  // The array carries no length; the null pointer marks its end, as in the environment a process
  // receives.
  environment.push_back(nullptr);
  std::ostringstream warnings;
  ProgramOptions options = readProgramOptions(environment.data(), warnings);
  return {options, warnings.str()};
}

// Starts with the quote that closes the rejected value, so a test puts the variable name and the
// value in front of it.
const std::string kHeapWarning = "' is not a number of kilobytes from 1 to 2097152; using 2048\n";

TEST(EnvironmentOptions, NothingSetGivesTheDefaults) {
  Read read = readFrom({"HOME=/root"});
  EXPECT_EQ(read.warnings, "");
  EXPECT_EQ(read.options.heapBytes, 2048 * 1024);
  EXPECT_EQ(read.options.adapter, AdapterKind::vga);
  EXPECT_EQ(read.options.graphPng, "");
  EXPECT_EQ(read.options.printer, "");
}

// Rejected values fall back to 2048 kB instead of being clamped or cut: "64k" does not give 64.
// Leading zeros stay decimal, so "000000001001" is 1001 kB. 4194304 kB is 2^32 bytes, which would
// wrap to 0 in 32 bits, and the twenty nines do not fit in 64 bits either.
TEST(EnvironmentOptions, HeapKilobytesFromOneToTwoGibibytes) {
  const struct {
    const char* value;
    int64_t bytes;
    bool warned;
  } cases[] = {
      {"1", 1024, false},
      {"2048", 2048 * 1024, false},
      {"000000001001", 1001 * 1024, false},
      {"2097152", kMaxHeapBytes, false},  // 2 GiB, one byte less to fit 32 bits
      {"", 2048 * 1024, false},           // empty counts as not set
      {"64k", 2048 * 1024, true},
      {"abc", 2048 * 1024, true},
      {"-5", 2048 * 1024, true},
      {"+5", 2048 * 1024, true},
      {" 5", 2048 * 1024, true},
      {"0", 2048 * 1024, true},
      {"2097153", 2048 * 1024, true},
      {"4194304", 2048 * 1024, true},
      {"99999999999999999999", 2048 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string setting = std::string("CALCORRA_HEAP_KB=") + c.value;
    Read read = readFrom({setting.c_str()});
    EXPECT_EQ(read.options.heapBytes, c.bytes);
    EXPECT_EQ(read.warnings, c.warned ? "calcorra: CALCORRA_HEAP_KB='" + std::string(c.value) + kHeapWarning : "");
  }
}

TEST(EnvironmentOptions, AdapterByNameElseVgaAndAWarning) {
  EXPECT_EQ(readFrom({"CALCORRA_ADAPTER=ega-200"}).options.adapter, AdapterKind::ega200);
  // Case and trailing spaces count. The fallback equals the default, so only the warning shows
  // that the name was refused.
  for (const char* name : {"svga", "VGA", "vga "}) {
    std::string setting = std::string("CALCORRA_ADAPTER=") + name;
    Read read = readFrom({setting.c_str()});
    EXPECT_EQ(read.options.adapter, AdapterKind::vga);
    EXPECT_EQ(read.warnings, "calcorra: CALCORRA_ADAPTER='" + std::string(name) +
                                 "' is not an adapter (see calcorra --help); using vga\n");
  }
}

TEST(EnvironmentOptions, PathsAndTheTerminalAreKeptAsFound) {
  // TERMINAL stands before TERM, so a lookup that compared only the beginning of a name would
  // return "no" for TERM.
  Read read = readFrom({"CALCORRA_GRAPH_PNG=out/g.png", "CALCORRA_PRINTER=|lp -d x", "TERMINAL=no",
                        "TERM=xterm-kitty", "COLORTERM="});
  EXPECT_EQ(read.options.graphPng, "out/g.png");
  EXPECT_EQ(read.options.printer, "|lp -d x");
  EXPECT_EQ(read.options.terminal.value("TERM"), "xterm-kitty");
  EXPECT_EQ(read.options.terminal.value("TERMINAL"), "no");
  EXPECT_EQ(read.options.terminal.value("TER"), "");
  EXPECT_EQ(read.options.terminal.value("COLORTERM"), "");
  // Every entry is kept, the two CALCORRA ones included, but not the closing null.
  EXPECT_EQ(read.options.terminal.variables.size(), 5u);
}

// The free amount and the baseline come from one budget, so a fresh start
// shows 100 %, and the line ends before the key legend at column 27.
TEST(EnvironmentOptions, LargestBudgetShowsAHundredPercent) {
  // The second budget, 4 GiB, skips the environment's limit and must still give the same line.
  // 2147483647 bytes are 2097151 whole kilobytes, and the text is 26 characters long.
  for (int64_t budget : {readFrom({"CALCORRA_HEAP_KB=2097152"}).options.heapBytes, int64_t{4} << 30}) {
    SCOPED_TRACE(budget);
    auto ws = std::make_unique<Workspace>(budget);
    Settings settings;
    testing::RecordingUi ui;
    applyStartArgument(*ws, settings, ui, "0");
    EXPECT_EQ(memoryLine(ws->memory), "Memory avail:2097151k:100%");
  }
}

}  // namespace
}  // namespace calcorra
