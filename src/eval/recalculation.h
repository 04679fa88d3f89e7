// When formulas are evaluated, and what happens to variables as a result.
#pragma once

#include <cstdint>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Rebuilds formula "index"'s result text from the first remainingTokens
// tokens of the TokenBuffer, as formatResult of io/format.h does: the
// callers hand it in, so that the evaluation stays below the formatting.
// The text may read only those tokens, the names they and the formula's
// variable show, the numeric format and the rounding mode, and its charge
// only the text: a recalculation does not make again a text that "format"
// made without a message where all of those stand.
using ResultFormatter = void (*)(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index);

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
