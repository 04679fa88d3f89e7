#include "eval/fast_powers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calcorra {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallest = 0x1p-900;
constexpr double kLargest = 0x1p900;

// How far from "rounded" (in ulp) an exact power may lie for pow to return
// no other double (see fast_powers.h): 0.45 up to 2^900, and 0.485 between
// 2^-14 and 2^14, where |ln| of the power is at most 14 ln 2 and pow's
// error stays under 0.512 ulp.
[[gnu::always_inline]] inline double certainBand(double magnitude) {
  return magnitude >= 0x1p-14 && magnitude <= 0x1p14 ? 0.485 : 0.45;
}

// "rounded" when it is the double that pow returns for an exact value of
// rounded + "rest", in range: "rest" is within the certain band of
// "rounded", whose neighbours are both one ulp away, or, at a power of two
// (where the spacing beneath halves), "rest" is 0.  pow returns an exact
// power of two as it is (1 ^ n, 2 ^ 3, 0.5 ^ -2): its error before the
// final rounding stays far below half the spacing beneath.
[[gnu::always_inline]] inline double certainRounding(double rounded, double rest) {
  double magnitude = std::fabs(rounded);
  if (!(magnitude >= kSmallest && magnitude <= kLargest)) return kNone;
  uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  constexpr uint64_t kFraction = (uint64_t(1) << 52) - 1;
  if ((bits & kFraction) == 0) return rest == 0.0 ? rounded : kNone;
  double ulp = magnitude - std::bit_cast<double>(bits - 1);
  if (!(std::fabs(rest) <= certainBand(magnitude) * ulp)) return kNone;
  return rounded;
}

// Two doubles whose sum stands for a value to some 2^-100 of it: "high"
// is the value rounded, "low" carries what it lacks.
struct Pair {
  double high, low;
};

// x × y exactly, for doubles: fma gives the rounding error of the product.
[[gnu::always_inline]] inline Pair product(double x, double y) {
  double rounded = x * y;
  return {rounded, std::fma(x, y, -rounded)};
}

// x × x and x × b (a double); fma gives the rounding error of the high
// parts' product exactly.  The products with the low part and the sums are
// rounded, by some 2^-104 of the product each: far below what
// certainRounding allows.
[[gnu::always_inline]] inline Pair square(Pair x) {
  double product = x.high * x.high;
  return {product, std::fma(x.high, x.high, -product) + 2.0 * x.high * x.low};
}
[[gnu::always_inline]] inline Pair times(Pair x, double b) {
  double product = x.high * b;
  return {product, std::fma(x.high, b, -product) + x.low * b};
}

// 1 / (p.high + p.low): the reciprocal of the high part, and what it lacks,
// (1 - reciprocal × high - reciprocal × low) / (high + low), to far more
// than double precision; 1 - reciprocal × high is a double, which fma gives
// exactly.
[[gnu::always_inline]] inline Pair reciprocal(Pair p) {
  double inverse = 1.0 / p.high;
  return {inverse, (std::fma(-inverse, p.high, 1.0) - inverse * p.low) / p.high};
}

}  // namespace

// On x86-64 the shortcuts are compiled twice, and the processor's kind
// chooses when the program starts: with the fused multiply-add instruction
// where there is one, with the math library's fma (a call, slower but as
// exact) elsewhere.
#if defined(__x86_64__)
#define CALCORRA_WITH_FMA_WHERE_AVAILABLE [[gnu::target_clones("fma", "default")]]
#else
#define CALCORRA_WITH_FMA_WHERE_AVAILABLE
#endif

namespace {

// pow(a, kExponent), laid out for the exponent: inlined into one function
// for each (below), compiled twice as those are.
template <int kExponent>
[[gnu::always_inline]] inline double powerTo(double a) {
  constexpr unsigned exponent = unsigned(kExponent < 0 ? -kExponent : kExponent);
  double base = std::fabs(a);
  // |a|^|n| by squaring and multiplying, from the exponent's highest bit
  // down.
  Pair power{base, 0.0};
  int bit = std::bit_width(exponent) - 2;
  if (bit >= 0) {  // the first squaring is exact
    power = product(base, base);
    if ((exponent >> bit) & 1) power = times(power, base);
    --bit;
  }
  for (; bit >= 0; --bit) {
    power = square(power);
    if ((exponent >> bit) & 1) power = times(power, base);
  }
  if constexpr (kExponent < 0) power = reciprocal(power);
  double rounded = power.high + power.low;
  double rest = power.low - (rounded - power.high);  // exact: |high| exceeds |low|
  // pow takes the sign of a negative base from the exponent's parity (a
  // NaN keeps its meaning either way).
  double magnitude = certainRounding(rounded, rest);
  if constexpr (exponent % 2 == 1) return a < 0 ? -magnitude : magnitude;
  return magnitude;
}

// (Compilers compile only plain functions twice, not templates.)
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus8(double a) { return powerTo<-8>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus7(double a) { return powerTo<-7>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus6(double a) { return powerTo<-6>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus5(double a) { return powerTo<-5>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus4(double a) { return powerTo<-4>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus3(double a) { return powerTo<-3>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus2(double a) { return powerTo<-2>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerToMinus1(double a) { return powerTo<-1>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo2(double a) { return powerTo<2>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo3(double a) { return powerTo<3>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo4(double a) { return powerTo<4>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo5(double a) { return powerTo<5>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo6(double a) { return powerTo<6>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo7(double a) { return powerTo<7>(a); }
CALCORRA_WITH_FMA_WHERE_AVAILABLE double powerTo8(double a) { return powerTo<8>(a); }

// By exponent, from -8 up to 8; none for 0 and 1.
constexpr WholePower kPowers[] = {
    powerToMinus8, powerToMinus7, powerToMinus6, powerToMinus5, powerToMinus4, powerToMinus3,
    powerToMinus2, powerToMinus1, nullptr,       nullptr,       powerTo2,      powerTo3,
    powerTo4,      powerTo5,      powerTo6,      powerTo7,      powerTo8,
};

}  // namespace

WholePower powerShortcut(double b) {
  if (!(b >= -8.0 && b <= 8.0)) return nullptr;
  int n = int(b);
  return n == b ? kPowers[n + 8] : nullptr;
}

double powerByProducts(double a, double b) {
  WholePower shortcut = powerShortcut(b);
  return shortcut ? shortcut(a) : kNone;
}

CALCORRA_WITH_FMA_WHERE_AVAILABLE
double squareRootAsPower(double x) {
  if (!(x >= kSmallest && x <= kLargest)) return kNone;
  double root = std::sqrt(x);
  // x - root² exactly; the exact root is root + residual / (2 root) to far
  // more than double precision.
  double residual = std::fma(-root, root, x);
  return certainRounding(root, residual / (2.0 * root));
}

}  // namespace calcorra
