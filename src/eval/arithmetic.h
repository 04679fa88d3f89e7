// The arithmetic that the reduction and the direct evaluation share, so
// that both compute every value the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "formula/token.h"
#include "formula/workspace.h"

namespace calcorra {

// The value multiplied by -1.0, which leaves a NaN as it is; written out,
// because the compiler may turn the product into a sign flip.
inline double negated(double value) { return std::isnan(value) ? value : -value; }

// Precedence of a token kind: "+" and "-" 1, "*" and "/" 2, "^" 3, every
// other kind 0.
inline int precedenceOf(char tokenKind) {
  switch (tokenKind) {
    case '+': case '-': return 1;
    case '*': case '/': return 2;
    case '^': return 3;
    default: return 0;
  }
}

// The value of variable "entry" when it is known.
inline std::optional<double> knownValue(const Variable& entry) {
  if (!entry.known || entry.name.empty()) return std::nullopt;
  return entry.value;
}

// The value of the variable in "slot" when it is known.
inline std::optional<double> knownValue(const Workspace& ws, int16_t slot) {
  if (slot < 0 || slot >= kTableSlots) return std::nullopt;
  return knownValue(ws.variables[slot]);
}

// Makes "token" the number "value", byte for byte the token that
// Token::makeNumber makes, written in place (a token built elsewhere and
// copied in arrives in pieces that the processor cannot forward).
inline void storeNumber(Token& token, double value) {
  token.kind = kind::number;
  token.setNumber(value);
  token.payload[8] = token.payload[9] = token.payload[10] = 0;
}

// The internal functions that are exactly one math library call
// (callLibraryFunction, which computeInternalFunction calls too), and the
// positions of some that the evaluators treat apart.
inline constexpr int kSquareRootPosition = 9;
inline constexpr int kPaymentPosition = 13;
inline constexpr int kAbsolutePosition = 17;
inline bool isLibraryFunction(int position) { return position <= 9 || position == kAbsolutePosition; }

inline double callLibraryFunction(int position, double x) {
  switch (position) {
    case 0: return std::log10(x);
    case 1: return std::log(x);
    case 2: return std::sin(x);
    case 3: return std::cos(x);
    case 4: return std::tan(x);
    case 5: return std::asin(x);
    case 6: return std::acos(x);
    case 7: return std::atan(x);
    case 8: return std::exp(x);
    case kSquareRootPosition: return std::pow(x, 0.5);  // sqrt is pow(x, 0.5), not a square-root routine
    default: return std::fabs(x);
  }
}

// a ^ b: odd roots of negative numbers are real, (-8)^(1/3) is -2.  "call"
// runs each math library call (checked or not); only those calls report
// errors, not the division before them, which is therefore done (through a
// volatile) before the reports are cleared for the call.
template <class CallMath>
double power(double a, double b, CallMath call) {
  if (a < 0) {
    volatile double reciprocal = 1.0 / b;
    if (call([&] { return std::fmod(reciprocal, 2.0); }) == 1.0) return -call([&] { return std::pow(-a, b); });
  }
  return call([&] { return std::pow(a, b); });
}

// pmt(a[0], a[1], a[2]): the payment per period of loan a[0] at rate a[1]
// over a[2] periods; "failed" is set for no periods.  "pow" gives the math
// library's pow(x, y), its call checked or not, as in power.
template <class Pow>
double loanPayment(const double* a, bool& failed, Pow pow) {
  double amount = a[0], rate = a[1], periods = a[2];
  if (periods == 0.0) {
    failed = true;
    return 0.0;
  }
  if (rate == 0.0) return amount / periods;
  double growth = pow(1.0 + rate, -periods);
  return (amount * rate) / (1.0 - growth);
}

}  // namespace calcorra
