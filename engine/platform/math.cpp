/*
 * Eases a number or a 2D point toward a target and samples a repeatable noise field, keeping no
 * mutable state of its own. A SmoothDamp call advances one step of dt and leaves the speed in the
 * caller's velocity, so the same variable must be passed back on the next call. PerlinNoise splits
 * a point into a lattice cell and an offset, hashes the cell's four corners through the
 * permutation table, and blends their gradients with Fade weights.
 */
#include "engine/platform/math.h"

#include <cstdint>

namespace orv::math {

namespace {

float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smooth_time, float max_speed,
                 float dt) {
  smooth_time = smooth_time > 0.0001f ? smooth_time : 0.0001f;
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // A cheap, accurate stand-in for e^-x on the range a frame step covers.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // The speed cap below replaces target with a nearer one, so the real target is kept for the stop
  // test. With current 0, target 100 and max_change 5, change is -5 and the step aims at 5.
  const float original_target = target;
  const float max_change = max_speed * smooth_time;
  const float change = Clamp(current - target, -max_change, max_change);
  target = current - change;
  // Needs the old velocity, so it comes before the update. From 0 to 10 at rest, with smooth_time
  // 1, dt 0.5 and no cap: decay is about 0.368, temp -10, the new velocity 7.37 and output 2.63.
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never pass the target: stop on it. The velocity is then zero; dividing the zero distance by
  // dt, as the classic form does, would turn a zero step into NaN.
  if ((original_target - current > 0.0f) == (output > original_target)) {
    output = original_target;
    velocity = 0.0f;
  }
  return output;
}

Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smooth_time, float max_speed,
                 float dt) {
  smooth_time = smooth_time > 0.0001f ? smooth_time : 0.0001f;
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec2 original_target = target;
  Vec2 change = current - target;
  const float max_change = max_speed * smooth_time;
  const float sq = change.x * change.x + change.y * change.y;
  // The cap applies to the length, not to each axis, so the direction holds: (-30, -40) with
  // max_change 5 becomes (-3, -4).
  if (sq > max_change * max_change) {
    const float mag = Sqrt(sq);
    change = {change.x / mag * max_change, change.y / mag * max_change};
  }
  target = current - change;
  const Vec2 temp = {(velocity.x + omega * change.x) * dt, (velocity.y + omega * change.y) * dt};
  velocity = {(velocity.x - omega * temp.x) * decay, (velocity.y - omega * temp.y) * decay};
  Vec2 output = {target.x + (change.x + temp.x) * decay, target.y + (change.y + temp.y) * decay};
  const Vec2 to_target = original_target - current;
  const Vec2 past = output - original_target;
  // A positive dot product means output lies beyond the target along the line of travel.
  if (to_target.x * past.x + to_target.y * past.y > 0.0f) {
    output = original_target;
    velocity = {0.0f, 0.0f};
  }
  return output;
}

namespace {

// The reference permutation of improved noise, repeated so lookups never wrap.
constexpr std::uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,
    103, 30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,
    0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149,
    56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166,
    77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,
    245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187,
    208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212,
    207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248,
    152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107,
    49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180};

// The mask does the repeating: indices built from P(X) + Y can reach 511, and 256 reads entry 0
// again.
int P(int i) { return kPerm[i & 255]; }

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible seam.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double LerpD(double t, double a, double b) { return a + t * (b - a); }

// Gradient of the 3D reference reduced to the z = 0 plane.
double Grad(int hash, double x, double y) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  // Hashes whose second term would be z contribute 0: h = 5 gives -x, while h = 12 gives y + x.
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

}  // namespace

float PerlinNoise(float xf, float yf) {
  // NaN or infinity would otherwise reach the casts to int, which are undefined for them.
  if (!std::isfinite(xf) || !std::isfinite(yf)) return 0.5f;
  double x = xf, y = yf;
  const double fx = std::floor(x), fy = std::floor(y);
  // Lattice cells repeat every 256; fmod is exact, so huge inputs neither overflow nor drift.
  const int X = static_cast<int>(std::fmod(fx, 256.0) + (fx < 0 ? 256.0 : 0.0)) & 255;
  // fmod keeps the sign, hence the added 256: y = -0.25 has floor -1, cell 255 and offset 0.75.
  const int Y = static_cast<int>(std::fmod(fy, 256.0) + (fy < 0 ? 256.0 : 0.0)) & 255;
  x -= fx;
  y -= fy;
  const double u = Fade(x), v = Fade(y);
  const int A = P(X) + Y, B = P(X + 1) + Y;
  const int AA = P(A), AB = P(A + 1), BA = P(B), BB = P(B + 1);
  // Each corner's gradient takes the offset from that corner, hence the x - 1 and y - 1.
  const double n = LerpD(v, LerpD(u, Grad(P(AA), x, y), Grad(P(BA), x - 1, y)),
                         LerpD(u, Grad(P(AB), x, y - 1), Grad(P(BB), x - 1, y - 1)));
  return Clamp01(static_cast<float>((n + 1.0) * 0.5));
}

}  // namespace orv::math
