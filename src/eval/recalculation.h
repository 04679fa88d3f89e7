// When formulas are evaluated, and what happens to variables as a result.
#pragma once

#include <cstdint>

#include "eval/result_format.h"

namespace calcorra {

// Settles the line that the definitions step just handled, by stepStatus:
// drops a formula whose resources ran out, evaluates a new constant or
// assignment formula, drops a bare assignment or a failed evaluation.
// It makes the kept formula's result text with "format".
void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format);

// Re-derives every dependent variable and re-evaluates every open formula,
// making their result texts with "format".
// It asks ui.workGoesOn before each evaluation and stops there when told
// to: the formulas not reached keep their result texts, and the dependent
// variables not yet derived stay unknown.
void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui, ResultFormatter format);

}  // namespace calcorra
