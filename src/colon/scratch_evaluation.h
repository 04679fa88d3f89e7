// Evaluating a formula on a copy of the workspace, so that nothing of the
// real one changes: for the colon words that show or write a value.
#pragma once

#include <cstdint>
#include <optional>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Evaluates formula "index" on a copy of "ws" with "ui"; true when one
// number is left, in "value".
bool evaluateOnCopy(const Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index,
                    double& value);

// Formula "index"'s value, worked out without a message; none unless one
// number is left.
std::optional<double> formulaValue(const Workspace& ws, const Settings& settings, int16_t index);

}  // namespace calcorra
