/*
 * Turns short lists of synthesised notes into named clips in the shared registry, then passes
 * requests for sound on to the feedback hooks. Clips are made when a GatesAudio is constructed, or
 * earlier if the synthesis steps are run first. Every request must find its hook installed and
 * then get through the replay gate, keyed by an id and timed on the unscaled clock. Only requests
 * that pass both are counted as played.
 */
#include "game/events/gates/scene/gates_audio.h"

#include <functional>
#include <vector>

#include "engine/audio/clip_registry.h"
#include "engine/core/time.h"
#include "game/seams/feedback_hooks.h"

namespace orv::gates {
namespace {

using synth::Envelope;
using synth::Voice;
using synth::Wave;

constexpr int kRate = 22050;
constexpr Envelope kPluck{0.004f, 0.08f, 0.35f, 0.08f};
// C major pentatonic around C5.
constexpr float kC5 = 523.25f, kD5 = 587.33f, kE5 = 659.26f, kG5 = 783.99f, kA5 = 880.0f, kC6 = 1046.5f;

// The low-pass takes the edge off the triangle wave: for C5 the third harmonic, near 1570 Hz, lies
// below it, while the fifth, near 2616 Hz, is already at the cutoff.
Voice Soft(float start, float dur, float f, float amp) {
  return Voice{.wave = Wave::Triangle, .start = start, .duration = dur, .freq_start = f, .amplitude = amp, .envelope = kPluck,
               .lowpass_hz = 2600};
}
Voice Glide(float start, float dur, float f0, float f1, float amp) {
  return Voice{.wave = Wave::Sine, .start = start, .duration = dur, .freq_start = f0, .freq_end = f1, .amplitude = amp,
               .envelope = kPluck};
}
Voice Puff(float start, float dur, float amp, float lowpass, std::uint32_t seed) {
  return Voice{.wave = Wave::Noise, .start = start, .duration = dur, .amplitude = amp,
               .envelope = {0.002f, 0.04f, 0.2f, 0.05f}, .lowpass_hz = lowpass, .seed = seed};
}

void Register(const char* name, std::vector<Voice> voices) {
  AudioClipRegistry& r = AudioClipRegistry::Shared();
  // Checking before rendering makes a repeated step cheap. The names must match those the header
  // passes to Play, since a clip that is not found stays silent.
  if (!r.Has(name)) r.Add(synth::Render(name, voices, kRate));
}

// One step a clip; a recording registered under a name first is kept.
const std::vector<std::function<void()>>& ClipSteps() {
  static const std::vector<std::function<void()>> steps = {
      [] { Register("gates.pickup", {Soft(0, 0.09f, kE5, 0.35f), Soft(0.05f, 0.12f, kA5, 0.32f)}); },
      [] { Register("gates.crate", {Soft(0, 0.1f, kC5, 0.3f), Soft(0.06f, 0.1f, kE5, 0.3f), Soft(0.12f, 0.18f, kG5, 0.3f)}); },
      [] { Register("gates.weapon", {Glide(0, 0.22f, kD5, kA5, 0.28f), Soft(0.1f, 0.2f, kC6, 0.22f)}); },
      [] {
        // Notes start 0.12 s apart but last 0.16 s, so each runs into the next; the last is held
        // until 0.76 s.
        Register("gates.win", {Soft(0, 0.16f, kC5, 0.32f), Soft(0.12f, 0.16f, kE5, 0.32f), Soft(0.24f, 0.16f, kG5, 0.32f),
                               Soft(0.36f, 0.4f, kC6, 0.34f)});
      },
      [] {
        // Halving a frequency drops it an octave, so this falls through G, E and C below the other
        // tunes.
        Register("gates.lose", {Soft(0, 0.2f, kG5 / 2, 0.3f), Soft(0.16f, 0.2f, kE5 / 2, 0.3f), Soft(0.32f, 0.45f, kC5 / 2, 0.3f)});
      },
      [] { Register("gates.hurt", {Glide(0, 0.16f, 330, 160, 0.3f), Puff(0, 0.1f, 0.15f, 900, 11)}); },
  };
  return steps;
}

// Synthesised once for the process.
void EnsureClips() {
  for (const auto& step : ClipSteps()) step();
}

}  // namespace

void GatesFeel(GatesHaptic kind) {
  if (FeedbackHooks::Haptic) FeedbackHooks::Haptic(static_cast<int>(kind));
}

GatesAudio::GatesAudio() { EnsureClips(); }

const std::vector<std::function<void()>>& GatesAudio::SynthesisSteps() { return ClipSteps(); }

void GatesAudio::Fire(AttackKind kind) {
  // The hook is tested first, so a missing service does not use up the gate. Adding 100 gives each
  // attack kind its own gate, clear of ids 1 to 6 used by Play and of the block kinds from 200, as
  // long as the kinds stay within 0 to 99.
  if (!FeedbackHooks::BorrowedWeaponFire || !gate_.Ready(100 + static_cast<int>(kind), 0.07f, Time::unscaledTime())) return;
  FeedbackHooks::BorrowedWeaponFire(kind, 0.7f, 0);
  ++played_;
}

void GatesAudio::Break(BlockKind kind) {
  // Block kinds are gated separately from one another, so two kinds breaking in the same frame can
  // both be heard.
  if (!FeedbackHooks::BorrowedBlockBreak || !gate_.Ready(200 + static_cast<int>(kind), 0.05f, Time::unscaledTime())) return;
  FeedbackHooks::BorrowedBlockBreak(kind, 0.8f);
  ++played_;
}

void GatesAudio::Play(int id, float interval, const char* clip, float volume) {
  ClipPtr c = AudioClipRegistry::Shared().Get(clip);
  // Without the service or the clip nothing plays, and the gate is left as it was.
  if (!c || !FeedbackHooks::PlayClip || !gate_.Ready(id, interval, Time::unscaledTime())) return;
  FeedbackHooks::PlayClip(c, volume);
  ++played_;
}

}  // namespace orv::gates
