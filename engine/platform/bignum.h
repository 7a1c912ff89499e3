#pragma once
// The game's numeric type for credits, costs, incomes and scores: value = mantissa x 10^exponent,
// mantissa in [1, 10) in magnitude carrying the sign, exponent signed 64-bit; zero is (0, 0).
// Arithmetic never produces NaN or infinity: non-finite inputs and results are mapped to finite
// values (see bignum.cpp), so a saved record or a server message always carries finite numbers.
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
  BigDouble& operator+=(const BigDouble& o);
  BigDouble& operator-=(const BigDouble& o);
  BigDouble& operator*=(const BigDouble& o);
  BigDouble& operator/=(const BigDouble& o);  // division by zero yields zero
  friend BigDouble operator+(BigDouble a, const BigDouble& b) { return a += b; }
  friend BigDouble operator-(BigDouble a, const BigDouble& b) { return a -= b; }
  friend BigDouble operator*(BigDouble a, const BigDouble& b) { return a *= b; }
  friend BigDouble operator/(BigDouble a, const BigDouble& b) { return a /= b; }

  friend bool operator==(const BigDouble& a, const BigDouble& b);
  friend std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b);

  BigDouble Abs() const;
  BigDouble Floor() const;
  BigDouble Ceil() const;
  BigDouble Round() const;  // half to even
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

// Record form {"mantissa": m, "exponent": e}; reading a malformed object yields zero.
void to_json(nlohmann::json& j, const BigDouble& v);
void from_json(const nlohmann::json& j, BigDouble& v);
void to_json(nlohmann::ordered_json& j, const BigDouble& v);
void from_json(const nlohmann::ordered_json& j, BigDouble& v);

// Server form: "sm" and "se" members written into / read from an existing object.
void WriteServerForm(nlohmann::ordered_json& object, const BigDouble& v);
BigDouble ReadServerForm(const nlohmann::json& object);

// 64-bit integer currencies (gems, energy, prestige points, dark matter) add with saturation.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b);
std::int64_t SaturatingMul(std::int64_t a, std::int64_t b);

}  // namespace orv
