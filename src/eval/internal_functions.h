// The nineteen internal functions: their fixed table and their computation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calcorra {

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

// fact: n × (n-1) × … × 2 for n = |x| truncated to 16 bits; an overflow is
// simply infinite.  No error can come of it.
double sixteenBitFactorial(double x);

// Position 0..18 of the internal function "name" (exact comparison).
std::optional<int> lookupInternalFunction(std::string_view name);

// The value of internal function "position" for "args" (as many as its
// arity); "failed" is set when the result is an error value: a domain,
// singularity or range error of the math library (underflow included), or
// one of the functions' own errors.
double computeInternalFunction(int position, const double* args, bool& failed);

}  // namespace calcorra
