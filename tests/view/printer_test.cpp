// The printer destination of F10 and what reaches it.
#include "shell/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace calcorra {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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

struct PrinterTest : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("calcorra-printer-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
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
  EXPECT_EQ(sendToPrinter(file, "one\f"), PrintOutcome::printed);
  EXPECT_EQ(sendToPrinter(file, "two\f"), PrintOutcome::printed);
  EXPECT_EQ(contents(folder / "prn"), "one\ftwo\f");
}

TEST_F(PrinterTest, CommandGetsTheTextOnItsInput) {
  PrinterDestination command{"cat > '" + (folder / "out").string() + "'", true};
  EXPECT_EQ(sendToPrinter(command, "report\f"), PrintOutcome::printed);
  EXPECT_EQ(contents(folder / "out"), "report\f");
}

TEST_F(PrinterTest, FailuresAreToldApart) {
  EXPECT_EQ(sendToPrinter({(folder / "missing" / "prn").string(), false}, "x"), PrintOutcome::cannotOpen);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  EXPECT_EQ(sendToPrinter({"", true}, "x"), PrintOutcome::cannotOpen);
  EXPECT_EQ(sendToPrinter({"exit 3", true}, "x"), PrintOutcome::failed);
  // A command that reads nothing: the writes may fail with EPIPE, never
  // with a signal that ends the program.
  EXPECT_EQ(sendToPrinter({"exec 0<&-; exit 1", true}, std::string(1 << 20, 'x')), PrintOutcome::failed);
  EXPECT_EQ(sendToPrinter({"/dev/full", false}, "x"), PrintOutcome::failed);
}

// A command that never ends, while the keys on "keyboard" come in: Ctrl+C
// (byte 3) among them stops it, whether its input is written or not, and
// no process of its group is left.
TEST_F(PrinterTest, CtrlCStopsACommandThatHangs) {
  struct Case {
    std::string text;  // what the command is to read; 1 MiB fills its pipe
    const char* keys;
  };
  const Case cases[] = {{"report\f", "\003"}, {std::string(1 << 20, 'x'), "ab\003"}};
  for (const Case& c : cases) {
    int keyboard[2];
    ASSERT_EQ(pipe(keyboard), 0);
    std::string group = (folder / "group").string();
    PrinterDestination command{"echo $$ > '" + group + "'; sleep 1000; :", true};
    std::thread typist([&] {
      while (contents(group).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ssize_t written = write(keyboard[1], c.keys, std::strlen(c.keys));
      (void)written;
    });
    EXPECT_EQ(sendToPrinter(command, c.text, keyboard[0]), PrintOutcome::stopped);
    typist.join();
    pid_t leader = std::stoi(contents(group));
    EXPECT_FALSE(groupRuns(leader)) << "no process of the command is left";
    fs::remove(group);
    close(keyboard[0]);
    close(keyboard[1]);
  }
}

TEST_F(PrinterTest, OtherKeysLetTheCommandFinish) {
  int keyboard[2];
  ASSERT_EQ(pipe(keyboard), 0);
  ASSERT_EQ(write(keyboard[1], "q\033\r", 3), 3);
  PrinterDestination command{"sleep 0.2; cat > '" + (folder / "out").string() + "'", true};
  EXPECT_EQ(sendToPrinter(command, "report\f", keyboard[0]), PrintOutcome::printed);
  EXPECT_EQ(contents(folder / "out"), "report\f");
  close(keyboard[0]);
  close(keyboard[1]);
}

}  // namespace
}  // namespace calcorra
