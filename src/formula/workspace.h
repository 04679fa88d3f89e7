// Workspace: the formula, function and variable tables and the shared words
// that the definitions step, the evaluator, the formatter, the commands and
// the workspace file pass to one another.
//
// Owned texts and token arrays are charged against the workspace's memory
// budget (see takeText/takeTokens): "free heap memory" is what that budget
// still allows, and a request beyond it is an allocation failure.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/program_options.h"
#include "formula/token.h"

namespace calcorra {

inline constexpr int kTableSlots = 200;       // slots of each of the three tables
inline constexpr int kMaxTokens = 200;        // tokens of the TokenBuffer and of any array
inline constexpr int kMaxLineLength = 200;    // characters of the input line
inline constexpr int kMaxResultLength = 200;  // characters of a result text
inline constexpr int kMaxParameters = 10;     // parameters of a custom function

// Class of a formula (its varRefs): below 0 the two named classes, 0 an
// assignment, above 0 a dependent formula with that many variable references.
inline constexpr int16_t kConstantFormula = -2;
inline constexpr int16_t kOpenFormula = -1;
inline constexpr int16_t kAssignmentFormula = 0;

struct Workspace;
struct CompiledForms;
struct ReadingRecords;
struct OwnFiles;

// Contents that carry a stamp: each change gives them a stamp that no other
// contents have had, in any workspace (empty contents have 0).  A copy or a
// move takes the stamp along with the contents, and moved-from contents are
// empty.  So two with the same stamp hold the same contents, which is
// cheaper to ask than comparing them.
template <class Contents>
class Stamped {
 public:
  Stamped() = default;
  Stamped(const Stamped&) = default;
  Stamped& operator=(const Stamped&) = default;
  Stamped(Stamped&& other) noexcept
      : contents_(std::exchange(other.contents_, {})), stamp_(std::exchange(other.stamp_, 0)) {}
  Stamped& operator=(Stamped&& other) noexcept {
    if (this != &other) {
      contents_ = std::exchange(other.contents_, {});
      stamp_ = std::exchange(other.stamp_, 0);
    }
    return *this;
  }

  size_t size() const { return contents_.size(); }
  bool empty() const { return contents_.empty(); }
  uint64_t stamp() const { return stamp_; }

 protected:
  Contents contents_;
  uint64_t stamp_ = 0;
};

// A formula's or a function's tokens.  Only takeTokens and releaseTokens
// change them; the evaluator keeps their compiled forms by stamp.
class TokenArray : public Stamped<std::vector<Token>> {
 public:
  const Token* data() const { return contents_.data(); }
  std::vector<Token>::const_iterator begin() const { return contents_.begin(); }
  std::vector<Token>::const_iterator end() const { return contents_.end(); }
  const Token& operator[](size_t at) const { return contents_[at]; }
  // Read as a vector by those that take one.
  operator const std::vector<Token>&() const { return contents_; }

 private:
  friend bool takeTokens(Workspace& ws, TokenArray& tokens, const Token* source, int count);
  friend void releaseTokens(Workspace& ws, TokenArray& tokens);
};

// A stamped text: texts with the same stamp hold the same bytes.
class StampedText : public Stamped<std::string> {
 public:
  const std::string& str() const { return contents_; }
  operator const std::string&() const { return contents_; }
  operator std::string_view() const { return contents_; }
  const char* data() const { return contents_.data(); }
  const char* c_str() const { return contents_.c_str(); }

  friend bool operator==(const StampedText& a, const StampedText& b) {
    return a.stamp_ == b.stamp_ || a.contents_ == b.contents_;
  }
  friend bool operator==(const StampedText& a, std::string_view b) { return a.contents_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const StampedText& text);

 protected:
  void assign(std::string_view text);  // with a new stamp
};

// A formula's text or result text: only takeText and releaseText, which
// charge the budget, change it (the workspace file's loader takes it too).
class FormulaText : public StampedText {
  friend bool takeText(Workspace& ws, FormulaText& text, std::string_view source);
  friend void releaseText(Workspace& ws, FormulaText& text);
};

// A variable's or a function's name.  Names cost the budget nothing, so
// they are assigned directly.
class Name : public StampedText {
 public:
  Name() = default;
  explicit Name(std::string_view text) { assign(text); }
  Name& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
};

// The outcome of the last step (stepStatus), which tells the main loop
// whether to recalculate and what becomes of the input line.
enum class StepStatus : int16_t {
  ready = 0,            // a formula was added, or nothing is pending: recalculate
  failed = 1,           // failed and reported, or fully handled: keep the line, no recalculation
  lineFilled = 2,       // a command filled the input line for editing
  outOfResources = 3,   // a resource ran out after the new formula's slot was taken
  functionDefined = 5,  // a custom function was defined: no recalculation
};

// A cache line each: the interpreter, which reads "known" and "value" at
// every load of a variable, finds one by a shift of its slot.
struct alignas(64) Variable {
  uint8_t known = 0;
  uint8_t mark = 0;
  Name name;  // empty marks a free slot
  double value = 0.0;
};

struct Formula {
  TokenArray tokens;  // the expression after the last "="
  int16_t dependentVar = -1;
  int16_t varRefs = kConstantFormula;
  uint8_t inUse = 0;
  FormulaText resultText;  // empty until the first evaluation
  FormulaText sourceText;  // the whole line as typed
};

struct CustomFunction {
  TokenArray body;
  int16_t parameterCount = 0;
  uint8_t active = 0;
  Name name;  // empty marks a free slot
  std::array<std::string, kMaxParameters> parameterNames;
  std::string sourceText;
};

// The program's memory budget.  Every owned text and token array is counted
// here; `baseline` is the free amount that the memory line shows as 100 %.
struct MemoryBudget {
  int64_t limit = 0;  // bytes the workspace may hold
  int64_t inUse = 0;
  int32_t baseline = 0;
  int64_t available() const { return limit > inUse ? limit - inUse : 0; }
};

struct Workspace {
  std::array<Formula, kTableSlots> formulas;
  std::array<CustomFunction, kTableSlots> functions;
  std::array<Variable, kTableSlots> variables;

  int16_t lastFormula = -1;
  int16_t variableCount = 0;
  int16_t functionCount = 0;
  StepStatus stepStatus = StepStatus::ready;
  int16_t currentFormula = 0;
  bool functionsChanged = true;
  bool variablesChanged = true;
  // First listed lines of the functions and variables panes; the reset puts
  // them back to 1.
  int16_t functionTop = 1;
  int16_t variableTop = 1;

  std::array<Token, kMaxTokens> tokenBuffer{};
  int16_t remainingTokens = 0;
  double lastResult = 0.0;

  MemoryBudget memory;

  // The evaluator's compiled forms of the token arrays, made on first use;
  // no part of the workspace, and not charged against the budget.
  std::shared_ptr<CompiledForms> compiledForms;
  // What the recalculation's evaluations read and left (reading_records.h),
  // made on first use; no part of the workspace either.
  std::shared_ptr<ReadingRecords> readingRecords;
  // The workspace files whose bytes this run loaded or wrote, as they were
  // then (io/workspace_file.cpp); no part of the workspace either.
  std::shared_ptr<OwnFiles> ownFiles;

  // The default budget, comfortably more than 200 formulas and 200
  // functions at their largest (about 1.1 MB).
  Workspace();
  // A budget of "budgetBytes", at most kMaxHeapBytes.
  explicit Workspace(int64_t budgetBytes);
};

// The budget in bytes for a CALCORRA_HEAP_KB setting: a whole number of
// kilobytes from 1 to 2 GiB (at most kMaxHeapBytes); none for anything else.
std::optional<int64_t> heapBudgetFromKilobytes(std::string_view setting);

// ---- owned storage, charged against the budget ----

// Replaces "text" with "source"; false (and "text" unchanged) when the
// budget cannot hold it.  A text costs its length plus a terminator (an empty one nothing).
bool takeText(Workspace& ws, std::string& text, std::string_view source);
bool takeText(Workspace& ws, FormulaText& text, std::string_view source);
void releaseText(Workspace& ws, std::string& text);
void releaseText(Workspace& ws, FormulaText& text);
// Replaces "tokens" with the "count" tokens at "source"; false when the
// budget cannot hold them.  An empty array costs nothing.
bool takeTokens(Workspace& ws, TokenArray& tokens, const Token* source, int count);
void releaseTokens(Workspace& ws, TokenArray& tokens);

// Releases everything a formula owns and marks its slot unused.
void releaseFormula(Workspace& ws, Formula& formula);
// Releases a function's storage and empties its names (a free slot).
void releaseFunction(Workspace& ws, CustomFunction& function);

// ---- table operations ----

std::optional<int16_t> findVariable(const Workspace& ws, std::string_view name);
// Takes the lowest free variable slot for "name" (unknown); none when full.
std::optional<int16_t> createVariable(Workspace& ws, std::string_view name);
std::optional<int16_t> findFunction(const Workspace& ws, std::string_view name);
std::optional<int16_t> freeFunctionSlot(const Workspace& ws);
// Releases all formulas, functions and variables; settings are not touched.
void resetWorkspace(Workspace& ws);

}  // namespace calcorra
