#include "engine/render/line_renderer_curve.h"

#include <algorithm>
#include <cmath>

namespace orv {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
  for (const Keyframe& k : keys) AddKey(k);
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve{{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}};
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{{t0, v1, 0.f, 0.f}};
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve{{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}};
}

void AnimationCurve::SetLinear(float t0, float v0, float t1, float v1) {
  preWrapMode = postWrapMode = CurveWrap::Clamp;
  if (t0 == t1) {
    keys_.assign(1, Keyframe{t0, v1, 0.f, 0.f});
    return;
  }
  const float slope = (v1 - v0) / (t1 - t0);
  keys_.resize(2);
  keys_[0] = {t0, v0, 0.f, slope};
  keys_[1] = {t1, v1, slope, 0.f};
  // Keys run in time order, as AddKey would have put them.
  if (t1 < t0) std::swap(keys_[0], keys_[1]);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve{{t0, v1, 0.f, 0.f}};
  return AnimationCurve{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
}

AnimationCurve AnimationCurve::Piecewise(std::initializer_list<std::pair<float, float>> points) {
  AnimationCurve c;
  for (auto [t, v] : points) c.AddKey(t, v);
  auto& k = c.keys_;
  for (std::size_t i = 0; i + 1 < k.size(); ++i) {
    const float slope = (k[i + 1].value - k[i].value) / (k[i + 1].time - k[i].time);
    k[i].outTangent = slope;
    k[i + 1].inTangent = slope;
  }
  return c;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= Length()) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

void AnimationCurve::SmoothTangents() {
  const std::size_t n = keys_.size();
  if (n < 2) return;
  for (std::size_t i = 0; i < n; ++i) {
    const Keyframe& a = keys_[i == 0 ? 0 : i - 1];
    const Keyframe& b = keys_[i + 1 == n ? n - 1 : i + 1];
    const float dt = b.time - a.time;
    const float slope = dt != 0.f ? (b.value - a.value) / dt : 0.f;
    keys_[i].inTangent = keys_[i].outTangent = slope;
  }
}

namespace {

float Wrap(float t, float start, float end, CurveWrap mode) {
  const float len = end - start;
  if (len <= 0.f) return start;
  switch (mode) {
    case CurveWrap::Clamp: return std::clamp(t, start, end);
    case CurveWrap::Loop: {
      float u = std::fmod(t - start, len);
      if (u < 0.f) u += len;
      return start + u;
    }
    case CurveWrap::PingPong: {
      float u = std::fmod(t - start, 2.f * len);
      if (u < 0.f) u += 2.f * len;
      return start + (u <= len ? u : 2.f * len - u);
    }
  }
  return t;
}

}  // namespace

namespace {

// The segment from k0 to k1 at t (k0.time <= t < k1.time), tangents finite.
inline float Hermite(const Keyframe& k0, const Keyframe& k1, float t) {
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
  const float h10 = s3 - 2.f * s2 + s;
  const float h01 = -2.f * s3 + 3.f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// The value between keys[hi - 1] and keys[hi], hi being the first key after t (t within the keys).
float Between(const AnimationCurve::KeyList& keys, std::size_t hi, float t) {
  if (hi == 0) return keys.front().value;
  if (hi == keys.size()) return keys.back().value;
  const Keyframe& k0 = keys[hi - 1];
  const Keyframe& k1 = keys[hi];
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  return Hermite(k0, k1, t);
}

}  // namespace

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.f;
  if (keys_.size() == 1) return keys_[0].value;
  const float start = keys_.front().time, end = keys_.back().time;
  if (!std::isfinite(t)) t = start;
  if (t < start) t = Wrap(t, start, end, preWrapMode);
  if (t > end) t = Wrap(t, start, end, postWrapMode);
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  return Between(keys_, static_cast<std::size_t>(hi - keys_.begin()), t);
}

void AnimationCurve::EvaluateRising(std::span<const float> ts, std::span<float> out) const {
  const std::size_t n = std::min(ts.size(), out.size());
  if (keys_.size() < 2) {
    const float v = keys_.empty() ? 0.f : keys_[0].value;
    std::fill_n(out.begin(), n, v);
    return;
  }
  const float start = keys_.front().time, end = keys_.back().time;
  std::size_t hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = ts[i];
    // Wrapped times leave the rising order: those take the ordinary search.
    if (!(t >= start && t <= end)) {
      out[i] = Evaluate(t);
      continue;
    }
    while (hi < keys_.size() && keys_[hi].time <= t) ++hi;
    out[i] = Between(keys_, hi, t);
  }
}

void AnimationCurve::EvaluateMany(std::span<const float> ts, std::span<float> out) const {
  const std::size_t n = std::min(ts.size(), out.size());
  if (keys_.size() != 2) {
    for (std::size_t i = 0; i < n; ++i) out[i] = i > 0 && ts[i] == ts[i - 1] ? out[i - 1] : Evaluate(ts[i]);
    return;
  }
  // One segment (the common shape of a lifetime curve). Every time goes through its polynomial
  // in a loop without branches, which the compiler runs several at a time (the keys are copied
  // out so the stores cannot alias them; the operations are the scalar ones, so the values are
  // too). The few times outside the segment, the end included, then take Evaluate's way through
  // the wrap modes.
  const Keyframe k0 = keys_[0];
  const Keyframe k1 = keys_[1];
  const float* t = ts.data();
  float* o = out.data();
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
    std::fill_n(o, n, k0.value);
  } else {
    for (std::size_t i = 0; i < n; ++i) o[i] = Hermite(k0, k1, t[i]);
  }
  // Counted first in a loop that runs several at a time: ages mostly all lie inside.
  const float t0 = k0.time, t1 = k1.time;
  auto inside = [t0, t1](float v) { return (v >= t0) & (v < t1); };
  std::size_t outside = 0;
  for (std::size_t i = 0; i < n; ++i) outside += !inside(t[i]);
  if (outside == 0) return;
  for (std::size_t i = 0; i < n; ++i)
    if (!inside(t[i])) o[i] = Evaluate(t[i]);
}

bool AnimationCurve::ConstantValue(float& value) const {
  if (keys_.empty()) {
    value = 0.f;
    return true;
  }
  auto flat = [](float tangent) { return tangent == 0.f || std::isinf(tangent); };
  for (const Keyframe& k : keys_)
    if (k.value != keys_.front().value || !flat(k.inTangent) || !flat(k.outTangent)) return false;
  value = keys_.front().value;
  return true;
}

bool Gradient::ConstantValue(Color& value) const {
  for (const GradientColorKey& k : colors_) {
    const Color& f = colors_.front().color;
    if (k.color.r != f.r || k.color.g != f.g || k.color.b != f.b) return false;
  }
  for (const GradientAlphaKey& k : alphas_)
    if (k.alpha != alphas_.front().alpha) return false;
  // Evaluate(0): the first keys' values when neither starts after 0 (as the usual keys at 0 and
  // 1), which is what Sample returns there.
  const bool rgb_first = colors_.empty() || 0.f <= colors_.front().time;
  const bool alpha_first = alphas_.empty() || 0.f <= alphas_.front().time;
  if (rgb_first && alpha_first) {
    const Color rgb = colors_.empty() ? Color::white() : colors_.front().color;
    value = Color(rgb.r, rgb.g, rgb.b, alphas_.empty() ? 1.f : alphas_.front().alpha);
  } else {
    value = Evaluate(0.f);
  }
  return true;
}

Gradient Gradient::TwoColors(const Color& from, const Color& to) {
  Gradient g;
  g.SetTwoColors(from, to);
  return g;
}

void Gradient::SetTwoColors(const Color& from, const Color& to) {
  mode = GradientMode::Blend;
  colors_.resize(2);
  colors_[0] = {from, 0.f};
  colors_[1] = {to, 1.f};
  alphas_.resize(2);
  alphas_[0] = {from.a, 0.f};
  alphas_[1] = {to.a, 1.f};
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  // Keys mostly come in order (two-colour gradients are set every frame): a stable sort would ask
  // for a buffer each time.
  auto by_time = [](auto& a, auto& b) { return a.time < b.time; };
  if (!std::is_sorted(colors.begin(), colors.end(), by_time)) std::stable_sort(colors.begin(), colors.end(), by_time);
  if (!std::is_sorted(alphas.begin(), alphas.end(), by_time)) std::stable_sort(alphas.begin(), alphas.end(), by_time);
  colors_ = colors;
  alphas_ = alphas;
}

namespace {

// The keys' value at t. `i` is where the search for the first key at or after t starts (1 at
// the least) and is left there, so rising times walk the keys once.
template <class Keys, class V, class Get, class Lerp>
V Sample(const Keys& keys, float t, GradientMode mode, V fallback, Get get, Lerp lerp, std::size_t& i) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  if (i < 1) i = 1;
  while (keys[i].time < t) ++i;
  if (mode == GradientMode::Fixed) return get(keys[i]);
  const auto& a = keys[i - 1];
  const auto& b = keys[i];
  const float span = b.time - a.time;
  const float w = span > 0.f ? (t - a.time) / span : 1.f;
  return lerp(get(a), get(b), w);
}

Color SampleBoth(const Gradient& g, float t, std::size_t& ci, std::size_t& ai) {
  const Color rgb = Sample(
      g.ColorKeys(), t, g.mode, Color::white(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float w) { return Color::LerpUnclamped(a, b, w); }, ci);
  const float a = Sample(
      g.AlphaKeys(), t, g.mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float x, float y, float w) { return x + (y - x) * w; }, ai);
  return Color(rgb.r, rgb.g, rgb.b, a);
}

}  // namespace

Color Gradient::Evaluate(float t) const {
  if (!std::isfinite(t)) t = 0.f;
  std::size_t ci = 1, ai = 1;
  return SampleBoth(*this, t, ci, ai);
}

void Gradient::EvaluateRising(std::span<const float> ts, std::span<Color> out) const {
  const std::size_t n = std::min(ts.size(), out.size());
  std::size_t ci = 1, ai = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = ts[i];
    if (!std::isfinite(t)) {
      out[i] = Evaluate(t);
      continue;
    }
    out[i] = SampleBoth(*this, t, ci, ai);
  }
}

void Gradient::EvaluateMany(std::span<const float> ts, std::span<Color> out) const {
  const std::size_t n = std::min(ts.size(), out.size());
  // Colour keys of one rgb (a fade) blend back to it exactly wherever t falls, unless a channel
  // is not finite or a negative zero (adding the blend's zero makes it positive).
  Color rgb = Color::white();
  bool one_rgb = true;
  for (const GradientColorKey& k : colors_) {
    const Color& c = k.color;
    const Color& f = colors_.front().color;
    for (float v : {c.r, c.g, c.b})
      if (!std::isfinite(v) || (v == 0.f && std::signbit(v))) one_rgb = false;
    if (c.r != f.r || c.g != f.g || c.b != f.b) one_rgb = false;
  }
  if (one_rgb && !colors_.empty()) rgb = colors_.front().color;
  if (one_rgb && !alphas_.empty() && mode == GradientMode::Blend) {
    // A fade through the alpha keys: Sample's steps as selects, in loops the compiler runs
    // several at a time with Sample's own operations, so the values are the same. A time past
    // a key takes the lerp of the segment after it, so the last such key's wins; the ends then
    // take their keys' alphas. Times that are not finite take Evaluate's way afterwards.
    const GradientAlphaKey& front = alphas_.front();
    const GradientAlphaKey& back = alphas_.back();
    const float front_t = front.time, front_a = front.alpha, back_t = back.time, back_a = back.alpha;
    const float* t = ts.data();
    Color* o = out.data();
    constexpr std::size_t kRun = 64;
    float a[kRun], lerp[kRun];
    const Color base(rgb.r, rgb.g, rgb.b, 0.f);
    for (std::size_t at = 0; at < n; at += kRun) {
      const std::size_t m = std::min(kRun, n - at);
      const float* tr = t + at;
      std::fill_n(a, m, front_a);
      for (std::size_t k = 1; k < alphas_.size(); ++k) {
        const float t0 = alphas_[k - 1].time, x = alphas_[k - 1].alpha, y = alphas_[k].alpha;
        const float span = alphas_[k].time - t0;
        // No time lies inside a segment that does not go forward.
        if (!(span > 0.f)) continue;
        // Apart, so no division waits on a condition (the compiler will not run those together).
        for (std::size_t i = 0; i < m; ++i) lerp[i] = x + (y - x) * ((tr[i] - t0) / span);
        for (std::size_t i = 0; i < m; ++i) a[i] = tr[i] > t0 ? lerp[i] : a[i];
      }
      for (std::size_t i = 0; i < m; ++i) {
        const float v = tr[i] >= back_t ? back_a : a[i];
        a[i] = tr[i] <= front_t ? front_a : v;
      }
      // The colour whole, then its alpha: two stores, where building each one takes a dozen steps.
      for (std::size_t i = 0; i < m; ++i) {
        o[at + i] = base;
        o[at + i].a = a[i];
      }
    }
    // t - t is 0 for a finite t only.
    std::size_t not_finite = 0;
    for (std::size_t i = 0; i < n; ++i) not_finite += !(t[i] - t[i] == 0.f);
    if (not_finite == 0) return;
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isfinite(t[i])) o[i] = Evaluate(t[i]);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float t = ts[i];
    if (i > 0 && t == ts[i - 1]) {
      out[i] = out[i - 1];
      continue;
    }
    if (!std::isfinite(t)) {
      out[i] = Evaluate(t);
      continue;
    }
    std::size_t ci = 1, ai = 1;
    if (!one_rgb) {
      out[i] = SampleBoth(*this, t, ci, ai);
      continue;
    }
    const float a = Sample(
        alphas_, t, mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float x, float y, float w) { return x + (y - x) * w; }, ai);
    out[i] = Color(rgb.r, rgb.g, rgb.b, a);
  }
}

}  // namespace orv
