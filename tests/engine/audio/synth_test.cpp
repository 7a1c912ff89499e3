/*
 * Checks synthesized clips by measuring their samples instead of comparing them with stored audio:
 * length, peak, and the number of sign changes, which stands in for pitch. Two helpers take the
 * last two measurements, both for freshly rendered clips and for the built-in sounds. The tests go
 * from rendering to resampling and then to the registry that hands clips out by name. They share
 * no state, since clips and registries are local to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_registry.h"

namespace orv {
namespace {

// Counts neighbours of opposite sign in [from, to), taking zero as non-negative, so -1, 0, 1 gives
// one change. The end is cut to the vector's size, and an empty or one-sample range gives 0.
template <class Sample>
int SignChanges(const std::vector<Sample>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
  return n;
}

// Largest magnitude on a scale where 32767 is 1.0, or 0 for no samples. A sample of -32768 comes
// out slightly above 1, so a bound of 1 rules it out.
float Peak(const std::vector<std::int16_t>& s) {
  float m = 0.f;
  for (std::int16_t v : s) m = std::max(m, std::fabs(static_cast<float>(v) / 32767.f));
  return m;
}

TEST(Synth, TonesHaveTheirLengthAndPitch) {
  struct Case {
    synth::Wave wave;
    float freq, seconds;
    int rate;
  };
  const Case cases[] = {
      {synth::Wave::Sine, 440.f, 0.5f, 44100},
      {synth::Wave::Square, 100.f, 1.f, 22050},
      {synth::Wave::Triangle, 1000.f, 0.25f, 48000},
      {synth::Wave::Saw, 250.f, 0.4f, 44100},
  };
  // No attack, decay or release and a sustain of 1 leave the wave at its full amplitude, so the
  // peak bounds below measure the wave itself.
  const synth::Envelope flat{0.f, 0.f, 1.f, 0.f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    AudioClip clip = synth::Tone("t", c.wave, c.freq, c.seconds, 0.5f, flat, c.rate);
    EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(std::lround(c.seconds * c.rate)));
    EXPECT_NEAR(clip.Length(), c.seconds, 1e-4);
    // Two sign changes per cycle.
    EXPECT_NEAR(SignChanges(clip.samples), 2.f * c.freq * c.seconds, 2.f);
    EXPECT_LE(Peak(clip.samples), 0.5f + 1.f / 32767.f);  // within one 16-bit step
    EXPECT_GT(Peak(clip.samples), 0.45f);
  }
}

TEST(Synth, EnvelopeLevels) {
  struct Case {
    synth::Envelope env;
    float t, duration, expected;
  };
  // Attack 0.1, decay 0.1, sustain level 0.5, release 0.2. In a 1 s voice the release starts at
  // 0.8, so t = 0.9 is halfway down from 0.5 and gives 0.25. Times before 0 or past the end give
  // 0.
  const synth::Envelope adsr{0.1f, 0.1f, 0.5f, 0.2f};
  const Case cases[] = {
      {adsr, 0.f, 1.f, 0.f},       {adsr, 0.05f, 1.f, 0.5f},   {adsr, 0.1f, 1.f, 1.f},
      {adsr, 0.15f, 1.f, 0.75f},   {adsr, 0.5f, 1.f, 0.5f},    {adsr, 0.9f, 1.f, 0.25f},
      {adsr, 1.f, 1.f, 0.f},       {adsr, 1.5f, 1.f, 0.f},     {adsr, -0.1f, 1.f, 0.f},
      // Segments longer than the voice are squeezed in proportion (0.1 + 0.1 + 0.2 into 0.2).
      {adsr, 0.05f, 0.2f, 1.f},    {adsr, 0.1f, 0.2f, 0.5f},   {adsr, 0.15f, 0.2f, 0.25f},
      // Squeezed to attack 0.4 and release 0.4: the release falls from the peak.
      {{0.5f, 0.f, 1.f, 0.5f}, 0.75f, 0.8f, 0.125f},
      {{0.f, 0.f, 0.8f, 0.f}, 0.f, 1.f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " d=" << c.duration);
    EXPECT_NEAR(synth::EnvelopeAt(c.env, c.t, c.duration), c.expected, 1e-4);
  }
}

TEST(Synth, SweepRisesAndNoiseIsSeeded) {
  AudioClip up = synth::Sweep("s", synth::Wave::Sine, 200.f, 2000.f, 1.f, 0.5f, {0, 0, 1, 0}, 44100);
  // A linear rise would average about 290 Hz in the first tenth and 1910 Hz in the last, a ratio
  // near 6.6, so the factor of 4 leaves a margin.
  const std::size_t tenth = up.samples.size() / 10;
  EXPECT_GT(SignChanges(up.samples, up.samples.size() - tenth), 4 * SignChanges(up.samples, 0, tenth));

  AudioClip a = synth::Noise("n", 0.2f, 0.5f, 0.f, 7);
  AudioClip b = synth::Noise("n", 0.2f, 0.5f, 0.f, 7);
  AudioClip c = synth::Noise("n", 0.2f, 0.5f, 0.f, 8);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  AudioClip dull = synth::Noise("n", 0.2f, 0.5f, 500.f, 7);
  EXPECT_LT(SignChanges(dull.samples), SignChanges(a.samples) / 3);
}

TEST(Synth, StackedVoicesStayInRange) {
  // Six equal voices at 0.9 would sum to 5.4 where they line up, so the mix has to be brought back
  // into range. The lower bound rules out plain division by six, which would stay at 0.9 or below.
  std::vector<synth::Voice> voices(6, synth::Voice{.duration = 0.2f, .freq_start = 300.f, .amplitude = 0.9f,
                                                   .envelope = {0, 0, 1, 0}});
  AudioClip clip = synth::Render("loud", voices, 22050);
  EXPECT_LE(Peak(clip.samples), 1.f);
  EXPECT_GT(Peak(clip.samples), 0.9f);
  // A voice starting later extends the clip.
  voices.push_back(synth::Voice{.start = 0.5f, .duration = 0.25f});
  EXPECT_EQ(synth::Render("late", voices, 1000).samples.size(), 750u);
}

TEST(Synth, ResampleByPitchAndRate) {
  AudioClip clip = synth::Tone("t", synth::Wave::Sine, 100.f, 1.f, 0.5f, {0, 0, 1, 0}, 10000);
  struct Case {
    float pitch;
    int out_rate;
    std::size_t expected_len;
  };
  // Expected length is 10000 source samples / pitch * out_rate / 10000: pitch 1.5 at 30000 Hz
  // gives 10000 / 1.5 * 3 = 20000. A NaN pitch behaves as 1.
  const Case cases[] = {
      {1.f, 10000, 10000}, {2.f, 10000, 5000},  {0.5f, 10000, 20000}, {1.f, 20000, 20000},
      {1.5f, 30000, 20000},
      {0.f, 10000, 100000},     // clamped to the lowest pitch (0.1)
      {100.f, 10000, 2500},     // clamped to the highest pitch (4)
      {std::nanf(""), 10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    std::vector<float> out = synth::Resample(clip, c.pitch, c.out_rate);
    EXPECT_EQ(out.size(), c.expected_len);
  }
  // Twice the pitch: twice the cycles per output second.
  std::vector<float> up = synth::Resample(clip, 2.f, 10000);
  // All 100 cycles of the clip survive, giving 200 sign changes as in the source, but within 5000
  // samples instead of 10000.
  EXPECT_NEAR(SignChanges(up), 200, 2);
  EXPECT_TRUE(synth::Resample(AudioClip{}, 1.f, 44100).empty());
}

TEST(ClipRegistry, AddReplaceRemove) {
  AudioClipRegistry reg;
  EXPECT_FALSE(reg.Add(AudioClip{}));  // unnamed
  EXPECT_FALSE(reg.Add(ClipPtr{}));
  EXPECT_TRUE(reg.Add(synth::Tone("beep", synth::Wave::Sine, 440.f, 0.1f)));
  ClipPtr first = reg.Get("beep");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(reg.Add(synth::Tone("beep", synth::Wave::Sine, 880.f, 0.2f)));
  EXPECT_EQ(reg.Count(), 1u);
  EXPECT_NE(reg.Get("beep"), first);
  EXPECT_NEAR(first->Length(), 0.1f, 1e-4);  // holders of the old clip keep it
  EXPECT_EQ(reg.Get("absent"), nullptr);
  EXPECT_TRUE(reg.Remove("beep"));
  EXPECT_FALSE(reg.Remove("beep"));
  EXPECT_FALSE(reg.Has("beep"));
}

TEST(ClipRegistry, BuiltInSoundsAreAudibleAndBounded) {
  AudioClipRegistry reg;
  RegisterBuiltInClips(reg, 22050);
  ASSERT_EQ(reg.Count(), BuiltInClipNames().size());
  for (std::string_view name : BuiltInClipNames()) {
    SCOPED_TRACE(std::string(name));
    ClipPtr clip = reg.Get(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sample_rate, 22050);
    EXPECT_GT(clip->Length(), 0.03f);
    EXPECT_LE(Peak(clip->samples), 1.f);
    EXPECT_GT(Peak(clip->samples), 0.05f);
  }
  for (std::string_view name : {"ui.click", "music.main", "weapon.loop.hum", "block.break.0"})
    EXPECT_TRUE(reg.Has(name)) << name;
  // Loops keep their level up to the seam instead of fading out.
  for (std::string_view name : {"weapon.loop.hum", "weapon.loop.saw"}) {
    const std::vector<std::int16_t>& s = reg.Get(name)->samples;
    const std::size_t w = s.size() / 20;
    auto rms = [&](std::size_t from) {
      double e = 0;
      for (std::size_t i = from; i < from + w; ++i) e += static_cast<double>(s[i]) * s[i];
      return std::sqrt(e / w);
    };
    // Compares the last twentieth of the clip with a window of the same size starting at the
    // midpoint. A fade to silence would fall well below 0.6 of the middle level.
    EXPECT_GT(rms(s.size() - w), 0.6 * rms(s.size() / 2)) << name;
  }
}

}  // namespace
}  // namespace orv
