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

#include "formula/program_options.h"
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

// A formula's or a function's tokens.  Only takeTokens and releaseTokens
// change them, and each change gives the array a stamp that no other
// contents have had, in any workspace (an empty array's is 0).  A copy or a
// move takes the stamp along with the tokens, and a moved-from array is
// empty.  So arrays with the same stamp hold the same tokens, which lets
// the evaluator keep their compiled forms by stamp.
class TokenArray {
 public:
  TokenArray() = default;
  TokenArray(const TokenArray&) = default;
  TokenArray& operator=(const TokenArray&) = default;
  TokenArray(TokenArray&& other) noexcept
      : tokens_(std::exchange(other.tokens_, {})), stamp_(std::exchange(other.stamp_, 0)) {}
  TokenArray& operator=(TokenArray&& other) noexcept {
    if (this != &other) {
      tokens_ = std::exchange(other.tokens_, {});
      stamp_ = std::exchange(other.stamp_, 0);
    }
    return *this;
  }

  const Token* data() const { return tokens_.data(); }
  size_t size() const { return tokens_.size(); }
  bool empty() const { return tokens_.empty(); }
  std::vector<Token>::const_iterator begin() const { return tokens_.begin(); }
  std::vector<Token>::const_iterator end() const { return tokens_.end(); }
  const Token& operator[](size_t at) const { return tokens_[at]; }
  // Read as a vector by those that take one.
  operator const std::vector<Token>&() const { return tokens_; }
  uint64_t stamp() const { return stamp_; }

 private:
  friend bool takeTokens(Workspace& ws, TokenArray& tokens, const Token* source, int count);
  friend void releaseTokens(Workspace& ws, TokenArray& tokens);

  std::vector<Token> tokens_;
  uint64_t stamp_ = 0;
};

// Text stamped as a TokenArray is: each change gives it a stamp that no
// other contents have had (an empty text's is 0), copies and moves take the
// stamp along, and a moved-from text is empty.  So texts with the same
// stamp hold the same bytes, which is cheaper to ask than comparing them.
class StampedText {
 public:
  StampedText() = default;
  StampedText(const StampedText&) = default;
  StampedText& operator=(const StampedText&) = default;
  StampedText(StampedText&& other) noexcept
      : text_(std::exchange(other.text_, {})), stamp_(std::exchange(other.stamp_, 0)) {}
  StampedText& operator=(StampedText&& other) noexcept {
    if (this != &other) {
      text_ = std::exchange(other.text_, {});
      stamp_ = std::exchange(other.stamp_, 0);
    }
    return *this;
  }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  const char* data() const { return text_.data(); }
  const char* c_str() const { return text_.c_str(); }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  uint64_t stamp() const { return stamp_; }

  friend bool operator==(const StampedText& a, const StampedText& b) {
    return a.stamp_ == b.stamp_ || a.text_ == b.text_;
  }
  friend bool operator==(const StampedText& a, std::string_view b) { return a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const StampedText& text);

 protected:
  void assign(std::string_view text);  // with a new stamp

  std::string text_;
  uint64_t stamp_ = 0;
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
