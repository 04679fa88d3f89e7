// What one evaluation carries down into its custom calls and solves.
#pragma once

#include <cstdint>
#include <optional>

#include "formula/token.h"

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Custom calls nest at most this deep; a deeper call fails like an
// unresolved one (a function that calls itself can only end this way).
inline constexpr int kMaxCallDepth = 50;
// One top-level evaluation makes at most this many custom calls (solves
// inside solves multiply); beyond it every further call fails.
inline constexpr int64_t kMaxCallsPerEvaluation = 1'000'000;

struct Evaluation {
  Workspace& ws;
  const Settings& settings;
  UserInterface& ui;
  int depth = 0;      // custom calls active now
  int64_t calls = 0;  // custom calls made so far
  // Set once a bound was passed: the calls still active then fail without
  // reporting each level again.
  bool halted = false;
};

// Reduces "count" tokens at "tokens" in place; true when one number is left.
bool reduceTokens(Evaluation& ev, Token* tokens, int16_t& count);

// Evaluates custom function "slot"'s body with "args" (by parameter number)
// in "work"; the value, or none when the body does not reduce to a number.
std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work);

// Newton's iteration for custom function "slot": the value of argument
// "marker" for which the function gives "target", starting from "start";
// none (an error value) when it fails, after its message.
std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start);

}  // namespace calcorra
