/*
 * These tests pin down BigDouble, a decimal floating-point number made of a double mantissa and a
 * 64-bit exponent, together with its JSON forms and the saturating integer helpers. A nonzero
 * value keeps its mantissa at 1 or more and below 10 in size, and zero is stored as mantissa 0
 * with exponent 0. Results too large become Max or Lowest, while results too small, undefined or
 * malformed become zero, so no NaN or infinity comes out. Most tests are tables whose rows go
 * through ExpectParts, which compares mantissa and exponent separately instead of relying on
 * BigDouble's own comparison.
 */
#include "engine/platform/bignum.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv {
namespace {

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Builds m times ten to the e. The parts are normalised on the way in, so P(15.0, 2) holds 1.5 and
// 3.
BigDouble P(double m, std::int64_t e) { return BigDouble::FromParts(m, e); }

// Exact representation check: the parts must be bit-for-bit what is expected.
void ExpectParts(const BigDouble& v, double m, std::int64_t e, const std::string& what) {
  EXPECT_EQ(v.mantissa(), m) << what << " gave " << v.ToString();
  EXPECT_EQ(v.exponent(), e) << what << " gave " << v.ToString();
  // The equality check above treats -0.0 and 0.0 as the same, so the sign bit needs its own test.
  EXPECT_FALSE(std::signbit(v.mantissa()) && v.mantissa() == 0.0) << what << ": zero must not be -0";
}

TEST(BigDoubleConstruction, NormalisesAndMapsNonFiniteValues) {
  // The largest double under 10, which is the mantissa of the saturated values: one step higher
  // and the mantissa would have to become 1 with a larger exponent.
  const double below_ten = std::nextafter(10.0, 0.0);
  struct Case {
    const char* what;
    BigDouble value;
    double m;
    std::int64_t e;
  };
  // Normalising can itself run off the exponent range. P(50.0, kI64Max) would need 5 with an
  // exponent one past the maximum, so it saturates; P(0.5, kI64Min) would need one below the
  // minimum, so it becomes zero. A mantissa of 3 needs no shift and keeps either extreme. The
  // literal 9.99999999999999999 already rounds to 10.0 as a double, hence its result of 1 and
  // exponent 6.
  const Case cases[] = {
      {"zero", BigDouble(0.0), 0.0, 0},
      {"negative zero", BigDouble(-0.0), 0.0, 0},
      {"one", BigDouble(1.0), 1.0, 0},
      {"whole number", BigDouble(1234.0), 1.234, 3},
      {"negative fraction", BigDouble(-0.05), -5.0, -2},
      {"NaN", BigDouble(kNaN), 0.0, 0},
      {"+infinity", BigDouble(kInf), below_ten, kI64Max},
      {"-infinity", BigDouble(-kInf), -below_ten, kI64Max},
      {"parts already normal", P(2.5, -7), 2.5, -7},
      {"parts scaled down", P(15.0, 2), 1.5, 3},
      {"parts scaled up", P(-0.025, 10), -2.5, 8},
      {"mantissa exactly ten", P(10.0, 5), 1.0, 6},
      {"mantissa rounding to ten", P(9.99999999999999999, 5), 1.0, 6},
      {"zero mantissa drops the exponent", P(0.0, 77), 0.0, 0},
      {"NaN mantissa", P(kNaN, 3), 0.0, 0},
      {"infinite mantissa", P(kInf, 3), below_ten, kI64Max},
      {"negative infinite mantissa", P(-kInf, 3), -below_ten, kI64Max},
      {"exponent overflow", P(50.0, kI64Max), below_ten, kI64Max},
      {"negative exponent overflow", P(-50.0, kI64Max), -below_ten, kI64Max},
      {"exponent underflow", P(0.5, kI64Min), 0.0, 0},
      {"largest exponent kept", P(3.0, kI64Max), 3.0, kI64Max},
      {"smallest exponent kept", P(3.0, kI64Min), 3.0, kI64Min},
  };
  for (const auto& c : cases) ExpectParts(c.value, c.m, c.e, c.what);
  ExpectParts(BigDouble::Max(), below_ten, kI64Max, "Max");
  ExpectParts(BigDouble::Lowest(), -below_ten, kI64Max, "Lowest");
  ExpectParts(BigDouble::Pow10(-42), 1.0, -42, "Pow10");
  // The ends of the double range (the scaling there is not exact to the last bit).
  EXPECT_EQ(BigDouble(DBL_MAX).exponent(), 308);
  EXPECT_NEAR(BigDouble(DBL_MAX).mantissa(), 1.7976931348623157, 1e-15);
  // The literal reads as the smallest subnormal double, about 4.94e-324, so the expected mantissa
  // is -4.94 and not -5.
  EXPECT_EQ(BigDouble(-5e-324).exponent(), -324);
  EXPECT_NEAR(BigDouble(-5e-324).mantissa(), -4.9406564584124654, 1e-12);
}

// A value made from a whole number reads back as that number (a floored 113 must not show as 112);
// other doubles come back within an ulp (the mantissa is coarser than a double in some binades).
TEST(BigDoubleConversion, DoublesRoundTripExactly) {
  for (int i = -100000; i <= 300000; ++i) {
    const double d = i;
    ASSERT_EQ(BigDouble(d).ToDouble(), d) << i;
    // Floor would expose a value that came out a hair under the whole number, since it would drop
    // by one.
    ASSERT_EQ(BigDouble(d).Floor().ToDouble(), d) << i;
  }
  // A fixed seed keeps the inputs the same from run to run.
  std::mt19937_64 rng(7);
  // Whole numbers are drawn below 2^52, where a double holds each integer exactly.
  std::uniform_int_distribution<std::uint64_t> whole(1, (std::uint64_t{1} << 52) - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double w = static_cast<double>(whole(rng));
    ASSERT_EQ(BigDouble(w).ToDouble(), w) << w;
    // The loop index sweeps the scale from 1e-300 up to 1e299, so the exponents cover nearly the
    // whole double range.
    const double f = unit(rng) * std::pow(10.0, (i % 600) - 300);
    // The tolerance is relative and just above 2^-52 (about 2.22e-16), the widest an ulp gets in
    // proportion to its value.
    ASSERT_NEAR(BigDouble(f).ToDouble(), f, std::fabs(f) * 2.3e-16) << f;
  }
}

TEST(BigDoubleConversion, ToDoubleSaturates) {
  EXPECT_EQ(P(5.0, 400).ToDouble(), DBL_MAX);
  EXPECT_EQ(P(-5.0, 400).ToDouble(), -DBL_MAX);
  // The exponent 308 alone is within range; it is the mantissa, above the 1.797 of DBL_MAX, that
  // makes this too large. A check on the exponent only would let an infinity through.
  EXPECT_EQ(P(1.8, 308).ToDouble(), DBL_MAX);
  EXPECT_EQ(BigDouble::Max().ToDouble(), DBL_MAX);
  EXPECT_EQ(BigDouble::Lowest().ToDouble(), -DBL_MAX);
  // Values below the double range turn into zero instead of saturating.
  EXPECT_EQ(P(5.0, -400).ToDouble(), 0.0);
  EXPECT_EQ(P(3.0, kI64Min).ToDouble(), 0.0);
}

TEST(BigDoubleArithmetic, Addition) {
  struct Case {
    const char* what;
    BigDouble a, b;
    double m;
    std::int64_t e;
  };
  // The exponent gap decides whether the smaller operand matters. At a gap of 16, 9e984 is 9e-16
  // of 1e1000 and still shifts the mantissa; at 18 it is 9e-18, under half an ulp of 1, and the
  // larger operand comes back unchanged. With exponents at both ends the gap itself does not fit
  // in 64 bits, so a plain subtraction would overflow. Carry and borrow renormalise: 9 + 2 = 11
  // becomes 1.1 with exponent 501.
  const Case cases[] = {
      {"small whole numbers", 1.0, 2.0, 3.0, 0},
      {"zero is neutral", P(4.5, 600), 0.0, 4.5, 600},
      {"onto zero", 0.0, P(-4.5, 600), -4.5, 600},
      {"cancellation gives a clean zero", P(1.5, 500), P(-1.5, 500), 0.0, 0},
      {"carry past ten", P(9.0, 500), P(2.0, 500), 1.1, 501},
      {"borrow below one", P(1.0, 500), P(-5.0, 499), 5.0, 499},
      {"large gap", 1e20, 1.0, 1.0, 20},
      {"gap of 18 keeps the larger", P(1.0, 1000), P(9.0, 982), 1.0, 1000},
      {"gap of 18, smaller first", P(9.0, 982), P(-1.0, 1000), -1.0, 1000},
      {"gap of 16 still adds", P(1.0, 1000), P(9.0, 984), 1.0000000000000009, 1000},
      {"exponents at both ends", P(1.0, kI64Max), P(1.0, kI64Min), 1.0, kI64Max},
      {"overflow saturates", BigDouble::Max(), BigDouble::Max(), BigDouble::Max().mantissa(), kI64Max},
      {"negative overflow saturates", BigDouble::Lowest(), BigDouble::Lowest(), BigDouble::Lowest().mantissa(),
       kI64Max},
      {"Max and Lowest cancel", BigDouble::Max(), BigDouble::Lowest(), 0.0, 0},
  };
  for (const auto& c : cases) {
    ExpectParts(c.a + c.b, c.m, c.e, c.what);
    // Swapping the operands must give identical parts, whichever side has the larger exponent.
    ExpectParts(c.b + c.a, c.m, c.e, std::string(c.what) + " (swapped)");
  }
  ExpectParts(BigDouble(10.0) - BigDouble(2.5), 7.5, 0, "subtraction");
  ExpectParts(P(1.0, 300) - P(1.0, 300), 0.0, 0, "subtraction to zero");
}

TEST(BigDoubleArithmetic, WholeNumbersStayExact) {
  BigDouble sum;
  for (int i = 1; i <= 100000; ++i) sum += BigDouble(static_cast<double>(i));
  // The sum of 1 to 100000 is 100000 * 100001 / 2. Exact equality shows that no rounding error
  // builds up over the additions.
  EXPECT_EQ(sum.ToDouble(), 5000050000.0);
  EXPECT_EQ((BigDouble(113.0) * BigDouble(3.0)).ToDouble(), 339.0);
  EXPECT_EQ((BigDouble(339.0) / BigDouble(3.0)).ToDouble(), 113.0);
  // The operands are 15 decimal places apart, so the 1 lands in the last digit of a 16-digit
  // number and must survive.
  EXPECT_EQ((BigDouble(1e15) + BigDouble(1.0)).ToDouble(), 1000000000000001.0);
}

TEST(BigDoubleArithmetic, MultiplicationAndDivision) {
  struct Case {
    const char* what;
    BigDouble value;
    double m;
    std::int64_t e;
  };
  // Overflow can come from the final normalising step as well as from adding exponents: 5 with
  // exponent kI64Max - 1 times 2 with exponent 1 gives 10 at kI64Max, which needs one exponent
  // more and saturates. Quotients may need a shift the other way, as 1e900 / 4e300 is 0.25e600,
  // stored as 2.5 and 599. Dividing by zero yields zero, even for Max.
  const Case cases[] = {
      {"small product", BigDouble(2.0) * BigDouble(3.0), 6.0, 0},
      {"signs", BigDouble(-2.0) * BigDouble(3.0), -6.0, 0},
      {"large product", P(5.0, 200) * P(4.0, 200), 2.0, 401},
      {"negative large product", P(-5.0, 500) * P(-2.0, 500), 1.0, 1001},
      {"product with zero", P(5.0, 900) * BigDouble(), 0.0, 0},
      {"product overflow", P(5.0, kI64Max - 1) * BigDouble(20.0), BigDouble::Max().mantissa(), kI64Max},
      {"exponent sum overflow", P(5.0, kI64Max) * P(5.0, kI64Max), BigDouble::Max().mantissa(), kI64Max},
      {"negative product overflow", P(-5.0, kI64Max) * P(5.0, 10), BigDouble::Lowest().mantissa(), kI64Max},
      {"product underflow", P(5.0, kI64Min + 1) * P(1.0, -5), 0.0, 0},
      {"small quotient", BigDouble(1.0) / BigDouble(4.0), 2.5, -1},
      {"large quotient", P(1.0, 900) / P(4.0, 300), 2.5, 599},
      {"by zero", BigDouble(7.0) / BigDouble(), 0.0, 0},
      {"zero by zero", BigDouble() / BigDouble(), 0.0, 0},
      {"huge by zero", BigDouble::Max() / BigDouble(), 0.0, 0},
      {"quotient overflow", P(1.0, kI64Max) / P(1.0, -5), BigDouble::Max().mantissa(), kI64Max},
      {"quotient underflow", P(1.0, kI64Min) / P(1.0, 5), 0.0, 0},
  };
  for (const auto& c : cases) ExpectParts(c.value, c.m, c.e, c.what);
  // One third has no finite decimal or binary form, so multiplying back is only expected to come
  // close.
  EXPECT_NEAR((BigDouble(1.0) / BigDouble(3.0) * BigDouble(3.0)).ToDouble(), 1.0, 1e-15);
  EXPECT_NEAR((P(1.0, 1000) / P(3.0, 0) * P(3.0, 0)).mantissa(), 1.0, 1e-15);
}

// Among negative values a larger exponent means a smaller number, so -1e500 comes before -9e3.
// Zero needs care too: its stored exponent 0 is above the -500 of a tiny positive value, yet zero
// is the smaller one.
TEST(BigDoubleComparison, OrdersBySignThenExponentThenMantissa) {
  // Strictly ascending.
  const std::vector<BigDouble> ascending = {
      BigDouble::Lowest(), P(-1.0, 500), P(-9.0, 3), P(-1.5, 3), -1.0, P(-5.0, -1), P(-1.0, -500), BigDouble(),
      P(1.0, -500),        0.5,          1.0,         P(9.99, 0), 10.0, P(1.0, 500),  BigDouble::Max(),
  };
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    EXPECT_TRUE(ascending[i] == ascending[i]) << i;
    EXPECT_TRUE(ascending[i] <= ascending[i]) << i;
    // Comparing each value with every later one, not just its neighbour, also covers pairs that
    // differ in sign and exponent at once.
    for (std::size_t j = i + 1; j < ascending.size(); ++j) {
      EXPECT_TRUE(ascending[i] < ascending[j]) << ascending[i].ToString() << " < " << ascending[j].ToString();
      EXPECT_FALSE(ascending[j] < ascending[i]) << i << "," << j;
      EXPECT_TRUE(ascending[i] != ascending[j]) << i << "," << j;
      EXPECT_TRUE(BigDouble::Max(ascending[i], ascending[j]) == ascending[j]);
      EXPECT_TRUE(BigDouble::Min(ascending[j], ascending[i]) == ascending[i]);
    }
  }
  EXPECT_TRUE(BigDouble(-0.0) == BigDouble(0.0));
}

TEST(BigDoubleRounding, FloorCeilRound) {
  struct Case {
    BigDouble value;
    double floor, ceil, round;
  };
  // Round sends halves to the even neighbour: 2.5 and -2.5 go to 2 and -2, 3.5 goes to 4 and 0.5
  // to 0. The row near 1e15 is still exact as a double, since the spacing there is 0.125. A tiny
  // positive value has a ceiling of 1 however small it is.
  const Case cases[] = {
      {2.5, 2.0, 3.0, 2.0},
      {3.5, 3.0, 4.0, 4.0},
      {-2.5, -3.0, -2.0, -2.0},
      {0.3, 0.0, 1.0, 0.0},
      {-0.3, -1.0, 0.0, 0.0},
      {0.5, 0.0, 1.0, 0.0},
      {0.7, 0.0, 1.0, 1.0},
      {P(3.0, -200), 0.0, 1.0, 0.0},
      {999.9999, 999.0, 1000.0, 1000.0},
      {1000000000000000.5, 1e15, 1000000000000001.0, 1e15},
      {0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    // The expected doubles are turned into BigDouble first, so that their parts can be compared.
    // For the ceiling of -0.3 this also requires a plain zero, where std::ceil would return -0.0.
    ExpectParts(c.value.Floor(), BigDouble(c.floor).mantissa(), BigDouble(c.floor).exponent(), "floor " + c.value.ToString());
    ExpectParts(c.value.Ceil(), BigDouble(c.ceil).mantissa(), BigDouble(c.ceil).exponent(), "ceil " + c.value.ToString());
    ExpectParts(c.value.Round(), BigDouble(c.round).mantissa(), BigDouble(c.round).exponent(), "round " + c.value.ToString());
  }
  // From exponent 16 on a value is whole already and comes back as it is.
  for (const BigDouble& v : {P(1.2345678901234567, 16), P(-7.5, 16), P(1.5, 400), BigDouble::Max(), BigDouble::Lowest()}) {
    ExpectParts(v.Floor(), v.mantissa(), v.exponent(), "floor " + v.ToString());
    ExpectParts(v.Ceil(), v.mantissa(), v.exponent(), "ceil " + v.ToString());
    ExpectParts(v.Round(), v.mantissa(), v.exponent(), "round " + v.ToString());
  }
}

TEST(BigDoublePowers, PowAtTheEdges) {
  struct Case {
    const char* what;
    BigDouble base;
    double power;
    double m;
    std::int64_t e;
  };
  // Where a real result does not exist, as with a fractional power of a negative base or a NaN
  // power, the answer is zero; zero to a negative power is zero as well, but anything listed to
  // the power zero is 1. In the overflow row the exponent would be 1e18 * 10 = 1e19, beyond the
  // 64-bit limit of about 9.22e18, so the result is Max.
  const Case cases[] = {
      {"whole power", 2.0, 10.0, 1.024, 3},
      {"power zero", P(7.0, 900), 0.0, 1.0, 0},
      {"zero to the zero", 0.0, 0.0, 1.0, 0},
      {"zero to a positive power", 0.0, 2.0, 0.0, 0},
      {"zero to a negative power", 0.0, -1.0, 0.0, 0},
      {"negative base, odd power", -2.0, 3.0, -8.0, 0},
      {"negative base, even power", -2.0, 2.0, 4.0, 0},
      {"negative base, fractional power", -2.0, 0.5, 0.0, 0},
      {"NaN power", 2.0, kNaN, 0.0, 0},
      {"negative power", 2.0, -1.0, 5.0, -1},
      {"beyond doubles", P(1.0, 200), 2.0, 1.0, 400},
      {"large base, whole power", P(2.0, 1000), 3.0, 8.0, 3000},
      {"large negative base, odd power", P(-2.0, 1000), 3.0, -8.0, 3000},
      {"tiny base", P(1.0, -200), 2.0, 1.0, -400},
      {"overflow", P(1.0, 1000000000000000000), 10.0, BigDouble::Max().mantissa(), kI64Max},
      {"underflow", P(1.0, -200), 1e30, 0.0, 0},
      {"infinite power of a large base", 10.0, kInf, BigDouble::Max().mantissa(), kI64Max},
      {"infinite power of a small base", 0.1, kInf, 0.0, 0},
  };
  for (const auto& c : cases) ExpectParts(c.base.Pow(c.power), c.m, c.e, c.what);

  EXPECT_DOUBLE_EQ(BigDouble(10.0).Pow(0.5).ToDouble(), std::sqrt(10.0));
  // Fractional power outside the double range goes through logarithms.
  const BigDouble root = P(4.0, 1000).Pow(0.5);
  // Half of 1000 gives the exponent and the square root of 4 the mantissa; the mantissa is allowed
  // a small error because of the logarithms.
  EXPECT_EQ(root.exponent(), 500);
  EXPECT_NEAR(root.mantissa(), 2.0, 1e-12);
  // A long chain of squarings keeps the exponent exact and the mantissa close.
  const BigDouble big = BigDouble(1.5).Pow(1e6);
  // The logarithm is about 176091, and an error of 1e-6 in it corresponds to a relative error of
  // roughly 2.3e-6 in the value.
  EXPECT_NEAR(big.Log10(), 1e6 * std::log10(1.5), 1e-6);
}

TEST(BigDoublePowers, Log10) {
  // Zero has no logarithm; the result is 0 here, not minus infinity.
  EXPECT_EQ(BigDouble().Log10(), 0.0);
  EXPECT_EQ(BigDouble(1000.0).Log10(), 3.0);
  // The sign is ignored: a negative value gives the logarithm of its size.
  EXPECT_DOUBLE_EQ(P(-2.5, 1000000000000).Log10(), 1e12 + std::log10(2.5));
  EXPECT_DOUBLE_EQ(P(1.0, -7).Log10(), -7.0);
}

TEST(BigDoubleText, DebugForm) {
  EXPECT_EQ(BigDouble(1.5e12).ToString(), "1.5e12");
  EXPECT_EQ(BigDouble().ToString(), "0");
  EXPECT_EQ(BigDouble(-0.002).ToString(), "-2e-3");
}

// An empty fixture that lets the typed tests run once with the sorted JSON type and once with the
// one that keeps insertion order, so both conversions are compiled and checked.
template <typename J>
class BigDoubleJson : public ::testing::Test {};
using JsonTypes = ::testing::Types<nlohmann::json, nlohmann::ordered_json>;
TYPED_TEST_SUITE(BigDoubleJson, JsonTypes);

TYPED_TEST(BigDoubleJson, RecordFormRoundTripsEveryValue) {
  using J = TypeParam;
  const BigDouble values[] = {BigDouble(),      1.0,         -0.05,           P(1.2345678901234567, 42),
                              P(-9.5, -3000),   BigDouble::Max(), BigDouble::Lowest(), P(3.0, kI64Min)};
  for (const auto& v : values) {
    J j = v;
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 2u);
    // Going through text, not just the in-memory object, shows that the printed mantissa has
    // enough digits to be read back bit for bit.
    const auto back = J::parse(j.dump()).template get<BigDouble>();
    ExpectParts(back, v.mantissa(), v.exponent(), j.dump());
  }
}

TYPED_TEST(BigDoubleJson, MalformedRecordReadsAsZero) {
  using J = TypeParam;
  // A record needs both members, both numeric, and an exponent that is whole and fits a signed
  // 64-bit integer. So 1.5 fails for its fraction, 18446744073709551615 (2^64 - 1) and 1e300 for
  // their size. A wrong record reads as zero instead of throwing.
  const char* malformed[] = {
      "[]",
      "\"1e5\"",
      "null",
      "{}",
      "{\"mantissa\":1.5}",
      "{\"exponent\":3}",
      "{\"mantissa\":\"1.5\",\"exponent\":3}",
      "{\"mantissa\":1.5,\"exponent\":\"3\"}",
      "{\"mantissa\":1.5,\"exponent\":null}",
      "{\"mantissa\":1.5,\"exponent\":1.5}",
      "{\"mantissa\":1.5,\"exponent\":18446744073709551615}",
      "{\"mantissa\":1.5,\"exponent\":1e300}",
  };
  for (const char* text : malformed) {
    const J j = J::parse(text);
    ExpectParts(j.template get<BigDouble>(), 0.0, 0, text);
  }
  // JSON text cannot carry a non-finite number, but an object built in code can.
  for (double bad : {kInf, -kInf, kNaN}) {
    J j = J::object();
    j["mantissa"] = bad;
    j["exponent"] = 3;
    ExpectParts(j.template get<BigDouble>(), 0.0, 0, "non-finite mantissa");
  }
}

TYPED_TEST(BigDoubleJson, WellFormedRecordsAreNormalised) {
  using J = TypeParam;
  struct Case {
    const char* text;
    double m;
    std::int64_t e;
  };
  // An exponent written as 3.0 is accepted because it is whole, members may come in either order,
  // and extra ones are ignored. The parts are normalised after reading, so 99 at the largest
  // exponent saturates to Max.
  const Case cases[] = {
      {"{\"mantissa\":15,\"exponent\":2}", 1.5, 3},
      {"{\"exponent\":3,\"mantissa\":1.5}", 1.5, 3},
      {"{\"mantissa\":1.5,\"exponent\":3.0}", 1.5, 3},
      {"{\"mantissa\":-2.5,\"exponent\":-7}", -2.5, -7},
      {"{\"mantissa\":0,\"exponent\":99}", 0.0, 0},
      {"{\"mantissa\":1,\"exponent\":9223372036854775807}", 1.0, kI64Max},
      {"{\"mantissa\":1,\"exponent\":-9223372036854775808}", 1.0, kI64Min},
      {"{\"mantissa\":99,\"exponent\":9223372036854775807}", BigDouble::Max().mantissa(), kI64Max},
      {"{\"mantissa\":2,\"exponent\":4,\"extra\":true}", 2.0, 4},
      // A plain number is its own value, not a zero.
      {"5", 5.0, 0},
      {"1500", 1.5, 3},
      {"-2.5e40", -2.5, 40},
  };
  for (const auto& c : cases) ExpectParts(J::parse(c.text).template get<BigDouble>(), c.m, c.e, c.text);
}

TEST(BigDoubleJsonText, ZeroAndMemberOrder) {
  Json j = BigDouble();
  // The mantissa is written as a floating-point number even when it is zero, and it comes before
  // the exponent.
  EXPECT_EQ(j.dump(), "{\"mantissa\":0.0,\"exponent\":0}");
  j = P(1.5, 3);
  EXPECT_EQ(j.dump(), "{\"mantissa\":1.5,\"exponent\":3}");
}

TEST(BigDoubleServerForm, WritesIntoAnObjectAndReadsBack) {
  nlohmann::ordered_json o = {{"userId", "u1"}};
  // Adds the two members to the object without touching those already there.
  WriteServerForm(o, P(4.25, 18));
  EXPECT_EQ(o.dump(), "{\"userId\":\"u1\",\"sm\":4.25,\"se\":18}");
  ExpectParts(ReadServerForm(o), 4.25, 18, "ordered");
  ExpectParts(ReadServerForm(nlohmann::json::parse(o.dump())), 4.25, 18, "plain");

  nlohmann::json zero = nlohmann::json::object();
  WriteServerForm(zero, BigDouble());
  // This JSON type sorts its keys, so se is printed before sm; the ordered type above keeps the
  // order of insertion.
  EXPECT_EQ(zero.dump(), "{\"se\":0,\"sm\":0.0}");

  // The rules match those of the record form, but the names do not mix: an object with mantissa
  // and exponent is not read as a server form.
  for (const char* text : {"{}", "{\"sm\":1}", "{\"se\":1}", "{\"sm\":\"1\",\"se\":1}", "[1,2]",
                           "{\"mantissa\":1,\"exponent\":2}", "{\"sm\":1,\"se\":0.5}"}) {
    ExpectParts(ReadServerForm(nlohmann::json::parse(text)), 0.0, 0, text);
  }
  ExpectParts(ReadServerForm(nlohmann::json::parse("{\"sm\":25,\"se\":2}")), 2.5, 3, "normalised");
}

TEST(SaturatingInt64, AddSubMulAtTheEdges) {
  struct Case {
    std::int64_t a, b, add, sub, mul;
  };
  // The last two rows show that the range is lopsided. 4611686018427387904 is 2^62, and doubling
  // it gives 2^63, one more than kI64Max, so it saturates; doubling its negative gives exactly
  // kI64Min. For the same reason 0 - kI64Min and kI64Min * -1 saturate to kI64Max, while -1 -
  // kI64Max is exactly kI64Min.
  const Case cases[] = {
      {2, 3, 5, -1, 6},
      {kI64Max, 1, kI64Max, kI64Max - 1, kI64Max},
      {kI64Max, kI64Max, kI64Max, 0, kI64Max},
      {kI64Min, -1, kI64Min, kI64Min + 1, kI64Max},
      {kI64Min, 1, kI64Min + 1, kI64Min, kI64Min},
      {0, kI64Min, kI64Min, kI64Max, 0},
      {-1, kI64Max, kI64Max - 1, kI64Min, -kI64Max},
      {kI64Max, -2, kI64Max - 2, kI64Max, kI64Min},
      {4611686018427387904, 2, 4611686018427387906, 4611686018427387902, kI64Max},
      {-4611686018427387904, 2, -4611686018427387902, -4611686018427387906, kI64Min},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.add) << c.a << " + " << c.b;
    EXPECT_EQ(SaturatingSub(c.a, c.b), c.sub) << c.a << " - " << c.b;
    EXPECT_EQ(SaturatingMul(c.a, c.b), c.mul) << c.a << " * " << c.b;
  }
}

}  // namespace
}  // namespace orv
