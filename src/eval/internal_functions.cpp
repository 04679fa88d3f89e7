#include "eval/internal_functions.h"

#include <cmath>

#include "eval/arithmetic.h"
#include "eval/math_errors.h"

namespace calcorra {

// ---- helpers shared by several functions ----

// "x" truncated toward zero to a signed 16-bit integer; a value whose
// truncation lies outside -32768..32767 (infinities and NaN too) gives
// -32768, as the 16-bit conversion of the program's integers does.
static int16_t truncateTo16Bits(double x) {
  if (!(x > -32769.0 && x < 32768.0)) return INT16_MIN;
  return static_cast<int16_t>(x);
}

// "value", computed before the math library's reports are next cleared and
// read: the compiler may otherwise move plain arithmetic past the clearing,
// and its own underflow (x * x for |x| below about 1.5e-154) would pass for
// a report of the library.
static double settled(double value) {
  volatile double kept = value;
  return kept;
}

// The error function by Abramowitz and Stegun 7.1.26, extended to negative
// "x" as an odd function.  The order of the operations is part of the
// result: erf(0) comes out as about 1e-9.  Only the library calls are
// checked; the arguments they get are settled first.
static double approximateErf(double x, bool& failed) {
  double absolute = checkedMathCall(failed, [&] { return std::fabs(x); });
  double t = settled(1.0 / (1.0 + 0.3275911 * absolute));
  double exponent = settled(-x * x);
  double e = checkedMathCall(failed, [&] { return std::exp(exponent); }) * t;
  double s = 0.254829592 - 0.284496736 * t;
  s = s + 1.421413741 * t * t;
  s = s - 1.453152027 * checkedMathCall(failed, [&] { return std::pow(t, 3.0); });
  s = s + 1.061405429 * checkedMathCall(failed, [&] { return std::pow(t, 4.0); });
  double r = 1.0 - s * e;
  return x >= 0.0 ? r : -r;
}

// The standard normal distribution function at "z", built on approximateErf.
static double standardNormal(double z, bool& failed) {
  return (approximateErf(settled(z / 1.414213562), failed) + 1.0) * 0.5;
}

// The lower-tail point for probability "q" (0 < q <= 0.5) by Abramowitz and
// Stegun 26.2.23, refined by three Newton steps on standardNormal(x) = q.
static double lowerTailPoint(double q, bool& failed) {
  double logarithm = checkedMathCall(failed, [&] { return std::log(q); });
  double square = -2.0 * logarithm;
  double t = checkedMathCall(failed, [&] { return std::pow(square, 0.5); });
  double x = (2.515517 + t * (0.802853 + t * 0.010328)) /
                 (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308))) -
             t;
  if (x > -17.0) {
    for (int step = 0; step < 3; ++step) {
      double halfSquare = x * x / 2.0;
      double slope = checkedMathCall(failed, [&] { return std::exp(halfSquare); });
      x = x + (q - standardNormal(x, failed)) * 2.506628275 * slope;
    }
  }
  return x;
}

// ---- the nineteen computations, in table order ----

// Each takes its arguments in call order and sets "failed" (never clears it)
// when its result is an error value.
using Computation = double (*)(const double* args, bool& failed);

// The library functions as they are (callLibraryFunction): an error the
// library reports is an error value.
template <int position>
static double libraryFunction(const double* a, bool& failed) {
  return checkedMathCall(failed, [&] { return callLibraryFunction(position, a[0]); });
}
// Degrees to radians and back, with pi to 21 digits.
static double radians(const double* a, bool&) { return (kPi * a[0]) / 180.0; }
static double degrees(const double* a, bool&) { return (180.0 * a[0]) / kPi; }

double sixteenBitFactorial(double x) {
  double result = 1.0;
  for (int16_t n = truncateTo16Bits(std::fabs(x)); n > 1; --n) result *= n;
  return result;
}

static double factorial(const double* a, bool&) { return sixteenBitFactorial(a[0]); }

static double payment(const double* a, bool& failed) {
  return loanPayment(a, failed,
                     [&](double x, double y) { return checkedMathCall(failed, [&] { return std::pow(x, y); }); });
}

static double errorFunction(const double* a, bool& failed) { return approximateErf(a[0], failed); }

// The normal distribution function at a[0] for mean a[1] and deviation a[2];
// a deviation of 0 is an error.
static double normalDistribution(const double* a, bool& failed) {
  if (a[2] == 0.0) {
    failed = true;
    return 0.0;
  }
  return standardNormal((a[0] - a[1]) / a[2], failed);
}

// The point below which lies probability a[0] of the normal distribution
// with mean a[1] and deviation a[2]; a[0] outside 0 < p < 1 fails in the
// logarithm.
static double inverseNormal(const double* a, bool& failed) {
  double p = a[0];
  double standard = 0.0;
  if (p != 0.5) {
    double q = p <= 0.5 ? p : 1.0 - p;
    double x = lowerTailPoint(q, failed);
    standard = p >= 0.5 ? -x : x;
  }
  return standard * a[2] + a[1];
}

// The argument truncated to a 16-bit integer, as a double.
static double integerPart(const double* a, bool&) { return truncateTo16Bits(a[0]); }

inline constexpr std::array<Computation, kInternalFunctionCount> kComputations{{
    libraryFunction<0>, libraryFunction<1>, libraryFunction<2>, libraryFunction<3>, libraryFunction<4>,
    libraryFunction<5>, libraryFunction<6>, libraryFunction<7>, libraryFunction<8>,
    libraryFunction<kSquareRootPosition>, radians, degrees, factorial, payment, errorFunction,
    normalDistribution, inverseNormal, libraryFunction<kAbsolutePosition>, integerPart,
}};

double computeInternalFunction(int position, const double* args, bool& failed) {
  if (position < 0 || position >= kInternalFunctionCount) {
    failed = true;  // no such function: an index from outside the table
    return 0.0;
  }
  return kComputations[position](args, failed);
}

}  // namespace calcorra
