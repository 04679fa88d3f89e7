// Numbers and evaluated formulas as the user sees them.
#pragma once

#include <cstdint>
#include <string>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

// Appends "value" to "text" in the numeric format of the settings: plain, or
// left-justified in 22 columns when "padded".
void formatNumber(std::string& text, double value, bool padded, const Settings& settings);

// Rebuilds formula "index"'s result text from the first remainingTokens
// tokens of the TokenBuffer, reading only what eval/result_format.h names
// (a ResultFormatter).  On an allocation failure shows message 550,
// sets stepStatus to failed and leaves the formula without a result text.
void formatResult(Workspace& ws, const Settings& settings, UserInterface& ui, int16_t index);

}  // namespace calcorra
