// :table: the results of formulas while one variable takes a run of values,
// worked out on a scratch copy of the workspace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calcorra {

struct Workspace;
struct Settings;
class UserInterface;

inline constexpr int kMaxTableRows = 1000;
inline constexpr size_t kTableWidth = 74;  // what a list screen shows of a line
inline constexpr std::string_view kTableUsage = ":table NAME FROM TO STEP [#N ...]";

struct WhatIfRequest {
  int16_t variable = 0;  // its slot
  double from = 0, to = 0, step = 0;
  int rows = 0;                  // from, from + step, ... up to to
  std::vector<int16_t> formulas;  // slots, in the order asked
};

struct WhatIfTable {
  std::string title;
  std::vector<std::string> header;             // the variable's name, then "#N" for each formula
  std::vector<std::vector<std::string>> rows;  // the value, then each formula's result text
};

// The request in "argument" (NAME FROM TO STEP, then #N words; without them
// every dependent and open formula in table order).  None after the
// message that refuses it: 604 the words, 625 NAME no variable, 626 NAME
// a dependent variable, 627 a number that is not one (or not finite), 628
// STEP 0, 629 STEP leading away from TO, 630 more than kMaxTableRows rows,
// 631 #N no formula, 632 no formula to list.
std::optional<WhatIfRequest> readWhatIfRequest(const Workspace& ws, UserInterface& ui, std::string_view argument);

// Sets the variable to each value in turn on a copy of "ws", recalculates
// it silently and takes the formulas' result texts; "ws" is not touched.
// ui.workGoesOn looks after the whole sweep; when it stops the work, the
// table holds the rows done and its title says so.
WhatIfTable sweepWhatIf(const Workspace& ws, const Settings& settings, UserInterface& ui,
                        const WhatIfRequest& request);

// The header and the rows in columns two blanks apart, each line at most
// kTableWidth characters: the value column as wide as its widest text,
// the formula columns sharing the rest, their texts cut to fit.
std::vector<std::string> whatIfLines(const WhatIfTable& table);

// The header and the rows as comma-separated values.
std::string whatIfCsv(const WhatIfTable& table);

}  // namespace calcorra
