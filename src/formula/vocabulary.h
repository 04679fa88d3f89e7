// The formula language's fixed words: the constant PI and the nineteen
// internal functions' names, usage texts and arities.  The tokenizer, the
// definitions step, the evaluator, the files and the screens all read them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calcorra {

// The value of "PI" in formulas and the π of rad and deg.
inline constexpr double kPi = 3.14159265358979323846;
static_assert(kPi == std::bit_cast<double>(uint64_t{0x400921FB54442D18}));

struct InternalFunction {
  std::string_view name;
  std::string_view usage;  // shown on the internal functions screen
  char arity;              // number of arguments as a digit, '1' or '3'
};

inline constexpr int kInternalFunctionCount = 19;

// The order is meaning: a call of the function at position k carries the
// index -(k + 1).
inline constexpr std::array<InternalFunction, kInternalFunctionCount> kInternalFunctions{{
    {"log", "(x), x>0", '1'},
    {"ln", "(x), x>0", '1'},
    {"sin", "(x), x in radians", '1'},
    {"cos", "(x), x in radians", '1'},
    {"tan", "(x), x in radians", '1'},
    {"asin", "(x), -1<=x<=1", '1'},
    {"acos", "(x), -1<=x<=1", '1'},
    {"atan", "(x)", '1'},
    {"exp", "(x)", '1'},
    {"sqrt", "(x), x>0", '1'},
    {"rad", "(x), x in degrees", '1'},
    {"deg", "(x), x in radians", '1'},
    {"fact", "(x), x>=0", '1'},
    {"pmt", "(amt,int,# of pmts)", '3'},
    {"erf", "(x), x>=0", '1'},
    {"norm", "(x,mean,st dev)", '3'},
    {"inorm", "(x,mn,sd), 0<=x<=1", '3'},
    {"abs", "(x)", '1'},
    {"int", "(x)", '1'},
}};

// Position 0..18 of the internal function "name" (exact comparison).
inline std::optional<int> lookupInternalFunction(std::string_view name) {
  for (int position = 0; position < kInternalFunctionCount; ++position)
    if (kInternalFunctions[position].name == name) return position;
  return std::nullopt;
}

}  // namespace calcorra
