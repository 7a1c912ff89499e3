/*
 * Does the arithmetic for positions, colours, rectangles and transforms on plain values that hold
 * no pointers and share no mutable state, so calls need no particular order. Colour text goes
 * through the 8-bit form in both directions: a float colour is clamped and rounded to bytes before
 * it is printed, and parsed digits become bytes before they become floats. Matrices multiply
 * column vectors from the left, so in A * B * v the transform B acts first. Degenerate vectors and
 * singular matrices give zero results instead of errors, while the plain division operators do not
 * check their divisor.
 */
#pragma once
// Small value types shared by the engine and the game: vectors, colours, rectangles and a 4x4
// matrix. Single precision throughout; square roots and trigonometry go through double and are
// rounded to float so results do not depend on the build's float intrinsics.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this to get radians, so 90 becomes about 1.5708. The matrix rotations below
// do not use it; they work out the same factor in double.
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

namespace detail {
// A negative argument gives NaN. The magnitude methods pass sums of squares, which cannot be
// negative.
inline float Sqrtf(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
}  // namespace detail

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vec2 zero() { return {0, 0}; }
  static constexpr Vec2 one() { return {1, 1}; }
  static constexpr Vec2 up() { return {0, 1}; }
  static constexpr Vec2 down() { return {0, -1}; }
  static constexpr Vec2 left() { return {-1, 0}; }
  static constexpr Vec2 right() { return {1, 0}; }

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked: dividing by zero gives infinities, or NaN where the component is
  // zero too. normalized() tests the length before it divides.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
  friend constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
  // Compares components exactly, with no tolerance, so results of different calculations may
  // differ in the last bit. A vector holding NaN is not equal even to itself.
  friend constexpr bool operator==(Vec2, Vec2) = default;

  // Needs no square root, so it is the cheaper choice for comparing lengths, provided the limit is
  // squared too: (3, 4) gives 25, to be compared with 5 * 5.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return detail::Sqrtf(sqrMagnitude()); }
  // Zero for vectors too short to normalise.
  Vec2 normalized() const {
    // (3, 4) has length 5 and becomes (0.6, 0.8). The limit keeps a tiny or zero length from being
    // used as a divisor, and a NaN length also fails the comparison and gives zero. Callers must
    // therefore expect a result that is not of unit length.
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
  static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  // Values of t outside 0 to 1 extrapolate along the same line: from (0, 0) to (10, 20) with t =
  // 1.5 gives (15, 30).
  static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    // A NaN t fails both comparisons and is passed on, so the result is NaN rather than one of the
    // end points.
    return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Widening to z = 0 loses nothing and may happen implicitly. The way back drops z, which is why
  // that conversion operator is explicit.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the engine's own

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }

  constexpr Vec2 xy() const { return {x, y}; }
  constexpr explicit operator Vec2() const { return {x, y}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  friend constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
  friend constexpr bool operator==(Vec3, Vec3) = default;

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return detail::Sqrtf(sqrMagnitude()); }
  // Follows the same rule as the 2D version: a length of 1e-5 or less gives the zero vector.
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
  }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The result is perpendicular to both inputs, and swapping them flips its sign. Right (1, 0, 0)
  // crossed with up (0, 1, 0) gives (0, 0, 1), which is forward(). Parallel inputs give zero, so
  // check before using the result as an axis.
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Choose w by meaning when the result goes through a matrix: 1 makes translation apply, as
  // MultiplyPoint does, and 0 leaves it out.
  constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  friend constexpr bool operator==(Vec4, Vec4) = default;
  constexpr Vec3 xyz() const { return {x, y, z}; }
};

struct Color32;

// Linear float colour; components are not clamped (HDR values pass through).
struct Color {
  // The default alpha is 0, so Color{} equals clear(), whereas the constructor taking three
  // components makes an opaque colour.
  float r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Green and blue are 235/255 and 4/255, so this is not the pure (1, 1, 0), and
  // Color32::FromColor turns it into bytes 255, 235, 4.
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled along with the rest. To darken a colour and keep its opacity, follow with
  // WithAlpha(a).
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  friend constexpr bool operator==(Color, Color) = default;

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(Color x, Color y, float t) {
    return LerpUnclamped(x, y, t < 0 ? 0 : (t > 1 ? 1 : t));
  }
  constexpr Vec4 ToVec4() const { return {r, g, b, a}; }
};

// 8-bit colour as stored in textures and vertex streams.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Clamped to [0, 1], scaled by 255 and rounded half away from zero (as std::lround); NaN is 0.
  static Color32 FromColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
  // One channel so, without a libm call: colours are packed per cell and per vertex.
  static std::uint8_t Channel(float v) {
    // The tests are arranged so that NaN fails v > 0 and becomes 0. Clamping has to come before
    // the integer conversion below, because converting a float that is out of range for int is
    // undefined.
    v = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
    const float x = v * 255.0f;
    // x - trunc(x) is exact for 0 <= x <= 255, so the comparison rounds exactly as lround does.
    const int whole = static_cast<int>(x);
    // For 0.5, x is 127.5, whole is 127 and the remainder of 0.5 rounds up to 128. For 1, x is
    // exactly 255 with no remainder, so the sum cannot reach 256 and wrap to 0.
    return static_cast<std::uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
  }
  // Every byte survives a round trip through FromColor, since the float error after multiplying by
  // 255 again is far below the half step that would change the rounding.
  constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  friend constexpr bool operator==(Color32, Color32) = default;
};

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (the '#' is required); false on anything else.
inline bool ParseHtmlColor(std::string_view text, Color& out) {
  // The emptiness test must come first, since text[0] on an empty view is undefined. Every failing
  // path returns before out is written, so the caller's colour keeps its earlier value.
  if (text.empty() || text[0] != '#') return false;
  text.remove_prefix(1);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Rejects bad digits up front, so the arithmetic below can use hex() without handling -1.
  for (char c : text)
    if (hex(c) < 0) return false;
  // Alpha starts at 255, so the forms without alpha digits come out opaque.
  std::uint8_t v[4] = {0, 0, 0, 255};
  if (text.size() == 3 || text.size() == 4) {
    // A single digit stands for the same digit twice, and d * 16 + d is d * 17: F gives 15 * 17 =
    // 255 and 8 gives 136, the same as 88.
    for (size_t i = 0; i < text.size(); ++i) v[i] = static_cast<std::uint8_t>(hex(text[i]) * 17);
  } else if (text.size() == 6 || text.size() == 8) {
    // Two digits make one byte, high digit first: C8 is 12 * 16 + 8 = 200.
    for (size_t i = 0; i < text.size() / 2; ++i)
      v[i] = static_cast<std::uint8_t>(hex(text[2 * i]) * 16 + hex(text[2 * i + 1]));
  } else {
    // Reached for every other digit count, including a lone '#'.
    return false;
  }
  out = Color32{v[0], v[1], v[2], v[3]}.ToColor();
  return true;
}

// "RRGGBB" / "RRGGBBAA" in upper case, without '#'.
inline std::string ToHtmlRGB(Color c) {
  static const char* kDigits = "0123456789ABCDEF";
  // Quantising first clamps the colour, so an HDR component of 2.0 prints as FF and cannot be
  // recovered from the text. Alpha is dropped here.
  Color32 q = Color32::FromColor(c);
  std::string s;
  for (std::uint8_t v : {q.r, q.g, q.b}) {
    // The high four bits come first: 200 >> 4 is 12, printed C, and 200 & 15 is 8, printed 8.
    s += kDigits[v >> 4];
    s += kDigits[v & 15];
  }
  return s;
}
// Red with alpha 0.5 gives FF000080. Put a '#' in front before handing the text to ParseHtmlColor,
// which refuses it otherwise.
inline std::string ToHtmlRGBA(Color c) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s = ToHtmlRGB(c);
  std::uint8_t a = Color32::FromColor(c).a;
  s += kDigits[a >> 4];
  s += kDigits[a & 15];
  return s;
}

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
  // Width and height may be negative. The edge functions sort the two corners, but x and y then no
  // longer name the minimum corner.
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr Rect(Vec2 position, Vec2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  // Edges 2, 3, 10, 8 become position (2, 3) and size (8, 5). Swapped edges are kept as a negative
  // size.
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  // With x = 10 and width = -4 the edges are 6 and 10, so xMin() gives 6 although position().x
  // stays 10. Hit tests should use these functions and not the raw fields.
  constexpr float xMin() const { return std::min(x, x + width); }
  constexpr float yMin() const { return std::min(y, y + height); }
  constexpr float xMax() const { return std::max(x, x + width); }
  constexpr float yMax() const { return std::max(y, y + height); }
  constexpr Vec2 position() const { return {x, y}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vec2 min() const { return {xMin(), yMin()}; }
  constexpr Vec2 max() const { return {xMax(), yMax()}; }

  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vec2 p) const {
    // Of two rectangles spanning 0 to 10 and 10 to 20, a point at x = 10 is in the second alone,
    // so tiles that share a border never both claim it. A rectangle with zero width or height
    // contains no point.
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  // The comparisons are strict, so rectangles that merely touch along an edge do not overlap. One
  // with zero size lying strictly inside another does count, although Contains finds no point in
  // it.
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  // Compares the stored fields, not the area covered: a rectangle with a negative size differs
  // from its sorted equivalent.
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Column-major 4x4 matrix (m[column * 4 + row]), the layout OpenGL uploads directly.
struct Matrix4x4 {
  // A default matrix is the identity. The factory functions below rely on this and write just the
  // entries that differ.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4x4 Identity() { return {}; }
  static constexpr Matrix4x4 Zero() {
    Matrix4x4 r;
    for (float& v : r.m) v = 0;
    return r;
  }

  // Indices are not checked; both must be 0 to 3. Row 0 of column 3 is m[12], the x translation.
  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  constexpr Vec4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  constexpr Vec4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }

  constexpr Matrix4x4 operator*(const Matrix4x4& o) const {
    // The product goes into a separate matrix, so an operand is never overwritten while it is
    // still being read, even in a = a * b.
    Matrix4x4 r = Zero();
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
        r(row, c) = s;
      }
    return r;
  }
  // Each output component is one matrix row times v, which is why the indices step by four.
  constexpr Vec4 operator*(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
  }
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
      if (a.m[i] != b.m[i]) return false;
    return true;
  }

  // Affine point transform (ignores the projective row).
  constexpr Vec3 MultiplyPoint3x4(Vec3 p) const {
    // Equals a product with w = 1 without computing the output w. Use it for matrices whose last
    // row is 0, 0, 0, 1, such as those from TRS; for a perspective matrix use MultiplyPoint.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Full point transform with the perspective divide.
  constexpr Vec3 MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4(p, 1);
    // When w is 0 there is no finite point to return, so the undivided components come back
    // instead of infinities.
    return r.w != 0 ? Vec3{r.x / r.w, r.y / r.w, r.z / r.w} : Vec3{r.x, r.y, r.z};
  }
  // For directions and offsets: the translation in m[12] to m[14] is left out, but rotation and
  // scale apply, so the length can change.
  constexpr Vec3 MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  constexpr Matrix4x4 Transposed() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) r(row, c) = (*this)(c, row);
    return r;
  }

  static constexpr Matrix4x4 Translate(Vec3 t) {
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
  }
  static constexpr Matrix4x4 Scale(Vec3 s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
  }
  static Matrix4x4 RotateZ(float degrees) {
    double rad = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
    // Positive angles turn +x towards +y: at 90 degrees c is about 0 and s is 1, so (1, 0) goes to
    // (0, 1).
    float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    Matrix4x4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
  }
  // Translation * rotation about z * scale.
  static Matrix4x4 TRS(Vec3 t, float rotation_z_degrees, Vec3 s) {
    double rad = static_cast<double>(rotation_z_degrees) * (3.14159265358979323846 / 180.0);
    float c = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    Matrix4x4 r;
    // This is Translate * RotateZ * Scale multiplied out, so s.x scales the whole first column and
    // s.y the second. With t = (5, 0, 0), 90 degrees and s = (2, 1, 1), the point (1, 0, 0) is
    // scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (5, 2, 0).
    r.m[0] = c * s.x;
    r.m[1] = sn * s.x;
    r.m[4] = -sn * s.y;
    r.m[5] = c * s.y;
    r.m[10] = s.z;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
  }
  // OpenGL clip-space orthographic projection (depth mapped to [-1, 1]).
  static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float z_near,
                                   float z_far) {
    Matrix4x4 r;
    // Opposite planes must differ or these divisions are by zero. For left 0 and right 800, m[0]
    // is 0.0025 and m[12] is -1, so x = 0, 400 and 800 map to -1, 0 and 1.
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    // The minus sign makes the view look down negative z: z = -z_near maps to -1 and z = -z_far to
    // 1.
    r.m[10] = -2.0f / (z_far - z_near);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(z_far + z_near) / (z_far - z_near);
    return r;
  }

  // General inverse; a singular matrix gives the zero matrix.
  Matrix4x4 Inverse() const {
    const float* a = m;
    // Holds the adjugate: signed 3x3 determinants of six products each, already in transposed
    // position, so dividing by the determinant finishes the inverse. Being double, it makes the
    // determinant sum and the final division run in double.
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing four cofactors. For Scale(2, 4, 1), inv[0] is 4 and
    // det is 2 * 4 = 8, so the first entry of the result is 4 / 8 = 0.5.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Tests for exactly zero, so a nearly singular matrix is still inverted and may give very
    // large entries.
    if (det == 0) return Zero();
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
    return r;
  }
};

}  // namespace orv
