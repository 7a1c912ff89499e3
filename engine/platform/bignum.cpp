#include "engine/platform/bignum.h"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orv {
namespace {

constexpr std::int64_t kMaxExp = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinExp = std::numeric_limits<std::int64_t>::min();
// Within this exponent range a value and the results of adding, multiplying or dividing two such
// values fit a double comfortably, so the operation is done on doubles: whole numbers below 2^52
// then stay exact (113 * 3 is 339, not 338.99999999999994).
constexpr std::int64_t kDoubleRange = 290;
constexpr std::int64_t kProductRange = 150;
// Beyond this exponent gap the smaller addend is below half an ulp of the larger.
constexpr std::int64_t kAddGap = 17;

constexpr int kMinPow = -323;
constexpr int kMaxPow = 308;

// Correctly rounded 10^k for k in [kMinPow, kMaxPow] (exact up to 10^22).
const double* PowersOfTen() {
  static const std::array<double, kMaxPow - kMinPow + 1> table = [] {
    std::array<double, kMaxPow - kMinPow + 1> t{};
    for (int k = kMinPow; k <= kMaxPow; ++k) {
      const std::string text = "1e" + std::to_string(k);
      t[static_cast<std::size_t>(k - kMinPow)] = std::strtod(text.c_str(), nullptr);
    }
    return t;
  }();
  return table.data() - kMinPow;
}

// |a| / 10^k with one rounding where the power is exact; k is in [kMinPow - 1, kMaxPow + 1].
double Scale(double a, int k) {
  const double* p = PowersOfTen();
  if (k >= 0) return k <= kMaxPow ? a / p[k] : (a / p[kMaxPow]) / 10.0;
  if (k >= -22) return a * p[-k];  // 10^-k exact: one rounding
  if (k >= -307) return a / p[k];
  return (a * 1e300) / p[k + 300];  // subnormal input: scale up first
}

// Splits a finite non-zero double into a mantissa in [1, 10) in magnitude and a power of ten.
void Decompose(double a, double& mantissa, int& k) {
  const double mag = std::fabs(a);
  int e2 = 0;
  std::frexp(mag, &e2);  // mag in [2^(e2-1), 2^e2)
  k = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));
  double m = Scale(mag, k);
  for (int i = 0; i < 4; ++i) {
    if (m >= 10.0) {
      if (m == 10.0) {  // rounded up to exactly 10: that is 1 of the next power
        m = 1.0;
        ++k;
        break;
      }
      m = Scale(mag, ++k);
    } else if (m < 1.0) {
      m = Scale(mag, --k);
      if (m == 10.0) {
        m = 1.0;
        ++k;
        break;
      }
    } else {
      break;
    }
  }
  mantissa = a < 0 ? -m : m;
}

// The double whose Decompose gives back (m, k), preferring a whole number: m * 10^k can be off by
// an ulp or two, and a value built from a double must read back as that double (a whole number
// as that whole number).
double Compose(double m, std::int64_t k) {
  if (k > kMaxPow) return m > 0 ? DBL_MAX : -DBL_MAX;
  if (k < kMinPow - 1) return 0.0;
  const double* p = PowersOfTen();
  const int ki = static_cast<int>(k);
  double r;
  if (ki >= 0) {
    r = m * p[ki];
    if (std::isinf(r)) return m > 0 ? DBL_MAX : -DBL_MAX;
  } else if (ki >= -22) {
    r = m / p[-ki];
  } else if (ki >= -307) {
    r = m * p[ki];
  } else {
    r = (m * p[ki + 300]) * 1e-300;
  }
  if (ki < -307) return r;  // subnormal range: the scaling is not exact anyway
  auto maps_back = [&](double c) {
    double cm;
    int ck;
    if (c == 0.0 || !std::isfinite(c)) return false;
    Decompose(c, cm, ck);
    return cm == m && ck == ki;
  };
  if (r == std::floor(r) && maps_back(r)) return r;
  const double up1 = std::nextafter(r, HUGE_VAL), dn1 = std::nextafter(r, -HUGE_VAL);
  const double up2 = std::nextafter(up1, HUGE_VAL), dn2 = std::nextafter(dn1, -HUGE_VAL);
  for (double c : {up1, dn1, up2, dn2}) {
    if (c == std::floor(c) && maps_back(c)) return c;
  }
  if (maps_back(r)) return r;
  for (double c : {up1, dn1, up2, dn2}) {
    if (maps_back(c)) return c;
  }
  return r;
}

bool FitsDouble(const BigDouble& v, std::int64_t range) {
  return v.exponent() >= -range && v.exponent() <= range;
}

BigDouble Saturated(int sign) { return sign > 0 ? BigDouble::Max() : BigDouble::Lowest(); }

double RoundHalfEvenWhole(double x) {
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return f + 1.0;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

}  // namespace

BigDouble::BigDouble(double value) {
  if (std::isnan(value) || value == 0.0) return;
  if (std::isinf(value)) {
    *this = Saturated(value > 0 ? 1 : -1);
    return;
  }
  int k = 0;
  Decompose(value, mantissa_, k);
  exponent_ = k;
}

BigDouble BigDouble::FromParts(double mantissa, std::int64_t exponent) {
  BigDouble r;
  if (std::isnan(mantissa) || mantissa == 0.0) return r;
  if (std::isinf(mantissa)) return Saturated(mantissa > 0 ? 1 : -1);
  r.mantissa_ = mantissa;
  r.exponent_ = exponent;
  r.Normalize();
  return r;
}

void BigDouble::Normalize() {
  if (!std::isfinite(mantissa_)) {
    // Only reached through arithmetic on saturated values: keep the sign, saturate.
    const int sign = std::isnan(mantissa_) ? 0 : (mantissa_ > 0 ? 1 : -1);
    *this = sign == 0 ? BigDouble() : Saturated(sign);
    return;
  }
  if (mantissa_ == 0.0) {
    mantissa_ = 0.0;  // drops the sign of -0
    exponent_ = 0;
    return;
  }
  const double mag = std::fabs(mantissa_);
  if (mag >= 1.0 && mag < 10.0) return;
  double m;
  int k;
  Decompose(mantissa_, m, k);
  std::int64_t e;
  if (__builtin_add_overflow(exponent_, static_cast<std::int64_t>(k), &e)) {
    if (k > 0) {
      *this = Saturated(m > 0 ? 1 : -1);
    } else {
      *this = BigDouble();
    }
    return;
  }
  mantissa_ = m;
  exponent_ = e;
}

BigDouble BigDouble::Max() {
  BigDouble r;
  r.mantissa_ = std::nextafter(10.0, 0.0);
  r.exponent_ = kMaxExp;
  return r;
}

BigDouble BigDouble::Lowest() { return -Max(); }

double BigDouble::ToDouble() const {
  if (mantissa_ == 0.0) return 0.0;
  return Compose(mantissa_, exponent_);
}

BigDouble BigDouble::operator-() const {
  BigDouble r = *this;
  if (r.mantissa_ != 0.0) r.mantissa_ = -r.mantissa_;
  return r;
}

BigDouble& BigDouble::operator+=(const BigDouble& o) {
  if (o.IsZero()) return *this;
  if (IsZero()) return *this = o;
  // The gap in __int128: exponents at opposite ends of the range would overflow int64.
  const __int128 gap = static_cast<__int128>(exponent_) - o.exponent_;
  if (gap > kAddGap) return *this;
  if (gap < -kAddGap) return *this = o;
  if (FitsDouble(*this, kDoubleRange) && FitsDouble(o, kDoubleRange)) {
    const double r = ToDouble() + o.ToDouble();
    return *this = BigDouble(r);
  }
  const int g = static_cast<int>(gap);
  if (g >= 0) {
    mantissa_ += o.mantissa_ / PowersOfTen()[g];
  } else {
    mantissa_ = o.mantissa_ + mantissa_ / PowersOfTen()[-g];
    exponent_ = o.exponent_;
  }
  Normalize();
  return *this;
}

BigDouble& BigDouble::operator-=(const BigDouble& o) { return *this += -o; }

BigDouble& BigDouble::operator*=(const BigDouble& o) {
  if (IsZero()) return *this;
  if (o.IsZero()) return *this = BigDouble();
  if (FitsDouble(*this, kProductRange) && FitsDouble(o, kProductRange)) {
    return *this = BigDouble(ToDouble() * o.ToDouble());
  }
  const int sign = Sign() * o.Sign();
  std::int64_t e;
  if (__builtin_add_overflow(exponent_, o.exponent_, &e)) {
    return *this = (o.exponent_ > 0 ? Saturated(sign) : BigDouble());
  }
  mantissa_ *= o.mantissa_;  // magnitude in [1, 100)
  exponent_ = e;
  Normalize();
  return *this;
}

// Division by zero gives zero rather than infinity or NaN: a cost divided by a rate that happens
// to be zero must not leave a non-finite number in a save or a server message.
BigDouble& BigDouble::operator/=(const BigDouble& o) {
  if (IsZero()) return *this;
  if (o.IsZero()) return *this = BigDouble();
  if (FitsDouble(*this, kProductRange) && FitsDouble(o, kProductRange)) {
    return *this = BigDouble(ToDouble() / o.ToDouble());
  }
  const int sign = Sign() * o.Sign();
  std::int64_t e;
  if (__builtin_sub_overflow(exponent_, o.exponent_, &e)) {
    return *this = (o.exponent_ < 0 ? Saturated(sign) : BigDouble());
  }
  mantissa_ /= o.mantissa_;  // magnitude in (0.1, 10)
  exponent_ = e;
  Normalize();
  return *this;
}

bool operator==(const BigDouble& a, const BigDouble& b) {
  return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
}

std::partial_ordering operator<=>(const BigDouble& a, const BigDouble& b) {
  const int sa = a.Sign(), sb = b.Sign();
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::partial_ordering::equivalent;
  if (a.exponent_ != b.exponent_) {
    return sa > 0 ? (a.exponent_ <=> b.exponent_) : (b.exponent_ <=> a.exponent_);
  }
  return a.mantissa_ <=> b.mantissa_;
}

BigDouble BigDouble::Abs() const {
  BigDouble r = *this;
  r.mantissa_ = std::fabs(r.mantissa_);
  return r;
}

// At exponent 16 and above every double is a whole number, so the value is its own floor.
BigDouble BigDouble::Floor() const {
  if (IsZero() || exponent_ >= 16) return *this;
  if (exponent_ < 0) return mantissa_ > 0 ? BigDouble() : BigDouble(-1.0);
  return BigDouble(std::floor(ToDouble()));
}

BigDouble BigDouble::Ceil() const {
  if (IsZero() || exponent_ >= 16) return *this;
  if (exponent_ < 0) return mantissa_ > 0 ? BigDouble(1.0) : BigDouble();
  return BigDouble(std::ceil(ToDouble()));
}

BigDouble BigDouble::Round() const {
  if (IsZero() || exponent_ >= 16) return *this;
  return BigDouble(RoundHalfEvenWhole(ToDouble()));
}

BigDouble BigDouble::Pow(double power) const {
  if (std::isnan(power)) return {};
  if (power == 0.0) return BigDouble(1.0);
  if (IsZero()) return {};  // 0^p for p > 0; for p < 0 it is 1/0, which is zero as in division
  const bool integral = std::isfinite(power) && std::floor(power) == power;
  if (Sign() < 0 && !integral) return {};  // no real result
  if (FitsDouble(*this, kDoubleRange)) {
    const double r = std::pow(ToDouble(), power);
    if (std::isfinite(r) && std::fabs(r) >= DBL_MIN) return BigDouble(r);
  }
  const bool odd = integral && std::fabs(std::fmod(power, 2.0)) == 1.0;
  const int sign = (Sign() < 0 && odd) ? -1 : 1;
  if (integral && std::fabs(power) <= 9007199254740992.0) {
    // Square and multiply: the exponent stays exact, the mantissa loses an ulp per step.
    auto n = static_cast<std::uint64_t>(std::fabs(power));
    BigDouble base = Abs(), acc(1.0);
    while (n) {
      if (n & 1u) acc *= base;
      n >>= 1;
      if (n) base *= base;
    }
    if (power < 0) acc = BigDouble(1.0) / acc;
    return sign < 0 ? -acc : acc;
  }
  const double l = Log10() * power;
  if (std::isnan(l)) return {};
  if (l >= 9.2e18) return Saturated(sign);
  if (l <= -9.2e18) return {};
  const double e = std::floor(l);
  BigDouble r = FromParts(std::pow(10.0, l - e), static_cast<std::int64_t>(e));
  return sign < 0 ? -r : r;
}

BigDouble BigDouble::Pow10(std::int64_t exponent) {
  BigDouble r;
  r.mantissa_ = 1.0;
  r.exponent_ = exponent;
  return r;
}

double BigDouble::Log10() const {
  if (IsZero()) return 0.0;
  return static_cast<double>(exponent_) + std::log10(std::fabs(mantissa_));
}

std::string BigDouble::ToString() const {
  if (IsZero()) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), mantissa_);
  std::string s(buf, res.ptr);
  s += 'e';
  s += std::to_string(exponent_);
  return s;
}

// ---- record and server forms -----------------------------------------------------------------

namespace {

template <typename J>
void ToRecord(J& j, const BigDouble& v) {
  j = J::object();
  j["mantissa"] = v.mantissa();
  j["exponent"] = v.exponent();
}

// An exponent must be a whole number within int64: a fractional or out-of-range one is malformed.
template <typename J>
bool ReadExponent(const J& j, std::int64_t& out) {
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.template get<std::int64_t>();
    return true;
  }
  if (j.is_number_unsigned()) {
    const auto u = j.template get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kMaxExp)) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.template get<double>();
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) {
      return false;
    }
    out = static_cast<std::int64_t>(d);
    return true;
  }
  return false;
}

template <typename J>
BigDouble ReadParts(const J& j, const char* mantissa_key, const char* exponent_key) {
  if (!j.is_object()) return {};
  auto m = j.find(mantissa_key);
  auto e = j.find(exponent_key);
  if (m == j.end() || e == j.end() || !m->is_number()) return {};
  const double mantissa = m->template get<double>();
  std::int64_t exponent = 0;
  if (!std::isfinite(mantissa) || !ReadExponent(*e, exponent)) return {};
  return BigDouble::FromParts(mantissa, exponent);
}

}  // namespace

void to_json(nlohmann::json& j, const BigDouble& v) { ToRecord(j, v); }
void to_json(nlohmann::ordered_json& j, const BigDouble& v) { ToRecord(j, v); }
void from_json(const nlohmann::json& j, BigDouble& v) { v = ReadParts(j, "mantissa", "exponent"); }
void from_json(const nlohmann::ordered_json& j, BigDouble& v) { v = ReadParts(j, "mantissa", "exponent"); }

void WriteServerForm(nlohmann::ordered_json& object, const BigDouble& v) {
  object["sm"] = v.mantissa();
  object["se"] = v.exponent();
}
void WriteServerForm(nlohmann::json& object, const BigDouble& v) {
  object["sm"] = v.mantissa();
  object["se"] = v.exponent();
}
BigDouble ReadServerForm(const nlohmann::json& object) { return ReadParts(object, "sm", "se"); }
BigDouble ReadServerForm(const nlohmann::ordered_json& object) { return ReadParts(object, "sm", "se"); }

// ---- saturating integers ---------------------------------------------------------------------

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? kMaxExp : kMinExp;
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? kMaxExp : kMinExp;
}

std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return ((a < 0) != (b < 0)) ? kMinExp : kMaxExp;
}

}  // namespace orv
