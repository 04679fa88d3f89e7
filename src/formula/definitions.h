// The definitions step: turns a typed line into a formula or a custom function.
#pragma once

#include <string_view>

namespace calcorra {

struct Workspace;
class UserInterface;

// Tokenizes "line", resolves its names and stores it; the outcome is in
// ws.stepStatus: ready a formula was appended at lastFormula, failed
// refused, outOfResources refused after the formula slot was taken (the
// caller drops it), functionDefined a custom function was defined or
// replaced.  The caller sets stepStatus to ready before the line.
void defineLine(Workspace& ws, UserInterface& ui, std::string_view line);

}  // namespace calcorra
