// The reduction's solver behind a solve marker {t, x0}.  Private to
// src/eval/.
#pragma once

#include <cstdint>
#include <optional>

#include "eval/evaluation_state.h"

namespace calcorra {

// The value of argument "marker" of custom function "slot" (its other
// arguments in "args") for which the function gives "target", by Newton's
// iteration (newton.h) from "start"; none (an error value) when it fails,
// after its message.
std::optional<double> solveCustomFunction(Evaluation& ev, int16_t slot, double* args, int marker,
                                          double target, double start);

}  // namespace calcorra
