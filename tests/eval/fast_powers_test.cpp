#include "eval/fast_powers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>

namespace calcorra {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A random double of random sign whose magnitude lies between 2^low and
// 2^high, every bit of its fraction random.
double randomDouble(std::mt19937_64& random, int low, int high) {
  int exponent = std::uniform_int_distribution<int>(low, high)(random);
  double fraction = 1.0 + std::ldexp(double(random() >> 12), -52);
  return std::ldexp(random() % 2 ? -fraction : fraction, exponent);
}

// A shortcut's result must be pow's, bit for bit; it is to be taken for
// most arguments, or it would save nothing.
void expectPowResult(double shortcut, double a, double b, int& taken) {
  if (std::isnan(shortcut)) return;
  ++taken;
  ASSERT_EQ(std::bit_cast<uint64_t>(shortcut), std::bit_cast<uint64_t>(std::pow(a, b)))
      << a << " ^ " << b << " = " << std::pow(a, b) << ", shortcut " << shortcut;
}

// Checks 300,000 random whole powers, every exponent with a shortcut in
// turn, the base of each drawn by "base" for its exponent; returns how many
// took the shortcut.
template <class Base>
int checkWholePowers(uint64_t seed, Base base) {
  std::mt19937_64 random(seed);
  constexpr int kExponents[] = {2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -8};
  int taken = 0;
  for (int i = 0; i < 300'000; ++i) {
    int b = kExponents[i % std::size(kExponents)];
    double a = base(random, b);
    expectPowResult(powerByProducts(a, b), a, b, taken);
  }
  return taken;
}

TEST(FastPowers, WholePowersAreExactlyPowsResult) {
  int taken = checkWholePowers(7, [](std::mt19937_64& random, int) { return randomDouble(random, -100, 100); });
  EXPECT_GT(taken, 300'000 * 7 / 10);
}

// Results between 2^-14 and 2^14, where the shortcut keeps more of its
// doubles: still pow's, and nearly all of them taken.
TEST(FastPowers, PowersOfModerateSizeAreExactlyPowsResult) {
  int taken = checkWholePowers(13, [](std::mt19937_64& random, int b) {
    return randomDouble(random, -14 / std::abs(b), 14 / std::abs(b) - 1);
  });
  EXPECT_GT(taken, 300'000 * 94 / 100);
}

TEST(FastPowers, SquareRootIsExactlyPowOfOneHalf) {
  std::mt19937_64 random(11);
  constexpr int kCases = 200'000;
  int taken = 0;
  for (int i = 0; i < kCases; ++i) {
    double x = std::fabs(randomDouble(random, -800, 800));
    expectPowResult(squareRootAsPower(x), x, 0.5, taken);
  }
  EXPECT_GT(taken, kCases * 7 / 10);
}

TEST(FastPowers, LeavesEveryOtherCaseToPow) {
  struct Case {
    double a, b;
  };
  const Case powers[] = {
      {1.5, 1.0},   {1.5, 9.0},     {1.5, 2.5},      {1.5, -9.0},   {1.5, -0.5},     {1.5, kNaN},
      {0.0, 2.0},   {-0.0, 3.0},    {0.0, -2.0},     {-0.0, -1.0},  {1e-310, 2.0},   {kInfinity, 2.0},
      {kNaN, 2.0},  {1e200, 5.0},   {1e-200, 5.0},   {1e-200, -5.0}, {kInfinity, -1.0},
      {0x1p500, 2.0}, {0x1p-300, -4.0},  // powers of two out of range
      {1.2599210498948732, 3.0},  // 2 + 1.2e-16, rounded to 2: near a power of two, not one
  };
  for (const Case& c : powers) EXPECT_TRUE(std::isnan(powerByProducts(c.a, c.b))) << c.a << " ^ " << c.b;
  for (double x : {0.0, -4.0, 1e-300, 1e300, kInfinity, kNaN, 4 + 0x1p-50})  // the last: a root near 2
    EXPECT_TRUE(std::isnan(squareRootAsPower(x))) << x;
}

// An exact power of two (1 ^ n, 2 ^ 3, 0.5 ^ -2, the root of 4) is pow's
// result and taken, for every base of either sign that is a power of two.
TEST(FastPowers, ExactPowersOfTwoAreTaken) {
  int taken = 0;
  for (int m = -100; m <= 100; ++m)
    for (int b = -8; b <= 8; ++b)
      for (double sign : {1.0, -1.0}) {
        double a = std::ldexp(sign, m);
        if (b == 0 || b == 1) continue;
        double shortcut = powerByProducts(a, b);
        EXPECT_FALSE(std::isnan(shortcut)) << a << " ^ " << b;
        expectPowResult(shortcut, a, b, taken);
      }
  for (int m = -100; m <= 100; m += 2) {
    double x = std::ldexp(1.0, m);
    expectPowResult(squareRootAsPower(x), x, 0.5, taken);
  }
  EXPECT_EQ(taken, 201 * 15 * 2 + 101);
}

TEST(FastPowers, NegativeBasesTakeTheSignOfTheExponentsParity) {
  EXPECT_EQ(powerByProducts(-3.0, 2.0), 9.0);
  EXPECT_EQ(powerByProducts(-3.0, 3.0), -27.0);
  EXPECT_EQ(powerByProducts(-1.37, 5.0), std::pow(-1.37, 5.0));
  EXPECT_EQ(powerByProducts(-1.37, -3.0), std::pow(-1.37, -3.0));
  EXPECT_EQ(powerByProducts(-1.37, -2.0), std::pow(-1.37, -2.0));
}

}  // namespace
}  // namespace calcorra
