// The synthesised sound set and the shipped configuration over it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "game/shell/audio_config.h"
#include "game/shell/sound_clips.h"

namespace orv {
namespace {

struct Measure {
  float peak = 0;
  double rms = 0;
  double roughness = 0;  // energy of the first difference over the energy: high for hiss and buzz
};

Measure Of(const AudioClip& c) {
  Measure m;
  double e = 0, d = 0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const float s = c.Sample(i);
    m.peak = std::max(m.peak, std::fabs(s));
    e += s * s;
    if (i > 0) d += (s - c.Sample(i - 1)) * (s - c.Sample(i - 1));
  }
  m.rms = std::sqrt(e / std::max<std::size_t>(1, c.samples.size()));
  m.roughness = e > 0 ? d / e : 0;
  return m;
}

class SoundSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sound_clips::Register(registry); }
  static inline AudioClipRegistry registry;
};

// Soft and distinct: audible, never near the limiter, no harsh top (a pure tone of about 2.6 kHz
// at the set's rate has the roughness limit), and no two sounds alike.
TEST_F(SoundSet, EverySoundIsAudibleSoftAndItsOwn) {
  std::set<std::pair<std::size_t, long>> seen;
  for (std::string_view name : sound_clips::Names()) {
    SCOPED_TRACE(std::string(name));
    ClipPtr c = registry.Get(name);
    ASSERT_NE(c, nullptr);
    const Measure m = Of(*c);
    EXPECT_GT(m.rms, 0.01);
    EXPECT_LE(m.peak, 0.8f) << "stays below the soft limiter";
    EXPECT_LT(m.roughness, 0.5);
    EXPECT_LE(c->Length(), sound_clips::IsLoop(name) ? 16.5f : 2.f);
    EXPECT_TRUE(seen.insert({c->samples.size(), std::lround(m.rms * 1e6)}).second) << "a copy of another sound";
  }
}

// A loop starts from silence and its seam does not jump: the last sample leads into the first.
TEST_F(SoundSet, LoopsJoinWithoutAClick) {
  for (std::string_view name : sound_clips::Names()) {
    if (!sound_clips::IsLoop(name)) continue;
    SCOPED_TRACE(std::string(name));
    const AudioClip& c = *registry.Get(name);
    ASSERT_GT(c.samples.size(), 2u);
    const std::size_t last = c.samples.size() - 1;
    EXPECT_LT(std::fabs(c.Sample(0)), 0.01f);
    const float seam = std::fabs(c.Sample(last) - c.Sample(0));
    float step = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) step = std::max(step, std::fabs(c.Sample(i) - c.Sample(i - 1)));
    EXPECT_LE(seam, step * 1.05f + 1e-4f);
  }
}

TEST_F(SoundSet, ShippedConfigurationGivesEveryWeaponAndBlockASound) {
  const AudioConfig c = AudioConfig::Shipped(registry);
  for (AttackKind kind : kAllAttackKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const bool fires = c.WeaponFireClips(kind) && !c.WeaponFireClips(kind)->empty();
    const bool loops = c.WeaponLoopClips(kind) && !c.WeaponLoopClips(kind)->empty();
    EXPECT_TRUE(fires || loops);
  }
  for (BlockKind kind : {BlockKind::Normal, BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold, BlockKind::Exotic}) {
    ASSERT_NE(c.BlockBreakClips(kind), nullptr);
    EXPECT_FALSE(c.BlockBreakClips(kind)->empty());
  }
  for (const ClipPtr* named : {&c.ButtonClickSound, &c.PopupOpenSound, &c.UpgradeFailSound, &c.GemPickupSound,
                               &c.ChestEarnedSound, &c.ChestOpenSound, &c.ItemRevealSound, &c.PurchaseSuccessSound,
                               &c.WeaponUnlockSound, &c.WeaponUpgradeSound, &c.SkillActivateSound,
                               &c.PlanetCompleteSound, &c.PrestigeSound, &c.Music})
    EXPECT_NE(*named, nullptr);
  EXPECT_TRUE(sound_clips::IsLoop(c.Music->name));
}

// A recording registered under a name replaces the synthesised sound and is kept.
TEST(SoundSetRegistry, RegisteredRecordingsAreKept) {
  AudioClipRegistry r;
  AudioClip recording;
  recording.name = std::string(sound_clips::kClick);
  recording.samples = {AudioClip::Quantise(0.1f), AudioClip::Quantise(0.2f)};
  r.Add(recording);
  sound_clips::Register(r);
  EXPECT_EQ(r.Get(sound_clips::kClick)->samples.size(), 2u);
  EXPECT_EQ(r.Count(), sound_clips::Names().size());
}

}  // namespace
}  // namespace orv
