// The configuration file: where it is, what its lines set, what is said
// about the lines it does not understand, and files that cannot be read.
#include "io/config_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calcorra {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The variables come from each case's own list of NAME=value strings, so the paths expected here
// don't depend on who runs the test. The two paths are worked out separately: with only
// XDG_CONFIG_HOME=/c the configuration path is found while the history path is empty. A relative
// HOME counts as none, which leaves both empty.
TEST(ConfigFile, PathsFollowTheXdgConventions) {
  const struct {
    std::vector<std::string> variables;
    const char* config;
    const char* history;
  } cases[] = {
      {{"HOME=/home/u"}, "/home/u/.config/calcorra/config", "/home/u/.local/state/calcorra/history"},
      {{"HOME=/home/u", "XDG_CONFIG_HOME=/c", "XDG_STATE_HOME=/s"}, "/c/calcorra/config", "/s/calcorra/history"},
      // empty and relative folders are not used
      {{"HOME=/home/u", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=rel"}, "/home/u/.config/calcorra/config",
       "/home/u/.local/state/calcorra/history"},
      {{"XDG_CONFIG_HOME=/c"}, "/c/calcorra/config", ""},
      {{}, "", ""},
      {{"HOME=home/u"}, "", ""},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment{c.variables};
    EXPECT_EQ(configFilePath(environment), c.config) << c.config;
    EXPECT_EQ(historyFilePath(environment), c.history) << c.history;
  }
}

// Joins the messages in order, each ended by a newline, so that one string comparison checks their
// number, order and wording together.
std::string errorsOf(const ConfigFile& config) {
  std::string all;
  for (const std::string& error : config.errors) all += error + "\n";
  return all;
}

// Each key's last line counts; blanks around the key and the value go, the
// value keeps those inside it.
TEST(ConfigFile, KeyValueLinesCommentsAndBlanks) {
  ConfigFile config = parseConfig(
      "# a comment\n"
      "\n"
      "   \t\n"
      "  # an indented comment = x\n"
      "modern=on\n"
      "history \t=\t off  \r\n"
      "title = off\n"
      "adapter = ega\n"
      "adapter = cga\n"
      "printer = |lp -d a=b # not a comment\n"
      "heap =",
      "/c/config");
  EXPECT_EQ(errorsOf(config), "");
  const struct {
    const ConfigValue& value;
    std::string text;
    int line;
  } expected[] = {
      {config.modern, "on", 5},     {config.history, "off", 6},
      {config.title, "off", 7},     {config.adapter, "cga", 9},
      {config.printer, "|lp -d a=b # not a comment", 10}, {config.heap, "", 11},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(e.value.text, e.text);
    EXPECT_EQ(e.value.line, e.line) << e.text;
  }
  EXPECT_EQ(parseConfig("history = maybe", "f").history.text, "maybe");  // a meaning is checked later
}

TEST(ConfigFile, WhatIsNotUnderstoodIsNamedWithItsLine) {
  // "printer = " takes 10 characters, so 4096 - 10 + 1 = 4087 letters make a line of 4097, one
  // over the limit. Cutting it to the limit in the table below gives the longest line still
  // accepted.
  const std::string longLine = "printer = " + std::string(kMaxConfigLineLength - 10 + 1, 'p');
  // Keys are matched with their case. In the messages, control characters and zero bytes appear as
  // '?', and a key of 70 characters is cut to 60 and "...". The text with a zero byte needs the s
  // suffix, since a plain literal would end there.
  const struct {
    std::string text;
    std::string errors;
  } cases[] = {
      {"foo = 1\n", "calcorra: F:1: unknown key 'foo'; ignored\n"},
      {"\n\nModern = on\n", "calcorra: F:3: unknown key 'Modern'; ignored\n"},
      {"modern on\n", "calcorra: F:1: 'modern on' is not key = value; ignored\n"},
      {" = on\n", "calcorra: F:1: '= on' is not key = value; ignored\n"},
      {"[section]\r\n", "calcorra: F:1: '[section]' is not key = value; ignored\n"},
      {"k\x1b[31m = 1\n", "calcorra: F:1: unknown key 'k?[31m'; ignored\n"},
      {std::string(70, 'k') + " = 1", "calcorra: F:1: unknown key '" + std::string(60, 'k') + "...'; ignored\n"},
      {longLine.substr(0, kMaxConfigLineLength) + "\n", ""},
      {longLine + "\nheap = 9\n", "calcorra: F:1: longer than 4096 characters; ignored\n"},
      {"a\0b = 1\n"s, "calcorra: F:1: unknown key 'a?b'; ignored\n"},
      {"x\ny = 1\r\r\n", "calcorra: F:1: 'x' is not key = value; ignored\n"
                         "calcorra: F:2: unknown key 'y'; ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ConfigFile config = parseConfig(c.text, "F");
    EXPECT_EQ(errorsOf(config), c.errors);
  }
  ConfigFile afterLongLine = parseConfig(longLine + "\nheap = 9\n", "F");
  EXPECT_EQ(afterLongLine.printer.line, 0);
  EXPECT_EQ(afterLongLine.heap.line, 2);
}

class ConfigFileRead : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
  // buffer. Each test gets a fresh folder.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-config-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  // Links are removed without being followed, so the link to itself made below does no harm here.
  void TearDown() override { fs::remove_all(dir_); }

  // Reads "name" of the folder; "said" gets what it said.
  std::optional<std::string> read(const std::string& name, std::string& said) {
    std::ostringstream warnings;
    std::optional<std::string> text = readConfigFile((dir_ / name).string(), warnings);
    said = warnings.str();
    return text;
  }

  fs::path dir_;
};

TEST_F(ConfigFileRead, AMissingFileIsSilentAnUnusableOneIsSaidOnce) {
  // Each temporary stream closes at the end of its statement, so the contents are on disk before
  // anything is read.
  std::ofstream(dir_ / "config") << "heap = 9\n";
  std::ofstream(dir_ / "large") << std::string(kMaxConfigBytes + 1, '#');
  std::ofstream(dir_ / "largest") << std::string(kMaxConfigBytes, '#');
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // The target is relative to the link's own folder, so the link leads to itself and opening it
  // fails. Unlike a missing file, that must be reported.
  fs::create_symlink("loop", dir_ / "loop");
  const struct {
    const char* name;
    bool read;
    std::string said;
  } cases[] = {
      {"config", true, ""},
      {"missing", false, ""},
      {"missing/config", false, ""},
      {"config/config", false, ""},  // a file on the way
      {"largest", true, ""},
      {"large", false, ": larger than 65536 bytes; ignored\n"},
      {"folder", false, ": not a regular file; ignored\n"},
      {"fifo", false, ": not a regular file; ignored\n"},  // and no wait for a writer
      {"loop", false, ": cannot be read; ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string said;
    std::optional<std::string> text = read(c.name, said);
    EXPECT_EQ(text.has_value(), c.read);
    // The table holds only the end of each message; the program name and full path are put in
    // front here, and silence stays an empty string.
    EXPECT_EQ(said, c.said.empty() ? "" : "calcorra: " + (dir_ / c.name).string() + c.said);
  }
  std::string said;
  EXPECT_EQ(read("config", said), "heap = 9\n");
  if (geteuid() != 0) {  // root reads every file
    std::ofstream(dir_ / "secret") << "heap = 9\n";
    // Without permissions the file can't be opened, but TearDown can still delete it, as that
    // depends on the folder's permissions.
    fs::permissions(dir_ / "secret", fs::perms::none);
    EXPECT_EQ(read("secret", said), std::nullopt);
    EXPECT_EQ(said, "calcorra: " + (dir_ / "secret").string() + ": cannot be read; ignored\n");
  }
}

}  // namespace
}  // namespace calcorra
