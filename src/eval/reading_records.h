// Reading records: what a formula's evaluations in recalculations read,
// and the outcomes of its last two, so that a recalculation can replay an
// outcome instead of evaluating.  The evaluator is deterministic: an
// evaluation that showed no message comes out the same while all it read
// is as it was.  All of it is compared, none trusted: the tokens, every
// custom function the calls reach (stamps of body and name, parameter
// count), every variable named (known flag, value bits), the Environment.
// The result text made from an outcome is kept with it by its stamp, its
// ResultFormat and the stamps of the names it shows.  Private to src/eval/.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eval/interpreter.h"
#include "eval/recalculation.h"
#include "formula/token.h"
#include "formula/workspace.h"

namespace calcorra {

struct Settings;

// What an evaluation reads besides the workspace's tables.
struct Environment {
  uint64_t solvedif = 0;  // the bits of Settings::solvedif
  int16_t iterations = 0;
  int rounding = 0;  // fegetround()
  StepStatus stepStatus = StepStatus::ready;
  bool operator==(const Environment&) const = default;
};

Environment currentEnvironment(const Workspace& ws, const Settings& settings);

// A variable as an evaluation reads it.
struct VariableState {
  uint8_t known = 0;
  uint64_t value = 0;  // the bits of the value
  bool operator==(const VariableState&) const = default;
};

// One evaluation of a formula: what it read and what it left.
struct Outcome {
  bool filled = false;    // holds an evaluation
  bool reusable = false;  // it showed no message and left stepStatus alone
  uint64_t lastUse = 0;   // when it was last made or taken
  Environment environment;
  std::vector<VariableState> inputs;  // by the record's variables
  uint64_t lastResultBefore = 0;      // bits
  bool succeeded = false;
  // lastResult afterwards had other bits than before: the evaluation
  // wrote it, whatever it was before.
  bool wroteLastResult = false;
  double lastResult = 0.0;
  std::vector<Token> remainder;  // the TokenBuffer's first remainingTokens
  // The result text that "textFormatter" made from "remainder" without a
  // message (null for none): its stamp, its format and the stamps of the
  // names it shows (result_format.h).
  ResultFormatter textFormatter = nullptr;
  uint64_t textStamp = 0;
  ResultFormat textFormat;
  std::vector<uint64_t> shownNames;
};

// A custom function as a call reaches it.
struct FunctionIdentity {
  int16_t slot = 0;
  uint64_t stamp = 0;  // of its body
  int16_t parameterCount = 0;
  uint64_t nameStamp = 0;
};

// What one formula reads, and its last two evaluations.
struct FormulaRecord {
  bool built = false;
  uint64_t stamp = 0;                        // of the formula's tokens
  std::vector<FunctionIdentity> functions;  // every custom function its calls reach
  std::vector<int16_t> variables;           // every variable slot those tokens name, ascending
  std::array<Outcome, 2> outcomes;
};

// Formulas listed by variable slot, each slot's list linked through
// "entries" (-1 ends it), in no particular order.
struct ByVariable {
  struct Entry {
    int16_t formula;
    int next;
  };
  std::array<int, kTableSlots> first{};
  std::vector<Entry> entries;

  void clear() {
    first.fill(-1);
    entries.clear();
  }
  void add(int16_t slot, int16_t formula) {
    entries.push_back({formula, first[size_t(slot)]});
    first[size_t(slot)] = int(entries.size()) - 1;
  }
  template <class Use>
  void forEach(int16_t slot, Use use) const {
    for (int at = first[size_t(slot)]; at >= 0; at = entries[size_t(at)].next) use(entries[size_t(at)].formula);
  }
};

// The tables of the recalculation under way, filled afresh by each; kept
// here so that their storage serves them all.
struct RecalculationTables {
  // By formula: its record, the leading part of its last direct evaluation
  // and what its last visit left.
  std::array<FormulaRecord*, kTableSlots> reads{};
  std::array<std::optional<LeadingPart>, kTableSlots> leadingParts{};
  std::array<Outcome*, kTableSlots> lastOutcome{};
  // By variable: the dependent formulas that read it and those that define
  // it, and which pass and formula gave it its value.
  ByVariable readers;
  ByVariable definers;
  std::array<int, kTableSlots> derivedInPass{};
  std::array<int16_t, kTableSlots> derivedBy{};
};

struct ReadingRecords {
  std::array<FormulaRecord, kTableSlots> formulas;
  uint64_t uses = 0;
  RecalculationTables tables;
};

// The records kept for "ws", made on first use.
ReadingRecords& keptRecords(Workspace& ws);

// Formula "index"'s record, built anew (with no outcomes) when its tokens
// or any function they reach have changed since it was built.
FormulaRecord& recordOf(ReadingRecords& records, const Workspace& ws, int16_t index);

// An outcome of "record" that evaluating its formula now would give again,
// or null.
Outcome* reusableOutcome(ReadingRecords& records, FormulaRecord& record, const Workspace& ws,
                         const Environment& environment);

// Leaves the workspace as the evaluation of formula "index" that "outcome"
// holds left it.
void replayOutcome(Workspace& ws, const Outcome& outcome, int16_t index);

// Puts what "outcome"'s evaluation left in the TokenBuffer back there.
void restoreRemainder(Workspace& ws, const Outcome& outcome);

// The outcome to fill with a new evaluation of "record"'s formula: the one
// used longest ago.  startOutcome takes what the evaluation starts from,
// finishOutcome what it left.
Outcome& startOutcome(ReadingRecords& records, FormulaRecord& record, const Workspace& ws,
                      const Environment& environment);
void finishOutcome(Outcome& outcome, const Workspace& ws, bool succeeded, bool showedMessage);

// Whether formula "index" still has the text that "format" made from
// "outcome" and would make the same again now, in "textFormat" (the
// ResultFormat in force), without a message: same ResultFormat, same names
// shown, and the budget not overdrawn.
bool textIsCurrent(const Outcome& outcome, const Workspace& ws, const ResultFormat& textFormat, int16_t index,
                   ResultFormatter format);
// Keeps formula "index"'s text, just made by "format" in "textFormat" from
// "outcome" without a message, with the outcome; forgetText keeps none.
void keepText(Outcome& outcome, const Workspace& ws, const ResultFormat& textFormat, int16_t index,
              ResultFormatter format);
void forgetText(Outcome& outcome);

// Whether taking "outcome" again leaves lastResult as it is, whatever that
// is: a failure that wrote nothing, of a formula whose calls reach no
// custom function (only a custom call's success inside a failed
// evaluation writes lastResult).
bool leavesLastResult(const FormulaRecord& record, const Outcome& outcome);

}  // namespace calcorra
