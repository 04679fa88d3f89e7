// The terminal as the program's user meets it: control keys, Alt keys,
// Ctrl+Z, signals from outside and printer commands that hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// True while a process runs (a zombie no longer does) whose command line
// is "arguments", NUL-separated as /proc shows it.
bool processRuns(const std::string& arguments) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = readFile(entry.path() / "stat");
    size_t state = stat.rfind(") ");
    if (state == std::string::npos || stat[state + 2] == 'Z') continue;
    if (readFile(entry.path() / "cmdline") == arguments) return true;
  }
  return false;
}

// A printer command that never ends: a shell that waits for a sleep of
// its own (a number that no other test sleeps).
struct HangingPrinter {
  std::string seconds = std::to_string(500000 + getpid() % 100000);
  std::string setting() const { return "CALCORRA_PRINTER=|sleep " + seconds + "; :"; }
  bool runs() const { return processRuns(std::string("sleep\0", 6) + seconds + '\0'); }
};

// The report that batch mode gives for workspace file "name" in "folder".
std::string reportOf(const fs::path& folder, const std::string& name) {
  return runCommand("cd " + shellQuoted(folder.string()) + " && " + shellQuoted(CALCORRA_BINARY) +
                    " --batch " + name + " < /dev/null 2>&1");
}

// Control keys and Alt keys have no meaning of their own: each ends the
// line and enters it, and the program goes on.
TEST(TerminalKeys, ControlAndAltKeysEnterTheLine) {
  TmuxScreen screen("0");
  screen.reachMainScreen();
  struct Key {
    const char* name;
    const char* bytes;  // as the terminal sends them
  };
  const Key keys[] = {{"Ctrl+C", "03"}, {"Ctrl+\\", "1c"}, {"Ctrl+S", "13"}, {"Ctrl+Q", "11"},
                      {"Alt+A", "1b 61"}, {"Alt+1", "1b 31"}, {"Alt+=", "1b 3d"}};
  int number = 0;
  for (const Key& key : keys) {
    ++number;
    std::string line = std::to_string(number) + "*2";
    screen.type(line);
    screen.bytes(key.bytes);
    ASSERT_TRUE(screen.waitFor(" " + std::to_string(number) + "| " + line + " --> ")) << key.name;
  }
  EXPECT_TRUE(screen.shows(1, 35, "Functions")) << "the pane layout stays";
  screen.type("8*2");
  screen.keys({"Escape"});  // Esc alone still changes the layout and drops the line
  EXPECT_TRUE(screen.shows(0, 45, "═══"));
  EXPECT_TRUE(screen.shows(23, 1, "??:     "));
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
}

// Ctrl+Z gives the terminal to the shell's job control, and the screen
// comes back as it was with fg.
TEST(TerminalKeys, CtrlZStopsForTheShellAndFgComesBack) {
  TmuxScreen screen("0");
  screen.tmux("new-window -t main 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 "
              "PS1=shell: bash --norc --noprofile -i'");
  ASSERT_TRUE(screen.waitFor("shell:"));
  screen.type("cd " + shellQuoted(screen.directory().string()) + " && " + shellQuoted(CALCORRA_BINARY) + " 0");
  screen.keys({"Enter"});
  screen.reachMainScreen();
  screen.type("2*3");
  screen.keys({"C-z"});
  ASSERT_TRUE(screen.waitFor("Stopped"));
  EXPECT_FALSE(screen.alternateScreen());
  screen.enter("fg");
  EXPECT_TRUE(screen.shows(23, 1, "??: 2*3 ")) << "the line is kept, not entered";
  EXPECT_TRUE(screen.shows(0, 0, "╔Calcorra"));
  screen.enter("");
  EXPECT_TRUE(screen.waitFor(" 1| 2*3 --> 6."));
  screen.enter("nosave");
  EXPECT_TRUE(screen.waitFor("shell:"));
}

// SIGHUP (the terminal closed) and SIGTERM save the workspace to
// calcorra.save, wherever the program waits, and end it by the signal.
TEST(TerminalSignals, HangUpAndTerminateSaveTheWorkspace) {
  HangingPrinter printer;
  struct Case {
    const char* signal;
    const char* exitLine;
    const char* waitingIn;
  };
  const Case cases[] = {
      {"HUP", "[exit 129]", "line"},  {"TERM", "[exit 143]", "prompt"},
      {"TERM", "[exit 143]", "graph"}, {"HUP", "[exit 129]", "printer"},
  };
  for (const Case& c : cases) {
    std::string waitingIn = c.waitingIn;
    TmuxScreen screen("0", 80, 25, {printer.setting()});
    screen.reachMainScreen();
    screen.enter("f(x)=x*x");
    screen.enter("y=2*x");
    if (waitingIn == "line") {
      screen.type("3*y");
    } else if (waitingIn == "prompt") {
      screen.enter("1+(");
      ASSERT_TRUE(screen.waitFor("[170:"));
    } else if (waitingIn == "graph") {
      screen.enter("graph 1 -2 2");
      ASSERT_TRUE(screen.waitFor("[015:"));
      screen.keys({"Space"});
      screen.settle();
    } else {
      screen.keys({"F10"});
      ASSERT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) { return printer.runs(); }));
    }
    screen.signal(c.signal);
    expectTerminalGivenBack(screen, c.exitLine);
    std::string note = std::string("calcorra: received SIG") + c.signal +
                       "; the workspace was saved to calcorra.save";
    EXPECT_TRUE(screen.waitFor(note)) << waitingIn;
    std::string report = reportOf(screen.directory(), "calcorra.save");
    EXPECT_NE(report.find(" 1: y=2*x --> "), std::string::npos) << waitingIn << "\n" << report;
    EXPECT_NE(report.find(" 1: f(x)=x*x"), std::string::npos) << waitingIn << "\n" << report;
    EXPECT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) { return !printer.runs(); }))
        << "the printer command ended with the program";
  }
}

// Batch mode saves as well, and ends by the signal without a report.
TEST(TerminalSignals, BatchModeSavesOnTerminate) {
  char folder[] = "/tmp/calcorra-batch-XXXXXX";
  fs::path directory = mkdtemp(folder);
  // The input stays open: the program waits for its next line.
  std::string result = runCommand(
      "exec 2> /dev/null; cd " + shellQuoted(directory.string()) + " || exit; mkfifo input; "
      "{ echo 'y=2*x'; exec sleep 30; } > input & writer=$!; " +
      shellQuoted(CALCORRA_BINARY) + " --batch 0 < input > report.txt 2> messages.txt & pid=$!; "
      "sleep 1; kill -TERM $pid; wait $pid; echo \"exit $?\"; kill $writer");
  EXPECT_EQ(result, "exit 143\n");
  EXPECT_EQ(readFile(directory / "messages.txt"),
            "calcorra: received SIGTERM; the workspace was saved to calcorra.save\n");
  EXPECT_EQ(readFile(directory / "report.txt"), "");
  EXPECT_NE(reportOf(directory, "calcorra.save").find(" 1: y=2*x --> "), std::string::npos);
  fs::remove_all(directory);
}

// A printer command that hangs: Ctrl+C stops all of it and the program
// goes on with its workspace.
TEST(TerminalPrinter, CtrlCStopsAHangingCommand) {
  HangingPrinter printer;
  TmuxScreen screen("0", 80, 25, {printer.setting()});
  screen.reachMainScreen();
  screen.enter("1+2");
  screen.keys({"F10"});
  ASSERT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) { return printer.runs(); }));
  ASSERT_TRUE(screen.waitFor("[572:01] Press Ctrl-C or Esc to stop printing to 'sleep " + printer.seconds));
  screen.keys({"C-c"});
  ASSERT_TRUE(screen.waitFor("[571:01] Error: printing to 'sleep " + printer.seconds + "; :' was stopped."));
  EXPECT_TRUE(screen.waitUntil([&](const std::vector<std::string>&) { return !printer.runs(); }, 2));
  screen.keys({"Enter"});
  EXPECT_TRUE(screen.shows(22, 1, " 1| 1+2 --> 3."));
  screen.enter("nosave");
  expectTerminalGivenBack(screen, "[exit 0]");
}

}  // namespace
}  // namespace calcorra::testing
