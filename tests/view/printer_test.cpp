// The printer destination of F10 and what reaches it.
#include "shell/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "formula/settings.h"
#include "formula/workspace.h"
#include "io/report.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// True while a process of group "group" runs (zombies do not).
bool groupRunsNow(pid_t group) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ignored)) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::string text = contents(entry.path() / "stat");
    size_t end = text.rfind(") ");
    if (end == std::string::npos) continue;
    std::istringstream fields(text.substr(end + 2));
    char state = 0;
    pid_t parent = 0, processGroup = 0;
    if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z') return true;
  }
  return false;
}

// The same after a second at most for killed processes to go.
bool groupRuns(pid_t group) {
  for (int tries = 0; tries < 100 && groupRunsNow(group); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return groupRunsNow(group);
}

// The user at the keyboard while the printer works: "typed" answers each
// look at the keys (none: nothing typed).
struct TypingUi : testing::RecordingUi {
  std::function<std::optional<int16_t>()> typed = [] { return std::nullopt; };
  std::optional<int16_t> pollKey() override { return typed(); }
};

struct PrinterTest : ::testing::Test {
  fs::path folder;
  Workspace ws{1 << 20};
  TypingUi ui;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("calcorra-printer-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  PrintOutcome send(const PrinterDestination& destination, std::string_view text) {
    return sendToPrinter(destination, text, ui, ws);
  }
  // A FIFO in the folder, with no reader yet.
  std::string fifo() {
    std::string path = (folder / "fifo").string();
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
};

TEST(PrinterDestination, FileOrCommand) {
  struct Case {
    const char* setting;
    const char* name;
    bool command;
  };
  const Case cases[] = {
      {nullptr, "prn", false},    {"", "prn", false},        {"report.txt", "report.txt", false},
      {"|lp", "lp", true},        {"|lp -d office", "lp -d office", true},
      {"/dev/usb/lp0", "/dev/usb/lp0", false},
  };
  for (const Case& c : cases) {
    PrinterDestination destination = printerDestination(c.setting);
    EXPECT_EQ(destination.name, c.name);
    EXPECT_EQ(destination.command, c.command);
  }
}

TEST_F(PrinterTest, FileGetsEachPrintAppended) {
  PrinterDestination file{(folder / "prn").string(), false};
  EXPECT_EQ(send(file, "one\f"), PrintOutcome::printed);
  EXPECT_EQ(send(file, "two\f"), PrintOutcome::printed);
  EXPECT_EQ(contents(folder / "prn"), "one\ftwo\f");
  EXPECT_TRUE(ui.messages.empty()) << "a file that takes the text at once shows nothing";
}

// F10 as the user sees it: the whole report where the printer is, or the
// message that tells why not.
TEST_F(PrinterTest, ReportAndWhatTheUserIsTold) {
  Formula& formula = ws.formulas[++ws.lastFormula];
  formula.inUse = 1;
  takeText(ws, formula.sourceText, "1+2");
  takeText(ws, formula.resultText, "3.00000000000000");
  Settings settings;
  std::ostringstream report;
  printReport(ws, settings, report);
  fs::path out = folder / "out";
  struct Case {
    std::string printer;
    const char* message;  // the last one shown; "" for none but 572
    bool reportArrives;
  };
  const Case cases[] = {
      {"|cat > " + quoted(out), "", true},
      {(folder / "prn").string(), "", false},
      {(folder / "missing" / "prn").string(), "Error: cannot open the printer '", false},
      {"|true", "Error: printing to 'true' failed.", false},  // reads nothing, exits with 0
      {"|cat > " + quoted(out) + "; exit 4", "' failed.", true},
      {"|head -c 5 > " + quoted(out), "' failed.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    fs::remove(out);
    ui.messages.clear();
    printToPrinter(ws, settings, ui, c.printer);
    std::string last;
    for (const testing::RecordedMessage& message : ui.messages)
      if (message.number != 572) last = message.text;
    if (*c.message == '\0') {
      EXPECT_EQ(last, "");
    } else {
      EXPECT_NE(last.find(c.message), std::string::npos) << last;
    }
    if (c.reportArrives) {
      EXPECT_EQ(contents(out), report.str());
    }
  }
  EXPECT_EQ(contents(folder / "prn"), report.str());
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(PrinterTest, FailuresAreToldApart) {
  std::string big(1 << 20, 'x');  // more than a pipe holds
  struct Case {
    PrinterDestination destination;
    std::string_view text;
    PrintOutcome outcome;
  };
  const Case cases[] = {
      {{"", true}, "x", PrintOutcome::cannotOpen},
      {{fifo(), false}, "x", PrintOutcome::cannotOpen},  // no reader: not ready, and no wait
      {{"exit 3", true}, "x", PrintOutcome::failed},
      {{"true", true}, "x", PrintOutcome::failed},
      {{"true", true}, big, PrintOutcome::failed},
      {{"exec 0<&-; exit 1", true}, big, PrintOutcome::failed},
      {{"head -c 3 > /dev/null", true}, big, PrintOutcome::failed},
      {{"/dev/full", false}, "x", PrintOutcome::failed},
      {{"cat > /dev/null", true}, big, PrintOutcome::printed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.name);
    EXPECT_EQ(send(c.destination, c.text), c.outcome);
  }
}

// A FIFO whose reader goes away halfway fails the write, never the
// program, whether SIGPIPE is ignored by the rest of the program or not,
// and its disposition is left as it was.
TEST_F(PrinterTest, ReaderThatGoesAwayIsAFailure) {
  std::string path = fifo();
  for (auto disposition : {SIG_DFL, SIG_IGN}) {
    std::signal(SIGPIPE, disposition);
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ui.typed = [&]() -> std::optional<int16_t> {  // the pipe is full: the reader ends
      if (reader >= 0) close(reader);
      reader = -1;
      return std::nullopt;
    };
    EXPECT_EQ(send({path, false}, std::string(1 << 20, 'x')), PrintOutcome::failed);
    EXPECT_EQ(reader, -1) << "the writer waited on the full FIFO";
    EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), disposition);
  }
}

// A printer that never takes it all: message 572 tells so, and Esc or
// Ctrl-C typed while it waits stops it, whether the text is still being
// written or not, with no process of a command left.
TEST_F(PrinterTest, StopKeyEndsAPrinterThatHangs) {
  std::string group = (folder / "group").string();
  std::string hanging = "echo $$ > '" + group + "'; sleep 1000; :";
  std::string big(1 << 20, 'x');
  std::string path = fifo();
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
  ASSERT_GE(reader, 0);
  struct Case {
    PrinterDestination destination;
    std::string_view text;
    int16_t key;
  };
  const Case cases[] = {
      {{hanging, true}, "report\f", key::ctrlC},
      {{hanging, true}, big, key::escape},
      {{path, false}, big, key::ctrlC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.name);
    ui.messages.clear();
    ui.typed = [&]() -> std::optional<int16_t> {
      if (c.destination.command && contents(group).empty()) return std::nullopt;
      return c.key;
    };
    EXPECT_EQ(send(c.destination, c.text), PrintOutcome::stopped);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].number, 572);
    EXPECT_EQ(ui.messages[0].text, "Press Ctrl-C or Esc to stop printing to '" + c.destination.name + "'.");
    if (!c.destination.command) continue;
    pid_t leader = std::stoi(contents(group));
    EXPECT_FALSE(groupRuns(leader)) << "no process of the command is left";
    fs::remove(group);
  }
  close(reader);
}

TEST_F(PrinterTest, OtherKeysLetTheCommandFinish) {
  fs::path go = folder / "go";
  std::vector<int16_t> keys = {'q', key::enter, key::f10};
  ui.typed = [&]() -> std::optional<int16_t> {
    if (!keys.empty()) {
      int16_t next = keys.front();
      keys.erase(keys.begin());
      return next;
    }
    std::ofstream{go};  // every key read: the command may go on
    return std::nullopt;
  };
  std::string command = "while [ ! -e " + quoted(go) + " ]; do sleep 0.01; done; cat > " + quoted(folder / "out");
  EXPECT_EQ(send({command, true}, "report\f"), PrintOutcome::printed);
  EXPECT_EQ(contents(folder / "out"), "report\f");
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace calcorra
