// The computation of the nineteen internal functions, whose table is the
// language's (formula/vocabulary.h).
#pragma once

#include "formula/vocabulary.h"

namespace calcorra {

// fact: n × (n-1) × … × 2 for n = |x| truncated to 16 bits; an overflow is
// simply infinite.  No error can come of it.
double sixteenBitFactorial(double x);

// The value of internal function "position" for "args" (as many as its
// arity); "failed" is set when the result is an error value: a domain,
// singularity or range error of the math library (underflow included), or
// one of the functions' own errors.
double computeInternalFunction(int position, const double* args, bool& failed);

}  // namespace calcorra
