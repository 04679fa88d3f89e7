// The options read from the environment and the configuration file: what
// each variable and key accepts, which of them wins, what is said about a
// value that is not understood, and the memory line that the largest
// budget gives.
#include "session/environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/config_file.h"
#include "io/workspace_file.h"
#include "shell/pane_layout.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

struct Read {
  ProgramOptions options;
  std::string warnings;
};

// The options from "environment" over a configuration file "F" of "config".
Read readFrom(std::vector<const char*> environment, std::string_view config = "") {
  environment.push_back(nullptr);
  std::ostringstream warnings;
  ProgramOptions options = programOptions(environment.data(), parseConfig(config, "F"), warnings);
  return {options, warnings.str()};
}

const std::string kHeapWarning = "' is not a number of kilobytes from 1 to 2097152; using 2048\n";

TEST(EnvironmentOptions, NothingSetGivesTheDefaults) {
  Read read = readFrom({"HOME=/root"});
  EXPECT_EQ(read.warnings, "");
  EXPECT_EQ(read.options.heapBytes, 2048 * 1024);
  EXPECT_EQ(read.options.adapter, AdapterKind::vga);
  EXPECT_EQ(read.options.graphPng, "");
  EXPECT_EQ(read.options.printer, "");
  EXPECT_FALSE(read.options.modern);
  EXPECT_TRUE(read.options.history);
  EXPECT_TRUE(read.options.title);
  EXPECT_EQ(read.options.historyFile, "/root/.local/state/calcorra/history");
}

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
  for (const char* name : {"svga", "VGA", "vga "}) {
    std::string setting = std::string("CALCORRA_ADAPTER=") + name;
    Read read = readFrom({setting.c_str()});
    EXPECT_EQ(read.options.adapter, AdapterKind::vga);
    EXPECT_EQ(read.warnings, "calcorra: CALCORRA_ADAPTER='" + std::string(name) +
                                 "' is not an adapter (see calcorra --help); using vga\n");
  }
}

TEST(EnvironmentOptions, PathsAndTheTerminalAreKeptAsFound) {
  Read read = readFrom({"CALCORRA_GRAPH_PNG=out/g.png", "CALCORRA_PRINTER=|lp -d x", "TERMINAL=no",
                        "TERM=xterm-kitty", "COLORTERM="});
  EXPECT_EQ(read.options.graphPng, "out/g.png");
  EXPECT_EQ(read.options.printer, "|lp -d x");
  EXPECT_EQ(read.options.terminal.value("TERM"), "xterm-kitty");
  EXPECT_EQ(read.options.terminal.value("TERMINAL"), "no");
  EXPECT_EQ(read.options.terminal.value("TER"), "");
  EXPECT_EQ(read.options.terminal.value("COLORTERM"), "");
  EXPECT_EQ(read.options.terminal.variables.size(), 5u);
}

// The file sets what no variable sets; a variable wins over it, and a
// value not understood leaves the one below it (the file's, else the
// default), which the warning names.
TEST(EnvironmentOptions, TheEnvironmentWinsOverTheFile) {
  const std::string file = "heap = 4096\nadapter = ega\nprinter = |lp\n";
  const struct {
    std::vector<const char*> environment;
    int64_t heapBytes;
    AdapterKind adapter;
    std::string printer;
    std::string warnings;
  } cases[] = {
      {{}, 4096 * 1024, AdapterKind::ega, "|lp", ""},
      {{"CALCORRA_HEAP_KB=8", "CALCORRA_ADAPTER=cga", "CALCORRA_PRINTER=out.txt"}, 8 * 1024, AdapterKind::cga,
       "out.txt", ""},
      {{"CALCORRA_HEAP_KB=", "CALCORRA_ADAPTER=", "CALCORRA_PRINTER="}, 4096 * 1024, AdapterKind::ega, "|lp", ""},
      {{"CALCORRA_HEAP_KB=8k", "CALCORRA_ADAPTER=svga"}, 4096 * 1024, AdapterKind::ega, "|lp",
       "calcorra: CALCORRA_HEAP_KB='8k" + kHeapWarning.substr(0, kHeapWarning.size() - 5) + "4096\n"
       "calcorra: CALCORRA_ADAPTER='svga' is not an adapter (see calcorra --help); using ega\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "" : c.environment[0]);
    Read read = readFrom(c.environment, file);
    EXPECT_EQ(read.options.heapBytes, c.heapBytes);
    EXPECT_EQ(read.options.adapter, c.adapter);
    EXPECT_EQ(read.options.printer, c.printer);
    EXPECT_EQ(read.warnings, c.warnings);
  }
}

TEST(EnvironmentOptions, WhatTheFileSaysWrongIsNamedAndTheDefaultUsed) {
  Read read = readFrom({"HOME=/home/u"},
                       "modern = on\nhistory = no\ntitle = off\nheap = 0\nadapter = VGA\nprinter =\nfoo = 1\n"
                       "title = \x1b[2J\n");
  EXPECT_EQ(read.warnings,
            "calcorra: F:7: unknown key 'foo'; ignored\n"
            "calcorra: F:2: history='no' is not on or off; using on\n"
            "calcorra: F:8: title='?[2J' is not on or off; using on\n"  // the last line counts
            "calcorra: F:4: heap='0" + kHeapWarning +
            "calcorra: F:5: adapter='VGA' is not an adapter (see calcorra --help); using vga\n");
  EXPECT_TRUE(read.options.modern);
  EXPECT_TRUE(read.options.history);
  EXPECT_TRUE(read.options.title);
  EXPECT_EQ(read.options.heapBytes, 2048 * 1024);
  EXPECT_EQ(read.options.adapter, AdapterKind::vga);
  EXPECT_EQ(read.options.printer, "");
  EXPECT_EQ(read.options.historyFile, "/home/u/.local/state/calcorra/history");
}

// The shipped example, every setting taken out of its comment, names the
// defaults and nothing the program does not read.
TEST(EnvironmentOptions, TheShippedExampleShowsTheDefaults) {
  std::ifstream file(std::string(CALCORRA_SOURCE_DATA_DIR) + "/config.example");
  ASSERT_TRUE(file) << "data/config.example";
  std::string text, line;
  while (std::getline(file, line))
    if (std::regex_match(line, std::regex("#[a-z]+ = .*"))) text += line.substr(1) + "\n";
  ASSERT_NE(text, "");
  Read read = readFrom({"HOME=/root"}, text);
  Read defaults = readFrom({"HOME=/root"});
  EXPECT_EQ(read.warnings, "");
  EXPECT_EQ(read.options.heapBytes, defaults.options.heapBytes);
  EXPECT_EQ(read.options.adapter, defaults.options.adapter);
  EXPECT_EQ(read.options.modern, defaults.options.modern);
  EXPECT_EQ(read.options.history, defaults.options.history);
  EXPECT_EQ(read.options.title, defaults.options.title);
}

TEST(EnvironmentOptions, HistoryOffKeepsItNowhere) {
  Read read = readFrom({"HOME=/home/u", "XDG_STATE_HOME=/s"}, "history = off\ntitle = off\n");
  EXPECT_FALSE(read.options.history);
  EXPECT_FALSE(read.options.title);
  EXPECT_EQ(read.options.historyFile, "");
  EXPECT_EQ(readFrom({"HOME=/home/u", "XDG_STATE_HOME=/s"}).options.historyFile, "/s/calcorra/history");
}

// The file that the environment names is read, and what it cannot use is said.
TEST(EnvironmentOptions, TheFileIsFoundByTheEnvironment) {
  char folder[] = "/tmp/calcorra-options-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string home = std::string("XDG_CONFIG_HOME=") + folder;
  const std::string path = std::string(folder) + "/calcorra/config";
  std::filesystem::create_directories(path);  // a folder where the file should be
  std::vector<const char*> environment{home.c_str(), "CALCORRA_ADAPTER=cga", nullptr};
  std::ostringstream warnings;
  EXPECT_EQ(readProgramOptions(environment.data(), warnings).adapter, AdapterKind::cga);
  EXPECT_EQ(warnings.str(), "calcorra: " + path + ": not a regular file; ignored\n");
  std::filesystem::remove(path);
  std::ofstream(path) << "adapter = mda\nheap = 64\n";
  warnings.str("");
  ProgramOptions options = readProgramOptions(environment.data(), warnings);
  EXPECT_EQ(options.adapter, AdapterKind::cga);
  EXPECT_EQ(options.heapBytes, 64 * 1024);
  EXPECT_EQ(warnings.str(), "");
  std::filesystem::remove_all(folder);
}

// The free amount and the baseline come from one budget, so a fresh start
// shows 100 %, and the line ends before the key legend at column 27.
TEST(EnvironmentOptions, LargestBudgetShowsAHundredPercent) {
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
