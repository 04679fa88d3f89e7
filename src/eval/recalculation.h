// When formulas are evaluated, and what happens to variables as a result.
#pragma once

#include <cstdint>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Settles the line that the definitions step just handled, by stepStatus:
// drops a formula whose resources ran out, evaluates a new constant or
// assignment formula, drops a bare assignment or a failed evaluation.
void handleEntry(Workspace& ws, const Settings& settings, UserInterface& ui);

// Re-derives every dependent variable and re-evaluates every open formula.
// It asks ui.workGoesOn before each evaluation and stops there when told
// to: the formulas not reached keep their result texts, and the dependent
// variables not yet derived stay unknown.
void recalculate(Workspace& ws, const Settings& settings, UserInterface& ui);

}  // namespace calcorra
