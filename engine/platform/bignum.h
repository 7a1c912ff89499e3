#pragma once
// The game's numeric type for credits, costs, incomes and scores: value = mantissa x 10^exponent,
// mantissa in [1, 10) in magnitude carrying the sign, exponent signed 64-bit; zero is (0, 0).
// Arithmetic never produces NaN or infinity, so a saved record or a server message always carries
// finite numbers:
// - NaN becomes zero; +infinity becomes Max(), -infinity Lowest();
// - an exponent that would overflow saturates to Max()/Lowest(); one that would underflow gives zero;
// - a mantissa that rounds to exactly 10 becomes 1 with the exponent raised by one.
// Values with exponents within about +/-150 are added, multiplied and divided as doubles (sums up
// to +/-290), and ToDouble() gives back the whole number a value was made from, so whole numbers
// below 2^52 stay exact; other doubles read back within an ulp.
#include <compare>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace orv {

class BigDouble {
 public:
  constexpr BigDouble() = default;
  BigDouble(double value);  // NOLINT: implicit from double, as the game writes literals freely
  // Builds from a mantissa and exponent, normalising the mantissa into [1, 10).
  static BigDouble FromParts(double mantissa, std::int64_t exponent);
  static BigDouble Zero() { return {}; }
  // The largest and smallest finite values (used when a result would overflow).
  static BigDouble Max();
  static BigDouble Lowest();

  double mantissa() const { return mantissa_; }
  std::int64_t exponent() const { return exponent_; }
  bool IsZero() const { return mantissa_ == 0.0; }
  int Sign() const { return mantissa_ > 0 ? 1 : (mantissa_ < 0 ? -1 : 0); }

  // Saturates to +/-DBL_MAX when the value is too large for a double, 0 when too small.
  double ToDouble() const;

  BigDouble operator-() const;
  // Adding a number whose exponent is more than 17 below the other's gives the larger unchanged.
  BigDouble& operator+=(const BigDouble& o);
  BigDouble& operator-=(const BigDouble& o);
  BigDouble& operator*=(const BigDouble& o);
  BigDouble& operator/=(const BigDouble& o);  // division by zero yields zero
  friend BigDouble operator+(BigDouble a, const BigDouble& b) { return a += b; }
  friend BigDouble operator-(BigDouble a, const BigDouble& b) { return a -= b; }
  friend BigDouble operator*(BigDouble a, const BigDouble& b) { return a *= b; }
  friend BigDouble operator/(BigDouble a, const BigDouble& b) { return a /= b; }

  // Ordered by sign, then exponent (reversed for negatives), then mantissa.
  friend bool operator==(const BigDouble& a, const BigDouble& b);
  friend std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b);

  BigDouble Abs() const;
  // Floor, Ceil and Round leave values with exponent 16 or more unchanged: they are whole already.
  BigDouble Floor() const;
  BigDouble Ceil() const;
  BigDouble Round() const;  // half to even
  // x^0 is 1 (0^0 too); 0^p for p < 0 is zero, as division by zero is; a negative base with a
  // fractional power, or a NaN power, gives zero.
  BigDouble Pow(double power) const;
  static BigDouble Pow10(std::int64_t exponent);
  static BigDouble Max(const BigDouble& a, const BigDouble& b) { return a < b ? b : a; }
  static BigDouble Min(const BigDouble& a, const BigDouble& b) { return b < a ? b : a; }
  // log10 of the magnitude (exponent + log10(mantissa)); -infinity is never returned: zero gives 0.
  double Log10() const;

  // Debug form, e.g. "1.5e12".
  std::string ToString() const;

 private:
  void Normalize();
  double mantissa_ = 0.0;
  std::int64_t exponent_ = 0;
};

// Record form {"mantissa": m, "exponent": e}; reading a malformed object (not an object, a member
// missing or not a number, a non-finite mantissa, an exponent that is not a whole number within
// int64) yields zero; a well-formed one is normalised (15 x 10^2 reads as 1.5 x 10^3).
void to_json(nlohmann::json& j, const BigDouble& v);
void from_json(const nlohmann::json& j, BigDouble& v);
void to_json(nlohmann::ordered_json& j, const BigDouble& v);
void from_json(const nlohmann::ordered_json& j, BigDouble& v);

// Server form: "sm" and "se" members written into / read from an existing object. Reading gives
// zero when either member is missing or malformed, the mantissa is not finite or the exponent is not
// a whole number within int64; otherwise the parts are normalised.
void WriteServerForm(nlohmann::ordered_json& object, const BigDouble& v);
void WriteServerForm(nlohmann::json& object, const BigDouble& v);
BigDouble ReadServerForm(const nlohmann::json& object);
BigDouble ReadServerForm(const nlohmann::ordered_json& object);

// 64-bit integer currencies (gems, energy, prestige points, dark matter) add with saturation.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b);
std::int64_t SaturatingMul(std::int64_t a, std::int64_t b);

}  // namespace orv
