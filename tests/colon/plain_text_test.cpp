// Plain-text workspaces: what :write writes for each kind of line, and that
// :read into an empty workspace gives the workspace back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "colon_session.h"
#include "io/report.h"
#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string reportOf(const ColonSession& s) {
  std::ostringstream report;
  printReport(s.ws, s.settings, report);
  return report.str();
}

// A session with "lines" typed as batch mode types them: "y" answers the
// replace question.
std::unique_ptr<ColonSession> typedAsBatchTypesThem(const std::vector<std::string>& lines) {
  auto s = newSession();
  for (const std::string& line : lines) {
    if (line == "y") continue;
    s->ui.keys.push_back('y');
    s->enter(line);
  }
  return s;
}

class PlainText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-plain-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The plain text of the workspace that "lines" make.
  std::string written(const std::vector<std::string>& lines) {
    auto s = typedAsBatchTypesThem(lines);
    s->enter(":write " + file());
    return readFile(file());
  }
  // A fresh session that has read "text".
  std::unique_ptr<ColonSession> readBack(const std::string& text) {
    writeFile(file(), text);
    auto s = newSession();
    s->enter(":read " + file());
    return s;
  }
  std::string file() const { return (dir_ / "workspace.txt").string(); }
  fs::path dir_;
};

// Each kind of line, typed in the order the writer writes (settings,
// functions, assignments, formulas): the plain text is those lines, and
// reading it into an empty workspace gives the same workspace file.
TEST_F(PlainText, AWorkspaceTypedInTheWritersOrderComesBackByteForByte) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fix 4", "solvedif 0.001", "graphon 18", "graphoff 3", "iterations 7", "clrformf 99", "clrboard -1"},
      {"sci 3", "x = 2", "x/3"},  // constants and assignment formulas keep the format they were entered in
      {"sci -20"},                // beyond sci's clamp
      {"fix -20"},                // beyond fix's
      {"solvedif 1e-10"},         // the nearest double to 1e-10, one above the initial value
      {"f() = 4", "g(a,b) = a*b + f()", "h(x) =", "g(2, 3)"},
      {"f(x) =", "f(x) = f(x-1) + 1", "y"},  // a function that calls itself, replaced as "y" says
      {"x = 3", "y = 0.30000000000000004", "z = 1e999", "q = 1e+20"},
      {"k = -2", "x = (5)", "3 = u + 1", "w = 1/0", "2*PI", "y = 2*x + k", "x + q"},
      {"a = b + 1", "b = a + 1", "x = x + 1"},  // never derived
      {"f(x) = x^2", "x = 1.5", "y = f({2, x})", "sin(x)/f(x)"},
  };
  for (const std::vector<std::string>& lines : cases) {
    auto typed = typedAsBatchTypesThem(lines);
    for (const RecordedMessage& message : typed->ui.messages)
      EXPECT_EQ(message.number, 190) << joined(lines) << message.text;  // the fixture's lines are all taken
    std::string text = written(lines);
    EXPECT_EQ(text, joined(lines));
    EXPECT_EQ(readBack(text)->fileBytes(), typed->fileBytes()) << text;
  }
}

// Workspaces typed in other orders, some with commands between: the same
// report after the round trip (the variables in their order, each value
// as it was), though not always the same bytes (marks, forgotten values).
TEST_F(PlainText, AWorkspaceTypedInAnyOrderComesBackWithTheSameReport) {
  const std::vector<std::vector<std::string>> cases = {
      {" y = 2*x + 1", "x = 3", "f(x) = x^2", "f({2, 1})"},  // the line sessions of the fuzz corpus
      {" m(a,b)=a*b", "m({1,2},{3,4})", "sin({1,2})", "g(x)=1/(x-x)", "g(2)+1", "(-8)^(1/3)"},
      {"x = 3", "y = 2*x", "#"},  // batch mode's first golden session
      {"y = 2*x", "x = 3", "clear x"},
      {"a = 3", "y = a - 10", "del 1"},     // y keeps a negative value that no formula gives
      {"x = -5", "x = 7"},                  // an assignment formula, then another value
      {"x = -5", "clear x", "z = 1"},       // ... and no value
      {"y = quitx + del + u", "del 1", "u = 2"},  // lines that would be commands
      {"a = 1", "b = 2", "erase", "c = b", "fix 2"},
  };
  for (const std::vector<std::string>& lines : cases) {
    auto typed = typedAsBatchTypesThem(lines);
    auto read = readBack(written(lines));
    EXPECT_EQ(reportOf(*read), reportOf(*typed)) << joined(lines) << written(lines);
  }
}

// The lines that the writer makes where typing alone would not rebuild the
// workspace.
TEST_F(PlainText, LinesMadeForWhatTypingCannotGive) {
  struct Case {
    std::vector<std::string> lines;
    const char* text;
  };
  const Case cases[] = {
      // A negative value is two tokens: its line stays as a formula until del.
      {{"a = 3", "y = a - 10", "del 1"}, "a = 3\ny = -7\ndel 1\n"},
      // x first, as it was: unknown, and no formula of its own before y's.
      {{"x = 3", "y = 2*x", "clear x"}, "x = 0\nclear x\ny = 2*x\n"},
      // A blank keeps the assignments from being taken as commands.
      {{"y = quitx + del", "del 1"}, "y = 0\nclear y\n quitx = 0\nclear quitx\n del = 0\nclear del\n"},
      // The assignment formula would leave -5, then nothing.
      {{"x = -5", "x = 7"}, "x = -5\nx = 7\n"},
      {{"x = -5", "clear x"}, "x = -5\nclear x\n"},
      // Stand-ins hold the free slots 1 and 2 until fdel, so that c stays function 3.
      {{"a(n) = n", "b(n) = n", "c(n) = n", "fdel 1 2"}, "_1() =\n_2() =\nc(n) = n\nfdel 1 2\n"},
      // f, in slot 1, calls h in slot 2.
      {{"a(n) = n", "h(n) = 2*n", "fdel 1", "f(n) = h(n)"}, "f(n) =\nh(n) = 2*n\nf(n) = h(n)\ny\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.lines), c.text) << joined(c.lines);
}

// A comment stays with the line below it through del, fix and undo; one
// after the last line stays at the end; blank lines do not part them.
TEST_F(PlainText, CommentsStayAboveTheirLines) {
  auto s = readBack("# the rate\nr = 0.05\n1/3\n# the growth\n\ny = 100*(1+r)^2\n# the end\n");
  EXPECT_EQ(s->host.shown, std::vector<std::string>{});
  s->enterLines({"del 1", "fix 2", "z = y", ":undo"});
  s->enter(":write " + file());
  EXPECT_EQ(readFile(file()), "fix 2\n# the rate\nr = 0.05\n# the growth\ny = 100*(1+r)^2\n# the end\n");
  EXPECT_TRUE(s->ui.messages.empty());
}

// A read is one line's change; its messages come in one list, each with
// its line; a prompt takes the next line as its key; quit ends the read,
// not the program.
TEST_F(PlainText, AReadIsOneUndoStepAndGathersItsMessages) {
  auto s = newSession();
  s->enterLines({"f(x) = x", "a = 1"});
  std::string before = s->fileBytes();
  writeFile(file(), "b = 2\n#\n(\nf(x) = 2*x\nn\nc = 3\nnosave\nd = 4\n");
  s->enter(":read " + file());
  ASSERT_EQ(s->host.shown.size(), 1u);
  EXPECT_EQ(s->host.shown[0], "Messages of the lines of " + file() +
                                  "\n3 [170:01] Input error: unbalanced parentheses."
                                  "\n4 [190:01] Function 'f' exists.  Replace (y or n)?");
  EXPECT_TRUE(s->ui.messages.empty());
  EXPECT_FALSE(s->shell.exitRequested);
  EXPECT_EQ(s->ws.functions[0].sourceText, "f(x) = x");  // "n" declined
  EXPECT_TRUE(findVariable(s->ws, "c").has_value());
  EXPECT_FALSE(findVariable(s->ws, "d").has_value());
  s->enter(":undo");
  EXPECT_EQ(s->fileBytes(), before);
}

TEST_F(PlainText, FilesThatCannotBeReadOrWritten) {
  auto s = newSession();
  s->enter(":read " + (dir_ / "missing.txt").string());
  s->enter(":write " + (dir_ / "no" / "folder.txt").string());
  writeFile(file(), std::string(1024 * 1024 + 1, ' '));
  s->enter(":read " + file());
  s->enter(":edit");  // a host without a terminal to lend
  EXPECT_EQ(s->ui.numbers(), (std::vector<int>{515, 510, 620, 621}));
  EXPECT_EQ(s->ui.messages[2].text, "Error: '" + file() + "' is over 1024 KB; not read.");
}

}  // namespace
}  // namespace calcorra::testing
