// Modern mode's looks at the line being typed: the refusals of lines that
// the PC program would take as something else, and the live preview of
// the line's value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/messages.h"

namespace calcorra {

struct Workspace;
struct Settings;

// Whether "line" goes to the formula language: not a colon line, and no
// command word begins it.
bool isFormulaLine(std::string_view line);

// modernRefusal's message for a formula line; none for the others.
std::optional<MessageText> modernLineRefusal(std::string_view line);

// What "line" would give, worked out on a copy of "ws" without a message:
// " --> " and the result text, or the text of the first message it would
// show; empty when there is nothing to tell (a blank or word line, a
// function definition, an assignment) or it would take long (a solve, a
// recalculation past its time).  Trailing blanks are left out, as the
// line will have none once it is ended.
std::string linePreview(const Workspace& ws, const Settings& settings, std::string_view line);

}  // namespace calcorra
