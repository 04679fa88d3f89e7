#include "session/commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "colon/screen_effects.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"
#include "graph/plotter.h"
#include "io/workspace_file.h"
#include "session/shell_state.h"

namespace calcorra {

namespace {

// What a command works on; "line" is the submitted line as it was,
// "argument" the rest of it after the command's matched text.
struct CommandContext {
  Workspace& ws;
  Settings& settings;
  UserInterface& ui;
  ScreenEffects& screen;
  ShellState& shell;
  std::string line;
  std::string argument;
};

// The text of "line" from position "at" on; empty when the line is shorter.
std::string_view textFrom(std::string_view line, size_t at) {
  return at < line.size() ? line.substr(at) : std::string_view();
}

// The words after the first (the command itself): split at blanks and
// commas, several in a row counting as one.
std::vector<std::string_view> argumentWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t start = line.find_first_not_of(" ,", at);
    if (start == std::string_view::npos) break;
    size_t end = std::min(line.find_first_of(" ,", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// A formula or function number, read as the integer arguments are (white
// space, sign, digits) but without their 16-bit wrap-around, so that a huge
// number names no entry instead of wrapping onto one; it saturates at the
// limits of int.
int readEntryNumber(std::string_view text) {
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string_view::npos) return 0;
  bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT_MAX);
  return static_cast<int>(negative ? -value : value);
}

void markPanesChanged(Workspace& ws) {
  ws.functionsChanged = true;
  ws.variablesChanged = true;
}

// ====== FORMULAS: del, copy ======

// Deletes the formulas numbered "first" to "last" (numbers are slot + 1)
// that exist; numbers beyond the table are never visited.
void deleteFormulas(Workspace& ws, int first, int last) {
  int low = std::max(first, 1);
  int high = std::min(last, ws.lastFormula + 1);
  for (int number = low; number <= high; ++number)
    if (ws.formulas[number - 1].inUse) releaseFormula(ws, ws.formulas[number - 1]);
}

// Moves the formulas still in use down into the lowest slots, in order.
void closeFormulaGaps(Workspace& ws) {
  int16_t next = 0;
  for (int16_t slot = 0; slot <= ws.lastFormula; ++slot) {
    if (!ws.formulas[slot].inUse) continue;
    if (slot != next) {
      ws.formulas[next] = std::move(ws.formulas[slot]);
      ws.formulas[slot] = Formula{};
    }
    ++next;
  }
  ws.lastFormula = static_cast<int16_t>(next - 1);
}

// A word n or n-m: the formulas n to m.  The dash of a range is looked for
// after the first character, so that "-3" is the number -3, not a range.
void deleteFormulaWord(Workspace& ws, std::string_view word) {
  int first = readEntryNumber(word);
  size_t dash = word.find('-', 1);
  int last = dash == std::string_view::npos ? first : readEntryNumber(word.substr(dash + 1));
  deleteFormulas(ws, first, last);
}

void runDel(CommandContext& c) {
  for (std::string_view word : argumentWords(c.line)) deleteFormulaWord(c.ws, word);
  closeFormulaGaps(c.ws);
  c.shell.loop.formulaBottom = c.ws.lastFormula;
}

void runCopy(CommandContext& c) {
  int number = readEntryNumber(c.argument);
  bool exists = number >= 1 && number <= c.ws.lastFormula + 1;
  c.shell.loop.inputLine = exists ? c.ws.formulas[number - 1].sourceText : std::string();
  c.ws.stepStatus = StepStatus::lineFilled;
}

// ====== FUNCTIONS: fdel, fcopy ======

bool isUsedFunctionNumber(const Workspace& ws, int number) {
  return number >= 1 && number <= kTableSlots && !ws.functions[number - 1].name.empty();
}

void markCalledFunctions(Workspace& ws, const std::vector<Token>& tokens) {
  for (const Token& token : tokens)
    if (token.kind == kind::call && token.index() >= 0 && token.index() < kTableSlots)
      ws.functions[token.index()].active = 1;
}

// Sets the active mark of every function that a formula in use or a used
// function's body calls.
void markActiveFunctions(Workspace& ws) {
  for (CustomFunction& function : ws.functions) function.active = 0;
  for (int slot = 0; slot <= ws.lastFormula; ++slot)
    if (ws.formulas[slot].inUse) markCalledFunctions(ws, ws.formulas[slot].tokens);
  for (const CustomFunction& function : ws.functions)
    if (!function.name.empty()) markCalledFunctions(ws, function.body);
}

void deleteFunctionWord(Workspace& ws, UserInterface& ui, std::string_view word) {
  int number = readEntryNumber(word);
  if (!isUsedFunctionNumber(ws, number)) {
    showMessage(ui, ws, MessageId::fdelNotFound, number);
  } else if (ws.functions[number - 1].active) {
    showMessage(ui, ws, MessageId::fdelStillActive, number);
  } else {
    releaseFunction(ws, ws.functions[number - 1]);
    --ws.functionCount;
  }
}

void runFdel(CommandContext& c) {
  c.ws.functionsChanged = true;
  c.screen.deleteFunctionFrame();
  markActiveFunctions(c.ws);
  for (std::string_view word : argumentWords(c.line)) deleteFunctionWord(c.ws, c.ui, word);
}

void runFcopy(CommandContext& c) {
  int number = readEntryNumber(c.argument);
  bool exists = isUsedFunctionNumber(c.ws, number);
  c.shell.loop.inputLine = exists ? c.ws.functions[number - 1].sourceText : std::string();
  c.ws.stepStatus = StepStatus::lineFilled;
}

// ====== VARIABLES: erase, clear ======

void markVariable(Workspace& ws, int16_t slot) {
  if (slot >= 0 && slot < kTableSlots) ws.variables[slot].mark = 1;
}

// The marks that erase keeps: every variable a formula in use defines or
// mentions.  With "dependentOnly", the marks that clear keeps: the
// variables that dependent formulas define.
void markVariables(Workspace& ws, bool dependentOnly) {
  for (Variable& variable : ws.variables) variable.mark = 0;
  for (int slot = 0; slot <= ws.lastFormula; ++slot) {
    const Formula& formula = ws.formulas[slot];
    if (!formula.inUse) continue;
    if (!dependentOnly || formula.varRefs > 0) markVariable(ws, formula.dependentVar);
    if (dependentOnly) continue;
    for (const Token& token : formula.tokens)
      if (token.kind == kind::variable) markVariable(ws, token.index());
  }
}

void freeVariable(Workspace& ws, Variable& variable) {
  variable = Variable{};
  --ws.variableCount;
}

void eraseNamedVariable(Workspace& ws, UserInterface& ui, std::string_view name) {
  std::optional<int16_t> slot = findVariable(ws, name);
  if (!slot) {
    showMessage(ui, ws, MessageId::eraseNotFound, std::string(name));
  } else if (ws.variables[*slot].mark) {
    showMessage(ui, ws, MessageId::eraseStillActive, std::string(name));
  } else {
    freeVariable(ws, ws.variables[*slot]);
  }
}

void runErase(CommandContext& c) {
  c.ws.variablesChanged = true;
  c.screen.deleteVariableFrame();
  markVariables(c.ws, false);
  std::vector<std::string_view> names = argumentWords(c.line);
  if (names.empty()) {
    for (Variable& variable : c.ws.variables)
      if (!variable.name.empty() && !variable.mark) freeVariable(c.ws, variable);
  }
  for (std::string_view name : names) eraseNamedVariable(c.ws, c.ui, name);
}

void clearNamedVariable(Workspace& ws, UserInterface& ui, std::string_view name) {
  std::optional<int16_t> slot = findVariable(ws, name);
  if (!slot) {
    showMessage(ui, ws, MessageId::clearNotFound, std::string(name));
  } else if (ws.variables[*slot].mark) {
    showMessage(ui, ws, MessageId::clearDependent, std::string(name));
  } else {
    ws.variables[*slot].known = 0;
  }
}

void runClear(CommandContext& c) {
  c.ws.variablesChanged = true;
  markVariables(c.ws, true);
  std::vector<std::string_view> names = argumentWords(c.line);
  if (names.empty()) {
    for (Variable& variable : c.ws.variables)
      if (!variable.mark) variable.known = 0;
  }
  for (std::string_view name : names) clearNamedVariable(c.ws, c.ui, name);
}

// ====== GRAPH ======

// A y bound word: its number, or automatic when it is missing or begins with "/".
double yBound(const std::vector<std::string_view>& words, size_t at) {
  if (at >= words.size() || words[at].front() == '/') return autoBound;
  return readNumberArgument(words[at]);
}

void runGraph(CommandContext& c) {
  std::vector<std::string_view> words = argumentWords(c.line);
  int number = words.empty() ? 0 : readEntryNumber(words[0]);
  if (!isUsedFunctionNumber(c.ws, number)) {
    showMessage(c.ui, c.ws, MessageId::graphFunctionNotFound);
    return;
  }
  if (c.ws.functions[number - 1].parameterCount != 1) {
    showMessage(c.ui, c.ws, MessageId::graphNeedsOneVariable);
    return;
  }
  if (words.size() < 3) {
    showMessage(c.ui, c.ws, MessageId::graphNeedsBounds);
    return;
  }
  GraphRequest graph{static_cast<int16_t>(number - 1), readNumberArgument(words[1]), readNumberArgument(words[2]),
                     yBound(words, 3), yBound(words, 4)};
  showMessage(c.ui, c.ws, MessageId::graphNextScreen);
  c.screen.showGraph(c.ws, graph);
  markPanesChanged(c.ws);
}

// ====== FILES AND THE PROGRAM: quit, nosave, restart, save, get ======

// The file quit saves to: calcorra.dat, as the PC program did; in modern
// mode the file that the run opened, so that work started from another
// file goes back to it.
std::string quitFile(const ShellState& shell) {
  bool modern = shell.fullScreen && shell.colon.modern;
  return modern && !shell.openedFile.empty() ? shell.openedFile : kDefaultWorkspaceFile;
}

// A failed save leaves the program running (its message shown, stepStatus
// failed), so that the work can be saved elsewhere or left with nosave.
// The save is implicit: a calcorra.dat of another project is kept as
// calcorra.dat.bak.
void runQuit(CommandContext& c) {
  bool saved = saveWorkspace(c.ws, c.settings, c.ui, quitFile(c.shell), SaveKind::implicit);
  c.shell.exitRequested = saved;
  c.shell.quitSaveFailed = !saved;
}

void runNosave(CommandContext& c) { c.shell.exitRequested = true; }

void runRestart(CommandContext& c) {
  resetWorkspace(c.ws);
  c.screen.deleteFunctionFrame();
  c.screen.deleteVariableFrame();
  markPanesChanged(c.ws);
  c.shell.loop.paneMode = PaneMode::all;
}

void runSave(CommandContext& c) { saveWorkspace(c.ws, c.settings, c.ui, c.argument); }

void runGet(CommandContext& c) {
  if (loadWorkspace(c.ws, c.settings, c.ui, c.argument)) c.shell.openedFile = c.argument;
  c.screen.drawFrame();
  markPanesChanged(c.ws);
}

// ====== SETTINGS ======

void runFix(CommandContext& c) {
  setFixedFormat(c.settings, readIntegerArgument(c.argument));
  markPanesChanged(c.ws);
}

void runSci(CommandContext& c) {
  setScientificFormat(c.settings, readIntegerArgument(c.argument));
  markPanesChanged(c.ws);
}

void runSolvedif(CommandContext& c) { c.settings.solvedif = readNumberArgument(c.argument); }
void runGraphon(CommandContext& c) { c.settings.graphon = readIntegerArgument(c.argument); }
void runGraphoff(CommandContext& c) { c.settings.graphoff = readIntegerArgument(c.argument); }
void runIterations(CommandContext& c) { c.settings.iterations = readIntegerArgument(c.argument); }

// The colour words are matched on their eight letters.
constexpr size_t kColourWordLength = 8;

// A colour word at the start of the line takes the number from after the
// character that follows it; any line beginning with "clr" redraws the
// frame.
void runColour(CommandContext& c) {
  std::string_view line = c.line;
  std::string_view word = line.substr(0, kColourWordLength);
  int16_t* field = word.size() == kColourWordLength ? colourField(c.settings, word) : nullptr;
  if (field != nullptr) *field = readIntegerArgument(textFrom(line, kColourWordLength + 1));
  markPanesChanged(c.ws);
  c.screen.drawFrame();
}

// ====== THE TABLE ======

struct Command {
  std::string_view matchedText;
  void (*run)(CommandContext&);
};

// Tried in this order; the first whose matched text begins the line wins.
constexpr Command kCommands[] = {
    {"graph ", runGraph},       {"del ", runDel},           {"fdel ", runFdel},
    {"erase", runErase},        {"clear", runClear},        {"copy ", runCopy},
    {"fix ", runFix},           {"sci ", runSci},           {"fcopy ", runFcopy},
    {"quit", runQuit},          {"nosave", runNosave},      {"restart", runRestart},
    {"save ", runSave},         {"get ", runGet},           {"solvedif ", runSolvedif},
    {"graphon ", runGraphon},   {"graphoff ", runGraphoff}, {"iterations ", runIterations},
    {"clr", runColour},
};

// The command that "line" begins with; null for none.
const Command* findCommand(std::string_view line) {
  for (const Command& command : kCommands)
    if (line.starts_with(command.matchedText)) return &command;
  return nullptr;
}

}  // namespace

bool isCommandLine(std::string_view line) { return findCommand(line) != nullptr; }

bool runCommand(Workspace& ws, Settings& settings, UserInterface& ui, ScreenEffects& screen, ShellState& shell) {
  const Command* command = findCommand(shell.loop.inputLine);
  if (command == nullptr) return false;
  CommandContext context{ws, settings, ui, screen, shell, shell.loop.inputLine,
                         shell.loop.inputLine.substr(command->matchedText.size())};
  command->run(context);
  return true;
}

std::vector<std::string_view> commandWords() {
  std::vector<std::string_view> words;
  for (const Command& command : kCommands) words.push_back(command.matchedText);
  return words;
}

}  // namespace calcorra
