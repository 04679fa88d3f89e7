// Batch mode end to end: the real program in a folder of its own, its
// standard output and standard error compared with golden text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  std::string out, err;
  int status;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-batch-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with "arguments" in the test's folder, "input" on its
  // standard input; its exit status is kept in a file, so that its output
  // may go into a pipeline.
  Result run(const std::string& input, const std::vector<std::string>& arguments = {"--batch", "0"}) {
    std::ofstream(dir_ / "input.txt", std::ios::binary) << input;
    fs::remove(dir_ / "status.txt");
    std::string command = "cd '" + dir_.string() + "' && " + before + "{ " + environment + " '" CALCORRA_BINARY "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " " + standardInput + " " + standardError + "; echo $? > status.txt; } " + standardOutput;
    std::system(command.c_str());
    return {readFile(dir_ / "out.txt"), readFile(dir_ / "err.txt"), std::stoi(readFile(dir_ / "status.txt"))};
  }
  fs::path dir_;
  std::string environment;  // variable settings for the program, e.g. "A=1"
  std::string before;       // shell words before the program, e.g. "ulimit -v 1000;"
  std::string standardInput = "< input.txt";
  std::string standardOutput = "> out.txt";
  std::string standardError = "2> err.txt";
};

// A pipe whose reading end is closed, as when the reader of a pipeline has
// gone: every write into it fails (EPIPE, or death by SIGPIPE).
class ReaderlessPipe {
 public:
  ReaderlessPipe() {
    EXPECT_EQ(pipe(ends_), 0);
    close(ends_[0]);
  }
  ~ReaderlessPipe() { close(ends_[1]); }
  // The shell's redirection of "stream" into the pipe.
  std::string redirect(int stream) const { return std::to_string(stream) + ">&" + std::to_string(ends_[1]); }

 private:
  int ends_[2];
};

// The report around its three parts, each given as the report writes it:
// formula rows as "\n%2d: source --> result", function rows as
// "\n%2d: source", variable rows starting with "\n" every two variables.
std::string report(const std::string& formulas, const std::string& functions, const std::string& variables) {
  return "                          Calcorra Analysis Report\n\nFormulas" + std::string(72, '-') + "\n" +
         formulas + "\n\nFunctions" + std::string(71, '-') + functions + "\n\nVariables" +
         std::string(71, '-') + variables + "\n" + std::string(81, '-') + "\f";
}

// A variable as the report writes it: the name in 10 columns, a colon and
// the value left-justified in 22.
std::string known(const std::string& name, const std::string& value) {
  return std::string(10 - name.size(), ' ') + name + ":" + value + std::string(22 - value.size(), ' ');
}
std::string unknown(const std::string& name) {
  return std::string(10 - name.size(), ' ') + name + ": --(unknown)--" + std::string(14, ' ');
}

const std::string kEmptyReport = report("", "", "");

// ---- the session ----

TEST_F(Batch, LinesBecomeFormulasAndTheReportFollows) {
  // x = 3 only assigns; y = 2*x is 6, with 14 decimals in the initial format.
  Result r = run("x = 3\ny = 2*x\n#\n");
  EXPECT_EQ(r.err, "[160:01] Input error: unknown symbol(s).\n");
  EXPECT_EQ(r.out, report("\n 1: y = 2*x --> y=6.00000000000000", "",
                          "\n" + known("x", "3.00000000000000") + known("y", "6.00000000000000")));
  EXPECT_EQ(r.status, 0);
}

TEST_F(Batch, StartingWithoutArgumentLoadsCalcorraDat) {
  Result r = run("", {"--batch"});
  EXPECT_EQ(r.err, "[515:01] Error: file not found\n");
  EXPECT_EQ(r.out, kEmptyReport);
  run("fix 2\nx = 4\nquit\n");
  r = run("x\n", {"--batch"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, report("\n 1: x --> 4.00", "", "\n" + known("x", "4.00")));
}

TEST_F(Batch, LeadingZeroArgumentIgnoresAnyFile) {
  run("x = 4\nquit\n");
  std::ofstream(dir_ / "05.dat") << "not a workspace";
  EXPECT_EQ(run("", {"--batch", "05.dat"}).out, kEmptyReport);
  EXPECT_EQ(run("", {"--batch", "0"}).err, "");
}

TEST_F(Batch, FileNamesBeginningWithDashesAreWrittenAsPaths) {
  for (const char* name : {"--odd.dat", "-h", "-V"}) {
    SCOPED_TRACE(name);
    run(std::string("fix 1\nx = 2\nsave ") + name + "\n");
    Result r = run("x\n", {"--batch", std::string("./") + name});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, report("\n 1: x --> 2.0", "", "\n" + known("x", "2.0")));
  }
}

// ---- lines ----

TEST_F(Batch, CarriageReturnsAreDroppedAndLongLinesCut) {
  // 250 characters "1+1+...+1": the first 200 are "1+" 100 times, which
  // ends in "+" and leaves 100 ones and a "+" unreduced, shown as is.
  std::string ones;
  for (int at = 0; at < 125; ++at) ones += "1+";
  Result r = run("fix 0\r\n2*3\r\n" + ones + "\n");
  EXPECT_EQ(r.err, "");
  std::string kept = ones.substr(0, 200);
  EXPECT_NE(r.out.find("\n 1: 2*3 --> 6\n"), std::string::npos) << r.out;
  // The row of 205 characters is written as 80, 80 and 45.
  EXPECT_NE(r.out.find("\n 2: " + kept.substr(0, 75) + "\n" + kept.substr(75, 80) + "\n" + kept.substr(155) +
                       " --> 100+"),
            std::string::npos)
      << r.out;
}

// The bytes of a line are taken as the keys they are when typed: a control
// character ends the line (Esc drops what was typed before it), the rest is
// typed into the next line; Backspace, also as 127, removes a character;
// NUL bytes are dropped.  No control character is kept in a text.
TEST_F(Batch, ControlCharactersActAsTheKeysTheyType) {
  using namespace std::string_literals;
  const struct {
    std::string input;
    std::string formulas;
  } cases[] = {
      {"1+1\t2*3\n", "\n 1: 1+1 --> 2\n 2: 2*3 --> 6"},
      {"5\x1b" "6\n", "\n 1: 6 --> 6"},
      {"7\x01" "8\x1f\n", "\n 1: 7 --> 7\n 2: 8 --> 8"},
      {"2*3\r4\n", "\n 1: 2*3 --> 6\n 2: 4 --> 4"},
      {"12\b3\x7f" "4\n", "\n 1: 14 --> 14"},
      {"\b\x7f" "5\n", "\n 1: 5 --> 5"},
      {"1\0" "2\n"s, "\n 1: 12 --> 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formulas);
    Result r = run("fix 0\n" + c.input);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, report(c.formulas, "", ""));
  }
}

// A line of 100 MB, with the address space held to 60 MB: only the
// characters kept are held, and the lines after it are read.
TEST_F(Batch, LongLinesCostNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  before = "ulimit -v 60000 && (head -c 100000000 /dev/zero | tr '\\0' 1; printf '\\n2*3\\n') | ";
  standardInput = "";
  Result r = run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n 1: " + std::string(75, '1') + "\n"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("\n 2: 2*3 --> "), std::string::npos) << r.out.substr(0, 400);
}

TEST_F(Batch, LinesDoNotCarryOverAfterAnErrorOrACopy) {
  Result r = run("fix 0\n2+\n(1\ncopy 1\n\n3\n");
  EXPECT_EQ(r.err, "[170:01] Input error: unbalanced parentheses.\n");
  EXPECT_EQ(r.out, report("\n 1: 2+ --> 2+\n 2: 3 --> 3", "", ""));
}

TEST_F(Batch, ReplaceQuestionTakesTheNextLineAsItsKey) {
  // f(3) with f(x) = 2*x is 6; declined and unanswered questions keep it.
  Result r = run("fix 0\nf(x) = x\nf(x) = 2*x\ny\nf(x) = 3*x\nn\nf(x) = 4*x\nyes\nf(3)\nf(x) = 5*x\n");
  const std::string question = "[190:01] Function 'f' exists.  Replace (y or n)?\n";
  EXPECT_EQ(r.err, question + question + question + question);
  EXPECT_EQ(r.out, report("\n 1: f(3) --> 12", "\n 1: f(x) = 4*x", ""));
}

// ---- command words ----

TEST_F(Batch, DelRenumbersAndIgnoresWhatNamesNoFormula) {
  // Formulas 1 to 7 hold 10 to 70; deleting 2-4 and 7 leaves 10, 50, 60.
  Result r = run("fix 0\n10\n20\n30\n40\n50\n60\n70\ndel 2-4 7\ndel 4-2\ndel 99\ndel\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, report("\n 1: 10 --> 10\n 2: 50 --> 50\n 3: 60 --> 60\n 4: del --> del", "",
                          "\n" + unknown("del")));
}

TEST_F(Batch, FdelEraseAndClearReportWhatTheyRefuse) {
  Result r = run(
      "fix 0\ng(a) = a\nh(a) = a\nk(a) = a\nk(2)\nfdel 3\nfdel 5\nfdel 2\n"
      "a = 1\nb = 2\nc = b+1\nerase a b zz\nerase\nclear c b\n");
  EXPECT_EQ(r.err,
            "[020:01] No action: function '3' is still active.\n"
            "[030:01] No action: function '5' not found.\n"
            "[050:02] No action: 'b' is still active.\n"
            "[040:02] No action: 'zz' not found.\n"
            "[070:02] No action: 'c' is a dependent variable.\n");
  // After "clear c b", b is unknown and so is c, which it defines.
  EXPECT_EQ(r.out, report("\n 1: k(2) --> 2\n 2: c = b+1 --> c=b+1", "\n 1: g(a) = a\n 3: k(a) = a",
                          "\n" + unknown("b") + unknown("c")));
}

TEST_F(Batch, LinesBeginningWithCommandWordsAreCommands) {
  // "quitter" quits (saving), so the line after it is never read; " quit"
  // is a formula; "erased = 5" erases the names "=" and "5".
  Result r = run("fix 0\n quit\nerased = 5\nclearly\nquitter\n7\n");
  EXPECT_EQ(r.err, "[040:01] No action: '=' not found.\n[040:01] No action: '5' not found.\n");
  EXPECT_EQ(r.out, report("\n 1:  quit --> quit", "", "\n" + unknown("quit")));
  EXPECT_TRUE(fs::exists(dir_ / "calcorra.dat"));
}

TEST_F(Batch, ColourWordSkipsTheCharacterAfterItsEightLetters) {
  run("clrformf5\nclrformb 6\nclrboard\nsave s.dat\n");
  std::string file = readFile(dir_ / "s.dat");
  ASSERT_EQ(file.size(), 46u);
  EXPECT_EQ(file.substr(24, 4), std::string("\0\0\x06\0", 4));  // clrformf 0, clrformb 6
  EXPECT_EQ(file.substr(44, 2), std::string("\0\0", 2));        // clrboard 0
}

TEST_F(Batch, GraphNoticeTakesNoInputLine) {
  // The empty line after the graph command is the graph's Enter.
  Result r = run("fix 0\ng(x) = x\ngraph 1 -10 10\n\n5\ngraph 1\ngraph 2 0 1\n");
  EXPECT_EQ(r.err,
            "[015:01] Next screen: press Z or z to zoom, <enter> to exit.\n"
            "[014:01] Error: graph needs xmin and xmax.\n"
            "[013:01] Error: Function not found.\n");
  EXPECT_EQ(r.out, report("\n 1: 5 --> 5", "\n 1: g(x) = x", ""));
}

// ---- files ----

TEST_F(Batch, GetDerivesDependentVariablesAgain) {
  run("fix 0\nx = 3\ny = 2*x\nsave a.dat\n");
  Result r = run("fix 0\nx = 5\nget a.dat\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, report("\n 1: y = 2*x --> y=6", "", "\n" + known("x", "3") + known("y", "6")));
}

TEST_F(Batch, FunctionSlotsAndLongTextsComeBackWhole) {
  std::string longFormula = "z = 10";  // then "+0" 96 times and "+1": 200 characters, z = 11
  for (int at = 0; at < 96; ++at) longFormula += "+0";
  longFormula += "+1";
  ASSERT_EQ(longFormula.size(), 200u);
  // The formula row of 205 characters is written as 80, 80 and 45.
  run("fix 0\nf1(a) = a\nf2(a) = a\nf3(a) = a\nf4(a) = a\nf5(a) = a\nf6(a) = a\nfdel 2 3 4 5\n" +
      longFormula + "\nsave b.dat\n");
  Result r = run("get b.dat\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n 1: f1(a) = a\n 6: f6(a) = a\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(longFormula.substr(0, 75) + "\n" + longFormula.substr(75, 80) + "\n" +
                       longFormula.substr(155) + " --> z=11"),
            std::string::npos)
      << r.out;
}

TEST_F(Batch, DamagedFileGivenToGetChangesNothing) {
  std::ofstream(dir_ / "bad.dat", std::ios::binary) << std::string("\xff\xff\x05\x00", 4) << std::string(42, '\0');
  Result r = run("fix 0\n8\nget bad.dat\nget none.dat\n");
  EXPECT_EQ(r.err,
            "[561:01] Error: workspace file 'bad.dat' is incomplete.\n"
            "[515:01] Error: file not found\n");
  EXPECT_EQ(r.out, report("\n 1: 8 --> 8", "", ""));
}

// Quit's save fails (a folder in the way, a file size limit as on a full
// disk): the program goes on, and the run's status says whether a later
// quit saved after all.
TEST_F(Batch, QuitWhoseSaveFailsKeepsTheProgramRunning) {
  fs::create_directory(dir_ / "calcorra.dat");
  std::ofstream(dir_ / "calcorra.dat" / "keep") << "x";
  Result r = run("fix 0\n4\nquit\n5\nnosave\n6\n");
  EXPECT_EQ(r.err,
            "[510:01] Error: file not found\n"
            "calcorra: quit could not save the workspace to calcorra.dat\n");
  EXPECT_EQ(r.out, report("\n 1: 4 --> 4\n 2: 5 --> 5", "", ""));
  EXPECT_EQ(r.status, 5);
}

TEST_F(Batch, QuitThatSavesAfterAFailedOneEndsWell) {
  // Ten formulas of 17 tokens take some 2600 bytes in the file, more than
  // the 2 blocks (of 512 or 1024 bytes) the shell lets a file have, while
  // their report (810 bytes) and the empty workspace after restart (46)
  // fit.
  std::string formulas;
  for (int i = 1; i <= 10; ++i) formulas += "1+2+3+4+5+6+7+8+9\n";
  before = "trap '' XFSZ; ulimit -f 2; ";
  struct Case {
    const char* after;
    int status;
    bool saved;
  };
  for (const Case& c : {Case{"quit\n", 5, false}, Case{"quit\nrestart\nquit\n", 0, true}}) {
    SCOPED_TRACE(c.after);
    fs::remove(dir_ / "calcorra.dat");
    Result r = run(formulas + c.after);
    EXPECT_TRUE(r.err.starts_with("[510:10] Error: file not found\n")) << r.err;
    EXPECT_EQ(r.err.ends_with("calcorra: quit could not save the workspace to calcorra.dat\n"), !c.saved);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(fs::exists(dir_ / "calcorra.dat"), c.saved);
  }
}

TEST_F(Batch, QuitReplacesAnExistingCalcorraDat) {
  std::ofstream(dir_ / "calcorra.dat") << "an older file";
  Result r = run("quit\n");
  EXPECT_EQ(r.err, "[512:01] Note: the old 'calcorra.dat' is kept as 'calcorra.dat.bak'.\n");
  EXPECT_EQ(readFile(dir_ / "calcorra.dat").size(), 46u);  // the empty workspace: the header alone
  EXPECT_EQ(readFile(dir_ / "calcorra.dat.bak"), "an older file");
}

TEST_F(Batch, NosaveEndsWithoutWriting) {
  Result r = run("fix 0\n4\nnosave\n5\n");
  EXPECT_EQ(r.out, report("\n 1: 4 --> 4", "", ""));
  EXPECT_FALSE(fs::exists(dir_ / "calcorra.dat"));
}

// ---- the report ----

// Lines that make a report of more than 64 KiB, more than a pipe holds:
// 200 formulas and 200 functions of 190 characters.
std::string largeWorkspace() {
  std::string lines;
  for (int i = 1; i <= 200; ++i) {
    lines += "1";
    for (int term = 0; term < 94; ++term) lines += "+1";
    lines += "\nf" + std::to_string(i) + "(a)=a";
    for (int term = 0; term < 90; ++term) lines += "+a";
    lines += "\n";
  }
  return lines;
}

// Standard output that fails, at the report or at a colon word's output:
// said, with a status of its own, and the run ends there (quit never
// comes).  No SIGPIPE ends it unsaid.
TEST_F(Batch, OutputThatCannotBeWrittenIsSaidAndEndsTheRun) {
  ASSERT_GT(run(largeWorkspace()).out.size(), 65536u);
  ReaderlessPipe closedPipe;
  struct Case {
    std::string output, input;
    bool quitRuns;
  };
  const Case cases[] = {
      {"> /dev/full", "x = 1\n", false},
      {">&-", "x = 1\n", false},
      {closedPipe.redirect(1), "x = 1\n", false},
      {closedPipe.redirect(1), "x = 1\n:yank x\nquit\n", false},
      {"> /dev/full", "x = 1\n:yank x\nquit\n", false},
      {"| head -c1 > out.txt", largeWorkspace() + "quit\n", true},  // the reader leaves after one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + c.input.substr(0, 20));
    standardOutput = c.output;
    Result r = run(c.input);
    EXPECT_EQ(r.err, "calcorra: the report could not be written to standard output\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(fs::exists(dir_ / "calcorra.dat"), c.quitRuns);
    fs::remove(dir_ / "calcorra.dat");
  }
}

// Messages that cannot be written end the run as well: an endless input
// of faulty lines would otherwise run for ever.
TEST_F(Batch, MessagesThatCannotBeWrittenEndTheRun) {
  ReaderlessPipe closedPipe;
  standardError = closedPipe.redirect(2);
  Result r = run("#\nquit\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "calcorra.dat"));
}

// An input that cannot be read is not an empty one.
TEST_F(Batch, InputThatCannotBeReadIsSaidWithAStatusOfItsOwn) {
  struct Case {
    const char* input;
    const char* reason;
  };
  for (const Case& c : {Case{"< .", "Is a directory"}, Case{"<&-", "Bad file descriptor"}}) {
    SCOPED_TRACE(c.input);
    standardInput = c.input;
    Result r = run("");
    EXPECT_EQ(r.err, std::string("calcorra: standard input could not be read: ") + c.reason + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 4);
  }
}

// SIGTERM while the program waits for a line, with calcorra.save a folder:
// the status is the signal's, and standard error says the save failed.
TEST_F(Batch, TerminationWhoseSaveFailsSaysSo) {
  fs::create_directory(dir_ / "calcorra.save");
  std::ofstream(dir_ / "calcorra.save" / "keep") << "x";
  // The input stays open after its lines, so the program waits for the next
  // one; the signal comes once it has answered :yank.
  std::string command = "exec 2> /dev/null; cd '" + dir_.string() + "' || exit; mkfifo lines; "
      "{ echo 'x = 2'; echo ':yank x'; exec sleep 60; } > lines & writer=$!; '" CALCORRA_BINARY "' --batch 0 "
      "< lines > out.txt 2> err.txt & program=$!; "
      "until [ -s out.txt ]; do sleep 0.01; done; kill -TERM $program; wait $program; echo $? > status.txt; "
      "kill $writer";
  std::system(command.c_str());
  Result r{readFile(dir_ / "out.txt"), readFile(dir_ / "err.txt"), std::stoi(readFile(dir_ / "status.txt"))};
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "calcorra: received SIGTERM; the workspace could not be saved to calcorra.save\n");
  EXPECT_EQ(r.status, 143);
}

// ---- the command line ----

TEST_F(Batch, HelpVersionAndUsageErrors) {
  for (const char* option : {"--help", "-h"}) {
    Result help = run("", {"--batch", option});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: calcorra [ARG]\n")) << option << "\n" << help.out;
    for (const char* word : {"--batch", "CALCORRA_HEAP_KB", "CALCORRA_PRINTER", "CALCORRA_GRAPH_PNG",
                             "CALCORRA_ADAPTER", "calcorra.dat", "calcorra.hlp", "does not carry over"})
      EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  for (const char* option : {"--version", "-V"}) {
    Result version = run("", {option});
    EXPECT_EQ(version.out, "calcorra 2.10\n") << option;
    EXPECT_EQ(version.status, 0);
  }
  Result unknownOption = run("", {"--batch", "--colour"});
  EXPECT_EQ(unknownOption.status, 2);
  EXPECT_EQ(unknownOption.err, "calcorra: unknown option '--colour'\nTry 'calcorra --help'.\n");
  EXPECT_EQ(unknownOption.out, "");
  Result tooMany = run("", {"--batch", "a.dat", "b.dat"});
  EXPECT_EQ(tooMany.status, 2);
  EXPECT_EQ(tooMany.err, "calcorra: too many arguments at 'b.dat'\nTry 'calcorra --help'.\n");
}

TEST_F(Batch, EnvironmentValuesNotUnderstoodAreNamedWithTheDefaultUsed) {
  environment = "CALCORRA_HEAP_KB=64k CALCORRA_ADAPTER=svga";
  Result r = run("");
  EXPECT_EQ(r.err,
            "calcorra: CALCORRA_HEAP_KB='64k' is not a number of kilobytes from 1 to 2097152; using 2048\n"
            "calcorra: CALCORRA_ADAPTER='svga' is not an adapter (see calcorra --help); using vga\n");
  EXPECT_EQ(r.out, kEmptyReport);
  EXPECT_EQ(r.status, 0);
}

// ---- graphs ----

TEST_F(Batch, GraphTakesItsKeysFromTheInputLinesAndWritesEachFrame) {
  environment = "CALCORRA_GRAPH_PNG=g.png";
  // Message 15 takes no line; then the graph waits: "z" zooms in and the
  // empty line (Enter) leaves; "after" is a formula again.
  Result r = run("f(x)=x\ngraph 1 -1 1\nz\n\nafter\n");
  EXPECT_EQ(r.err, "[015:01] Next screen: press Z or z to zoom, <enter> to exit.\n");
  EXPECT_TRUE(fs::exists(dir_ / "g-001.png"));  // the start screen
  EXPECT_TRUE(fs::exists(dir_ / "g-002.png"));  // the graph
  EXPECT_TRUE(fs::exists(dir_ / "g-003.png"));  // zoomed in
  EXPECT_FALSE(fs::exists(dir_ / "g-004.png"));
  EXPECT_NE(r.out.find("\n 1: after --> after"), std::string::npos);
}

// ---- plain-text workspaces ----

// What :write writes is what batch mode reads: the sessions of these tests,
// written out and typed in again by batch mode and by :read, give the same
// report, and the same file where they were typed in the writer's order.
TEST_F(Batch, APlainTextWorkspaceIsWhatBatchModeReads) {
  struct Case {
    const char* session;
    bool writersOrder;  // settings, functions, assignments, formulas
  };
  const Case cases[] = {
      {"x = 3\ny = 2*x\n", true},
      {"fix 0\nf(x) = x\nf(x) = 2*x\ny\nf(x) = 3*x\nn\nf(x) = 4*x\nyes\nf(3)\nf(x) = 5*x\nn\n", true},
      {"clrformf5\nclrformb 6\nclrboard\n", true},
      {"fix 0\n10\n20\n30\n40\n50\n60\n70\ndel 2-4 7\ndel 4-2\ndel 99\ndel\n", false},
      {"fix 0\ng(a) = a\nh(a) = a\nk(a) = a\nk(2)\nfdel 3\nfdel 5\nfdel 2\n"
       "a = 1\nb = 2\nc = b+1\nerase a b zz\nerase\nclear c b\n",
       false},
      {"fix 0\n quit\nerased = 5\nclearly\n7\n", false},
      {"fix 0\nf1(a) = a\nf2(a) = a\nf6(a) = a\nfdel 2\nf6(1)\ny = x\nx = 5\n", false},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "plain.txt");
    Result typed = run(std::string(c.session) + ":write plain.txt\nsave typed.dat\n");
    std::string plain = readFile(dir_ / "plain.txt");
    Result read = run(":read plain.txt\nsave read.dat\n");
    Result batch = run(plain + "save batch.dat\n");
    EXPECT_EQ(read.out, typed.out) << c.session << plain;
    EXPECT_EQ(batch.out, typed.out) << c.session << plain;
    EXPECT_EQ(readFile(dir_ / "batch.dat"), readFile(dir_ / "read.dat")) << c.session << plain;
    if (c.writersOrder) {
      EXPECT_EQ(readFile(dir_ / "read.dat"), readFile(dir_ / "typed.dat")) << c.session << plain;
    }
  }
}

// The trace keys of :plot's graph are the lines "<" and ">" and a line
// that begins with a Tab; each redraws the cursor on a frame of its own.
TEST_F(Batch, PlotTraceKeysAreLinesAndEachWritesAFrame) {
  environment = "CALCORRA_GRAPH_PNG=g.png";
  Result r = run(":plot x; -x -1 1\n>\n\t\n<\n\nafter\n");
  EXPECT_EQ(r.err, "[015:01] Next screen: press Z or z to zoom, <enter> to exit.\n");
  EXPECT_TRUE(fs::exists(dir_ / "g-005.png"));  // start screen, graph, and one for each key
  EXPECT_FALSE(fs::exists(dir_ / "g-006.png"));
  EXPECT_NE(r.out.find("\n 1: after --> after"), std::string::npos);
}

// Batch mode never runs modern mode: with --modern, with the configuration
// key and after :modern on, the same lines write the same report, messages
// and file, and quit saves calcorra.dat though another file was loaded.
TEST_F(Batch, ModernModeChangesNothingThatBatchModeWrites) {
  const std::string lines =
      "monthly_payment = 1\nmonthly_paymentB = 2\n3 4\n2x\nsin 30\nheron(3,4)\nf(a) = a*2   \n"
      "f(3)\n:hist\nfix 3\nquit\n";
  std::ofstream(dir_ / "other.dat") << "";  // the file this run opens; it does not load
  auto runWith = [&](const std::vector<std::string>& arguments, const std::string& config) {
    fs::remove(dir_ / "calcorra.dat");
    fs::create_directories(dir_ / "config/calcorra");
    std::ofstream(dir_ / "config/calcorra/config") << config;
    environment = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "'";
    Result result = run(lines, arguments);
    return std::pair{result, readFile(dir_ / "calcorra.dat")};
  };
  auto [plain, plainFile] = runWith({"--batch", "other.dat"}, "");
  ASSERT_NE(plainFile, "");
  for (const auto& [arguments, config] :
       {std::pair<std::vector<std::string>, std::string>{{"--batch", "--modern", "other.dat"}, ""},
        {{"--batch", "other.dat"}, "modern = on\n"}}) {
    auto [modern, modernFile] = runWith(arguments, config);
    EXPECT_EQ(modern.out, plain.out) << config;
    EXPECT_EQ(modern.err, plain.err) << config;
    EXPECT_EQ(modern.status, plain.status) << config;
    EXPECT_EQ(modernFile, plainFile) << config;
  }
  // :modern on and :modern off differ in their own message and history line alone.
  auto switchedRun = [&](const std::string& word) {
    fs::remove(dir_ / "calcorra.dat");
    Result result = run(":modern " + word + "\n" + lines, {"--batch", "other.dat"});
    return std::pair{result, readFile(dir_ / "calcorra.dat")};
  };
  auto [offRun, offFile] = switchedRun("off");
  auto [onRun, onFile] = switchedRun("on");
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  EXPECT_EQ(replaced(onRun.out, ":modern on", ":modern off"), offRun.out);
  EXPECT_EQ(replaced(onRun.err, "Modern mode is on.", "Modern mode is off."), offRun.err);
  EXPECT_EQ(onFile, offFile);
}

}  // namespace
