// Files the program is given, end to end: what a save may replace and how,
// files that are not regular files, and damaged workspace files.  Each case
// runs the real program from a shell script in a folder of its own; cases
// that need a file system of their own (full, read-only, device nodes) get
// a tmpfs in a private mount namespace, and those of a file system without
// unnamed files or of a kill right after a write load a shim into the
// program (tests/support/file_shim.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/batch.h"

namespace {

namespace fs = std::filesystem;
using calcorra::kQuitNotSaved;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool isRoot() { return geteuid() == 0; }

// Whether this process may make mount namespaces of its own.
bool canMountPrivately() {
  return isRoot() && std::system("unshare -m true >/dev/null 2>&1") == 0;
}

constexpr int kBlocked = 124;  // the exit status of "timeout" for a program that never ended

class FileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-files-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    chmod(dir_.c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs "script" with sh in the test's folder.  In it, "calcorra ARGS"
  // runs the program (ending it after 10 seconds) with "input" on its
  // standard input, its outputs going to out.txt and err.txt of the folder
  // whatever the current directory; $? is its exit status.  A shell of the
  // script's own gets the same by sourcing "$D/fn.sh".
  int run(const std::string& script, const std::string& input = "") {
    writeFile(dir_ / "input.txt", input);
    for (const char* output : {"out.txt", "err.txt"}) {
      writeFile(dir_ / output, "");
      chmod((dir_ / output).c_str(), 0666);  // for a program run as another user
    }
    writeFile(dir_ / "fn.sh", "calcorra() { timeout 10 env " + environment + " '" CALCORRA_BINARY
                                  "' \"$@\" < \"$D/input.txt\" > \"$D/out.txt\" 2> \"$D/err.txt\"; }\n");
    writeFile(dir_ / "script.sh", "export D='" + dir_.string() + "'\ncd \"$D\"\n. \"$D/fn.sh\"\n" + script + "\n");
    int status = std::system(("sh '" + (dir_ / "script.sh").string() + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The same with a tmpfs of "size" mounted on the folder "m", seen only by
  // the script.
  int runInTmpfs(const std::string& size, const std::string& script, const std::string& input = "") {
    fs::create_directory(dir_ / "m");
    writeFile(dir_ / "inner.sh", ". \"$D/fn.sh\"\nmount -t tmpfs -o size=" + size + " calcorra-test m || exit 99\n" + script);
    return run("unshare -m sh \"$D/inner.sh\"", input);
  }
  // Runs the program with "argument" on a pipe that gives it "line", and
  // sends it SIGTERM once it has written to standard error.
  int terminateAfter(const std::string& argument, const std::string& line) {
    return run("mkfifo in || exit 99\nenv " + environment + " '" CALCORRA_BINARY "' --batch " + argument +
               " < in > out.txt 2> err.txt & pid=$!\n"
               "exec 3> in && echo '" + line + "' >&3\n"
               "n=0; until [ -s err.txt ] || [ $n -ge 1000 ]; do sleep 0.01; n=$((n + 1)); done\n"
               "kill -TERM $pid; wait $pid; status=$?; exec 3>&-; rm in; exit $status");
  }
  std::string err() { return readFile(dir_ / "err.txt"); }
  std::string out() { return readFile(dir_ / "out.txt"); }
  // The hidden temporary files of saves left in the folder.
  std::vector<std::string> temporaries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with(".calcorra")) names.push_back(entry.path().filename());
    return names;
  }

  fs::path dir_;
  std::string environment;  // variable settings for the program, e.g. "A=1"
};

// A workspace of 40 long formulas, over 10 kB in its file.
std::string longFormulas() {
  std::string lines;
  for (int line = 0; line < 40; ++line) lines += std::string(99, '1') + "+" + std::string(99, '2') + "\n";
  return lines;
}

const std::string kFiveDat = "x = 5\nsave five.dat\n";  // makes five.dat, a workspace that loads
const std::string kOtherDat = "y = 7\nsave other.dat\n";  // makes other.dat, another one

// The settings that load the test shim (tests/support/file_shim.cpp) into
// the program; a sanitizer's runtime then no longer comes first.
std::string withShim(const std::string& settings) {
  return "LD_PRELOAD='" CALCORRA_FILE_SHIM "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" " + settings;
}

mode_t modeOf(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

ino_t inodeOf(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// ---- damaged workspace files ----

TEST_F(FileSafety, AFileThatDoesNotLoadIsKeptBeforeASaveReplacesIt) {
  struct Case {
    const char* what;
    std::string damage;  // turns the loadable five.dat into calcorra.dat
    std::string startError;
  };
  const Case cases[] = {
      {"cut short by one byte", "head -c -1 five.dat > calcorra.dat",
       "[561:01] Error: workspace file 'calcorra.dat' is incomplete.\n"},
      {"larger than the memory budget", "cp big.dat calcorra.dat",
       "[530:01] Error: out of memory for equation.\n"},
      {"not a workspace file", "echo 'my notes' > calcorra.dat",
       "[561:01] Error: workspace file 'calcorra.dat' is incomplete.\n"},
  };
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("calcorra --batch 0", longFormulas() + "save big.dat\n"), 0);
  environment = "CALCORRA_HEAP_KB=1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(std::string(c.damage) + " && cp calcorra.dat damaged"), 0);
    const std::string damaged = readFile(dir_ / "damaged");
    EXPECT_EQ(run("calcorra --batch", "quit\n"), 0);
    EXPECT_EQ(err(), c.startError +
                         "[512:01] Note: the old 'calcorra.dat' is kept as 'calcorra.dat.bak'.\n");
    EXPECT_EQ(readFile(dir_ / "calcorra.dat").size(), 46u);  // the empty workspace
    EXPECT_TRUE(readFile(dir_ / "calcorra.dat.bak") == damaged);
  }
  // A file that loads is replaced without a copy.
  ASSERT_EQ(run("rm -f calcorra.dat.bak && calcorra --batch 0", kFiveDat), 0);
  EXPECT_EQ(run("calcorra --batch 0", "save five.dat\n"), 0);
  EXPECT_EQ(err(), "");
  EXPECT_FALSE(fs::exists(dir_ / "five.dat.bak"));
}

TEST_F(FileSafety, TheCopyOfAFileThatDoesNotLoad) {
  struct Case {
    const char* what;
    std::string make;  // besides calcorra.dat, which holds notes
    bool saved;
  };
  const Case cases[] = {
      {"keeps the file's permissions", "chmod 600 calcorra.dat", true},
      {"replaces a link at its name instead of writing through it", "ln -s victim calcorra.dat.bak", true},
      {"that cannot be written stops the save", "mkdir calcorra.dat.bak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run("rm -rf calcorra.dat.bak && echo notes > calcorra.dat && echo mine > victim && " + c.make), 0);
    const mode_t mode = modeOf(dir_ / "calcorra.dat");
    EXPECT_EQ(run("calcorra --batch 0", "quit\n"), c.saved ? 0 : kQuitNotSaved);
    EXPECT_EQ(readFile(dir_ / "victim"), "mine\n");
    if (!c.saved) {
      EXPECT_EQ(err(), "[510:01] Error: file not found\n"
                       "calcorra: quit could not save the workspace to calcorra.dat\n");
      EXPECT_EQ(readFile(dir_ / "calcorra.dat"), "notes\n");
      continue;
    }
    EXPECT_EQ(err(), "[512:01] Note: the old 'calcorra.dat' is kept as 'calcorra.dat.bak'.\n");
    EXPECT_EQ(readFile(dir_ / "calcorra.dat.bak"), "notes\n");
    EXPECT_EQ(modeOf(dir_ / "calcorra.dat.bak"), mode);
  }
}

// ---- workspaces of other runs ----

// quit saves to calcorra.dat whatever was loaded: another project's
// calcorra.dat, which this run neither loaded nor wrote, is kept.
TEST_F(FileSafety, QuitKeepsACalcorraDatThatThisRunDidNotLoadOrWrite) {
  struct Case {
    const char* what;
    const char* make;
    const char* argument;
    const char* input;
    bool kept;
  };
  const char* other = "cp other.dat calcorra.dat";
  const Case cases[] = {
      {"loaded at start", other, "", "quit\n", false},
      {"loaded by get", other, "five.dat", "get calcorra.dat\nquit\n", false},
      {"saved earlier in the run", other, "five.dat", "save calcorra.dat\nx = 6\nquit\n", false},
      {"missing", "rm -f calcorra.dat", "five.dat", "quit\n", false},
      {"another project's", other, "five.dat", "quit\n", true},
      {"there before a fresh start", other, "0", "quit\n", true},
  };
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("calcorra --batch 0", kOtherDat), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(std::string("rm -f calcorra.dat.bak && ") + c.make), 0);
    EXPECT_EQ(run(std::string("calcorra --batch ") + c.argument, c.input), 0);
    EXPECT_EQ(err(), c.kept ? "[512:01] Note: the old 'calcorra.dat' is kept as 'calcorra.dat.bak'.\n" : "");
    EXPECT_EQ(fs::exists(dir_ / "calcorra.dat.bak"), c.kept);
    if (c.kept) {
      EXPECT_TRUE(readFile(dir_ / "calcorra.dat.bak") == readFile(dir_ / "other.dat"));
    }
  }
}

TEST_F(FileSafety, TheSaveOnTheWayOutKeepsACalcorraSaveOfAnotherRun) {
  struct Case {
    const char* what;
    const char* argument;
    bool kept;
  };
  const Case cases[] = {
      {"of an earlier run", "0", true},
      {"loaded by this run", "calcorra.save", false},
  };
  ASSERT_EQ(run("calcorra --batch 0", kOtherDat), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run("rm -f calcorra.save.bak && cp other.dat calcorra.save"), 0);
    EXPECT_EQ(terminateAfter(c.argument, "1+("), 128 + SIGTERM);
    EXPECT_EQ(err(), std::string("[170:01] Input error: unbalanced parentheses.\n"
                                 "calcorra: received SIGTERM; the workspace was saved to calcorra.save\n") +
                         (c.kept ? "[512:01] Note: the old 'calcorra.save' is kept as 'calcorra.save.bak'.\n" : ""));
    EXPECT_EQ(fs::exists(dir_ / "calcorra.save.bak"), c.kept);
    if (c.kept) {
      EXPECT_TRUE(readFile(dir_ / "calcorra.save.bak") == readFile(dir_ / "other.dat"));
    }
  }
}

// The save on the way out goes to calcorra.save, which a plain start does
// not load: a start says when one is newer than the workspace it loads,
// and loads nothing more.
TEST_F(FileSafety, AStartNotesNewerWorkSavedOnExit) {
  struct Case {
    const char* what;
    std::string make;
    const char* argument;
    std::string messages;
  };
  const std::string old = " && touch -d 2000-01-01 ";
  const std::string note = "[513:01] Note: newer work saved on exit: get ";
  const Case cases[] = {
      {"newer than calcorra.dat", "cp five.dat calcorra.dat" + old + "calcorra.dat && cp other.dat calcorra.save",
       "", note + "calcorra.save\n"},
      {"older than calcorra.dat", "cp five.dat calcorra.dat && cp other.dat calcorra.save" + old + "calcorra.save",
       "", ""},
      {"no calcorra.dat", "cp other.dat calcorra.save", "", "[515:01] Error: file not found\n" + note + "calcorra.save\n"},
      {"a fresh start", "cp other.dat calcorra.save", "0", ""},
      {"beside a named file in another folder",
       "mkdir sub && cp five.dat sub/w.dat" + old + "sub/w.dat && cp other.dat sub/calcorra.save", "sub/w.dat",
       note + "sub/calcorra.save\n"},
      {"in the current folder, for a named file in another",
       "mkdir sub && cp five.dat sub/w.dat" + old + "sub/w.dat && cp other.dat calcorra.save", "sub/w.dat",
       note + "calcorra.save\n"},
  };
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("calcorra --batch 0", kOtherDat), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run("rm -rf sub calcorra.dat calcorra.save && " + c.make), 0);
    EXPECT_EQ(run(std::string("calcorra --batch ") + c.argument), 0);
    EXPECT_EQ(err(), c.messages);
    EXPECT_EQ(out().find(" y:"), std::string::npos) << out();  // other.dat's variable
  }
}

// ---- links in shared folders ----

// In a sticky folder that everyone may write (/tmp), another user's link
// could lead a save onto any file: the link is followed only where the
// kernel's fs.protected_symlinks would follow it.
TEST_F(FileSafety, NoWriterFollowsALinkOfAnotherUserInASharedFolder) {
  if (!isRoot()) GTEST_SKIP() << "needs root to give links to another user";
  struct Case {
    const char* what;
    std::string make;  // the folder S and the link S/work.dat, which leads to victim.dat
    bool followed;
  };
  const std::string link = "ln -s ../victim.dat S/work.dat";
  const std::string nobodys = " && chown -h 65534:65534 ";
  const Case cases[] = {
      {"another user's link in a sticky folder that everyone may write",
       "mkdir -m1777 S && " + link + nobodys + "S/work.dat", false},
      {"the user's own link, leading to another user's link there",
       "mkdir -m1777 S && ln -s hop S/work.dat && ln -s ../victim.dat S/hop" + nobodys + "S/hop", false},
      {"the folder owner's link", "mkdir -m1777 S" + nobodys + "S && " + link + nobodys + "S/work.dat", true},
      {"the user's own link in another user's folder", "mkdir -m1777 S" + nobodys + "S && " + link, true},
      {"another user's link in a folder that is not sticky", "mkdir -m0777 S && " + link + nobodys + "S/work.dat",
       true},
      {"another user's link in a sticky folder that only its owner may write",
       "mkdir -m1755 S && " + link + nobodys + "S/work.dat", true},
  };
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  for (const Case& c : cases) {
    for (const char* writer : {"save S/work.dat\n", ":export S/work.dat\n"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + writer);
      ASSERT_EQ(run("rm -rf S && cp five.dat victim.dat && chmod 644 victim.dat && " + c.make), 0);
      EXPECT_EQ(run("calcorra --batch 0", writer), 0);
      EXPECT_EQ(err(), c.followed ? "" : "[510:01] Error: file not found\n");
      EXPECT_EQ(readFile(dir_ / "victim.dat") != readFile(dir_ / "five.dat"), c.followed);
      EXPECT_TRUE(fs::is_symlink(dir_ / "S/work.dat"));
    }
  }
}

// ---- how a save replaces a file ----

// A new file takes the old one's place, so that a save that dies after
// writing leaves the old file whole.
TEST_F(FileSafety, ASaveKilledAfterItsWriteLeavesTheOldFileWhole) {
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("cp five.dat w.dat"), 0);
  const ino_t before = inodeOf(dir_ / "w.dat");
  EXPECT_EQ(run("calcorra --batch 0", "save w.dat\n"), 0);
  EXPECT_EQ(readFile(dir_ / "w.dat").size(), 46u);
  EXPECT_NE(inodeOf(dir_ / "w.dat"), before);

  ASSERT_EQ(run("cp five.dat w.dat"), 0);
  environment = withShim("CALCORRA_SHIM_KILL_AT_FSYNC=1");
  EXPECT_EQ(run("calcorra --batch 0", longFormulas() + "save w.dat\n"), 128 + SIGKILL);
  EXPECT_TRUE(readFile(dir_ / "w.dat") == readFile(dir_ / "five.dat"));
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  environment.clear();
  EXPECT_EQ(run("calcorra --batch w.dat"), 0);
  EXPECT_EQ(err(), "");
}

// vfat, NFS and CIFS refuse unnamed files (O_TMPFILE): a save there writes
// a named temporary file, which a failed write removes again.
TEST_F(FileSafety, SavesWithAndWithoutUnnamedFiles) {
  struct Case {
    const char* what;
    const char* shim;
  };
  const Case cases[] = {
      {"unnamed files", ""},
      {"no unnamed files", "CALCORRA_SHIM_NO_TMPFILE=1"},
  };
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    environment = withShim(c.shim);
    ASSERT_EQ(run("cp five.dat w.dat"), 0);
    EXPECT_EQ(run("calcorra --batch 0", "save w.dat\n"), 0);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(readFile(dir_ / "w.dat").size(), 46u);
    // Past the file size limit, with SIGXFSZ ignored, the write fails.
    ASSERT_EQ(run("cp five.dat w.dat"), 0);
    run("trap '' XFSZ && ulimit -f 1 && calcorra --batch 0", longFormulas() + "save w.dat\n");
    EXPECT_NE(err().find("[510:40] Error: file not found\n"), std::string::npos) << err();
    EXPECT_TRUE(readFile(dir_ / "w.dat") == readFile(dir_ / "five.dat"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
}

// ---- what a save may replace ----

TEST_F(FileSafety, SaveRefusesWhatIsNotARegularFile) {
  struct Case {
    const char* what;
    std::string make;
    const char* type;  // as stat(1) names it
  };
  const Case cases[] = {
      {"fifo", "mkfifo node", "fifo"},
      {"socket", "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"node\")'", "socket"},
      {"directory", "mkdir node", "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run("rm -rf node && " + c.make + " && calcorra --batch 0 && stat -c %F node > type.txt",
                  "save node\n"),
              0);
    EXPECT_EQ(err(), "[510:01] Error: file not found\n");
    EXPECT_NE(readFile(dir_ / "type.txt").find(c.type), std::string::npos) << readFile(dir_ / "type.txt");
  }
}

TEST_F(FileSafety, SaveNeverReplacesADeviceNode) {
  if (!canMountPrivately()) GTEST_SKIP() << "needs root and mount namespaces";
  EXPECT_EQ(runInTmpfs("64k",
                       "mknod m/null c 1 3 && calcorra --batch 0 && stat -c %F%t,%T m/null > type.txt",
                       "save m/null\n"),
            0);
  EXPECT_EQ(err(), "[510:01] Error: file not found\n");
  EXPECT_EQ(readFile(dir_ / "type.txt"), "character special file1,3\n");
}

TEST_F(FileSafety, SaveRefusesAFileTheUserMayNotWrite) {
  if (!isRoot()) GTEST_SKIP() << "needs root to act as another user";
  // As nobody, in a folder of nobody's: a read-only file of nobody's own,
  // and one of root's that nobody may only read.
  fs::create_directory(dir_ / "n");
  writeFile(dir_ / "n/ro.dat", "keep");
  writeFile(dir_ / "n/root.dat", "keep");
  ASSERT_EQ(run("chown 65534:65534 n n/ro.dat && chmod 444 n/ro.dat && chmod 644 n/root.dat"), 0);
  for (const char* name : {"ro.dat", "root.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run("cd n && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '. \"$D/fn.sh\"; calcorra --batch 0'",
                  std::string("save ") + name + "\n"),
              0);
    EXPECT_EQ(err(), "[510:01] Error: file not found\n");
    EXPECT_EQ(readFile(dir_ / "n" / name), "keep");
  }
}

TEST_F(FileSafety, SaveWritesThroughAFileInAFolderTheUserMayNotWrite) {
  if (!isRoot()) GTEST_SKIP() << "needs root to act as another user";
  // Opening the file for writing is allowed though no new file can be made beside it.
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("mkdir r && cp five.dat r/mine.dat && chown 65534:65534 r/mine.dat"), 0);
  EXPECT_EQ(run("cd r && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '. \"$D/fn.sh\"; calcorra --batch 0'",
                "save mine.dat\n"),
            0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(readFile(dir_ / "r/mine.dat").size(), 46u);
}

TEST_F(FileSafety, SaveRefusesAReadOnlyFileSystem) {
  if (!canMountPrivately()) GTEST_SKIP() << "needs root and mount namespaces";
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  EXPECT_EQ(runInTmpfs("64k", "cp five.dat m/ && mount -o remount,ro m && calcorra --batch 0 && cmp five.dat m/five.dat",
                       "1+1\nsave m/five.dat\n"),
            0);
  EXPECT_EQ(err(), "[510:01] Error: file not found\n");
}

TEST_F(FileSafety, SaveKeepsTheIdentityOfAFileWithOtherLinksOrAnotherOwner) {
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  ASSERT_EQ(run("cp five.dat a.dat && ln a.dat b.dat && calcorra --batch 0 && cmp a.dat b.dat", "save a.dat\n"), 0);
  EXPECT_EQ(readFile(dir_ / "b.dat").size(), 46u);
  if (!isRoot()) GTEST_SKIP() << "needs root to give a file to another user";
  struct stat before, after;
  ASSERT_EQ(run("cp five.dat owned.dat && chown 65534:65534 owned.dat"), 0);
  ASSERT_EQ(stat((dir_ / "owned.dat").c_str(), &before), 0);
  EXPECT_EQ(run("calcorra --batch 0", "save owned.dat\n"), 0);
  ASSERT_EQ(stat((dir_ / "owned.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_size, 46);
}

TEST_F(FileSafety, AFailedWriteThroughALinkedFileRestoresIt) {
  if (!canMountPrivately()) GTEST_SKIP() << "needs root and mount namespaces";
  ASSERT_EQ(run("calcorra --batch 0", kFiveDat), 0);
  // Two pages of tmpfs: five.dat takes one, the long workspace needs more.
  EXPECT_EQ(runInTmpfs("8k", "cp five.dat m/a.dat && ln m/a.dat m/b.dat && calcorra --batch 0; "
                             "cmp five.dat m/b.dat && ls m > list.txt",
                       longFormulas() + "save m/a.dat\n"),
            0);
  EXPECT_NE(err().find("[510:40] Error: file not found\n"), std::string::npos) << err();
  EXPECT_EQ(readFile(dir_ / "list.txt"), "a.dat\nb.dat\n");
}

TEST_F(FileSafety, SymbolicLinks) {
  // A dangling link creates its target; a loop of links is refused.
  ASSERT_EQ(run("ln -s new.dat dangling && ln -s loop2 loop1 && ln -s loop1 loop2 && calcorra --batch 0",
                "save dangling\nsave loop1\n"),
            0);
  EXPECT_EQ(err(), "[510:01] Error: file not found\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(readFile(dir_ / "new.dat").size(), 46u);
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop1"));
}

TEST_F(FileSafety, AnInterruptedSaveLeavesNoTemporaryFile) {
  // Past the file size limit the write ends the program with SIGXFSZ.
  run("ulimit -f 1 && calcorra --batch 0", longFormulas() + "save w.dat\n");
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".calcorra")) << entry.path();
  EXPECT_FALSE(fs::exists(dir_ / "w.dat"));
}

// ---- files that are not regular files ----

TEST_F(FileSafety, AFifoNeverBlocks) {
  EXPECT_EQ(run("mkfifo p && calcorra --batch 0", "get p\n"), 0);
  EXPECT_EQ(err(), "[515:01] Error: file not found\n");
  EXPECT_EQ(run("calcorra --batch p"), 0);
  EXPECT_EQ(err(), "[515:01] Error: file not found\n");
  environment = "CALCORRA_GRAPH_PNG=g.png";
  EXPECT_EQ(run("mkfifo g-001.png && calcorra --batch 0 && stat -c %F g-001.png > type.txt",
                "f(x)=x\ngraph 1 -1 1\n\n"),
            0);
  EXPECT_NE(err().find("[018:01] Error: graph file 'g-001.png' not written.\n"), std::string::npos) << err();
  EXPECT_EQ(readFile(dir_ / "type.txt"), "fifo\n");
}

TEST_F(FileSafety, GraphFramesReplaceALinkInsteadOfWritingThroughIt) {
  environment = "CALCORRA_GRAPH_PNG=g.png";
  EXPECT_EQ(run("echo mine > victim && ln -s victim g-001.png && calcorra --batch 0", "f(x)=x\ngraph 1 -1 1\n\n"), 0);
  EXPECT_EQ(readFile(dir_ / "victim"), "mine\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "g-001.png"));
  EXPECT_EQ(readFile(dir_ / "g-001.png").substr(1, 3), "PNG");
}

}  // namespace
