/*
 * Describes each sound of the game as a list of synth voices and renders those lists into clips.
 * Small builders turn scale degrees, times and envelopes into voices, and Looks gathers them under
 * the sound names. AllLooks builds that table once, and the public functions all read it. Only
 * Register and Synthesize render; the first writes into a registry, the second returns the clips
 * to its caller. The table does not change after it is built, so several threads can read it
 * without a lock.
 */
#include "game/shell/sound_clips.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orv::sound_clips {
namespace {

using synth::Envelope;
using synth::Voice;
using synth::Wave;

// C-major pentatonic, by octave: every tone of the set is one of these.
enum Degree { C = 0, D = 1, E = 2, G = 3, A = 4 };
// Looks up the degree in octave 4, then doubles or halves the frequency once per octave of
// distance. Pitch(A, 5) is 440 * 2 = 880 Hz and Pitch(C, 3) is 261.63 / 2, about 130.8 Hz. The
// enum values index the array, so both must change together.
float Pitch(Degree d, int octave) {
  static constexpr float kOctave4[] = {261.63f, 293.66f, 329.63f, 392.00f, 440.00f};
  float f = kOctave4[d];
  for (int o = octave; o > 4; --o) f *= 2.f;
  for (int o = octave; o < 4; ++o) f *= 0.5f;
  return f;
}

// Soft attacks everywhere: a click-free onset of 3 to 10 ms and a gentle release.
constexpr Envelope kPluck{0.004f, 0.09f, 0.3f, 0.08f};
constexpr Envelope kBell{0.003f, 0.25f, 0.35f, 0.4f};
constexpr Envelope kTap{0.003f, 0.02f, 0.5f, 0.03f};
constexpr Envelope kThud{0.004f, 0.06f, 0.25f, 0.1f};
constexpr Envelope kPuff{0.01f, 0.05f, 0.4f, 0.12f};
// This onset of 60 ms and the 800 ms of kPad are far slower than the plucks above, for sounds that
// should fade in and not strike.
constexpr Envelope kSwell{0.06f, 0.1f, 0.7f, 0.2f};
constexpr Envelope kPad{0.8f, 0.4f, 0.8f, 1.0f};
constexpr Envelope kHold{0.f, 0.f, 1.f, 0.f};  // loops: no dip at the seam

// A steady tone: freq_end is left at its default, and Glide is the builder that sets it.
// Designated initialisers must follow the order of the fields in Voice, so keep that order when
// adding one.
Voice Note(float start, float dur, float freq, float amp, Envelope env = kPluck, Wave w = Wave::Sine) {
  return Voice{.wave = w, .start = start, .duration = dur, .freq_start = freq, .amplitude = amp, .envelope = env};
}
// A triangle note through a low-pass: the warm "marimba" of the interface.
Voice Soft(float start, float dur, float freq, float amp, Envelope env = kPluck) {
  return Voice{.wave = Wave::Triangle, .start = start, .duration = dur, .freq_start = freq, .amplitude = amp,
               .envelope = env, .lowpass_hz = 2400};
}
// The pitch moves from f0 to f1 and may go either way: thumps and shots fall, while reveals and
// the energy block rise.
Voice Glide(float start, float dur, float f0, float f1, float amp, Envelope env = kPluck, Wave w = Wave::Sine) {
  return Voice{.wave = w, .start = start, .duration = dur, .freq_start = f0, .freq_end = f1, .amplitude = amp,
               .envelope = env};
}
// Noise through a low-pass: crumbles, puffs and rumbles.
Voice Dust(float start, float dur, float amp, float lowpass, std::uint32_t seed, Envelope env = kThud) {
  // The seed is written into the table and not drawn at run time. No two noise voices in the table
  // share one.
  return Voice{.wave = Wave::Noise, .start = start, .duration = dur, .amplitude = amp, .envelope = env,
               .lowpass_hz = lowpass, .seed = seed};
}

// One sound: voice times count in seconds from the start of the clip. The loop flag is not passed
// to the renderer; it only feeds IsLoop.
struct Look {
  std::string name;
  std::vector<Voice> voices;
  bool loop = false;
};

// A rising arpeggio of pentatonic degrees.
std::vector<Voice> Arpeggio(std::initializer_list<std::pair<Degree, int>> notes, float step, float dur, float amp) {
  std::vector<Voice> v;
  // Each note starts one step after the last and may overlap it. The chest-earned sound has four
  // notes with step 0.09 and length 0.3, so they start at 0, 0.09, 0.18 and 0.27 and the last ends
  // at 0.57 s. The notes play in the order given, so a rising line depends on the caller's list.
  float t = 0;
  for (auto [d, o] : notes) {
    v.push_back(Soft(t, dur, Pitch(d, o), amp));
    v.push_back(Note(t, dur, Pitch(d, o) * 2.f, amp * 0.25f, kPluck));  // a faint octave for shine
    t += step;
  }
  return v;
}

// A block crumbling: a short low-passed puff and a soft thump on a pentatonic note.
std::vector<Voice> Crumble(float freq, float lowpass, std::uint32_t seed) {
  // The thump falls to three quarters of its starting pitch: on C3 it goes from about 130.8 to
  // 98.1 Hz. The puff lasts 0.11 s against 0.09 s, so the dust ends the sound.
  return {Dust(0, 0.11f, 0.35f, lowpass, seed), Glide(0, 0.09f, freq, freq * 0.75f, 0.35f, kThud)};
}

// The music: sixteen seconds at 60 beats a minute, four pad chords built only from the scale's
// tones (Am7 - C6 - D7sus - G6sus) with a slow bell melody over them. Every voice ends before
// the loop point, and the pads swell in and out so the seam is one more breath of the pad.
std::vector<Voice> Music() {
  std::vector<Voice> v;
  // At 60 beats a minute a beat lasts one second, so beats serve directly as seconds here and in
  // the melody. A change of tempo would need a conversion in both places.
  constexpr float kBar = 4.f;
  const std::vector<std::vector<float>> chords = {
      {Pitch(A, 3), Pitch(C, 4), Pitch(E, 4), Pitch(G, 4)},
      {Pitch(C, 4), Pitch(E, 4), Pitch(G, 4), Pitch(A, 4)},
      {Pitch(D, 4), Pitch(G, 4), Pitch(A, 4), Pitch(C, 5)},
      {Pitch(G, 3), Pitch(D, 4), Pitch(G, 4), Pitch(A, 4)},
  };
  // Matched to the chords by index, so both lists need the same length. Each root lies an octave
  // below the first tone of its chord, such as A2 under A3.
  const float roots[] = {Pitch(A, 2), Pitch(C, 3), Pitch(D, 3), Pitch(G, 2)};
  for (std::size_t c = 0; c < chords.size(); ++c) {
    // The chords start at 0, 4, 8 and 12 s and last one bar each, so the last one reaches exactly
    // to 16 s.
    const float t = kBar * static_cast<float>(c);
    for (float f : chords[c])
      v.push_back(Voice{.wave = Wave::Sine, .start = t, .duration = kBar, .freq_start = f, .amplitude = 0.07f,
                        .envelope = kPad, .vibrato_hz = 0.3f, .vibrato_depth = 0.002f});
    v.push_back(Voice{.wave = Wave::Triangle, .start = t, .duration = kBar, .freq_start = roots[c],
                      .amplitude = 0.08f, .envelope = kPad, .lowpass_hz = 500});
  }
  // The melody: (beat, degree, octave, beats held).
  struct M {
    float beat;
    Degree d;
    int octave;
    float hold;
  };
  const M melody[] = {{0.5f, E, 5, 1.5f}, {2, G, 5, 1}, {3, A, 5, 1},     {4.5f, G, 5, 1.5f}, {6, E, 5, 1},
                      {7, D, 5, 1},       {8.5f, C, 5, 1.5f}, {10, D, 5, 1}, {11, E, 5, 1},     {12.5f, D, 5, 1.5f},
                      {14, C, 5, 0.8f},   {14.8f, A, 4, 0.7f}};
  for (const M& m : melody) {
    // The extra 0.4 s lets a note ring into the next: the one at beat 2 lasts until 3.4, while its
    // successor starts at 3. The final note is kept short for this reason, as 14.8 + 0.7 + 0.4 =
    // 15.9 stays inside the sixteen seconds.
    v.push_back(Soft(m.beat, m.hold + 0.4f, Pitch(m.d, m.octave), 0.09f, kBell));
    v.push_back(Note(m.beat, m.hold + 0.4f, Pitch(m.d, m.octave) * 2.f, 0.02f, kBell));
  }
  return v;
}

std::vector<Look> Looks() {
  std::vector<Look> l;
  // Interface.
  l.push_back({std::string(kClick), {Note(0, 0.045f, Pitch(G, 5), 0.3f, kTap), Note(0, 0.03f, Pitch(G, 6), 0.06f, kTap)}});
  l.push_back({std::string(kPopupOpen), {Soft(0, 0.12f, Pitch(G, 4), 0.3f), Soft(0.06f, 0.18f, Pitch(C, 5), 0.3f)}});
  l.push_back({std::string(kUpgradeFail), {Soft(0, 0.14f, Pitch(A, 4), 0.32f), Soft(0.1f, 0.24f, Pitch(E, 4), 0.3f)}});
  l.push_back({std::string(kGemPickup), {Note(0, 0.09f, Pitch(E, 6), 0.22f, kTap), Note(0.05f, 0.18f, Pitch(A, 6), 0.2f, kBell)}});
  l.push_back({std::string(kChestEarned), Arpeggio({{C, 5}, {E, 5}, {G, 5}, {C, 6}}, 0.09f, 0.3f, 0.26f)});
  {
    std::vector<Voice> v = {Dust(0, 0.25f, 0.2f, 1200, 41, kPuff)};
    for (Voice n : Arpeggio({{G, 4}, {C, 5}, {E, 5}, {G, 5}}, 0.07f, 0.28f, 0.22f)) {
      // The whole arpeggio moves back by 0.08 s so the puff is heard first. Its notes start at
      // 0.08, 0.15, 0.22 and 0.29. The loop variable is a copy, so the shift must come before the
      // push.
      n.start += 0.08f;
      v.push_back(n);
    }
    l.push_back({std::string(kChestOpen), std::move(v)});
  }
  l.push_back({std::string(kItemReveal), {Glide(0, 0.45f, Pitch(C, 5), Pitch(C, 6), 0.12f, kSwell),
                                          Soft(0.35f, 0.5f, Pitch(E, 5), 0.22f, kBell),
                                          Soft(0.35f, 0.5f, Pitch(A, 5), 0.18f, kBell)}});
  l.push_back({std::string(kPurchaseSuccess), Arpeggio({{G, 5}, {C, 6}, {E, 6}}, 0.07f, 0.22f, 0.24f)});
  l.push_back({std::string(kWeaponUnlock), Arpeggio({{C, 5}, {E, 5}, {G, 5}, {A, 5}, {C, 6}}, 0.08f, 0.35f, 0.24f)});
  l.push_back({std::string(kWeaponUpgrade), Arpeggio({{D, 5}, {G, 5}}, 0.07f, 0.22f, 0.28f)});
  l.push_back({std::string(kSkillActivate), {Glide(0, 0.32f, Pitch(G, 4), Pitch(G, 5), 0.25f, kSwell),
                                             Dust(0, 0.28f, 0.12f, 2000, 42, kPuff),
                                             Soft(0.22f, 0.3f, Pitch(D, 6), 0.15f, kBell)}});
  {
    std::vector<Voice> v = Arpeggio({{C, 4}, {E, 4}, {G, 4}, {C, 5}, {E, 5}, {G, 5}}, 0.1f, 0.5f, 0.22f);
    // The six arpeggio notes start from 0 to 0.5 s, so this held chord comes in one step after the
    // last of them and carries the sound to 1.8 s.
    for (Degree d : {C, E, G}) v.push_back(Note(0.6f, 1.2f, Pitch(d, 4), 0.08f, kSwell));
    l.push_back({std::string(kPlanetComplete), std::move(v)});
  }
  l.push_back({std::string(kPrestige), {Note(0, 1.4f, Pitch(C, 3), 0.22f, kBell), Note(0, 1.4f, Pitch(G, 3), 0.16f, kBell),
                                        Soft(0.05f, 1.3f, Pitch(C, 4), 0.18f, kBell), Soft(0.1f, 1.2f, Pitch(E, 4), 0.14f, kBell),
                                        Glide(0, 1.0f, Pitch(G, 5), Pitch(C, 6), 0.05f, kSwell)}});

  // Block breaks: three crumbles for plain rock so a stream of breaks does not drone on one note.
  l.push_back({"sfx.break.normal.1", Crumble(Pitch(C, 3), 1500, 51)});
  l.push_back({"sfx.break.normal.2", Crumble(Pitch(D, 3), 1700, 52)});
  l.push_back({"sfx.break.normal.3", Crumble(Pitch(E, 3), 1300, 53)});
  // The thump falls from G2 at 98 Hz to half of C2, about 32.7 Hz, well below the other block
  // breaks. The rumble has an envelope of its own in place of the short kThud.
  l.push_back({"sfx.break.explosive", {Dust(0, 0.5f, 0.45f, 600, 54, Envelope{0.004f, 0.12f, 0.35f, 0.3f}),
                                       Glide(0, 0.4f, Pitch(G, 2), Pitch(C, 2) * 0.5f, 0.4f, kThud),
                                       Dust(0.02f, 0.2f, 0.12f, 2500, 55, kPuff)}});
  {
    std::vector<Voice> v = Crumble(Pitch(G, 3), 1500, 56);
    v.push_back(Glide(0.02f, 0.16f, Pitch(A, 4), Pitch(A, 5), 0.16f, kPluck));
    l.push_back({"sfx.break.energy", std::move(v)});
  }
  {
    std::vector<Voice> v = Crumble(Pitch(A, 3), 1500, 57);
    v.push_back(Note(0.02f, 0.3f, Pitch(E, 6), 0.14f, kBell));
    v.push_back(Note(0.06f, 0.3f, Pitch(G, 6), 0.1f, kBell));
    l.push_back({"sfx.break.gold", std::move(v)});
  }
  {
    std::vector<Voice> v = Crumble(Pitch(D, 3), 1500, 58);
    for (Degree d : {D, G, A}) v.push_back(Note(0.03f, 0.35f, Pitch(d, 5), 0.08f, kSwell));
    l.push_back({"sfx.break.exotic", std::move(v)});
  }

  // Weapon fire and impacts, by family.
  l.push_back({"sfx.fire.blip", {Glide(0, 0.08f, Pitch(E, 5), Pitch(C, 5), 0.2f, kTap, Wave::Triangle)}});
  l.push_back({"sfx.fire.pew", {Glide(0, 0.1f, Pitch(A, 5), Pitch(D, 5), 0.17f, kPluck, Wave::Triangle)}});
  l.push_back({"sfx.fire.thump", {Glide(0, 0.16f, Pitch(C, 3), Pitch(C, 2), 0.4f, kThud), Dust(0, 0.06f, 0.12f, 900, 61)}});
  l.push_back({"sfx.fire.zap", {Dust(0, 0.09f, 0.16f, 3000, 62, kTap), Glide(0, 0.09f, Pitch(D, 5), Pitch(A, 4), 0.14f,
                                                                             kTap, Wave::Triangle)}});
  l.push_back({"sfx.fire.swish", {Dust(0, 0.16f, 0.18f, 900, 63, kSwell),
                                  Glide(0, 0.16f, Pitch(E, 5), Pitch(E, 4), 0.12f, kSwell)}});
  l.push_back({"sfx.fire.chime", {Note(0, 0.2f, Pitch(A, 5), 0.14f, kBell), Note(0.04f, 0.22f, Pitch(E, 6), 0.1f, kBell)}});
  l.push_back({"sfx.fire.whoomp", {Glide(0, 0.3f, Pitch(G, 3), Pitch(G, 2), 0.3f, kSwell),
                                   Dust(0, 0.28f, 0.18f, 800, 64, kSwell)}});
  l.push_back({"sfx.impact.tick", {Dust(0, 0.05f, 0.2f, 2500, 65, kTap), Note(0, 0.04f, Pitch(G, 4), 0.12f, kTap)}});
  l.push_back({"sfx.impact.tock", {Dust(0, 0.06f, 0.2f, 1200, 66, kTap), Note(0, 0.05f, Pitch(C, 4), 0.14f, kTap)}});

  // Loops: sines that start at zero and hold whole cycles in their one second (the wobble too), so
  // neither the start nor the seam clicks.
  l.push_back({"sfx.loop.beam", {Note(0, 1.f, 110.f, 0.16f, kHold), Note(0, 1.f, 220.f, 0.08f, kHold),
                                 Note(0, 1.f, 330.f, 0.04f, kHold)},
               true});
  // 196, 392 and 98 Hz all complete whole cycles in one second, and the vibrato makes eight whole
  // wobbles. A pitch such as C3 at 130.8 Hz would stop partway through a cycle and click at the
  // seam.
  l.push_back({"sfx.loop.whirl", {Voice{.wave = Wave::Sine, .duration = 1.f, .freq_start = 196.f, .amplitude = 0.14f,
                                        .envelope = kHold, .vibrato_hz = 8, .vibrato_depth = 0.02f},
                                  Note(0, 1.f, 392.f, 0.04f, kHold), Note(0, 1.f, 98.f, 0.1f, kHold)},
               true});
  // The pulses are one-shots and leave the loop flag false, so they can swell and fade where the
  // loops have to hold their level.
  l.push_back({"sfx.pulse.gravity", {Glide(0, 0.4f, Pitch(C, 3), Pitch(G, 2), 0.3f, kSwell), Note(0, 0.4f, Pitch(G, 3), 0.06f, kSwell)}});
  l.push_back({"sfx.pulse.nebula", {Note(0, 0.6f, Pitch(E, 4), 0.1f, kSwell), Note(0, 0.6f, Pitch(A, 4), 0.08f, kSwell),
                                    Dust(0, 0.5f, 0.06f, 700, 67, kSwell)}});

  l.push_back({std::string(kMusic), Music(), true});
  return l;
}

// Never destroyed: a synthesis still running on a worker at exit keeps reading it.
const std::vector<Look>& AllLooks() {
  // The first call builds the table. C++ makes the initialisation of a local static thread-safe,
  // so that call may come from a worker or from the main thread.
  static const auto* looks = new std::vector<Look>(Looks());
  return *looks;
}

}  // namespace

std::span<const std::string_view> Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    // The views point into the strings of the table, which is neither changed nor freed, so they
    // stay valid. Their order is the order of the entries in Looks.
    for (const Look& l : AllLooks()) n.push_back(l.name);
    return n;
  }();
  return names;
}

bool IsLoop(std::string_view name) {
  for (const Look& l : AllLooks())
    if (l.name == name) return l.loop;
  // An unknown name gives the same answer as a one-shot.
  return false;
}

// The registry is asked before rendering, so a name it already holds costs a lookup and no
// synthesis.
void Register(AudioClipRegistry& registry, int sample_rate) {
  for (const Look& l : AllLooks())
    if (!registry.Has(l.name)) registry.Add(synth::Render(l.name, l.voices, sample_rate));
}

// Takes the names to leave out as a plain list and so never touches a registry from a worker. The
// clips come back in table order. Names in skip that the table lacks have no effect, and the
// result is empty when skip covers the whole set.
std::vector<ClipPtr> Synthesize(const std::vector<std::string>& skip, int sample_rate) {
  std::vector<ClipPtr> out;
  for (const Look& l : AllLooks())
    if (std::find(skip.begin(), skip.end(), l.name) == skip.end())
      out.push_back(std::make_shared<const AudioClip>(synth::Render(l.name, l.voices, sample_rate)));
  return out;
}

}  // namespace orv::sound_clips
