/*
 * Turns tables of voices into mono 16-bit clips and reads finished clips back at another pitch and
 * rate. Rendering adds the voices one after another into a shared float buffer, then limits and
 * quantises the sum once, so overlapping voices can exceed full scale on the way. The single-voice
 * shorthands take the same path. For playback, a step and a length are worked out once per clip,
 * pitch and rate, after which any output sample can be computed from its index alone, with no
 * state carried between calls.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace orv::synth {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Triangle starts at -1, crosses 0 at phase 0.25 and peaks at 1 at 0.5, where both halves meet.
// Noise has no phase, so AddVoice draws it from its own generator.
double WaveAt(Wave wave, double phase) {  // phase in cycles, [0, 1)
  switch (wave) {
    case Wave::Sine: return std::sin(kTau * phase);
    case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::Saw: return 2.0 * phase - 1.0;
    case Wave::Noise: return 0.0;
  }
  return 0.0;
}

// Adds into `out` rather than overwriting it, growing it with silence when the voice ends later
// than those before. A negative start is moved to 0 without shortening the voice.
void AddVoice(const Voice& v, std::vector<float>& out, int rate) {
  if (v.duration <= 0.f || v.amplitude == 0.f) return;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::round(static_cast<double>(v.start) * rate)));
  const auto count = static_cast<std::size_t>(std::round(static_cast<double>(v.duration) * rate));
  if (out.size() < first + count) out.resize(first + count, 0.f);

  const double f0 = v.freq_start;
  const double f1 = v.freq_end > 0.f ? v.freq_end : v.freq_start;
  // The ratio f1 / f0 needs both ends positive; otherwise the sweep is linear. Halfway from 200 to
  // 800 Hz, the exponential form gives 400 and the linear one 500.
  const bool exp_sweep = v.exponential_sweep && f0 > 0.0 && f1 > 0.0;
  std::mt19937 noise_gen(v.seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  // One-pole low-pass: y += a (x - y) with a from the cut-off.
  const double lp = v.lowpass_hz > 0.f ? 1.0 - std::exp(-kTau * v.lowpass_hz / rate) : 1.0;
  double filtered = 0.0;
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
    double freq = exp_sweep ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    if (v.vibrato_hz > 0.f) freq *= 1.0 + v.vibrato_depth * std::sin(kTau * v.vibrato_hz * t);
    double x = v.wave == Wave::Noise ? noise(noise_gen) : WaveAt(v.wave, phase);
    // Phase is accumulated because the frequency can change at each sample; computing it as freq *
    // t would make the wave jump during sweeps and vibrato.
    phase += freq / rate;
    phase -= std::floor(phase);
    filtered += lp * (x - filtered);
    const double level = EnvelopeAt(v.envelope, static_cast<float>(t), v.duration);
    out[first + i] += static_cast<float>(filtered * level * v.amplitude);
  }
}

}  // namespace

// With attack 0.1, decay 0.1 and release 0.2 in a 0.2 s voice, k is 0.5 and the segments become
// 0.05, 0.05 and 0.1.
float EnvelopeAt(const Envelope& e, float t, float duration) {
  if (t < 0.f || t > duration || duration <= 0.f) return 0.f;
  float a = std::max(0.f, e.attack), d = std::max(0.f, e.decay), r = std::max(0.f, e.release);
  const float s = std::clamp(e.sustain, 0.f, 1.f);
  const float total = a + d + r;
  if (total > duration) {  // squeeze the segments to fit, keeping their proportions
    const float k = duration / total;
    a *= k;
    d *= k;
    r *= k;
  }
  // Zero-length segments never divide: with a or d at 0, the matching test fails for x >= 0.
  auto before_release = [&](float x) {
    if (x < a) return x / a;
    if (x < a + d) return 1.f + (s - 1.f) * ((x - a) / d);
    return s;
  };
  const float release_start = duration - r;
  // The release falls from whatever level the envelope had reached.
  const float level = r > 0.f && t > release_start
                          ? before_release(release_start) * (1.f - (t - release_start) / r)
                          : before_release(t);
  return std::clamp(level, 0.f, 1.f);
}

AudioClip Render(std::string name, std::span<const Voice> voices, int sample_rate) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.sample_rate = sample_rate > 0 ? sample_rate : 44100;
  // Voices are summed in float; only the limited result is kept.
  std::vector<float> mixed;
  for (const Voice& v : voices) AddVoice(v, mixed, clip.sample_rate);
  clip.samples.resize(mixed.size());
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    // Soft limit: transparent below 0.8, then a tanh knee so stacked voices never wrap or clip hard.
    float s = mixed[i];
    const float m = std::fabs(s);
    // The curve meets the straight part at 0.8 with the same slope and approaches 1 without
    // passing it: a sum of 1.0 becomes about 0.95.
    if (m > 0.8f) s = std::copysign(0.8f + 0.2f * std::tanh((m - 0.8f) / 0.2f), s);
    clip.samples[i] = AudioClip::Quantise(s);
  }
  return clip;
}

AudioClip Tone(std::string name, Wave wave, float freq, float seconds, float amplitude, Envelope env,
               int sample_rate) {
  Voice v{.wave = wave, .duration = seconds, .freq_start = freq, .amplitude = amplitude, .envelope = env};
  return Render(std::move(name), std::span<const Voice>(&v, 1), sample_rate);
}

AudioClip Sweep(std::string name, Wave wave, float freq_from, float freq_to, float seconds, float amplitude,
                Envelope env, int sample_rate) {
  Voice v{.wave = wave, .duration = seconds, .freq_start = freq_from, .freq_end = freq_to,
          .amplitude = amplitude, .envelope = env};
  return Render(std::move(name), std::span<const Voice>(&v, 1), sample_rate);
}

AudioClip Noise(std::string name, float seconds, float amplitude, float lowpass_hz, std::uint32_t seed,
                Envelope env, int sample_rate) {
  Voice v{.wave = Wave::Noise, .duration = seconds, .amplitude = amplitude, .envelope = env,
          .lowpass_hz = lowpass_hz, .seed = seed};
  return Render(std::move(name), std::span<const Voice>(&v, 1), sample_rate);
}

// Unusable input leaves count at 0. At pitch 2 with equal rates, step is 2 and 1001 source samples
// give 501 output samples.
Resampler Resampler::For(const AudioClip& clip, float pitch, int out_rate) {
  Resampler r;
  if (clip.samples.empty() || clip.sample_rate <= 0 || out_rate <= 0) return r;
  pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.f, kMinPitch, kMaxPitch);
  r.step = static_cast<double>(clip.sample_rate) * pitch / out_rate;
  r.count = static_cast<std::size_t>(std::ceil(static_cast<double>(clip.samples.size()) / r.step));
  return r;
}

// Needs a non-empty clip, since n - 1 would wrap around. Past the last sample, interpolation holds
// its value.
float Resampler::At(const AudioClip& clip, std::size_t i) const {
  const std::size_t n = clip.samples.size();
  const double pos = static_cast<double>(i) * step;
  const auto i0 = static_cast<std::size_t>(pos);
  const double frac = pos - static_cast<double>(i0);
  const float a = clip.Sample(std::min(i0, n - 1));
  const float b = clip.Sample(std::min(i0 + 1, n - 1));
  return static_cast<float>(a + (b - a) * frac);
}

std::vector<float> Resample(const AudioClip& clip, float pitch, int out_rate) {
  const Resampler r = Resampler::For(clip, pitch, out_rate);
  std::vector<float> out(r.count);
  for (std::size_t i = 0; i < r.count; ++i) out[i] = r.At(clip, i);
  return out;
}

void Normalize(AudioClip& clip, float peak) {
  float m = 0.f;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) m = std::max(m, std::fabs(clip.Sample(i)));
  // Avoids dividing by zero on silent or empty clips.
  if (m <= 0.f) return;
  const float k = peak / m;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = AudioClip::Quantise(clip.Sample(i) * k);
}

}  // namespace orv::synth

namespace orv {

std::int16_t AudioClip::Quantise(float s) {
  // Clamping lets NaN through, and lround has no usable result for it.
  if (!std::isfinite(s)) return 0;
  return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
}

}  // namespace orv
