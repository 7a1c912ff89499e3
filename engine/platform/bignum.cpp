#include "engine/platform/bignum.h"

#include <array>
#include <bit>
#include <charconv>
#include <iterator>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "engine/platform/log.h"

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

// 10^k for k in [kMinPow, kMaxPow], as the compiler rounds the literals (exact up to 10^22).
constexpr double kPowersOfTen[] = {
    1e-323, 1e-322, 1e-321, 1e-320, 1e-319, 1e-318, 1e-317, 1e-316, 1e-315, 1e-314, 1e-313, 1e-312,
    1e-311, 1e-310, 1e-309, 1e-308, 1e-307, 1e-306, 1e-305, 1e-304, 1e-303, 1e-302, 1e-301, 1e-300,
    1e-299, 1e-298, 1e-297, 1e-296, 1e-295, 1e-294, 1e-293, 1e-292, 1e-291, 1e-290, 1e-289, 1e-288,
    1e-287, 1e-286, 1e-285, 1e-284, 1e-283, 1e-282, 1e-281, 1e-280, 1e-279, 1e-278, 1e-277, 1e-276,
    1e-275, 1e-274, 1e-273, 1e-272, 1e-271, 1e-270, 1e-269, 1e-268, 1e-267, 1e-266, 1e-265, 1e-264,
    1e-263, 1e-262, 1e-261, 1e-260, 1e-259, 1e-258, 1e-257, 1e-256, 1e-255, 1e-254, 1e-253, 1e-252,
    1e-251, 1e-250, 1e-249, 1e-248, 1e-247, 1e-246, 1e-245, 1e-244, 1e-243, 1e-242, 1e-241, 1e-240,
    1e-239, 1e-238, 1e-237, 1e-236, 1e-235, 1e-234, 1e-233, 1e-232, 1e-231, 1e-230, 1e-229, 1e-228,
    1e-227, 1e-226, 1e-225, 1e-224, 1e-223, 1e-222, 1e-221, 1e-220, 1e-219, 1e-218, 1e-217, 1e-216,
    1e-215, 1e-214, 1e-213, 1e-212, 1e-211, 1e-210, 1e-209, 1e-208, 1e-207, 1e-206, 1e-205, 1e-204,
    1e-203, 1e-202, 1e-201, 1e-200, 1e-199, 1e-198, 1e-197, 1e-196, 1e-195, 1e-194, 1e-193, 1e-192,
    1e-191, 1e-190, 1e-189, 1e-188, 1e-187, 1e-186, 1e-185, 1e-184, 1e-183, 1e-182, 1e-181, 1e-180,
    1e-179, 1e-178, 1e-177, 1e-176, 1e-175, 1e-174, 1e-173, 1e-172, 1e-171, 1e-170, 1e-169, 1e-168,
    1e-167, 1e-166, 1e-165, 1e-164, 1e-163, 1e-162, 1e-161, 1e-160, 1e-159, 1e-158, 1e-157, 1e-156,
    1e-155, 1e-154, 1e-153, 1e-152, 1e-151, 1e-150, 1e-149, 1e-148, 1e-147, 1e-146, 1e-145, 1e-144,
    1e-143, 1e-142, 1e-141, 1e-140, 1e-139, 1e-138, 1e-137, 1e-136, 1e-135, 1e-134, 1e-133, 1e-132,
    1e-131, 1e-130, 1e-129, 1e-128, 1e-127, 1e-126, 1e-125, 1e-124, 1e-123, 1e-122, 1e-121, 1e-120,
    1e-119, 1e-118, 1e-117, 1e-116, 1e-115, 1e-114, 1e-113, 1e-112, 1e-111, 1e-110, 1e-109, 1e-108,
    1e-107, 1e-106, 1e-105, 1e-104, 1e-103, 1e-102, 1e-101, 1e-100, 1e-99, 1e-98, 1e-97, 1e-96,
    1e-95, 1e-94, 1e-93, 1e-92, 1e-91, 1e-90, 1e-89, 1e-88, 1e-87, 1e-86, 1e-85, 1e-84,
    1e-83, 1e-82, 1e-81, 1e-80, 1e-79, 1e-78, 1e-77, 1e-76, 1e-75, 1e-74, 1e-73, 1e-72,
    1e-71, 1e-70, 1e-69, 1e-68, 1e-67, 1e-66, 1e-65, 1e-64, 1e-63, 1e-62, 1e-61, 1e-60,
    1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51, 1e-50, 1e-49, 1e-48,
    1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36,
    1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24,
    1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
    1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
    1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
    1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24,
    1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36,
    1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48,
    1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59, 1e60,
    1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69, 1e70, 1e71, 1e72,
    1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79, 1e80, 1e81, 1e82, 1e83, 1e84,
    1e85, 1e86, 1e87, 1e88, 1e89, 1e90, 1e91, 1e92, 1e93, 1e94, 1e95, 1e96,
    1e97, 1e98, 1e99, 1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108,
    1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119, 1e120,
    1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131, 1e132,
    1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143, 1e144,
    1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156,
    1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168,
    1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179, 1e180,
    1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191, 1e192,
    1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204,
    1e205, 1e206, 1e207, 1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216,
    1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224, 1e225, 1e226, 1e227, 1e228,
    1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239, 1e240,
    1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252,
    1e253, 1e254, 1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264,
    1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271, 1e272, 1e273, 1e274, 1e275, 1e276,
    1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287, 1e288,
    1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299, 1e300,
    1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308,
};
static_assert(std::size(kPowersOfTen) == kMaxPow - kMinPow + 1);
constexpr const double* PowersOfTen() { return kPowersOfTen - kMinPow; }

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
  // Binary exponent b with mag in [2^b, 2^(b+1)); floor(b * log10(2)) as (b * 78913) >> 18, exact
  // over the double range. The loop below corrects an estimate that is one off.
  const auto bits = std::bit_cast<std::uint64_t>(mag);
  int b = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  if (b == -1023) {  // subnormal
    int e2 = 0;
    std::frexp(mag, &e2);
    b = e2 - 1;
  }
  k = (b * 78913) >> 18;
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
  // Decompose(c) gives (m, ki) exactly when c scaled by 10^-ki is m: m is in [1, 10), so the
  // normalising steps of Decompose stop at ki.
  const double mag = std::fabs(m);
  auto maps_back = [&](double c) { return std::isfinite(c) && Scale(std::fabs(c), ki) == mag; };
  if (std::fabs(r) < 4503599627370496.0) {  // below 2^52, where not every double is whole
    // A whole number a few ulps away that maps back is what the value was made from: try the
    // nearer whole neighbour first, then the other.
    const double lo = std::floor(r);
    if (lo != r) {
      const double hi = lo + 1.0;
      const double tolerance = std::fabs(r) * 1e-15;
      const bool lo_first = r - lo <= hi - r;
      for (double whole : {lo_first ? lo : hi, lo_first ? hi : lo}) {
        if (std::fabs(whole - r) <= tolerance && maps_back(whole)) return whole;
      }
    }
  }
  if (maps_back(r)) return r;
  const double up1 = std::nextafter(r, HUGE_VAL), dn1 = std::nextafter(r, -HUGE_VAL);
  for (double c : {up1, dn1, std::nextafter(up1, HUGE_VAL), std::nextafter(dn1, -HUGE_VAL)}) {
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
  // A plain number is the value itself (a record written by hand or by an older writer).
  if (j.is_number()) {
    const double d = j.template get<double>();
    if (std::isfinite(d)) return BigDouble(d);
  } else if (j.is_object()) {
    auto m = j.find(mantissa_key);
    auto e = j.find(exponent_key);
    std::int64_t exponent = 0;
    if (m != j.end() && e != j.end() && m->is_number() && std::isfinite(m->template get<double>()) &&
        ReadExponent(*e, exponent)) {
      return BigDouble::FromParts(m->template get<double>(), exponent);
    }
  }
  // Not silently: a value lost to zero is worth a line in the log.
  log::Warn("BigDouble", "an unreadable number was read as 0: " + j.dump().substr(0, 80));
  return {};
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
