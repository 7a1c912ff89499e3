/*
 * Keeps sound clips in a name-ordered map and fills it with sounds synthesised from a table of
 * voice recipes. Looks builds that table, where each entry pairs a name with the voices that
 * synth::Render mixes into one clip. RegisterBuiltInClips renders the entries and hands the
 * results to Add, while NameList takes just the names from the same table, so the two cannot drift
 * apart. Clips are held by shared pointer, so callers of Get share one set of samples with the
 * registry.
 */
#include "engine/audio/clip_registry.h"

#include <array>

namespace orv {

// Built on the first call and the same object from then on. Functions that take a registry by
// reference work equally on a separate one.
AudioClipRegistry& AudioClipRegistry::Shared() {
  static AudioClipRegistry registry;
  return registry;
}

// Wraps the clip in shared, constant ownership and leaves the name check to the overload below.
bool AudioClipRegistry::Add(AudioClip clip) {
  return Add(std::make_shared<const AudioClip>(std::move(clip)));
}

bool AudioClipRegistry::Add(ClipPtr clip) {
  if (!clip || clip->name.empty()) return false;
  // The key is a copy of the name. std::move is only a cast here, so clip->name is still readable
  // when the key is looked up; the pointer moves afterwards, in the assignment.
  clips_[clip->name] = std::move(clip);
  return true;
}

// The map's std::less<> comparator lets a string_view be looked up without building a std::string.
// The returned pointer shares ownership, so the clip outlives a later Remove or replacement.
ClipPtr AudioClipRegistry::Get(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

bool AudioClipRegistry::Remove(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) return false;
  clips_.erase(it);
  return true;
}

// Names come out in the map's sorted order, not the order of registration.
std::vector<std::string> AudioClipRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) names.push_back(name);
  return names;
}

// ---- The built-in sound set: every generated look in this one table. ----

namespace {

using synth::Envelope;
using synth::Voice;
using synth::Wave;

// The name is only a view, so it has to point at a string literal: NameList keeps these views
// after the table itself is destroyed.
struct Look {
  std::string_view name;
  std::vector<Voice> voices;
};

// Note falls back to kPluck and Hiss to kHit, so a change to either also alters every table entry
// that leaves the envelope out.
constexpr Envelope kPluck{0.002f, 0.06f, 0.25f, 0.05f};
constexpr Envelope kBlip{0.002f, 0.02f, 0.6f, 0.03f};
constexpr Envelope kHit{0.001f, 0.04f, 0.2f, 0.08f};
constexpr Envelope kPad{0.4f, 0.3f, 0.7f, 0.6f};
constexpr Envelope kLoop{0.f, 0.f, 1.f, 0.f};  // loops must not dip at the seam

Voice Note(float start, float dur, float freq, float amp, Envelope env = kPluck, Wave w = Wave::Triangle) {
  return Voice{.wave = w, .start = start, .duration = dur, .freq_start = freq, .amplitude = amp, .envelope = env};
}

Voice Slide(float start, float dur, float f0, float f1, float amp, Envelope env, Wave w) {
  return Voice{.wave = w, .start = start, .duration = dur, .freq_start = f0, .freq_end = f1, .amplitude = amp,
               .envelope = env};
}

// Takes no frequency: the sound is shaped by the low-pass cutoff and the envelope. Each Hiss in
// the table passes a different seed.
Voice Hiss(float start, float dur, float amp, float lowpass, std::uint32_t seed, Envelope env = kHit) {
  return Voice{.wave = Wave::Noise, .start = start, .duration = dur, .amplitude = amp, .envelope = env,
               .lowpass_hz = lowpass, .seed = seed};
}

// Builds the whole table anew on each call. Times are in seconds from the clip's start and may
// overlap: in ui.purchase_success the second note enters at 0.08 while the first lasts until 0.12.
std::vector<Look> Looks() {
  std::vector<Look> looks;
  looks.push_back({"ui.click", {Note(0, 0.05f, 1200, 0.35f, kBlip, Wave::Sine)}});
  looks.push_back({"ui.popup_open", {Slide(0, 0.16f, 420, 880, 0.3f, kPluck, Wave::Triangle)}});
  looks.push_back({"ui.popup_close", {Slide(0, 0.14f, 800, 380, 0.28f, kPluck, Wave::Triangle)}});
  looks.push_back({"ui.purchase_success",
                   {Note(0, 0.12f, 784, 0.35f), Note(0.08f, 0.12f, 988, 0.35f), Note(0.16f, 0.3f, 1319, 0.35f)}});
  looks.push_back({"ui.upgrade_fail", {Slide(0, 0.25f, 220, 140, 0.32f, kPluck, Wave::Square),
                                       Note(0.02f, 0.2f, 110, 0.2f, kPluck, Wave::Saw)}});
  looks.push_back({"ui.gem_pickup", {Note(0, 0.08f, 1568, 0.3f, kBlip, Wave::Sine),
                                     Note(0.05f, 0.14f, 2093, 0.3f, kPluck, Wave::Sine)}});
  looks.push_back({"ui.coin_pickup", {Note(0, 0.06f, 1319, 0.3f, kBlip, Wave::Square),
                                      Note(0.05f, 0.12f, 1760, 0.25f, kPluck, Wave::Square)}});
  looks.push_back({"ui.chest_earned", {Note(0, 0.15f, 523, 0.3f), Note(0.1f, 0.15f, 659, 0.3f),
                                       Note(0.2f, 0.15f, 784, 0.3f), Note(0.3f, 0.4f, 1047, 0.35f)}});
  looks.push_back({"ui.chest_open", {Hiss(0, 0.18f, 0.35f, 2500, 11), Slide(0.05f, 0.4f, 300, 1200, 0.3f, kPluck,
                                                                            Wave::Triangle)}});
  // The slide ends at 1500 Hz at 0.5 s, and the note holding that pitch already enters at 0.35 s,
  // so the two overlap for 0.15 s.
  looks.push_back({"ui.item_reveal", {Slide(0, 0.5f, 500, 1500, 0.25f, Envelope{0.05f, 0.1f, 0.6f, 0.25f},
                                            Wave::Sine),
                                      Note(0.35f, 0.45f, 1500, 0.3f, kPluck, Wave::Triangle)}});
  looks.push_back({"ui.skill_activate", {Slide(0, 0.3f, 200, 900, 0.3f, kPluck, Wave::Saw),
                                         Hiss(0, 0.25f, 0.2f, 4000, 12)}});
  // Three variants of one sound: the lower the tone, the duller and longer the noise, from 230 Hz
  // with 0.1 s down to 140 Hz with 0.14 s.
  looks.push_back({"block.break.0", {Hiss(0, 0.12f, 0.45f, 1800, 21), Note(0, 0.08f, 180, 0.3f, kHit, Wave::Sine)}});
  looks.push_back({"block.break.1", {Hiss(0, 0.14f, 0.45f, 1200, 22), Note(0, 0.09f, 140, 0.3f, kHit, Wave::Sine)}});
  looks.push_back({"block.break.2", {Hiss(0, 0.1f, 0.45f, 2600, 23), Note(0, 0.07f, 230, 0.3f, kHit, Wave::Sine)}});
  looks.push_back({"block.explode", {Hiss(0, 0.45f, 0.6f, 700, 24, Envelope{0.002f, 0.1f, 0.4f, 0.3f}),
                                     Slide(0, 0.35f, 120, 40, 0.5f, kHit, Wave::Sine)}});
  looks.push_back({"weapon.fire.laser", {Slide(0, 0.12f, 1800, 500, 0.25f, kPluck, Wave::Square)}});
  looks.push_back({"weapon.fire.zap", {Hiss(0, 0.1f, 0.3f, 6000, 31), Slide(0, 0.1f, 900, 300, 0.2f, kHit, Wave::Saw)}});
  looks.push_back({"weapon.fire.thump", {Slide(0, 0.18f, 160, 60, 0.5f, kHit, Wave::Sine),
                                         Hiss(0, 0.06f, 0.2f, 900, 32)}});
  looks.push_back({"weapon.fire.whoosh", {Hiss(0, 0.3f, 0.35f, 1500, 33, Envelope{0.08f, 0.05f, 0.7f, 0.15f})}});
  looks.push_back({"weapon.impact", {Hiss(0, 0.08f, 0.4f, 3000, 34), Note(0, 0.06f, 320, 0.25f, kHit, Wave::Triangle)}});
  // Loops hold whole cycles of every tone so the seam does not click.
  looks.push_back({"weapon.loop.hum", {Note(0, 0.5f, 110, 0.3f, kLoop, Wave::Saw), Note(0, 0.5f, 220, 0.15f, kLoop,
                                                                                       Wave::Sine)}});
  // Written out because Note has no low-pass or vibrato parameters. In 0.5 s the 180 Hz tone makes
  // 90 cycles and the 12 Hz vibrato 6, so both end where they began; a new duration or rate must
  // keep both counts whole.
  looks.push_back({"weapon.loop.saw", {Voice{.wave = Wave::Square, .duration = 0.5f, .freq_start = 180,
                                             .amplitude = 0.2f, .envelope = kLoop, .lowpass_hz = 1500,
                                             .vibrato_hz = 12, .vibrato_depth = 0.08f}}});
  // Music: a slow pad over four chords, eight seconds, looped by the music source.
  std::vector<Voice> music;
  const float chords[4][3] = {{220.f, 261.63f, 329.63f}, {174.61f, 220.f, 261.63f},
                              {196.f, 246.94f, 293.66f}, {164.81f, 207.65f, 246.94f}};
  // Chord c starts at 2c seconds, so the last one covers 6 to 8. Each adds three sine notes and a
  // triangle an octave below its first note, such as 110 Hz under 220.
  for (int c = 0; c < 4; ++c) {
    for (float f : chords[c]) music.push_back(Note(2.f * c, 2.f, f, 0.12f, kPad, Wave::Sine));
    music.push_back(Note(2.f * c, 2.f, chords[c][0] / 2.f, 0.1f, kPad, Wave::Triangle));
  }
  looks.push_back({"music.main", std::move(music)});
  return looks;
}

// Built once, on first use, and kept for the life of the program, so the span from
// BuiltInClipNames stays valid. Names are in table order.
const std::vector<std::string_view>& NameList() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Look& l : Looks()) n.push_back(l.name);
    return n;
  }();
  return names;
}

}  // namespace

std::span<const std::string_view> BuiltInClipNames() { return NameList(); }

// Add replaces clips of the same name, so recordings meant to override built-in sounds must be
// registered after this call, and again if it is repeated.
void RegisterBuiltInClips(AudioClipRegistry& registry, int sample_rate) {
  for (Look& look : Looks())
    registry.Add(synth::Render(std::string(look.name), look.voices, sample_rate));
}

}  // namespace orv
