#include "colon/plain_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <sstream>

#include "colon/scratch_evaluation.h"
#include "colon/typed_lines.h"
#include "colon/value_text.h"
#include "formula/settings.h"
#include "formula/user_interface.h"
#include "formula/workspace.h"

namespace calcorra {

namespace {

// ====== WRITING ======

struct Writer {
  const Workspace& ws;
  const Settings& settings;
  const CommentStore& comments;
  CommandTest isCommand;
  std::string text;
  int formulasWritten = 0;  // the formulas that the lines so far leave
  std::array<bool, kTableSlots> created{};   // the variables that the lines so far create
  std::array<bool, kTableSlots> assigned{};  // those whose assignment is written
};

// Appends the comments kept above "line" ("" for those after the last).
void writeComments(Writer& w, std::string_view line) {
  if (auto found = w.comments.above.find(line); found != w.comments.above.end())
    for (const std::string& comment : found->second) w.text += comment + "\n";
}

// Appends "line" with the comments kept above it.
void writeLine(Writer& w, std::string_view line) {
  writeComments(w, line);
  w.text += line;
  w.text += '\n';
}

// A line made here, not typed by the user: with a blank before it when a
// command word would take it, which the formula language skips.
void writeMadeLine(Writer& w, const std::string& line) {
  writeLine(w, w.isCommand(line) ? " " + line : line);
}

// A number as the tokenizer and the setting commands read it back exactly;
// infinities as a literal too large for a double.
std::string numberWord(double value) {
  if (std::isinf(value)) return value < 0 ? "-1e999" : "1e999";
  return fullPrecisionText(value);
}

// ---- settings ----

// The numeric format by the command that stores it unchanged: fix clamps
// only above 15, sci only below -15.
std::string numericFormatLine(int16_t format) {
  if (format >= 0 && format <= 15) return "fix " + std::to_string(format);
  if (format < 0 && format >= -15) return "sci " + std::to_string(-format);
  return format > 15 ? "sci " + std::to_string(-int(format)) : "fix " + std::to_string(format);
}

struct IntegerSetting {
  const char* command;  // with its blank: the value follows it (the tenth character for the colours)
  int16_t Settings::*field;
};

constexpr IntegerSetting kIntegerSettings[] = {
    {"graphon ", &Settings::graphon},   {"graphoff ", &Settings::graphoff}, {"iterations ", &Settings::iterations},
    {"clrformf ", &Settings::clrformf}, {"clrformb ", &Settings::clrformb}, {"clrfuncf ", &Settings::clrfuncf},
    {"clrfuncb ", &Settings::clrfuncb}, {"clrvarif ", &Settings::clrvarif}, {"clrvarib ", &Settings::clrvarib},
    {"clrmessf ", &Settings::clrmessf}, {"clrmessb ", &Settings::clrmessb}, {"clrinpuf ", &Settings::clrinpuf},
    {"clrinpub ", &Settings::clrinpub}, {"clrboard ", &Settings::clrboard},
};

void writeSettings(Writer& w) {
  const Settings initial;
  const Settings& s = w.settings;
  if (s.numericFormat != initial.numericFormat) writeLine(w, numericFormatLine(s.numericFormat));
  if (std::bit_cast<uint64_t>(s.solvedif) != std::bit_cast<uint64_t>(initial.solvedif) && !std::isnan(s.solvedif))
    writeLine(w, "solvedif " + numberWord(s.solvedif));
  for (const IntegerSetting& setting : kIntegerSettings)
    if (s.*setting.field != initial.*setting.field)
      writeLine(w, setting.command + std::to_string(s.*setting.field));
}

// ---- functions ----

// Whether every call in the body of the function in "slot" reaches a slot
// below it, defined by the time its line is typed.
bool callsOnlyEarlierSlots(const CustomFunction& function, int slot) {
  for (const Token& token : function.body)
    if (token.kind == kind::call && token.index() >= slot) return false;
  return true;
}

// "name(p1,p2) =": the function with an empty body, in its slot, so that
// calls can find it before its own line.
std::string placeholderDefinition(const CustomFunction& function) {
  std::string line = std::string(function.name) + "(";
  for (int k = 0; k < function.parameterCount && k < kMaxParameters; ++k)
    line += (k == 0 ? "" : ",") + function.parameterNames[k];
  return line + ") =";
}

// A name for a function that holds a free slot until fdel frees it again:
// "_N" for slot N - 1, with more "_" before it while a function has it.
std::string stopGapName(const Workspace& ws, int slot) {
  std::string name = "_" + std::to_string(slot + 1);
  while (findFunction(ws, name)) name = "_" + name;
  return name;
}

// "fdel" lines for the numbers of "slots", each line within the input
// line's 200 characters.
void writeFdel(Writer& w, const std::vector<int>& slots) {
  std::string line = "fdel";
  for (int slot : slots) {
    std::string number = " " + std::to_string(slot + 1);
    if (line.size() + number.size() > size_t(kMaxLineLength)) {
      writeLine(w, line);
      line = "fdel";
    }
    line += number;
  }
  if (!slots.empty()) writeLine(w, line);
}

// The functions in their slots: a free slot before the last used one is
// held by a stand-in that fdel frees at the end, so that every function
// keeps its number.
void writeFunctions(Writer& w) {
  int last = kTableSlots - 1;
  while (last >= 0 && w.ws.functions[last].name.empty()) --last;
  std::vector<int> later, free;
  for (int slot = 0; slot <= last; ++slot) {
    const CustomFunction& function = w.ws.functions[slot];
    if (function.name.empty()) {
      writeLine(w, stopGapName(w.ws, slot) + "() =");
      free.push_back(slot);
    } else if (callsOnlyEarlierSlots(function, slot)) {
      writeLine(w, function.sourceText);
    } else {
      writeLine(w, placeholderDefinition(function));
      later.push_back(slot);
    }
  }
  for (int slot : later) {
    writeLine(w, w.ws.functions[slot].sourceText);
    writeLine(w, "y");
  }
  writeFdel(w, free);
}

// ---- variables and formulas ----

// What the formulas do with each variable.
struct VariableUse {
  bool dependent = false;
  int assignedBy = -1;  // the last assignment formula that assigns it
};

std::array<VariableUse, kTableSlots> variableUses(const Workspace& ws) {
  std::array<VariableUse, kTableSlots> uses;
  for (int index = 0; index <= ws.lastFormula; ++index) {
    const Formula& formula = ws.formulas[index];
    int16_t defined = formula.dependentVar;
    if (defined < 0 || defined >= kTableSlots) continue;
    if (formula.varRefs > 0) uses[defined].dependent = true;
    if (formula.varRefs == kAssignmentFormula) uses[defined].assignedBy = index;
  }
  return uses;
}

bool hasValue(const Variable& variable) { return variable.known && !std::isnan(variable.value); }

// The variables that formula "index" names, in the order in which typing
// it creates them: the one it defines, then those of its tokens.
std::vector<int16_t> namedVariables(const Formula& formula) {
  std::vector<int16_t> slots;
  if (formula.dependentVar >= 0 && formula.dependentVar < kTableSlots) slots.push_back(formula.dependentVar);
  for (const Token& token : formula.tokens)
    if (token.kind == kind::variable && token.index() >= 0 && token.index() < kTableSlots)
      slots.push_back(token.index());
  return slots;
}

void writeFormula(Writer& w, int index) {
  writeLine(w, w.ws.formulas[index].sourceText);
  ++w.formulasWritten;
  for (int16_t slot : namedVariables(w.ws.formulas[index])) w.created[slot] = true;
}

// The first variable that typing the formulas from "next" on creates;
// none (-1) when they create none.
int firstCreated(const Writer& w, int next) {
  for (int index = next; index <= w.ws.lastFormula; ++index)
    for (int16_t slot : namedVariables(w.ws.formulas[index]))
      if (!w.created[slot]) return slot;
  return -1;
}

// "name = value"; a negative value is no single token, so its line stays
// as a formula, which del takes away again.
void writeAssignment(Writer& w, int slot, double value) {
  writeMadeLine(w, std::string(w.ws.variables[slot].name) + " = " + numberWord(value));
  if (std::signbit(value)) writeLine(w, "del " + std::to_string(w.formulasWritten + 1));
  w.created[slot] = w.assigned[slot] = true;
}

void writeClear(Writer& w, int slot) { writeLine(w, "clear " + std::string(w.ws.variables[slot].name)); }

// A variable created unknown, by lines that leave no formula.
void writeUnknownVariable(Writer& w, int slot) {
  writeMadeLine(w, std::string(w.ws.variables[slot].name) + " = 0");
  writeClear(w, slot);
  w.created[slot] = true;
}

// Whether the variable's value comes from its own assignment line: known,
// and no formula derives or assigns it.
bool takesAssignment(const Variable& variable, const VariableUse& use) {
  return hasValue(variable) && !use.dependent && use.assignedBy < 0;
}

// The formulas in their order, with the lines that create variables put
// where the variables then take their slots in order: a variable that the
// next formulas would not create first gets a line of its own.
void writeVariablesAndFormulas(Writer& w, const std::array<VariableUse, kTableSlots>& uses) {
  int next = 0;
  for (int slot = 0; slot < kTableSlots; ++slot) {
    const Variable& variable = w.ws.variables[slot];
    if (variable.name.empty() || w.created[slot]) continue;
    if (takesAssignment(variable, uses[slot])) {
      writeAssignment(w, slot, variable.value);
    } else if (firstCreated(w, next) == slot) {
      while (!w.created[slot]) writeFormula(w, next++);
    } else {
      writeUnknownVariable(w, slot);
    }
  }
  while (next <= w.ws.lastFormula) writeFormula(w, next++);
}

// The values that the lines so far would leave otherwise.
void writeValuesLeft(Writer& w, const std::array<VariableUse, kTableSlots>& uses) {
  for (int slot = 0; slot < kTableSlots; ++slot) {
    const Variable& variable = w.ws.variables[slot];
    const VariableUse& use = uses[slot];
    if (variable.name.empty() || use.dependent || w.assigned[slot]) continue;
    if (takesAssignment(variable, use)) {
      writeAssignment(w, slot, variable.value);
      continue;
    }
    if (use.assignedBy < 0) continue;
    std::optional<double> given = formulaValue(w.ws, w.settings, int16_t(use.assignedBy));
    bool same = given && hasValue(variable) && std::bit_cast<uint64_t>(*given) == std::bit_cast<uint64_t>(variable.value);
    if (hasValue(variable) && !same) writeAssignment(w, slot, variable.value);
    if (!hasValue(variable) && given) writeClear(w, slot);
  }
}

// ====== READING ======

// The reading's side of the user seam: messages gathered with the number
// of their line (a status, which only long work outside the lines shows,
// is passed over), a prompt's key from the next line, long work looked
// after by the program's own "outer".
class ReadingUi : public UserInterface {
 public:
  ReadingUi(UserInterface& outer, std::streambuf& lines) : outer_(outer), lines_(lines) {}

  int16_t readKey() override {
    ++line;
    return readLineKey(lines_);
  }
  bool workGoesOn(int done, int total) override {
    stopped = stopped || !outer_.workGoesOn(done, total);
    return !stopped;
  }
  void workEnded() override { outer_.workEnded(); }
  SolveTrace* solveTrace() override { return outer_.solveTrace(); }

  std::vector<LineMessage> messages;
  int line = 0;  // of the line being typed
  bool stopped = false;

 private:
  int16_t showMessage(int16_t number, int16_t formulaNumber, std::string_view text, MessageKind kind) override {
    if (kind == MessageKind::status) return key::enter;
    messages.push_back({line, number, formulaNumber, std::string(text)});
    return kind == MessageKind::prompt ? readKey() : key::enter;
  }

  UserInterface& outer_;
  std::streambuf& lines_;
};

}  // namespace

std::string plainTextWorkspace(const Workspace& ws, const Settings& settings, const CommentStore& comments,
                               CommandTest isCommand) {
  Writer w{ws, settings, comments, isCommand, {}, 0, {}, {}};
  writeSettings(w);
  writeFunctions(w);
  std::array<VariableUse, kTableSlots> uses = variableUses(ws);
  writeVariablesAndFormulas(w, uses);
  writeValuesLeft(w, uses);
  writeComments(w, "");
  return w.text;
}

PlainTextRead typePlainText(Workspace& ws, Settings& settings, UserInterface& ui, CommentStore& comments,
                            std::string_view text, const LineTyper& type) {
  std::stringbuf lines{std::string(text)};
  ReadingUi reading(ui, lines);
  std::vector<std::string> pending;  // comments waiting for their line
  TypedLine line;
  bool ended = false;
  while (!ended && !reading.stopped && readTypedLine(lines, line)) {
    ++reading.line;
    if (line.endKey == key::escape) line.text.clear();  // Esc shows other panes; the text is gone
    if (line.text.starts_with('#')) {
      pending.push_back(line.text);
      continue;
    }
    if (!line.text.empty() && !pending.empty()) {  // an empty line between keeps the comment for the next
      comments.above[line.text] = std::move(pending);
      pending.clear();
    }
    ended = type(ws, settings, reading, line.text);
  }
  if (!pending.empty()) comments.above[""] = std::move(pending);
  return {std::move(reading.messages), reading.stopped};
}

}  // namespace calcorra
