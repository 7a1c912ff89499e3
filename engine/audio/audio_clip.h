#pragma once
// Audio clips as mono 16-bit samples, and the synthesiser that makes them in code so the game
// ships without binary sound files.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orv {

// Mono 16-bit PCM, full scale 32767. The device takes 16-bit samples, so a clip kept in float
// would hold twice the memory for nothing the player hears. The mixer converts to the device
// format on first play, a long clip a buffer at a time as it plays.
struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  std::vector<std::int16_t> samples;

  // Sample i in [-1, 1].
  float Sample(std::size_t i) const { return static_cast<float>(samples[i]) * (1.f / 32767.f); }
  // A value in [-1, 1] (clamped) as the nearest 16-bit sample, as the device would take it.
  static std::int16_t Quantise(float s);

  float Length() const {
    return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate) : 0.f;
  }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

namespace synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack and decay from the start, release before the end, sustain level in between (0..1).
// Segments are shortened proportionally when they do not fit the voice's duration.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
};

// One voice of a clip. A clip is the sum of its voices; each look is a small table of these.
struct Voice {
  Wave wave = Wave::Sine;
  float start = 0.f;        // seconds into the clip
  float duration = 0.1f;    // seconds
  float freq_start = 440.f;  // Hz
  float freq_end = 0.f;      // Hz at the end of the voice; 0 keeps freq_start
  bool exponential_sweep = true;
  float amplitude = 0.5f;
  Envelope envelope{};
  float lowpass_hz = 0.f;    // one-pole low-pass on this voice; 0 = off
  float vibrato_hz = 0.f;    // frequency wobble rate
  float vibrato_depth = 0.f;  // as a fraction of the frequency
  std::uint32_t seed = 1;    // noise voices are deterministic under their seed
};

// Level of the envelope at t seconds into a voice lasting `duration` seconds.
float EnvelopeAt(const Envelope& e, float t, float duration);

// Renders the voices into one clip; the sum is soft-limited into [-1, 1].
AudioClip Render(std::string name, std::span<const Voice> voices, int sample_rate = 44100);

// Shorthands over Render for single-voice clips.
AudioClip Tone(std::string name, Wave wave, float freq, float seconds, float amplitude = 0.5f,
               Envelope env = {}, int sample_rate = 44100);
AudioClip Sweep(std::string name, Wave wave, float freq_from, float freq_to, float seconds,
                float amplitude = 0.5f, Envelope env = {}, int sample_rate = 44100);
AudioClip Noise(std::string name, float seconds, float amplitude = 0.5f, float lowpass_hz = 0.f,
                std::uint32_t seed = 1, Envelope env = {}, int sample_rate = 44100);

// Resamples to play `pitch` times faster (higher and shorter) at `out_rate` samples per second.
// Linear interpolation; pitch is clamped to [kMinPitch, kMaxPitch].
inline constexpr float kMinPitch = 0.1f;
inline constexpr float kMaxPitch = 4.f;
std::vector<float> Resample(const AudioClip& clip, float pitch, int out_rate);

// Resample's samples one at a time, for a stream that makes them piecewise: At(clip, i) is sample
// i of Resample(clip, pitch, out_rate), bit for bit.
struct Resampler {
  double step = 1.0;      // source samples advanced per output sample
  std::size_t count = 0;  // output samples
  static Resampler For(const AudioClip& clip, float pitch, int out_rate);
  float At(const AudioClip& clip, std::size_t i) const;
};

// Multiplies every sample so the loudest one reaches `peak`; silent clips stay silent.
void Normalize(AudioClip& clip, float peak);

}  // namespace synth
}  // namespace orv
