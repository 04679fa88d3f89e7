// The colon words in the real program: batch mode, whose lists and values
// go to standard output, and the full-screen program under tmux.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <set>

#include "support/screen_tmux.h"

namespace calcorra::testing {
namespace {

namespace fs = std::filesystem;

struct Output {
  std::string out, err;
  std::set<std::string> pngFiles;  // the PNG files it left in its folder
};

// Runs "calcorra --batch 0" in a folder of its own with "input" and the
// variable settings "environment" ("A=1 B=2"); the report that ends
// standard output is cut off.
Output runBatch(const std::string& input, const std::string& environment = "") {
  char folder[] = "/tmp/calcorra-colon-XXXXXX";
  fs::path dir = mkdtemp(folder);
  writeFile(dir / "input.txt", input);
  runCommand("cd " + shellQuoted(dir.string()) + " && " + environment + " " + shellQuoted(CALCORRA_BINARY) +
             " --batch 0 < input.txt > out.txt 2> err.txt");
  Output output{readFile(dir / "out.txt"), readFile(dir / "err.txt"), {}};
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") output.pngFiles.insert(entry.path().filename().string());
  output.out.resize(std::min(output.out.size(), output.out.find("                          Calcorra Analysis")));
  fs::remove_all(dir);
  return output;
}

// The trace of l({4, 0}) with one step allowed.
#define WHY_TRACE                                  \
  "l(x) = 4 from x = 0\n"                          \
  "solvedif 1e-10, iterations 1\n"                 \
  "\n"                                             \
  "   1  x = 0                        f(x) = 0\n"  \
  "      f'(x) = 2                    step = 2\n"  \
  "\n"                                             \
  "Iteration limit reached at x = 2\n"

TEST(ColonBatch, EveryWordAndItsRefusals) {
  struct Case {
    const char* input;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {"x = 0.1+0.2\n:yank x\n:yank #1\n", "0.30000000000000004\n0.30000000000000004\n", ""},
      {":yank\n:yank q\n:yank #1\n", "",
       "[604:01] Usage: :yank NAME or :yank #N\n[605:01] No action: 'q' not found.\n"
       "[605:01] No action: '#1' not found.\n"},
      {"a = 1+0\na = 2+0\n:undo\n:yank a\n:redo\n:yank a\n:undo\n:undo\n:undo\n:redo 1\n", "1\n2\n",
       "[601:01] Nothing to undo.\n[604:01] Usage: :redo takes no argument\n"},  // as before a = 1+0
      {"x = 1+1\n#\n:hist\n:hist 1\n:hist 7\n", "History\n   1  x = 1+1\n   2  #\n   3  :hist\n",
       "[160:01] Input error: unknown symbol(s).\n[603:01] No line '7' in the history.\n"},
      {"y = x^2\n:deps x\n", "Dependencies of x\nVariable x: unknown\nDefined by:\n  none\nRead by:\n  #1  y = x^2\n"
       "Changes with it: y\n", ""},
      {":export\n:export no/such/folder.csv\n", "", "[604:01] Usage: :export FILE\n[510:01] Error: file not found\n"},
      // One step from 0 with the difference h: 4 * h / (2 * h) is exactly 2.
      {":why\niterations 1\nl(x) = 2*x\nl({4, 0})\n3+4\n:why\n:why #1\n:why #2\n:why #3\n:why x\n",
       "Trace of the last solve\n" WHY_TRACE "Trace of the solve in formula 1\n" WHY_TRACE,
       "[608:01] No solve to trace.\n[150:01] Iteration limit reached for 'l'.\n"
       "[609:02] No action: '#2' makes no solve.\n[605:02] No action: '#3' not found.\n"
       "[604:02] Usage: :why or :why #N\n"},
      {":print\n", "                          Calcorra Analysis", ""},  // the report, then the one at the end
      {":\n:undox\n", "",
       "[600:01] Unknown ':'; known: undo redo hist deps yank why export help functions settings print plot table write read edit modern\n"
       "[600:01] Unknown ':undox'; known: undo redo hist deps yank why export help functions settings print plot table write read edit modern\n"},
      {"x = 2\ny = x^2\n:table x 1 3 1\n:table x 1 3 0\n:table\n",
       "x from 1 to 3 step 1\nx  #1\n1  y=1.00000000000000\n2  y=4.00000000000000\n3  y=9.00000000000000\n",
       "[628:01] No action: :table's STEP is 0.\n[604:01] Usage: :table NAME FROM TO STEP [#N ...]\n"},
      // A line read from a file shows its messages on standard error; its
      // prompt takes the file's next line, here none.
      {"f(x) = 1\n:write w.txt\n:read w.txt\n:edit\n:write\n:read nothing.txt\n", "",
       "[190:01] Function 'f' exists.  Replace (y or n)?\n[621:01] No action: :edit needs the full screen.\n"
       "[604:01] Usage: :write FILE\n[515:01] Error: file not found\n"},
      {":functions x\n:settings 1\n", "",
       "[604:01] Usage: :functions takes no argument\n[604:01] Usage: :settings takes no argument\n"},
      {":modern\n:modern on\n:modern\n:modern off\n:modern x\n", "",
       "[650:01] Modern mode is off.\n[650:01] Modern mode is on.\n[650:01] Modern mode is on.\n"
       "[650:01] Modern mode is off.\n[604:01] Usage: :modern, :modern on or :modern off\n"},
      {":plot x*w 0 1\n:plot x^2\n", "",
       "[610:01] No action: 'w' is not x or a known variable.\n"
       "[604:01] Usage: :plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]\n"},
  };
  for (const Case& c : cases) {
    Output output = runBatch(c.input);
    EXPECT_EQ(output.out, std::string(c.out).substr(0, std::string(c.out).find("                          Calcorra")))
        << c.input;
    EXPECT_EQ(output.err, c.err) << c.input;
  }
}

// A :plot takes its keys from the input lines as a graph does, and writes
// as many frames: the start screen, the graph, the zoomed graph; the line
// after its Enter is a line again.
TEST(ColonBatch, PlotWritesFramesAndTakesKeysAsGraphDoes) {
  Output output = runBatch("v = 3\n:plot v*x^2 -2 2\nz\n\n:yank v\n", "CALCORRA_GRAPH_PNG=g.png");
  EXPECT_EQ(output.err, "[015:01] Next screen: press Z or z to zoom, <enter> to exit.\n");
  EXPECT_EQ(output.pngFiles, (std::set<std::string>{"g-001.png", "g-002.png", "g-003.png"}));
  EXPECT_EQ(output.out, "3\n");
}

TEST(ColonBatch, HelpPrintsTheHelpFile) {
  Output output = runBatch(":help\n");
  EXPECT_TRUE(output.out.starts_with("CALCORRA HELP")) << output.out.substr(0, 200);
  EXPECT_NE(output.out.find("COLON WORDS"), std::string::npos);
  EXPECT_EQ(output.err, "");
}

// :functions and :settings print the lines of the F2 and F3 screens.
TEST(ColonBatch, FunctionsAndSettingsPrintTheirScreensLines) {
  Output output = runBatch("fix 2\n:functions\n:settings\n");
  EXPECT_TRUE(output.out.starts_with("PI = 3.14159265358979323846\nlog(x), x>0\n")) << output.out;
  EXPECT_NE(output.out.find("\nint(x)\nSTATUS: Calcorra options & their (commands):\n"
                            "  Numeric Format (fix or sci): FIXED, 2 decimals\n"),
            std::string::npos)
      << output.out;
  EXPECT_TRUE(output.out.ends_with("  Boarder color (clrboard) = 15\n")) << output.out;
  EXPECT_EQ(output.err, "");
}

// Inside tmux :yank makes a tmux buffer, with tmux's default settings,
// which keep what OSC 52 sends from making one; --no-title starts on the
// main screen at once.
TEST(ColonScreen, YankMakesATmuxBuffer) {
  // The program runs with a clean environment: TMUX names the server of
  // the screen, whose socket lies in the folder that "prepare" is given
  // before the environment is read.
  std::vector<std::string> environment;
  TmuxScreen screen("--no-title 0", 80, 25, environment, [&](const fs::path& folder) {
    environment.push_back("TMUX=" + (folder / "tmux.socket").string() + ",0,0");
  });
  ASSERT_TRUE(screen.waitFor("??:"));
  screen.settle();
  std::vector<std::string> empty = screen.lines();
  screen.enter("x = 0.1+0.2");
  screen.enter(":yank x");
  EXPECT_TRUE(screen.shows(24, 1, "[607:01] Copied x to the tmux buffer. <Press any key>"));
  EXPECT_EQ(screen.tmux("show-buffer"), "0.30000000000000004");
  screen.keys({"Enter"});
  screen.enter(":undo");
  EXPECT_EQ(screen.lines(), empty);
  screen.enter(":hist");
  EXPECT_TRUE(screen.shows(0, 4, "History"));
  EXPECT_TRUE(screen.shows(3, 3, "   3  :undo"));
}

// The table of :table in a list screen over the panes, a row a value; a
// key closes it and nothing of the workspace has changed.
TEST(ColonScreen, TableShowsItsRowsInAListScreen) {
  TmuxScreen screen("--no-title 0");
  ASSERT_TRUE(screen.waitFor("??:"));
  for (const char* line : {"y = 2*x", "x^2 + 1", "x = 3"}) screen.enter(line);
  std::vector<std::string> before = screen.lines();
  screen.enter(":table x 0 2 0.5");
  EXPECT_TRUE(screen.shows(0, 4, "x from 0 to 2 step 0.5"));
  EXPECT_TRUE(screen.shows(1, 3, "x    #1                   #2"));
  EXPECT_TRUE(screen.shows(2, 3, "0    y=0.000000000000000  1.00000000000000"));
  EXPECT_TRUE(screen.shows(6, 3, "2    y=4.00000000000000   5.00000000000000"));
  EXPECT_TRUE(screen.shows(21, 32, "<Press any key>"));
  screen.keys({"Enter"});
  screen.settle();
  EXPECT_EQ(screen.lines(), before);
}

// :edit lends the terminal to $VISUAL with the plain text, and reads what
// it left into a fresh workspace; :undo gives the one before back.  A
// file read with a faulty line lists its message with the line.
TEST(ColonScreen, EditReadsWhatTheEditorLeft) {
  TmuxScreen screen("--no-title 0", 80, 25, {"VISUAL=sed -i s/3/4/"});
  ASSERT_TRUE(screen.waitFor("??:"));
  for (const char* line : {"fix 2", "x = 3", "y = 2*x"}) screen.enter(line);
  std::vector<std::string> before = screen.lines();
  screen.enter(":edit");
  EXPECT_TRUE(screen.shows(22, 1, " 1\u25ba y = 2*x --> y=8.00"));
  screen.enter(":undo");
  EXPECT_EQ(screen.lines(), before);
  writeFile(screen.directory() / "lines.txt", "a = 1\n(\n");
  screen.enter(":read lines.txt");
  EXPECT_TRUE(screen.shows(0, 4, "Messages of the lines of lines.txt"));
  EXPECT_TRUE(screen.shows(1, 3, "line 2: [170:01] Input error: unbalanced parentheses."));
}

}  // namespace
}  // namespace calcorra::testing
