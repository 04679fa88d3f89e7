// Calls into the math library with its error reporting read back.
//
// glibc reports domain and range errors through errno, but leaves errno at 0
// for some results (a subnormal exp, for instance) for which it raises the
// underflow flag; both are read around each call.
#pragma once

#include <cerrno>
#include <cfenv>

namespace calcorra {

inline constexpr int kMathErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// Runs "call" (a math library call) and sets "failed" when it reported a
// domain, singularity or range error; returns its result.
template <class Call>
double checkedMathCall(bool& failed, Call call) {
  errno = 0;
  std::feclearexcept(kMathErrorFlags);
  double result = call();
  if (errno != 0 || std::fetestexcept(kMathErrorFlags) != 0) failed = true;
  return result;
}

}  // namespace calcorra
