// :yank's ways to a clipboard: fake clipboard programs on a PATH of their
// own, and the terminal's OSC 52 sequence when there is none or it fails.
#include "colon/clipboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "formula/workspace.h"
#include "support/recording_ui.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Clipboard, Osc52WithBase64AndTheTmuxWrapping) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (auto [text, encoded] : vectors) EXPECT_EQ(base64(text), encoded) << text;
  EXPECT_EQ(clipboardSequence("3", false), "\x1b]52;c;Mw==\a");
  EXPECT_EQ(clipboardSequence("3", true), "\x1b]52;c;Mw==\a\x1bPtmux;\x1b\x1b]52;c;Mw==\a\x1b\\");
}

// A folder of fake programs, each a shell script; "what" is the script's
// body.  A copying one keeps its arguments and its input in files beside
// itself.
class FakePrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-clipboard-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  void add(const std::string& name, const std::string& what) {
    fs::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\n" << what << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  // A program that copies as it should: its arguments and its input kept.
  void addCopying(const std::string& name) {
    std::string kept = (folder / name).string();
    add(name, "for a; do printf '[%s]' \"$a\"; done > '" + kept + ".arguments'; /bin/cat > '" + kept + ".input'");
  }
  std::string kept(const std::string& file) const {
    std::ifstream in(folder / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The environment: PATH the folder, then "variables".
  TerminalEnvironment environment(std::vector<std::string> variables) const {
    variables.insert(variables.begin(), "PATH=/no/such/folder:" + folder.string());
    return TerminalEnvironment{variables};
  }

  fs::path folder;
};

TEST_F(FakePrograms, TheFirstProgramTheEnvironmentOffersCopies) {
  for (const char* name : {"tmux", "wl-copy", "xclip", "xsel"}) addCopying(name);
  struct Case {
    std::vector<std::string> variables;
    CopyRoute route;
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {{"TMUX=/tmp/tmux-1/default,1,0", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, CopyRoute::tmuxBuffer, "tmux",
       "[load-buffer][-w][-]"},
      {{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, CopyRoute::program, "wl-copy", ""},
      {{"DISPLAY=:0"}, CopyRoute::program, "xclip", "[-selection][clipboard]"},
  };
  for (const Case& c : cases) {
    CopyResult copy = copyToClipboard("0.30000000000000004", environment(c.variables));
    EXPECT_EQ(copy.route, c.route) << c.program;
    EXPECT_EQ(copy.program, c.program);
    EXPECT_EQ(copy.sequence, "") << c.program;  // nothing for the terminal
    EXPECT_EQ(kept(std::string(c.program) + ".input"), "0.30000000000000004") << c.program;
    EXPECT_EQ(kept(std::string(c.program) + ".arguments"), c.arguments) << c.program;
    fs::remove(folder / (std::string(c.program) + ".input"));
  }
  fs::remove(folder / "xclip");  // xsel where xclip is missing
  EXPECT_EQ(copyToClipboard("1", environment({"DISPLAY=:0"})).program, "xsel");
  EXPECT_EQ(kept("xsel.arguments"), "[--clipboard][--input]");
}

// No display and not inside tmux, or no program for them: OSC 52, wrapped
// for tmux where TERM says that the terminal is tmux's (over ssh, say).
TEST_F(FakePrograms, WithoutAProgramTheTerminalIsAsked) {
  addCopying("xclip");
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, false},
      {{"WAYLAND_DISPLAY=wayland-0"}, false},  // no wl-copy here
      {{"TMUX=/tmp/tmux-1/default,1,0"}, true},  // no tmux here
      {{"TERM=tmux-256color"}, true},
  };
  for (const auto& [variables, tmux] : cases) {
    CopyResult copy = copyToClipboard("2.5", environment(variables));
    EXPECT_EQ(copy.route, CopyRoute::terminal);
    EXPECT_EQ(copy.program, "");
    EXPECT_EQ(copy.sequence, clipboardSequence("2.5", tmux));
  }
  EXPECT_FALSE(fs::exists(folder / "xclip.input"));
}

// A program that fails, stops reading or does not end in time: OSC 52
// instead, and the program named.  None of it may stop Calcorra (SIGPIPE).
TEST_F(FakePrograms, AFailedProgramLeavesItToTheTerminal) {
  const std::string large(1 << 20, '7');  // more than a pipe holds
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"/bin/cat > /dev/null; exit 1", "1"},
      {"exit 0", large},  // ends without reading it all
      {"kill -9 $$", "1"},
      {"/bin/cat > /dev/null; exec /bin/sleep 30", "1"},  // stopped at the time limit
      {"exec /bin/sleep 30", large},
  };
  for (const Case& c : cases) {
    add("xclip", c.what);
    CopyResult copy = copyToClipboard(c.text, environment({"DISPLAY=:0"}), 200ms);
    EXPECT_EQ(copy.route, CopyRoute::terminal) << c.what;
    EXPECT_EQ(copy.program, "xclip") << c.what;
    EXPECT_EQ(copy.sequence, clipboardSequence(c.text, false)) << c.what;
  }
}

TEST(Clipboard, TheMessageNamesTheWay) {
  struct Case {
    CopyResult copy;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {{CopyRoute::tmuxBuffer, "tmux", ""}, 607, "Copied x to the tmux buffer."},
      {{CopyRoute::program, "wl-copy", ""}, 614, "Copied x to the clipboard with wl-copy."},
      {{CopyRoute::terminal, "", "\x1b]52;c;Mw==\a"}, 615, "Sent x by OSC 52; some terminals refuse it."},
      {{CopyRoute::terminal, "xclip", "\x1b]52;c;Mw==\a"}, 616, "xclip failed; sent x by OSC 52 instead."},
  };
  for (const Case& c : cases) {
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    reportCopy(ui, *ws, c.copy, "x");
    ASSERT_EQ(ui.numbers(), std::vector<int>{c.number}) << c.text;
    EXPECT_EQ(ui.messages[0].text, c.text);
    reportCopy(ui, *ws, c.copy, "abcdefghij");  // the longest name
    EXPECT_LE(ui.messages[1].text.size(), 53u) << c.text;  // what the message line shows whole
  }
}

}  // namespace
}  // namespace calcorra::testing
