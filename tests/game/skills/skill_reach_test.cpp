// Every skill kind within the first hours of ordinary play: the shipped content's roll price
// against the gems a player earns, played forward planet by planet with the real roll.
#include <gtest/gtest.h>

#include <array>
#include <bitset>

#include "engine/platform/random.h"
#include "game/skills/ship_skills.h"
#include "game/state/player_data.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

// Ordinary early play: planet clears in each hour, prestige replays of early planets included.
// The simulated first hour (tests/game/progression/first_hour) clears eight planets in its first
// 22 minutes; later hours are taken at two thirds of that as planets harden. Only planet gems
// count, with the free first roll of onboarding: quests, achievements and the pass add more.
constexpr std::array<int, 6> kPlanetsInHour{18, 12, 12, 12, 12, 12};
constexpr int kTrials = 300;

struct Reach {
  std::array<double, kPlanetsInHour.size()> mean_kinds{};
  std::array<double, kPlanetsInHour.size()> all_nine{};
};

class SkillReachTest : public SkillsTest {
 protected:
  void TearDown() override {
    // The shipped content made current leaves no look behind for the next test.
    skills::SkillCatalog::Current.reset();
    skills::SkillFxConfig::Current.reset();
    SkillsTest::TearDown();
  }
  // Plays kTrials fresh players forward with the roll price in force.
  Reach Play() {
    Reach r;
    for (int t = 0; t < kTrials; ++t) {
      SetPrefs(std::make_unique<MemoryPreferenceStore>());
      PlayerData::DropCache();
      EngineRandom::InitState(static_cast<std::uint32_t>(1000 + t));
      SkillKind k;
      bool is_new;
      PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, is_new);  // onboarding's free roll
      for (std::size_t h = 0; h < kPlanetsInHour.size(); ++h) {
        // One save per hour keeps the many trials quick; the roll's own batch nests inside.
        PlayerData::Batch([&] {
          for (int p = 0; p < kPlanetsInHour[h]; ++p) {
            PlayerData::AwardGems(PlayerData::GemsPerPlanetComplete, "planet_complete");
            // The player rolls whenever the gems allow.
            while (PlayerData::Gems() >= PlayerData::SkillBuyGemCost && PlayerData::TryRollSkillBuy(k, is_new)) {
            }
          }
        });
        int kinds = 0;
        for (const SkillState& s : PlayerData::AllSkillStates()) kinds += s.Owned;
        r.mean_kinds[h] += static_cast<double>(kinds) / kTrials;
        r.all_nine[h] += kinds == kSkillKindCount ? 1.0 / kTrials : 0.0;
      }
    }
    return r;
  }
};

TEST_F(SkillReachTest, TheShippedRollPriceBringsAllNineKindsWithinTheFirstHours) {
  const auto content = skills::SkillsContent::Load(ORV_SOURCE_DIR "/assets/skills/skills.json");
  content.MakeCurrent();
  ASSERT_EQ(PlayerData::GemsPerPlanetComplete, 10) << "the planet's gems are the economy's own";
  const Reach r = Play();
  const struct {
    int hours;
    double mean_kinds_at_least;
    double all_nine_at_least;
  } table[] = {{1, 5.8, 0}, {2, 7.2, 0.1}, {3, 8.0, 0.35}, {4, 8.4, 0.6}, {5, 8.7, 0.75}, {6, 8.8, 0.85}};
  for (const auto& row : table) {
    const auto h = static_cast<std::size_t>(row.hours - 1);
    EXPECT_GE(r.mean_kinds[h], row.mean_kinds_at_least) << row.hours << " h";
    EXPECT_GE(r.all_nine[h], row.all_nine_at_least) << row.hours << " h";
  }
}

TEST_F(SkillReachTest, TheBuiltInPriceAloneLeavesMostKindsOutOfReach) {
  // Without the content's price the economy's built-in one holds, and the same play falls short.
  PlayerData::SkillBuyGemCost = 100;
  const Reach r = Play();
  EXPECT_LT(r.mean_kinds.back(), 6.0);
  EXPECT_EQ(r.all_nine.back(), 0.0);
}

}  // namespace
}  // namespace orv::test
