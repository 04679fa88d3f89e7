// The reference evaluator: the definitions step, the reduction rules, the
// internal functions, the solver, the result texts and the recalculation
// written out from the manual as plainly as they read, with nothing made
// fast.  With Calcorra's own code, which the differential tests hold
// against it, it shares only the data types, the tables' storage (texts and
// token arrays charged to the budget), the tokenizer, the message texts and
// the command words.
//
// Besides the rules it keeps the choices Calcorra made where the rules
// leave something open: custom calls nest at most 50 deep (message 115)
// and one evaluation makes at most 1,000,000 of them (message 116), after
// which the calls still active fail silently; a solve that meets a flat
// stretch ends with message 145 unless it already stands on the target;
// an index that names no internal or custom function makes an error value;
// a 201st formula is refused (message 205), and so is a function named
// like an internal one (message 235); the math library's reports are its
// errno and its floating-point exceptions, underflow included; a result
// text is cut to 200 characters and writes infinities and NaNs as "inf",
// "-inf" and "nan".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/token.h"

#include "formula/settings.h"

namespace calcorra {
struct Workspace;
class UserInterface;
}  // namespace calcorra

namespace calcorra::reference {

// The definitions step for "line": tokenized (by Calcorra's tokenizer),
// then stored as a formula or a custom function; the outcome in stepStatus.
void defineLine(Workspace& ws, UserInterface& ui, std::string_view line);

// Reduces "count" tokens at "tokens" in place; true when one number is left.
bool evaluate(Workspace& ws, const Settings& settings, UserInterface& ui, Token* tokens, int16_t& count);

// Evaluates a copy in "work" of custom function "slot"'s body with "args"
// in place of its parameters, as a formula of its own; the value in
// "value" when one number is left.
bool evaluateBody(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t slot, const double* args,
                  Token* work, double& value);

// Copies formula "index" into the TokenBuffer and evaluates it there.
bool evaluateFormula(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index);

// What happens after the definitions step, and at the end of a main-loop
// pass that leaves stepStatus ready.
void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui);
void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui);

}  // namespace calcorra::reference

namespace calcorra::differential {

// Where the random choices of a differential check come from: a seeded
// generator, or the bytes of a fuzzer's input (zeros once they run out).
class Choices {
 public:
  explicit Choices(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // A number in 0 .. bound - 1 (bound at least 1).
  int below(int bound);
  bool percent(int chance) { return below(100) < chance; }

 private:
  uint64_t state_ = 0;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Runs a random session (definitions, assignments, formulas, settings,
// evaluations of raw token arrays and of bodies) through Calcorra's
// evaluator and the reference side by side, and compares everything they
// leave: the workspace (formulas, result texts, variables, TokenBuffer,
// remainingTokens, lastResult, stepStatus, memory) and the messages.
// Returns a description of the first difference, or an empty string.
std::string compareRandomSession(Choices& choices);

// A random session built for the recalculation: chains and cycles of
// dependent formulas, solves that fail in some passes, inputs set to new
// and to the same values, functions redefined, formulas deleted, settings
// changed, amid the steps of compareRandomSession.
std::string compareRandomRecalculation(Choices& choices);

// The same for "lines", typed one after the other (command words taken as
// the main loop takes them, a replace question answered with "y"), with "settings" and a memory budget of "budget" bytes.
std::string compareLines(const std::vector<std::string>& lines, const Settings& settings, int64_t budget);

}  // namespace calcorra::differential
