// Shortcuts to the math library's pow for the powers formulas use most:
// whole exponents from 2 to 8 and from -8 to -1, and the square root (sqrt
// is pow(x, 0.5)).
//
// glibc's pow is within 0.54 units in the last place (ulp) of the exact
// power, not always the nearest double.  (Its error analysis allows 0.511
// ulp for the final exp and 1.5 * 2^-68 relative for the log before it;
// that error, times |ln| of the power, adds under 0.03 ulp for results up
// to 2^900, and under 0.0005 ulp for results between 2^-14 and 2^14, where
// pow stays within 0.512 ulp.)  A shortcut computes the exact power to far
// more than double precision (products in two doubles, and their
// reciprocal for a negative exponent), rounds it, and keeps that double
// only where pow cannot return another: when the exact power lies within
// 0.45 ulp of it (0.485 between 2^-14 and 2^14), every other double is at
// least 0.55 ulp (0.515) away.  Near a power of two, where the spacing of
// doubles halves, it keeps only the power of two that the exact power is.
// Elsewhere the shortcut gives none and pow must be called.
#pragma once

namespace calcorra {

// Each gives NaN where it has no shortcut (a NaN is never one of its
// results), so that the value comes back in a register alone.

// pow(a, b) when b is a whole number from 2 to 8 or from -8 to -1 and the
// shortcut is certain to be pow's result: a result between 2^-900 and 2^900
// in magnitude, so that pow reports no error for it either.
double powerByProducts(double a, double b);

// The same for one exponent b, made for it: a function of a that gives
// powerByProducts(a, b); none where b has no shortcut.  An exponent known
// in advance (a number in a formula) is looked up once.
using WholePower = double (*)(double a);
WholePower powerShortcut(double b);

// pow(x, 0.5) by the correctly rounded square root, on the same terms.
double squareRootAsPower(double x);

}  // namespace calcorra
