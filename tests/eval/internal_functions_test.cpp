#include "eval/internal_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/engine.h"

namespace calcorra {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

TEST(InternalFunctionLookup, FindsNamesExactlyInTableOrder) {
  EXPECT_EQ(lookupInternalFunction("log"), 0);
  EXPECT_EQ(lookupInternalFunction("sqrt"), 9);
  EXPECT_EQ(lookupInternalFunction("inorm"), 16);
  EXPECT_EQ(lookupInternalFunction("int"), 18);
  for (const char* name : {"Log", "LOG", "lo", "logx", "", "pi", "PI"})
    EXPECT_EQ(lookupInternalFunction(name), std::nullopt) << name;
}

// The value of internal function "name" for "args"; "failed" reports the
// error indicator.
double compute(const std::string& name, std::vector<double> args, bool& failed) {
  std::optional<int> position = lookupInternalFunction(name);
  EXPECT_TRUE(position.has_value()) << name;
  failed = false;
  return computeInternalFunction(position.value_or(0), args.data(), failed);
}

struct ValueCase {
  const char* name;
  std::vector<double> args;
  double expected;
  double tolerance;  // 0: exactly
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    std::string input = c.name + std::string("(") + ::testing::PrintToString(c.args) + ")";
    bool failed = true;
    double value = compute(c.name, c.args, failed);
    EXPECT_FALSE(failed) << input;
    if (c.tolerance == 0.0)
      EXPECT_EQ(value, c.expected) << input;
    else
      EXPECT_NEAR(value, c.expected, c.tolerance) << input;
  }
}

void expectErrors(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    bool failed = false;
    compute(c.name, c.args, failed);
    EXPECT_TRUE(failed) << c.name << "(" << ::testing::PrintToString(c.args) << ")";
  }
}

TEST(InternalFunctions, LibraryFunctionsGiveTheirValues) {
  expectValues({
      {"log", {1000.0}, 3.0, 1e-15},
      {"ln", {1.0}, 0.0, 0.0},
      {"sin", {kPi / 2}, 1.0, 1e-15},
      {"cos", {0.0}, 1.0, 0.0},
      {"tan", {kPi / 4}, 1.0, 1e-15},
      {"asin", {1.0}, kPi / 2, 1e-15},
      {"acos", {-1.0}, kPi, 1e-15},
      {"atan", {1.0}, kPi / 4, 1e-15},
      {"exp", {1.0}, 2.718281828459045, 1e-15},
      {"abs", {-2.5}, 2.5, 0.0},
      {"sqrt", {0.0}, 0.0, 0.0},
      {"sqrt", {2.25}, 1.5, 0.0},  // 1.5 * 1.5 = 2.25, exact in binary
      {"rad", {180.0}, kPi, 4e-16},
      {"deg", {kPi}, 180.0, 3e-14},
  });
}

TEST(InternalFunctions, DegreesUndoRadiansWithinTheLastDigit) {
  bool failed = false;
  double radians = compute("rad", {90.0}, failed);
  EXPECT_NEAR(compute("deg", {radians}, failed), 90.0, 1e-13);
  EXPECT_FALSE(failed);
}

TEST(InternalFunctions, LibraryErrorsAreErrorValues) {
  expectErrors({
      {"log", {0.0}, 0, 0},     // pole
      {"log", {-1.0}, 0, 0},    // domain
      {"ln", {0.0}, 0, 0},
      {"ln", {-2.0}, 0, 0},
      {"asin", {1.5}, 0, 0},
      {"acos", {-1.01}, 0, 0},
      {"sqrt", {-1.0}, 0, 0},   // pow(-1, 0.5) is a domain error
      {"sin", {kInfinity}, 0, 0},
      {"exp", {710.0}, 0, 0},   // e^710 > 1.8e308
  });
}

// The boundary between a tiny value and an underflow, which glibc reports
// only through the floating-point flags when the result is subnormal.
TEST(InternalFunctions, UnderflowIsARangeError) {
  // e^-700 is about 9.9e-305, above the smallest normal double 2.2e-308.
  expectValues({{"exp", {-700.0}, 9.86e-305, 1e-307}});
  expectErrors({{"exp", {-1000.0}, 0, 0},
                {"exp", {-712.89}, 0, 0}});  // e^-712.89 is about 2.5e-310, subnormal
  // erf: exp(-x*x); 26.5^2 = 702.25 (e^-702.25 about 1.0e-305, normal),
  // 26.7^2 = 712.89 (subnormal).  1 - s*e with e so small is exactly 1.
  expectValues({{"erf", {26.5}, 1.0, 0.0}, {"erf", {-26.5}, -1.0, 0.0}});
  expectErrors({{"erf", {26.7}, 0, 0}, {"erf", {-26.7}, 0, 0}});
  // norm: z / 1.414213562 must stay below about 26.6; 37.5 / 1.414213562 =
  // 26.517 (squared 703.1), 37.7 / 1.414213562 = 26.658 (squared 710.6).
  expectValues({{"norm", {37.5, 0.0, 1.0}, 1.0, 0.0}, {"norm", {-37.5, 0.0, 1.0}, 0.0, 0.0}});
  expectErrors({{"norm", {37.7, 0.0, 1.0}, 0, 0}, {"norm", {2.0, 77.4, 2.0}, 0, 0}});
}

// Plain arithmetic that underflows is no report of the library: x * x
// inside erf is 0 for |x| below about 1.5e-154, and exp(0) = 1, so the
// result is erf(0) = 1e-9 (with the sign of x), and norm's is (1 +- 1e-9) / 2.
TEST(InternalFunctions, TinyArgumentsAreNoUnderflow) {
  struct Case {
    const char* formula;
    const char* result;
  };
  const Case cases[] = {
      {"erf(1e-300)", "0.000000001000000"},
      {"erf(-1e-160)", "-0.000000001000000"},
      {"erf(5e-324)", "0.000000001000000"},                // subnormal: 0.3275911 * x underflows too
      {"norm(1e-300,0,32767)", "0.50000000050000"},
      {"norm(0,1e-300,1)", "0.49999999950000"},
      {"norm(1e-300,0,1e10)", "0.50000000050000"},         // z = 1e-310 / 1.414213562, subnormal
  };
  for (const Case& c : cases) {
    testing::Engine e;
    e.enter(c.formula);
    EXPECT_EQ(e.ws.formulas[e.ws.lastFormula].resultText, c.result) << c.formula;
  }
}

TEST(InternalFunctions, FactorialCountsIn16Bits) {
  expectValues({
      {"fact", {5.0}, 120.0, 0.0},
      {"fact", {-5.0}, 120.0, 0.0},  // |x|
      {"fact", {4.9}, 24.0, 0.0},    // truncated to 4: 4*3*2
      {"fact", {0.0}, 1.0, 0.0},
      {"fact", {1.0}, 1.0, 0.0},
      {"fact", {10.0}, 3628800.0, 0.0},
      {"fact", {40000.0}, 1.0, 0.0},  // beyond 32767: n = -32768, no factor
      {"fact", {32768.0}, 1.0, 0.0},
      {"fact", {kInfinity}, 1.0, 0.0},
      {"fact", {kNaN}, 1.0, 0.0},
      {"fact", {171.0}, kInfinity, 0.0},    // 171! > 1.8e308: infinite, no error
      {"fact", {32767.0}, kInfinity, 0.0},
  });
}

TEST(InternalFunctions, IntTruncatesTo16Bits) {
  expectValues({
      {"int", {-2.7}, -2.0, 0.0},
      {"int", {2.7}, 2.0, 0.0},
      {"int", {-0.5}, 0.0, 0.0},
      {"int", {32767.9}, 32767.0, 0.0},
      {"int", {-32768.9}, -32768.0, 0.0},  // truncates to -32768, still inside
      {"int", {32768.0}, -32768.0, 0.0},
      {"int", {40000.0}, -32768.0, 0.0},
      {"int", {-32769.0}, -32768.0, 0.0},
      {"int", {1e300}, -32768.0, 0.0},
      {"int", {kInfinity}, -32768.0, 0.0},
      {"int", {-kInfinity}, -32768.0, 0.0},
      {"int", {kNaN}, -32768.0, 0.0},
  });
}

TEST(InternalFunctions, PaymentOfALoan) {
  expectValues({
      {"pmt", {1000.0, 0.0, 10.0}, 100.0, 0.0},  // 1000 / 10
      // 1.01^12 = 1.126825030131970; 1 - 1/1.126825030131970 = 0.112550775;
      // 1000 * 0.01 / 0.112550775 = 88.8487886783
      {"pmt", {1000.0, 0.01, 12.0}, 88.8487886783, 1e-9},
  });
  expectErrors({
      {"pmt", {1000.0, 0.01, 0.0}, 0, 0},   // no periods
      {"pmt", {1000.0, -1.0, 10.0}, 0, 0},  // pow(0, -10) is a pole
  });
}

TEST(InternalFunctions, ErrorFunctionApproximation) {
  // erf(0): t = 1, e = 1, s = 0.254829592 - 0.284496736 + 1.421413741
  // - 1.453152027 + 1.061405429 = 0.999999999, so r = 1e-9 (to rounding).
  // erf(1): t = 1/1.3275911 = 0.753251; the sum gives 0.84270069.
  expectValues({
      {"erf", {0.0}, 1.0e-9, 1e-16},
      {"erf", {1.0}, 0.84270069, 1e-8},
      {"erf", {-1.0}, -0.84270069, 1e-8},
  });
}

TEST(InternalFunctions, NormalDistribution) {
  // (erf(0) + 1) * 0.5 = (1e-9 + 1) * 0.5
  // norm(12, 10, 2): z = (12 - 10) / 2 = 1; Phi(1) = 0.84134475, and the
  // approximation of erf is within 1.5e-7 of the true value.
  expectValues({
      {"norm", {0.0, 0.0, 1.0}, 0.5000000005, 1e-12},
      {"norm", {12.0, 10.0, 2.0}, 0.84134475, 2e-7},
  });
  expectErrors({{"norm", {1.0, 0.0, 0.0}, 0, 0}});
}

TEST(InternalFunctions, InverseNormalDistribution) {
  expectValues({
      {"inorm", {0.5, 0.0, 1.0}, 0.0, 0.0},  // exactly the mean
      {"inorm", {0.5, 3.0, 2.0}, 3.0, 0.0},
      {"inorm", {0.975, 0.0, 1.0}, 1.9599628, 1e-7},
      {"inorm", {0.025, 0.0, 1.0}, -1.9599628, 1e-7},
      {"inorm", {0.975, 10.0, 2.0}, 13.9199256, 1e-7},  // 10 + 2 * 1.9599628
      {"inorm", {0.975, 10.0, 0.0}, 10.0, 0.0},         // the deviation is not tested
  });
  expectErrors({
      {"inorm", {0.0, 0.0, 1.0}, 0, 0},   // ln(0)
      {"inorm", {1.0, 0.0, 1.0}, 0, 0},   // q = 1 - 1 = 0
      {"inorm", {-0.1, 0.0, 1.0}, 0, 0},  // ln of a negative number
      {"inorm", {1.5, 0.0, 1.0}, 0, 0},
  });
}

TEST(InternalFunctions, PositionOutsideTheTableIsAnError) {
  double args[3] = {1.0, 1.0, 1.0};
  for (int position : {-1, kInternalFunctionCount, 1000}) {
    bool failed = false;
    computeInternalFunction(position, args, failed);
    EXPECT_TRUE(failed) << position;
  }
}

}  // namespace
}  // namespace calcorra
