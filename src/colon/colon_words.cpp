#include "colon/colon_words.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "colon/colon_state.h"
#include "colon/csv_export.h"
#include "colon/dependencies.h"
#include "colon/editor_command.h"
#include "colon/entry_number.h"
#include "colon/loop_state.h"
#include "colon/plain_text.h"
#include "colon/plot_expression.h"
#include "colon/scratch_evaluation.h"
#include "colon/screen_effects.h"
#include "colon/solve_trace_text.h"
#include "colon/value_text.h"
#include "colon/what_if_table.h"
#include "eval/solve_trace.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/plotter.h"
#include "io/file_access.h"
#include "io/workspace_file.h"

namespace calcorra {

namespace {

// As after a definition: no recalculation, the input line emptied.
constexpr StepStatus kLineDone = StepStatus::functionDefined;

struct ColonContext {
  Workspace& ws;
  Settings& settings;
  UserInterface& ui;
  ScreenEffects& screen;
  ColonState& colon;
  LoopState& loop;
  std::string_view argument;  // after the word and its blanks
  std::optional<WhatIfTable> tableBefore;  // made by the line before, when it was :table
};

// Dereferences without a test: runColonLine returns before any word runs when the host is null.
ColonHost& host(ColonContext& c) { return *c.colon.host; }

// Shows a refusal and keeps the line for correcting.
template <typename... Args>
void refuse(ColonContext& c, MessageFor<std::type_identity_t<Args>...> message, const Args&... args) {
  // Replaces the kLineDone set by runColonWord, under which the input line would be emptied.
  c.ws.stepStatus = StepStatus::failed;
  showMessage<Args...>(c.ui, c.ws, message, args...);
}

// A refusal that names the word's argument.
void refuseName(ColonContext& c, MessageFor<std::string> message) {
  refuse(c, message, std::string(c.argument));
}

// A "#N" argument: formula N's slot when it exists.
std::optional<int16_t> formulaArgument(const ColonContext& c) { return numberedFormula(c.ws, c.argument); }

// ====== :undo, :redo ======

void runUndo(ColonContext& c) {
  if (!undoLine(c.colon.undo, c.ws, c.settings, c.loop, c.ui)) {
    if (c.ws.stepStatus != StepStatus::failed) showMessage(c.ui, c.ws, MessageId::nothingToUndo);
    return;
  }
  c.screen.drawFrame();
}

void runRedo(ColonContext& c) {
  if (!redoLine(c.colon.undo, c.ws, c.settings, c.loop, c.ui)) {
    if (c.ws.stepStatus != StepStatus::failed) showMessage(c.ui, c.ws, MessageId::nothingToRedo);
    return;
  }
  c.screen.drawFrame();
}

// ====== :hist ======

void runHist(ColonContext& c) {
  const History& history = c.colon.history;
  if (c.argument.empty()) {
    host(c).showList("History", historyListing(history));
    return;
  }
  bool earlier = c.argument.starts_with('-');  // -1: the last line of the run before
  std::optional<int> number = readEntryNumber(c.argument.substr(earlier), std::numeric_limits<int>::max());
  const std::string* line = number ? historyLine(history, earlier ? -*number : *number) : nullptr;
  if (line == nullptr) return refuseName(c, MessageId::noHistoryLine);
  c.loop.inputLine = *line;
  c.ws.stepStatus = StepStatus::lineFilled;
}

// ====== :deps ======

void runDeps(ColonContext& c) {
  // The table requires an argument for this word, so front() below has a character to read.
  std::vector<std::string> lines;
  if (std::optional<int16_t> formula = formulaArgument(c)) {
    lines = formulaDependencies(c.ws, *formula);
  } else if (c.argument.front() != '#') {
    // A variable and a function may bear the same name; both listings are then shown, parted by an
    // empty line. A "#" argument without a formula skips this lookup and leaves "lines" empty.
    std::optional<int16_t> variable = findVariable(c.ws, c.argument);
    std::optional<int16_t> function = findFunction(c.ws, c.argument);
    if (variable) lines = variableDependencies(c.ws, *variable);
    if (variable && function) lines.emplace_back();
    if (function) for (std::string& line : functionDependencies(c.ws, *function)) lines.push_back(line);
  }
  // A listing has at least its heading line, so no lines at all means that nothing was found.
  if (lines.empty()) return refuseName(c, MessageId::colonNotFound);
  host(c).showList("Dependencies of " + std::string(c.argument), lines);
}

// ====== :yank, :why ======

void runYank(ColonContext& c) {
  std::optional<double> value;
  if (std::optional<int16_t> formula = formulaArgument(c)) {
    value = formulaValue(c.ws, c.settings, *formula);
  } else if (std::optional<int16_t> variable = findVariable(c.ws, c.argument)) {
    if (c.ws.variables[*variable].known) value = c.ws.variables[*variable].value;
  } else {
    return refuseName(c, MessageId::colonNotFound);
  }
  if (!value) return refuseName(c, MessageId::colonNoValue);
  host(c).yank(c.argument, fullPrecisionText(*value));
}

// ====== :why ======

constexpr std::string_view kWhyUsage = ":why or :why #N";

// Shows nothing, and keeps the trace of each solve.
class TracingSilently : public SilentUserInterface {
 public:
  // The pointer leads to this object's own member, so runWhy can read the trace after the
  // evaluation for as long as the object lives.
  SolveTrace* solveTrace() override { return &trace; }
  SolveTrace trace;
};

// Without an argument this shows the trace that the user interface holds. With "#N" it evaluates
// the formula again on a copy with an interface of its own, so the trace of the last solve is not
// replaced.
void runWhy(ColonContext& c) {
  if (c.argument.empty()) {
    // A null trace and one with an empty function name both mean that there is no solve to show.
    // This is a plain message and no refusal: the status stays kLineDone.
    const SolveTrace* last = c.ui.solveTrace();
    if (last == nullptr || last->function.empty())
      return void(showMessage(c.ui, c.ws, MessageId::noSolveToTrace));
    return host(c).showList("Trace of the last solve", solveTraceLines(*last));
  }
  if (c.argument.front() != '#') return refuse(c, MessageId::colonUsage, std::string(kWhyUsage));
  std::optional<int16_t> formula = formulaArgument(c);
  if (!formula) return refuseName(c, MessageId::colonNotFound);
  TracingSilently tracing;
  double value;
  // The result is ignored on purpose, and "value" must not be read here: a solve can leave a trace
  // even when the formula yields no single number. The trace's function name decides instead.
  evaluateOnCopy(c.ws, c.settings, tracing, *formula, value);
  if (tracing.trace.function.empty())
    return refuseName(c, MessageId::formulaMakesNoSolve);
  std::string title = "Trace of the solve in formula " + std::to_string(*formula + 1);
  host(c).showList(title, solveTraceLines(tracing.trace));
}

// ====== :plot ======

constexpr std::string_view kPlotUsage = ":plot EXPR[; EXPR ...] XMIN XMAX [YLOW YHIGH]";

// Refuses bounds given the wrong way round, which would draw the graph
// mirrored; equal bounds are widened as graph widens them, and an
// automatic y bound is never wrong.  True after the refusal.
bool refusedReversedBounds(ColonContext& c, const PlotRequest& request) {
  if (request.xmin > request.xmax) {
    refuse(c, MessageId::plotReversedBounds, std::string("XMIN"), std::string("XMAX"));
    return true;
  }
  bool yGiven = request.yLow != autoBound && request.yHigh != autoBound;
  if (yGiven && request.yLow > request.yHigh) {
    refuse(c, MessageId::plotReversedBounds, std::string("YLOW"), std::string("YHIGH"));
    return true;
  }
  return false;
}

// Refuses more expressions than a graph has curves, and an empty one.
// True after the refusal.
bool refusedExpressions(ColonContext& c, const std::vector<std::string_view>& expressions) {
  if (expressions.size() > size_t(kMaxCurves)) {
    refuse(c, MessageId::plotTooManyExpressions, kMaxCurves);
    return true;
  }
  auto empty = std::find(expressions.begin(), expressions.end(), std::string_view{});
  if (empty == expressions.end()) return false;
  refuse(c, MessageId::plotEmptyExpression, int(empty - expressions.begin()) + 1);
  return true;
}

// Plots the expressions through the graph's own path, as functions of a
// scratch copy of the workspace, so that the user's tables, memory and
// file bytes stay as they were.
void runPlot(ColonContext& c) {
  std::optional<PlotRequest> request = readPlotRequest(c.argument);
  if (!request) return refuse(c, MessageId::colonUsage, std::string(kPlotUsage));
  std::vector<std::string_view> expressions = splitPlotExpressions(request->expression);
  if (refusedExpressions(c, expressions) || refusedReversedBounds(c, *request)) return;
  auto scratch = std::make_unique<Workspace>(c.ws);
  GraphRequest graph{0, request->xmin, request->xmax, request->yLow, request->yHigh};
  for (std::string_view expression : expressions) {
    std::optional<int16_t> slot = definePlotFunction(*scratch, c.ui, expression);
    if (!slot) {
      c.ws.stepStatus = StepStatus::failed;
      return;
    }
    graph.curves.push_back({*slot, std::string(expression)});
  }
  showMessage(c.ui, c.ws, MessageId::graphNextScreen);
  c.screen.showGraph(*scratch, graph);
  c.ws.functionsChanged = true;
  c.ws.variablesChanged = true;
}

// ====== :write, :read, :edit ======

// A plain-text workspace is a few kilobytes; anything far larger is no
// workspace, and is not read into memory.
constexpr int kPlainTextKilobytes = 1024;

std::string plainText(const ColonContext& c) {
  return plainTextWorkspace(c.ws, c.settings, c.colon.comments, c.colon.lines.isCommand);
}

void runWrite(ColonContext& c) {
  if (!writeFileSafely(std::string(c.argument), plainText(c), Links::follow)) refuse(c, MessageId::saveFailed);
}

// The text of the plain-text file "path"; none after the message that
// refuses it.
std::optional<std::string> readPlainTextFile(ColonContext& c, const std::string& path) {
  std::string text;
  size_t limit = size_t(kPlainTextKilobytes) * 1024;
  if (!readRegularFile(path, limit + 1, text)) return refuse(c, MessageId::loadFailed), std::nullopt;
  if (text.size() > limit) return refuse(c, MessageId::readTooLarge, path, kPlainTextKilobytes), std::nullopt;
  return text;
}

// The state before the word, kept as the state before a line: the next
// line makes it an undo step when the word changed anything, so that :undo
// takes all its lines back at once.
void keepStateForUndo(ColonContext& c) { c.colon.undo.beforeLine = takeSnapshot(c.ws, c.settings, c.loop); }

// Types "text" in; the messages of its lines are shown together after it.
void typeIn(ColonContext& c, std::string_view text, std::string_view fileName) {
  PlainTextRead read = typePlainText(c.ws, c.settings, c.ui, c.colon.comments, text, c.colon.lines.type);
  c.ws.stepStatus = kLineDone;
  c.loop.formulaBottom = c.ws.lastFormula;
  c.ws.functionsChanged = c.ws.variablesChanged = true;
  c.screen.drawFrame();
  if (!read.messages.empty())
    host(c).showLineMessages("Messages of the lines of " + std::string(fileName), read.messages);
}

void runRead(ColonContext& c) {
  std::string path(c.argument);
  std::optional<std::string> text = readPlainTextFile(c, path);
  if (!text) return;
  keepStateForUndo(c);
  typeIn(c, *text, path);
}

// An empty workspace with the initial settings, as a plain text is written
// against them.
void startAfresh(ColonContext& c) {
  resetWorkspace(c.ws);
  c.settings = Settings{};
  c.screen.deleteFunctionFrame();
  c.screen.deleteVariableFrame();
}

// Writes the plain text into a private folder, lends the terminal to the
// editor, and after a clean exit types what it left into a fresh
// workspace; the workspace before it stays for :undo.
void runEdit(ColonContext& c) {
  std::optional<ColonHost::Editor> editor = host(c).editor();
  if (!editor) return refuse(c, MessageId::editNeedsScreen);
  PrivateFolder folder(editor->temporaryFolder);
  if (!folder.made()) return refuse(c, MessageId::editFolderFailed, editor->temporaryFolder);
  std::string path = folder.path() + "/workspace.txt";
  if (!writeFileSafely(path, plainText(c), Links::replace)) return refuse(c, MessageId::saveFailed);
  editor->words.push_back(path);
  std::optional<int> status = host(c).runOnTerminal(editor->words);
  if (!status) return refuse(c, MessageId::editorNotStarted, editor->words.front());
  if (*status != 0) return refuse(c, MessageId::editorFailed, *status);
  std::optional<std::string> text = readPlainTextFile(c, path);
  if (!text) return;
  keepStateForUndo(c);
  startAfresh(c);
  typeIn(c, *text, "the editor");
}

// ====== :table ======

void runTable(ColonContext& c) {
  std::optional<WhatIfRequest> request = readWhatIfRequest(c.ws, c.ui, c.argument);
  if (!request) {
    c.ws.stepStatus = StepStatus::failed;
    return;
  }
  WhatIfTable table = sweepWhatIf(c.ws, c.settings, c.ui, *request);
  host(c).showList(table.title, whatIfLines(table));
  c.colon.lastTable = std::move(table);
}

// ====== :export, :help, :functions, :settings, :print ======

// The table of the line before, when it was :table; else the workspace.
void runExport(ColonContext& c) {
  std::string csv = c.tableBefore ? whatIfCsv(*c.tableBefore) : workspaceCsv(c.ws);
  if (!writeFileSafely(std::string(c.argument), csv, Links::follow)) refuse(c, MessageId::saveFailed);
}

void runHelp(ColonContext& c) { host(c).showHelp(); }
void runFunctions(ColonContext& c) { host(c).showFunctions(); }
void runSettings(ColonContext& c) { host(c).showSettings(); }
void runPrint(ColonContext& c) { host(c).printReport(); }

// ====== :modern ======

constexpr std::string_view kModernUsage = ":modern, :modern on or :modern off";

// Switches modern mode for the rest of the run; alone, says which is on.
void runModern(ColonContext& c) {
  if (c.argument == "on" || c.argument == "off") {
    c.colon.modern = c.argument == "on";
  } else if (!c.argument.empty()) {
    refuse(c, MessageId::colonUsage, std::string(kModernUsage));
    return;
  }
  showMessage(c.ui, c.ws, MessageId::modernMode, std::string(c.colon.modern ? "on" : "off"));
}

// ====== THE TABLE ======

enum class Argument { none, optional, required };

// "run" may count on the argument rule having been checked: the argument is empty under
// Argument::none and not empty under Argument::required.
struct ColonWord {
  std::string_view word;
  Argument argument;
  std::string_view usage;  // the message of a wrong argument
  void (*run)(ColonContext&);
};

constexpr ColonWord kColonWords[] = {
    {"undo", Argument::none, ":undo takes no argument", runUndo},
    {"redo", Argument::none, ":redo takes no argument", runRedo},
    {"hist", Argument::optional, ":hist or :hist N", runHist},
    {"deps", Argument::required, ":deps NAME or :deps #N", runDeps},
    {"yank", Argument::required, ":yank NAME or :yank #N", runYank},
    {"why", Argument::optional, kWhyUsage, runWhy},
    {"export", Argument::required, ":export FILE", runExport},
    {"help", Argument::none, ":help takes no argument", runHelp},
    {"functions", Argument::none, ":functions takes no argument", runFunctions},
    {"settings", Argument::none, ":settings takes no argument", runSettings},
    {"print", Argument::none, ":print takes no argument", runPrint},
    {"plot", Argument::required, kPlotUsage, runPlot},
    {"table", Argument::required, kTableUsage, runTable},
    {"write", Argument::required, ":write FILE", runWrite},
    {"read", Argument::required, ":read FILE", runRead},
    {"edit", Argument::none, ":edit takes no argument", runEdit},
    {"modern", Argument::optional, kModernUsage, runModern},
};

const ColonWord* findColonWord(std::string_view word) {
  for (const ColonWord& entry : kColonWords)
    if (entry.word == word) return &entry;
  return nullptr;
}

bool argumentFits(Argument wanted, std::string_view given) {
  if (wanted == Argument::none) return given.empty();
  return wanted == Argument::optional || !given.empty();
}

// The line after its ":": the word up to the first blank, and the rest
// after the blanks that follow it.
void runColonWord(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ColonState& colon,
                  LoopState& loop, std::string_view line, std::optional<WhatIfTable> tableBefore) {
  std::string_view word = line.substr(0, line.find(' '));
  std::string_view rest = line.substr(word.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  ColonContext c{ws, settings, ui, screen, colon, loop, rest, std::move(tableBefore)};
  ws.stepStatus = kLineDone;
  const ColonWord* entry = findColonWord(word);
  if (entry == nullptr) {
    std::string shown(word.substr(0, kMaxNameLength));
    return refuse(c, MessageId::colonUnknownWord, shown, colonWordList());
  }
  if (!argumentFits(entry->argument, rest))
    return refuse(c, MessageId::colonUsage, std::string(entry->usage));
  entry->run(c);
}

}  // namespace

std::string colonWordList() {
  std::string list;
  for (const ColonWord& entry : kColonWords) list += (list.empty() ? "" : " ") + std::string(entry.word);
  return list;
}

bool runColonLine(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ColonState& colon,
                  LoopState& loop) {
  if (!colon.host) return false;  // a program without the words: the line is the language's
  rememberLine(colon.history, loop.inputLine);
  bool isColonLine = loop.inputLine.starts_with(':');
  settleLastLine(colon.undo, ws, settings, loop, !isColonLine);
  std::optional<WhatIfTable> tableBefore = std::exchange(colon.lastTable, std::nullopt);
  if (!isColonLine) return false;
  std::string line = loop.inputLine.substr(1);  // words may replace the input line
  runColonWord(ws, settings, ui, screen, colon, loop, line, std::move(tableBefore));
  return true;
}

}  // namespace calcorra
