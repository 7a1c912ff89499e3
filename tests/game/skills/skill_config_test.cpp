// The loadout configuration's level lines, the rarity rules with their configuration, the
// effect looks and the shipped content file.
#include <gtest/gtest.h>

#include "game/skills/ship_skills.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::SkillFxConfig;
using skills::SkillFxDefaults;

// Checks the skill configuration from its built-in values up to the content file on disk. A
// loadout turns a kind and a level into a skill, the rarity rules read whichever configuration was
// last applied, and the effect looks fall back kind by kind. The content loader brings these
// together and replaces what it cannot read with built-in values. Order matters in the rarity
// test, where the same list gives different answers before and after validation.
TEST_F(SkillsTest, BuiltInLevelLines) {
  const skills::SkillLoadoutConfig cfg;
  struct Case {
    SkillKind kind;
    std::int32_t level;
    std::int64_t cost;
    float duration;
  };
  // Cost and duration grow in a straight line from level 0. BaseDamage starts at 100 energy and 60
  // s, so 160 and 80 at level 4 mean 15 energy and 5 s a level. Level -3 gives the level 0 values
  // instead of going below them.
  const Case cases[] = {
      {SkillKind::BaseDamage, 4, 160, 80},       {SkillKind::StackingDamage, 2, 160, 110},
      {SkillKind::MoveSpeed, 1, 60, 70},         {SkillKind::RevenueProc, 3, 225, 75},
      {SkillKind::SystemicOverride, 2, 230, 150}, {SkillKind::IncomeMultiplier, 4, 270, 100},
      {SkillKind::CapitalYield, 4, 250, 360},    {SkillKind::SpecialBlockGen, 0, 250, 45},
      {SkillKind::SpecialBlockAmp, 3, 165, 120}, {SkillKind::BaseDamage, -3, 100, 60},
  };
  for (const Case& c : cases) {
    auto s = cfg.TryBuild(c.kind, c.level);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind(), c.kind);
    EXPECT_EQ(s->EnergyCost, c.cost) << static_cast<int>(c.kind);
    EXPECT_FLOAT_EQ(s->ActiveDurationSeconds, c.duration) << static_cast<int>(c.kind);
    EXPECT_EQ(s->CooldownSeconds, 0) << "only the content gives cooldowns";
  }
  auto over = cfg.TryBuild(SkillKind::SystemicOverride, 2);
  auto* o = dynamic_cast<skills::SystemicOverrideSkill*>(over.get());
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->CostReductionPercent, 19);
  EXPECT_FLOAT_EQ(o->DurationExtensionSeconds(), 14);
  auto gen = cfg.TryBuild(SkillKind::SpecialBlockGen, 4);
  EXPECT_EQ(dynamic_cast<skills::SpecialBlockGenSkill*>(gen.get())->MaxConverted, 7);
  auto cap = cfg.TryBuild(SkillKind::CapitalYield, 1);
  EXPECT_FLOAT_EQ(dynamic_cast<skills::CapitalYieldSkill*>(cap.get())->CapMultiplier, 1.125f);
  // An unknown kind and a disabled one both give null, so callers of TryBuild have to check the
  // result. Disabling one kind leaves the others buildable.
  EXPECT_EQ(cfg.TryBuild(static_cast<SkillKind>(9), 0), nullptr);
  skills::SkillLoadoutConfig off;
  off.MoveSpeed.Enabled = false;
  EXPECT_EQ(off.TryBuild(SkillKind::MoveSpeed, 0), nullptr);
  EXPECT_NE(off.TryBuild(SkillKind::BaseDamage, 0), nullptr);
}

TEST_F(SkillsTest, RarityCountsFromTheConfigurationThenPaddedWithZerosOnValidation) {
  // Still the built-in counts, as no configuration has been applied yet. A count of 0 marks a
  // rarity that cannot rise.
  EXPECT_EQ(RarityRules::RequiredCount(0), 2);
  EXPECT_EQ(RarityRules::RequiredCount(3), 12);
  EXPECT_EQ(RarityRules::RequiredCount(4), 0);
  EXPECT_EQ(RarityRules::Next(4), 4);
  EXPECT_FALSE(RarityRules::IsMax(3));
  auto cfg = std::make_shared<skills::SkillRarityConfig>();
  cfg->RequiredCountByRarity = {3, -1, 8};
  cfg->ColorByRarity = {{1, 0, 0, 1}};
  // Unvalidated, a count past the list's end is the built-in one; a negative count reads 0.
  skills::SkillRarityConfig::Apply(cfg);
  // Indexes 3 and 4 lie past the three listed counts and fall back to the built-in 12 and 0.
  const std::int32_t short_list[] = {3, 0, 8, 12, 0};
  for (std::int32_t r = 0; r < 5; ++r) EXPECT_EQ(RarityRules::RequiredCount(r), short_list[r]) << r;
  // Validation pads with zeros, so Legendary never rises under this file.
  cfg->Validate();
  // Validation keeps the -1 in the list. It turns into 0 when RequiredCount reads it, as the check
  // below shows.
  EXPECT_EQ(cfg->RequiredCountByRarity, (std::vector<std::int32_t>{3, -1, 8, 0, 0}));
  EXPECT_EQ(cfg->ColorByRarity.size(), 5u);
  skills::SkillRarityConfig::Apply(cfg);
  // Index 3 is the difference validation makes: 12 before, 0 now.
  const std::int32_t want[] = {3, 0, 8, 0, 0};
  for (std::int32_t r = 0; r < 5; ++r) EXPECT_EQ(RarityRules::RequiredCount(r), want[r]) << r;
  EXPECT_EQ(skills::RarityLook::ColorOf(Rarity::Common), (Color{1, 0, 0, 1}));
  EXPECT_EQ(skills::RarityLook::ColorOf(Rarity::Epic).a, 1) << "an unset colour takes the theme's";
  // An Ultimate count in a file never lets Ultimate merge.
  skills::SkillRarityConfig up;
  // Six counts are cut to five, and the 40 in the Ultimate place is forced to 0.
  up.RequiredCountByRarity = {2, 5, 8, 12, 40, 9};
  up.Validate();
  EXPECT_EQ(up.RequiredCountByRarity, (std::vector<std::int32_t>{2, 5, 8, 12, 0}));
}

TEST_F(SkillsTest, TwentySevenCopiesTakeCommonToUltimate) {
  SkillKind k;
  bool is_new;
  // One copy short of the total. A single UpgradeAllSkills call climbs several rarities, then
  // stops at Legendary, whose step needs 12 copies; the 27th copy completes it.
  for (int i = 0; i < 26; ++i) ASSERT_TRUE(PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, is_new));
  PlayerData::UpgradeAllSkills();
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Rarity, Rarity::Legendary);
  ASSERT_TRUE(PlayerData::TryGrantSkill(SkillKind::MoveSpeed, k, is_new));
  PlayerData::UpgradeAllSkills();
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Rarity, Rarity::Ultimate);
}

TEST_F(SkillsTest, EffectLooksResolveAuthoredFirstThenBuiltIn) {
  // No configuration at all still gives a usable look.
  EXPECT_EQ(SkillFxConfig::ResolveOrDefault(nullptr, SkillKind::SystemicOverride).Color,
            (skills::Rgba{0.7f, 0.4f, 1, 1}));
  SkillFxConfig cfg;
  cfg.Entries.push_back(SkillFxDefaults::Make(SkillKind::BaseDamage, {1, 1, 1, 1}, skills::SkillAuraStyle::Scan,
                                              0.9f, skills::SkillIndicatorStyle::None, ""));
  cfg.Entries.push_back(SkillFxDefaults::Make(SkillKind::BaseDamage, {0, 0, 0, 1}, skills::SkillAuraStyle::Ring,
                                              0.1f, skills::SkillIndicatorStyle::None, ""));
  EXPECT_EQ(cfg.Resolve(SkillKind::BaseDamage).Style, skills::SkillAuraStyle::Scan) << "the first of two";
  EXPECT_EQ(cfg.Resolve(SkillKind::MoveSpeed).Style, skills::SkillAuraStyle::Trail) << "a kind left out";
  // 12 is not a known kind, and For still returns a look, a plain ring, so callers get a valid
  // reference.
  const auto& fallback = SkillFxDefaults::For(static_cast<SkillKind>(12));
  EXPECT_EQ(fallback.Style, skills::SkillAuraStyle::Ring);
  EXPECT_FLOAT_EQ(fallback.Radius, 0.6f);
  SkillFxConfig empty;
  // Loading an empty list fills in all nine built-in looks. They are copied by value, which the
  // change to entry 5, IncomeMultiplier, then proves.
  empty.OnLoaded();
  ASSERT_EQ(empty.Entries.size(), 9u);
  empty.Entries[5].IndicatorSuffix = "changed";
  EXPECT_EQ(SkillFxDefaults::For(SkillKind::IncomeMultiplier).IndicatorSuffix, "CR") << "copies, not the shared ones";
  EXPECT_EQ(SkillFxDefaults::For(SkillKind::CapitalYield).TextColor(), (skills::Rgba{0.5f, 1, 0.6f, 1}));
}

TEST_F(SkillsTest, ContentFileIsBoundedOutsideInput) {
  // The text is valid JSON, so parsing succeeds and the optional can be dereferenced. What is
  // wrong lies in the values: wrong types, a short list and enum numbers out of range.
  const Json bad = *ParseJson(R"({"Loadout": {"MoveSpeed": {"CostBase": "lots"}, "BaseDamage": 3},
      "Rarity": {"RequiredCountByRarity": [4]}, "Fx": {"Entries": [{"Kind": 2, "Style": 99, "Indicator": -4}]},
      "Roll": {"GemCost": "cheap"}})");
  const auto c = skills::SkillsContent::FromJson(bad);
  EXPECT_EQ(c.Loadout->MoveSpeed.CostBase, 50) << "an unreadable section keeps the built-in values";
  EXPECT_EQ(c.Rarity->RequiredCountByRarity, (std::vector<std::int32_t>{4, 0, 0, 0, 0}))
      << "a short list is padded with zeros";
  // A list that is not empty is left at its own length. Kinds missing from it are resolved through
  // the built-in looks instead.
  ASSERT_EQ(c.Fx->Entries.size(), 1u);
  EXPECT_EQ(c.Fx->Entries[0].Style, skills::SkillAuraStyle::Ring);
  EXPECT_EQ(c.Fx->Entries[0].Indicator, skills::SkillIndicatorStyle::None);
  // A known price set beforehand, so that an overwrite by MakeCurrent would show.
  PlayerData::SkillBuyGemCost = 100;
  c.MakeCurrent();
  EXPECT_EQ(PlayerData::SkillBuyGemCost, 100) << "an unreadable roll price keeps the economy's";
  // A missing file yields filled sections, not null ones, so the result can be used without
  // checking each pointer.
  const auto missing = skills::SkillsContent::Load("/nonexistent/skills.json");
  EXPECT_EQ(missing.Loadout->BaseDamage.CostBase, 100);
  EXPECT_EQ(missing.Roll.GemCost, 0);
  EXPECT_EQ(missing.Fx->Entries.size(), 9u);
}

TEST_F(SkillsTest, ShippedContentGivesEveryKindACooldownAndAnIcon) {
  // The macro is a string literal joined to the path at compile time, so the test reads the real
  // file in the source tree from whatever directory it is started in.
  const auto c = skills::SkillsContent::Load(ORV_SOURCE_DIR "/assets/skills/skills.json");
  // Runs over all kinds, so a newly added one fails here until the file gives it a cooldown and an
  // icon. A kind disabled in the file fails too, because TryBuild then returns null.
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) {
    const auto kind = static_cast<SkillKind>(k);
    auto s = c.Loadout->TryBuild(kind, 0);
    ASSERT_NE(s, nullptr) << k;
    // The built-in cooldown is 0, so a positive one can only have come from the file. This also
    // exposes a file that failed to load.
    EXPECT_GT(s->CooldownSeconds, 0) << k;
    const auto* e = c.Catalog->GetEntry(kind);
    ASSERT_NE(e, nullptr) << k;
    EXPECT_FALSE(e->Icon.empty()) << k;
  }
}

}  // namespace
}  // namespace orv::test
