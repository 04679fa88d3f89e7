// The printer destination of F10 and what reaches it.
#include "shell/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calcorra {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

}  // namespace
}  // namespace calcorra
