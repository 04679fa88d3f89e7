// The command words: recognition, arguments, effects and refusals, on
// workspaces filled directly through the tables.
#include "session/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "colon/screen_effects.h"
#include "formula/settings.h"
#include "formula/workspace.h"
#include "graph/plotter.h"
#include "io/workspace_file.h"
#include "session/shell_state.h"
#include "support/recording_ui.h"

namespace calcorra {
namespace {

namespace fs = std::filesystem;

// Records the screen effects, and with the graphs the messages shown before.
class RecordingScreen : public ScreenEffects {
 public:
  // Keeps only a reference, so the UserInterface passed in must outlive this object.
  explicit RecordingScreen(const UserInterface& ui) : ui_(ui) {}
  int framesDrawn = 0, functionFramesDeleted = 0, variableFramesDeleted = 0;
  std::vector<GraphRequest> graphs;
  uint64_t messagesBeforeGraph = 0;
  void drawFrame() override { ++framesDrawn; }
  void deleteFunctionFrame() override { ++functionFramesDeleted; }
  void deleteVariableFrame() override { ++variableFramesDeleted; }
  // Copies each request for later comparison but overwrites the message count, so after several
  // graphs only the count seen by the last one remains.
  void showGraph(Workspace& /*ws*/, const GraphRequest& graph) override {
    graphs.push_back(graph);
    messagesBeforeGraph = ui_.messagesShown();
  }

 private:
  const UserInterface& ui_;
};

// Token slots count from 0 while the command words count from 1: callToken(2) stands for what a
// user calls function 3.
Token variableToken(int16_t slot) { return Token::makeIndexed(kind::variable, slot); }
Token callToken(int16_t slot) { return Token::makeIndexed(kind::call, slot); }

// Each test gets a fresh workspace, settings, UI, screen and shell. The helpers below fill the
// tables without going through any command, so a failure points at runCommand rather than at the
// entry of formulas.
class Commands : public ::testing::Test {
 protected:
  Workspace ws{1 << 20};
  Settings settings;
  testing::RecordingUi ui;
  // Bound to ui, so it has to be declared after it: members are constructed in declaration order.
  RecordingScreen screen{ui};
  ShellState shell;

  // Runs "line" as the main loop does: stepStatus ready first.
  bool run(std::string_view line) {
    // Without this reset a lineFilled or failed status from an earlier line would leak into the
    // next check of stepStatus.
    ws.stepStatus = StepStatus::ready;
    shell.loop.inputLine = line;
    return runCommand(ws, settings, ui, screen, shell);
  }

  // Appends a formula. lastFormula is the index of the last one, -1 when there is none, so the
  // first call fills slot 0, which the commands call formula 1. A failed ASSERT here leaves only
  // the helper; the test itself goes on.
  void addFormula(std::string_view source, std::vector<Token> tokens = {}, int16_t dependentVar = -1,
                  int16_t varRefs = kConstantFormula) {
    Formula& formula = ws.formulas[++ws.lastFormula];
    formula.inUse = 1;
    formula.dependentVar = dependentVar;
    formula.varRefs = varRefs;
    ASSERT_TRUE(takeText(ws, formula.sourceText, source));
    ASSERT_TRUE(takeTokens(ws, formula.tokens, tokens.data(), int(tokens.size())));
  }
  // Fills exactly the slot asked for, so gaps are possible and functionCount is a count, not the
  // highest index. The source text is "name(x) = x" whatever the body holds; the tests look at the
  // body tokens for calls and at the text for fcopy.
  void addFunction(int slot, std::string_view name, int16_t parameters, std::vector<Token> body = {}) {
    CustomFunction& function = ws.functions[slot];
    function.name = name;
    function.parameterCount = parameters;
    ASSERT_TRUE(takeTokens(ws, function.body, body.data(), int(body.size())));
    ASSERT_TRUE(takeText(ws, function.sourceText, std::string(name) + "(x) = x"));
    ++ws.functionCount;
  }
  // Returns the slot of the new variable. Tests that write slot numbers out, such as
  // variableToken(3), rely on a fresh workspace handing out 0, 1, 2 and so on in order of
  // creation.
  int16_t addVariable(std::string_view name, bool known = true, double value = 1.0) {
    int16_t slot = *createVariable(ws, name);
    ws.variables[slot].known = known;
    ws.variables[slot].value = value;
    return slot;
  }
  // Lists the sources in table order up to and including lastFormula, which shows both what was
  // deleted and how the rest moved up. With lastFormula at -1 the list is empty.
  std::vector<std::string> formulaSources() const {
    std::vector<std::string> sources;
    for (int slot = 0; slot <= ws.lastFormula; ++slot) sources.push_back(ws.formulas[slot].sourceText);
    return sources;
  }
};

// Both words also begin with "graph", so the empty graph list shows that neither was taken for a
// graph request.
TEST_F(Commands, GraphonAndGraphoffAreNotTakenForEachOther) {
  run("graphoff 5");
  run("graphon 18");
  EXPECT_EQ(settings.graphoff, 5);
  EXPECT_EQ(settings.graphon, 18);
  EXPECT_TRUE(screen.graphs.empty());
  EXPECT_TRUE(ui.messages.empty());
}

// ---- del ----

TEST_F(Commands, DelTakesRangesAndNumbersAsNumberedBefore) {
  // If removing 2-4 renumbered the formulas before 7 was looked up, old formula 7 would be number
  // 4 by then and "f7" would survive.
  for (int number = 1; number <= 7; ++number) addFormula("f" + std::to_string(number), {Token::makeNumber(number)});
  EXPECT_TRUE(run("del 2-4 7"));
  EXPECT_EQ(formulaSources(), (std::vector<std::string>{"f1", "f5", "f6"}));
  EXPECT_EQ(ws.lastFormula, 2);
  EXPECT_EQ(shell.loop.formulaBottom, 2);
  // Three formulas left, each a 3-byte text and one 12-byte token.
  EXPECT_EQ(ws.memory.inUse, 3 * (3 + 12));
  // The survivors moved down to slots 0 to 2. Slot 3, which held "f4", must be wiped and not keep
  // a stale copy.
  EXPECT_FALSE(ws.formulas[3].inUse);
  EXPECT_TRUE(ws.formulas[3].sourceText.empty());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Commands, DelArgumentsThatNameNoFormulaChangeNothing) {
  // With three formulas, "del 4-99999" starts just past the end and "del 4-2" runs backwards. Each
  // line still counts as a recognised command and is ignored without a message.
  for (int number = 1; number <= 3; ++number) addFormula("f" + std::to_string(number));
  // 65537 and 65538 would wrap to 1 and 2 as 16-bit numbers.
  for (const char* line : {"del 4-2", "del 99", "del 0", "del -3", "del x", "del ,,", "del 4-99999", "del -5--1",
                           "del 65537", "del 65537-65538", "del 99999999999999999999"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(run(line));
    EXPECT_EQ(formulaSources(), (std::vector<std::string>{"f1", "f2", "f3"}));
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Commands, DelClampsHugeRangesToTheTable) {
  for (int number = 1; number <= 4; ++number) addFormula("f" + std::to_string(number));
  // Formula 3 is named twice but goes once; a second deletion after renumbering would have taken
  // "f4" too.
  run("del 3,3,2-2");
  EXPECT_EQ(formulaSources(), (std::vector<std::string>{"f1", "f4"}));
  // Read as the range from -4 to 30000, of which only the two remaining formulas exist. The
  // leading minus belongs to the number and the second one separates the bounds.
  run("del -4-30000");
  EXPECT_EQ(ws.lastFormula, -1);
  EXPECT_EQ(shell.loop.formulaBottom, -1);
  EXPECT_EQ(ws.memory.inUse, 0);
}

// ---- copy, fcopy ----

TEST_F(Commands, CopyFillsTheInputLineOrEmptiesIt) {
  addFormula("a = 1");
  addFormula("b = 2");
  // Slot 4 is function number 5, so "fcopy 5" finds it and "fcopy 4" does not.
  addFunction(4, "g", 1);
  struct Case {
    const char* line;
    const char* input;
  };
  const Case cases[] = {{"copy 2", "b = 2"}, {"copy 3", ""}, {"copy 0", ""}, {"copy x", ""}, {"copy 65538", ""},
                        {"fcopy 5", "g(x) = x"}, {"fcopy 4", ""}, {"fcopy 201", ""}, {"fcopy -5", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    shell.loop.inputLine = "old";
    EXPECT_TRUE(run(c.line));
    EXPECT_EQ(shell.loop.inputLine, c.input);
    // The status is lineFilled even when nothing was found and the line ends up empty.
    EXPECT_EQ(ws.stepStatus, StepStatus::lineFilled);
  }
}

// ---- fdel ----

TEST_F(Commands, FdelRefusesFunctionsStillCalled) {
  // Function 2 calls function 3; function 4 calls itself; formula 1 calls function 5.
  addFunction(1, "two", 1, {callToken(2), Token::makeOperator('('), Token::makeNumber(1), Token::makeOperator(')')});
  addFunction(2, "three", 1);
  addFunction(3, "four", 1, {callToken(3), Token::makeOperator('('), Token::makeNumber(1), Token::makeOperator(')')});
  addFunction(4, "five", 1);
  addFormula("five(1)", {callToken(4), Token::makeOperator('('), Token::makeNumber(1), Token::makeOperator(')')});
  // Function 3 is refused although function 2, its only caller, is removed by the same line: calls
  // count as they stood before the line. Function 4 is kept by its own recursive call, function 5
  // by the formula. Only 2 goes, leaving three of the four.
  EXPECT_TRUE(run("fdel 2,3 4 5 6 0 201 -1 65538"));  // 65538 is not 2 (16-bit wrap)
  EXPECT_EQ(ui.numbers(), (std::vector<int>{20, 20, 20, 30, 30, 30, 30, 30}));
  EXPECT_EQ(ui.messages[7].text, "No action: function '65538' not found.");
  EXPECT_EQ(ui.messages[0].text, "No action: function '3' is still active.");
  EXPECT_EQ(ui.messages[3].text, "No action: function '6' not found.");
  EXPECT_EQ(ui.messages[6].text, "No action: function '-1' not found.");
  EXPECT_TRUE(ws.functions[1].name.empty());
  EXPECT_EQ(ws.functionCount, 3);
  EXPECT_EQ(screen.functionFramesDeleted, 1);
  EXPECT_TRUE(ws.functionsChanged);
  // Refusals are reported as messages only; they do not turn the status into failed.
  EXPECT_EQ(ws.stepStatus, StepStatus::ready);
}

TEST_F(Commands, FdelFreesTheSlotAndItsStorage) {
  addFunction(0, "g", 1, {Token::makeNumber(2)});
  // Cleared first, so that the check below proves the command itself sets the flag.
  ws.functionsChanged = false;
  run("fdel 1 1");
  // The first 1 empties the slot and the second finds nothing there, hence a single "not found"
  // message.
  EXPECT_EQ(ui.numbers(), std::vector<int>{30});
  EXPECT_EQ(ws.functionCount, 0);
  // Both the body tokens and the source text must be given back for the count to return to zero.
  EXPECT_EQ(ws.memory.inUse, 0);
  EXPECT_TRUE(ws.functionsChanged);
}

// ---- erase, clear ----

TEST_F(Commands, EraseAloneRemovesWhatNoFormulaUses) {
  int16_t a = addVariable("a");
  addVariable("b");
  int16_t c = addVariable("c");
  addVariable("inbody");  // only a function body uses it: not looked at
  // Uses "a" through a token and "c" as the dependent variable; either use is enough to keep a
  // variable.
  addFormula("c = a", {variableToken(a)}, c, 1);
  addFunction(0, "g", 1, {variableToken(3)});
  EXPECT_TRUE(run("erase"));
  EXPECT_EQ(ws.variableCount, 2);
  EXPECT_EQ(ws.variables[0].name, "a");
  // Erased variables leave holes instead of being closed up as formulas are, because tokens refer
  // to variables by slot: moving "c" from slot 2 would make such references wrong.
  EXPECT_TRUE(ws.variables[1].name.empty());
  EXPECT_EQ(ws.variables[2].name, "c");
  EXPECT_TRUE(ws.variables[3].name.empty());
  // Two variables went, "b" and "inbody", but the frame is deleted once for the whole command.
  EXPECT_EQ(screen.variableFramesDeleted, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Commands, EraseWithNamesReportsEachOneItCannotRemove) {
  int16_t a = addVariable("a");
  addVariable("b");
  int16_t c = addVariable("c");
  addFormula("c = a", {variableToken(a)}, c, 1);
  // Set to a value unrelated to the only formula, to show where a message gets its number: it is
  // currentFormula + 1, here 3, and not the number of the formula that uses the variable.
  ws.currentFormula = 2;
  EXPECT_TRUE(run("erase a,b zz c abcdefghijkl"));
  // "b" is erased silently between the refusals, so four messages answer five names. "c" is
  // refused because it is a dependent variable, though no token mentions it.
  EXPECT_EQ(ui.numbers(), (std::vector<int>{50, 40, 50, 40}));
  EXPECT_EQ(ui.messages[0].text, "No action: 'a' is still active.");
  EXPECT_EQ(ui.messages[0].formulaNumber, 3);
  EXPECT_EQ(ui.messages[1].text, "No action: 'zz' not found.");
  EXPECT_EQ(ui.messages[3].text, "No action: 'abcdefghijkl' not found.");
  EXPECT_EQ(ws.variableCount, 2);
  EXPECT_TRUE(ws.variables[1].name.empty());
  EXPECT_EQ(ws.stepStatus, StepStatus::ready);
}

TEST_F(Commands, ClearForgetsValuesExceptDependentVariables) {
  int16_t y = addVariable("y");
  int16_t x = addVariable("x");
  addVariable("z");
  int16_t w = addVariable("w");
  addFormula("y = 2*x", {Token::makeNumber(2), Token::makeOperator('*'), variableToken(x)}, y, 1);
  // "w" is a dependent variable too, but its formula has varRefs 0, so clear does not protect its
  // value as it does that of "y".
  addFormula("w = 5+1", {Token::makeNumber(5), Token::makeOperator('+'), Token::makeNumber(1)}, w, 0);
  EXPECT_TRUE(run("clear"));
  EXPECT_EQ(ws.variables[y].known, 1);
  EXPECT_EQ(ws.variables[x].known, 0);
  EXPECT_EQ(ws.variables[2].known, 0);
  EXPECT_EQ(ws.variables[w].known, 0);
  EXPECT_EQ(ws.variableCount, 4);
  // Makes "x" and "z" known again, so the next line can show that named clearing touches "x" and
  // leaves the unnamed "z" alone.
  ws.variables[x].known = 1;
  ws.variables[2].known = 1;
  EXPECT_TRUE(run("clear y q x"));
  EXPECT_EQ(ui.numbers(), (std::vector<int>{70, 60}));
  EXPECT_EQ(ui.messages[0].text, "No action: 'y' is a dependent variable.");
  EXPECT_EQ(ui.messages[1].text, "No action: 'q' not found.");
  EXPECT_EQ(ws.variables[x].known, 0);
  EXPECT_EQ(ws.variables[2].known, 1);
  EXPECT_EQ(ws.stepStatus, StepStatus::ready);
}

// ---- settings ----

TEST_F(Commands, SettingWordsReadTheirArgumentAtTheirColumn) {
  // The member pointer lets one table check different fields of Settings.
  struct Case {
    const char* line;
    int16_t Settings::*field;
    int expected;
  };
  // fix and sci share one field: fix stores the digits as given and sci stores them negated, so
  // "sci -4" gives 4, and both stop at 15 digits. For the clr words the character right after the
  // word is skipped unread: "clrformf5" loses its 5 and gives 0, while "clrformfx12" skips the x
  // and reads 12.
  const Case cases[] = {
      {"fix 20", &Settings::numericFormat, 15},   {"sci 20", &Settings::numericFormat, -15},
      {"fix -3", &Settings::numericFormat, -3},   {"sci -4", &Settings::numericFormat, 4},
      {"sci 0", &Settings::numericFormat, 0},     {"fix abc", &Settings::numericFormat, 0},
      {"fix  7x", &Settings::numericFormat, 7},   {"graphon 18", &Settings::graphon, 18},
      {"graphoff -2", &Settings::graphoff, -2},   {"iterations 0", &Settings::iterations, 0},
      {"iterations 250", &Settings::iterations, 250},
      {"clrformf 99", &Settings::clrformf, 99},   {"clrformf5", &Settings::clrformf, 0},
      {"clrformf", &Settings::clrformf, 0},       {"clrformfx12", &Settings::clrformf, 12},
      {"clrboard 7", &Settings::clrboard, 7},     {"clrinpub 2", &Settings::clrinpub, 2},
      {"clrmessf 14", &Settings::clrmessf, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Starts each row from the defaults, so a value stored by an earlier row cannot make a later
    // one pass.
    settings = Settings{};
    EXPECT_TRUE(run(c.line));
    EXPECT_EQ(settings.*c.field, c.expected);
    EXPECT_EQ(ws.stepStatus, StepStatus::ready);
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Commands, SolvedifReadsANumber) {
  run("solvedif 2.5e-3");
  EXPECT_EQ(settings.solvedif, 2.5e-3);
  run("solvedif 0");
  EXPECT_EQ(settings.solvedif, 0.0);
}

TEST_F(Commands, EveryClrLineRedrawsTheFrame) {
  ws.functionsChanged = ws.variablesChanged = false;
  // Matches on the "clr" prefix alone and sets nothing. The workspace bytes are compared with
  // those for default settings to show that no saved setting moved.
  run("clrzzzzz 5");
  EXPECT_EQ(screen.framesDrawn, 1);
  EXPECT_TRUE(ws.functionsChanged && ws.variablesChanged);
  const Settings initial;
  EXPECT_EQ(workspaceFileBytes(ws, settings), workspaceFileBytes(ws, initial));
  run("fix 3");
  EXPECT_EQ(screen.framesDrawn, 1);
}

// ---- graph ----

TEST_F(Commands, GraphReadsItsBounds) {
  addFunction(1, "g", 1);
  // Bounds may be separated by blanks or commas, in the order xmin, xmax, yLow, yHigh. An argument
  // starting with "/" or left out at the end becomes autoBound, so ",/,5" sets only yHigh and "-5"
  // alone only yLow.
  EXPECT_TRUE(run("graph 2 -10 10"));
  EXPECT_TRUE(run("graph 2,-10,10,/,5"));
  EXPECT_TRUE(run("graph 2 0 1e1 -5"));
  EXPECT_TRUE(run("graph 2 0 1 /x //"));
  ASSERT_EQ(screen.graphs.size(), 4u);
  EXPECT_EQ(ui.numbers(), (std::vector<int>{15, 15, 15, 15}));
  EXPECT_EQ(ui.messages[0].text, "Next screen: press Z or z to zoom, <enter> to exit.");
  EXPECT_EQ(screen.messagesBeforeGraph, 4u);  // each graph follows its message
  const double a = autoBound;
  EXPECT_EQ(a, 999999999.0);
  const GraphRequest expected[] = {{1, -10, 10, a, a}, {1, -10, 10, a, 5}, {1, 0, 10, -5, a}, {1, 0, 1, a, a}};
  for (size_t at = 0; at < 4; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(screen.graphs[at].slot, expected[at].slot);
    EXPECT_EQ(screen.graphs[at].xmin, expected[at].xmin);
    EXPECT_EQ(screen.graphs[at].xmax, expected[at].xmax);
    EXPECT_EQ(screen.graphs[at].yLow, expected[at].yLow);
    EXPECT_EQ(screen.graphs[at].yHigh, expected[at].yHigh);
  }
}

TEST_F(Commands, GraphRefusalsLeaveStepStatusAtZero) {
  addFunction(1, "g", 1);
  addFunction(2, "h", 2);
  struct Case {
    const char* line;
    int message;
  };
  // Message 13 answers a missing or unknown function, 12 one with a parameter count other than
  // one, 14 missing x bounds. 65538 would wrap to 2, a function that can be plotted, so its
  // refusal shows the number is not cut to 16 bits.
  const Case cases[] = {{"graph ", 13},     {"graph 9 0 1", 13},  {"graph 0 0 1", 13}, {"graph 201 0 1", 13},
                        {"graph x 0 1", 13}, {"graph 65538 0 1", 13}, {"graph 3 0 1", 12}, {"graph 2", 14},     {"graph 2 -10", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ui.messages.clear();
    EXPECT_TRUE(run(c.line));
    EXPECT_EQ(ui.numbers(), std::vector<int>{c.message});
    EXPECT_EQ(ws.stepStatus, StepStatus::ready);
  }
  EXPECT_TRUE(screen.graphs.empty());
}

// ---- restart, quit, nosave, save, get ----

class FileCommands : public Commands {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "calcorra-commands-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a modifiable string.
    dir_ = mkdtemp(pattern.data());
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Steps out of the folder before deleting it, so the process is not left in a directory that
    // no longer exists.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  fs::path dir_, previous_;
};

TEST_F(FileCommands, RecognitionFollowsTheTableExactly) {
  struct Case {
    const char* line;
    bool matches;
  };
  // Words that need an argument match only with the blank after them: "del " does, "del" and
  // "delete 1" do not. The others match as plain prefixes, so "quitter" quits and "clrx = 4" is a
  // command, not a formula. Matching is case-sensitive and starts at the first column.
  const Case cases[] = {
      {"del", false},       {"del ", true},         {"delete 1", false},  {" quit", false},
      {"Quit", false},      {"quit", true},         {"quitter", true},    {"nosavexyz", true},
      {"restart now", true}, {"erasex", true},      {"clearance", true},  {"clr", true},
      {"clrx = 4", true},   {"copy", false},        {"copy 1", true},     {"fix", false},
      {"fix 3", true},      {"fix3", false},        {"sci 2", true},      {"graph", false},
      {"graphon", false},   {"graphon 3", true},    {"graphoff 3", true}, {"save", false},
      {"get", false},       {"solvedif", false},    {"iterations", false}, {"fcopy", false},
      {"fdel", false},      {"x = 5", false},       {"", false},          {"\tquit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new workspace and shell for each row, since rows such as "restart now" and "quit" change
    // them.
    Workspace fresh(1 << 20);
    ShellState freshShell;
    freshShell.loop.inputLine = c.line;
    EXPECT_EQ(runCommand(fresh, settings, ui, screen, freshShell), c.matches);  // quit saves in the test's folder
  }
}

TEST_F(FileCommands, RestartEmptiesTheWorkspaceAndKeepsTheSettings) {
  addFormula("a = 1");
  addFunction(0, "g", 1);
  addVariable("a");
  settings.numericFormat = 4;
  // Set away from the default, so the check below shows that restart brings all panes back.
  shell.loop.paneMode = PaneMode::formulasOnly;
  EXPECT_TRUE(run("restart"));
  EXPECT_EQ(ws.lastFormula, -1);
  EXPECT_EQ(ws.functionCount, 0);
  EXPECT_EQ(ws.variableCount, 0);
  EXPECT_EQ(ws.memory.inUse, 0);
  EXPECT_EQ(settings.numericFormat, 4);
  EXPECT_EQ(shell.loop.paneMode, PaneMode::all);
  EXPECT_EQ(screen.functionFramesDeleted, 1);
  EXPECT_EQ(screen.variableFramesDeleted, 1);
  EXPECT_FALSE(shell.exitRequested);
}

TEST_F(FileCommands, QuitSavesThenEnds) {
  addFormula("a = 1");
  EXPECT_TRUE(run("quit"));
  EXPECT_TRUE(shell.exitRequested);
  EXPECT_EQ(fs::file_size("calcorra.dat"), 46u + 19 + 6 + 1);  // header, record, "a = 1\n", "\n"
}

TEST_F(FileCommands, QuitWhoseSaveFailsStaysInTheProgram) {
  // A folder that is not empty, under the name of the save file, can be neither opened for writing
  // nor replaced by a rename, which makes the save fail.
  fs::create_directory("calcorra.dat");
  std::ofstream("calcorra.dat/keep") << "x";
  EXPECT_TRUE(run("quit"));
  EXPECT_FALSE(shell.exitRequested);
  EXPECT_EQ(ws.stepStatus, StepStatus::failed);
  EXPECT_EQ(ui.numbers(), std::vector<int>{510});
  // After a failed save nosave is still a way out, as it does not try to write.
  EXPECT_TRUE(run("nosave"));
  EXPECT_TRUE(shell.exitRequested);
}

TEST_F(FileCommands, NosaveWritesNothing) {
  EXPECT_TRUE(run("nosave"));
  EXPECT_TRUE(shell.exitRequested);
  EXPECT_FALSE(fs::exists("calcorra.dat"));
}

TEST_F(FileCommands, SaveAndGetTakeTheRestOfTheLineAsTheName) {
  addFormula("a = 1");
  settings.clrformb = 2;
  // The inner and the trailing blank are both part of the file name; nothing is trimmed or split.
  EXPECT_TRUE(run("save my work.dat "));
  EXPECT_TRUE(fs::exists("my work.dat "));
  run("restart");
  // restart keeps the settings, so they are reset by hand here. Otherwise clrformb would still be
  // 2 and prove nothing about the file.
  settings = Settings{};
  ws.functionsChanged = ws.variablesChanged = false;
  EXPECT_TRUE(run("get my work.dat "));
  EXPECT_EQ(formulaSources(), std::vector<std::string>{"a = 1"});
  EXPECT_EQ(settings.clrformb, 2);
  EXPECT_EQ(screen.framesDrawn, 1);
  EXPECT_TRUE(ws.functionsChanged && ws.variablesChanged);
  EXPECT_EQ(ws.stepStatus, StepStatus::ready);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileCommands, FailedGetStillRedrawsTheFrame) {
  addFormula("a = 1");
  EXPECT_TRUE(run("get missing.dat"));
  EXPECT_EQ(ui.numbers(), std::vector<int>{515});
  EXPECT_EQ(ws.stepStatus, StepStatus::failed);
  EXPECT_EQ(screen.framesDrawn, 1);
  // A get that cannot read its file leaves the formulas already in the workspace as they were.
  EXPECT_EQ(formulaSources(), std::vector<std::string>{"a = 1"});
}

}  // namespace
}  // namespace calcorra
