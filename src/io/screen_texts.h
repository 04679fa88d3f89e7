// The texts of the status screen (F3) and of the internal functions screen
// (F2), which batch mode prints for :settings and :functions.
#pragma once

#include <array>
#include <string>

#include "formula/vocabulary.h"

namespace calcorra {

struct Settings;

inline constexpr int kStatusLines = 17;

// The seventeen lines for "settings", in their order.
std::array<std::string, kStatusLines> statusLines(const Settings& settings);

// "PI = 3.14159265358979323846", then each internal function's name and
// usage, in table order.
std::array<std::string, kInternalFunctionCount + 1> internalFunctionLines();

}  // namespace calcorra
