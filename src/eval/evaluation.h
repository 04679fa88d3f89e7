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

  // A direct evaluation (evaluator.cpp) is under way: it shows nothing and
  // changes nothing that stays, and gives up at the first failure, which
  // the reduction then meets and reports.
  bool speculative = false;
  // A direct evaluation called the math library without reading its error
  // reports after each call; they are read once, when it ends.
  bool uncheckedCalls = false;
  // Direct evaluations may be tried; off below a direct evaluation that
  // failed after making custom calls, so that a failing part is not tried
  // again at every level beneath.
  bool direct = true;
};

// Evaluates "count" tokens at "tokens" in place: directly where the array
// allows it, by the reduction otherwise; true when one number is left.
bool evaluateTokens(Evaluation& ev, Token* tokens, int16_t& count);
// The same for "tokens" that the caller has just copied from "source": a
// direct evaluation reads "source", since the processor hands freshly
// stored tokens on to loads only slowly.
bool evaluateCopiedTokens(Evaluation& ev, const Token* source, Token* tokens, int16_t& count);

// Evaluates custom function "slot"'s body with "args" (by parameter number);
// the value, or none when the body does not reduce to a number.  "work"
// (room for kMaxTokens) receives the reduced copy of the body; it may be
// null during a direct evaluation, which reads the body in place.
std::optional<double> callCustomFunction(Evaluation& ev, int16_t slot, const double* args, Token* work);

// Newton's iteration for custom function "slot": the value of argument
// "marker" for which the function gives "target", starting from "start";
// none (an error value) when it fails, after its message.
std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start);

}  // namespace calcorra
