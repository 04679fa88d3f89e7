// The history file with the real program: the full-screen program keeps its
// lines from run to run, on quit and on the way out after SIGTERM; batch
// mode neither reads nor writes it; a history that cannot be kept never
// stops the program and is said after it.  The configuration file is read
// by both.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own with the user's folders in it: config/ for
// XDG_CONFIG_HOME and state/ for XDG_STATE_HOME.
class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/calcorra-user-XXXXXX";
    dir_ = mkdtemp(folder);
    fs::create_directories(dir_ / "config/calcorra");
    fs::create_directories(dir_ / "state");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> environment() const {
    return {"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_STATE_HOME=" + (dir_ / "state").string()};
  }
  fs::path historyFile() const { return dir_ / "state/calcorra/history"; }
  void configure(const std::string& text) const { writeFile(dir_ / "config/calcorra/config", text); }

  fs::path dir_;
};

// The first run's lines are the second's earlier lines, numbered back from
// -1; title = off leaves the title screen out as --no-title does.
TEST_F(UserFolders, LinesTypedInOneRunAreListedInTheNext) {
  configure("title = off\n");
  {
    TmuxScreen first("0", 80, 25, environment());
    ASSERT_TRUE(first.waitFor("??:"));
    first.settle();
    first.enter("x = 3");
    first.enter("y = x*2");
    first.enter("nosave");
    ASSERT_TRUE(first.waitFor("[exit 0]"));
  }
  EXPECT_EQ(readFile(historyFile()), "x = 3\ny = x*2\nnosave\n");
  TmuxScreen second("0", 80, 25, environment());
  ASSERT_TRUE(second.waitFor("??:"));
  second.settle();
  second.enter(":hist");
  EXPECT_TRUE(second.shows(0, 4, "History"));
  EXPECT_TRUE(second.shows(1, 3, "  -3  x = 3"));
  EXPECT_TRUE(second.shows(2, 3, "  -2  y = x*2"));
  EXPECT_TRUE(second.shows(3, 3, "  -1  nosave"));
  EXPECT_TRUE(second.shows(4, 3, "   1  :hist"));
  second.keys({"Escape"});
  second.settle();
  second.enter(":hist -2");
  EXPECT_TRUE(second.shows(23, 5, "y = x*2"));
  second.signal("TERM");  // the way out keeps the run's lines too
  ASSERT_TRUE(second.waitFor("[exit 143]"));
  EXPECT_EQ(readFile(historyFile()), "x = 3\ny = x*2\nnosave\n:hist\n:hist -2\n");
}

TEST_F(UserFolders, BatchModeKeepsNoHistoryButReadsTheConfiguration) {
  fs::create_directories(historyFile().parent_path());
  writeFile(historyFile(), "earlier = 1\n");
  configure("heap = 1\nfoo = 1\n");
  std::string settings;
  for (const std::string& setting : environment()) settings += shellQuoted(setting) + " ";
  const std::string sum = "1+2+3+4+5+6+7+8+9+1+2+3+4+5+6+7+8+9\n";
  writeFile(dir_ / "input.txt", "x = 1\n:hist\n" + sum + sum + sum + sum);
  runCommand("cd " + shellQuoted(dir_.string()) + " && env -i " + settings + shellQuoted(CALCORRA_BINARY) +
             " --batch 0 < input.txt > out.txt 2> err.txt");
  EXPECT_TRUE(readFile(dir_ / "out.txt").starts_with("History\n   1  x = 1\n   2  :hist\n ")) << readFile(dir_ / "out.txt");
  std::string err = readFile(dir_ / "err.txt");
  EXPECT_TRUE(err.starts_with("calcorra: " + (dir_ / "config/calcorra/config").string() +
                              ":2: unknown key 'foo'; ignored\n")) << err;
  EXPECT_NE(err.find("Error: out of memory for equation."), std::string::npos) << err;  // 1 KB
  EXPECT_EQ(readFile(historyFile()), "earlier = 1\n");
  fs::remove(historyFile());
  writeFile(dir_ / "input.txt", "x = 1\nquit\n");
  runCommand("cd " + shellQuoted(dir_.string()) + " && env -i " + settings + shellQuoted(CALCORRA_BINARY) +
             " --batch 0 < input.txt > out.txt 2> err.txt");
  EXPECT_TRUE(fs::is_empty(historyFile().parent_path()));
}

// A FIFO where the history should be is never opened, and the program says
// after it that the history was not kept.
TEST_F(UserFolders, AHistoryThatIsAFifoNeitherWaitsNorIsWritten) {
  fs::create_directories(historyFile().parent_path());
  fs::permissions(historyFile().parent_path(), fs::perms::owner_all);
  ASSERT_EQ(mkfifo(historyFile().c_str(), 0600), 0);
  TmuxScreen screen("--no-title 0", 80, 25, environment());
  ASSERT_TRUE(screen.waitFor("??:"));
  screen.settle();
  screen.enter("nosave");
  EXPECT_TRUE(screen.waitFor("calcorra: the history could not be kept in " + dir_.string()));
  EXPECT_TRUE(screen.waitFor("[exit 0]"));
  EXPECT_TRUE(fs::is_fifo(historyFile()));
}

}  // namespace
}  // namespace calcorra::testing
