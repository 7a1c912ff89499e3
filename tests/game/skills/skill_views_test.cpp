// The skills' views without drawing: the auras by style, the HUD bar's slots and the skills page's
// cards and slots.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/skills/views/skill_aura_view.h"
#include "game/skills/views/skill_bar_ui.h"
#include "game/skills/views/skills_page.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

namespace kit = ui::kit;
using skills::SkillAuraStyle;

class SkillViewsTest : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    Engine::Reset();
    Input::SetScreenSize(720, 1280);
    ui::fonts::EnsureSystemFonts();
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
  }
  void TearDown() override {
    skills::SkillFxConfig::Current.reset();
    Engine::Reset();
    SkillsTest::TearDown();
  }
  void Own(std::initializer_list<SkillKind> kinds) {
    SkillKind k;
    bool n;
    for (SkillKind kind : kinds) ASSERT_TRUE(PlayerData::TryGrantSkill(kind, k, n));
  }
  ui::Canvas* canvas = nullptr;
};

TEST_F(SkillViewsTest, AuraDrawsEachActiveSkillInItsStyle) {
  const struct {
    SkillAuraStyle style;
    int sprites;
  } cases[] = {{SkillAuraStyle::Ring, 1},  {SkillAuraStyle::Orbit, 3},    {SkillAuraStyle::Sheath, 1},
               {SkillAuraStyle::Trail, 4}, {SkillAuraStyle::Scan, 1},     {SkillAuraStyle::HullGlow, 1},
               {SkillAuraStyle::Magic, 5}, {SkillAuraStyle::None, 0}};
  auto* aura = skills::SkillAuraView::On(GameObject::Create("Ship"));
  auto s = Make(SkillKind::BaseDamage);
  s->RestoreState(0, 30, 30, 0, &ship, &frame, &energy);
  for (const auto& c : cases) {
    auto fx = std::make_shared<skills::SkillFxConfig>();
    fx->PopulateDefaults();
    fx->Entries[0].Style = c.style;
    skills::SkillFxConfig::Current = fx;
    aura->Refresh(0.3f);
    EXPECT_EQ(aura->VisibleSprites(), c.sprites) << static_cast<int>(c.style);
  }
  skills::SkillBuffs::ClearActive();
  aura->Refresh(0.4f);
  EXPECT_EQ(aura->VisibleSprites(), 0) << "nothing once the skill ends";
}

TEST_F(SkillViewsTest, BarShowsKindsAndItsEmptySlotsOpenTheSkillsScreen) {
  Own({SkillKind::MoveSpeed, SkillKind::BaseDamage});
  PlayerData::TryEquipSkill(SkillKind::MoveSpeed, -1);
  PlayerData::TryEquipSkill(SkillKind::BaseDamage, -1);
  skills::SkillBarUI* bar = skills::BuildSkillBar(canvas->transform(), 0);
  int opened = 0;
  bar->Init([&] { ++opened; });
  ASSERT_EQ(bar->Slots.size(), 6u);
  EXPECT_TRUE(bar->Unlocked()) << "no onboarding in this scene: revealed";
  EXPECT_EQ(bar->Slots[0].Cost->text(), "\xE2\x80\x94") << "no run: no runtime skill to price";
  EXPECT_FALSE(bar->Slots[0].Empty->activeSelf());
  EXPECT_TRUE(bar->Slots[2].Empty->activeSelf());
  bar->Slots[5].Button->Press();
  EXPECT_EQ(opened, 1);
  bar->Slots[0].Button->Press();
  EXPECT_EQ(opened, 1) << "a filled slot fires (nothing without a run) instead";
  skills::SkillBarUI::SkillsRevealed = [] { return false; };
  bar->LateUpdate();
  EXPECT_FALSE(bar->Content->activeSelf()) << "hidden until skills are revealed";
  skills::SkillBarUI::SkillsRevealed = nullptr;
}

TEST_F(SkillViewsTest, PageEquipsFromCardsAndTakesOffFromSlots) {
  Own({SkillKind::CapitalYield, SkillKind::MoveSpeed, SkillKind::MoveSpeed});
  GameObject* go = skills::SkillsPage::Build(canvas->transform());
  auto* page = go->GetComponent<skills::SkillsPage>();
  ASSERT_EQ(page->Cards.size(), 9u);
  EXPECT_EQ(page->Cards[0].Name->text(), Loc::SkillName(SkillKind::MoveSpeed)) << "more copies first";
  EXPECT_EQ(page->Cards[0].Copies->text(), "2/2");
  EXPECT_FALSE(page->Cards[2].Button->interactable()) << "an unowned card";
  page->Cards[1].Button->Press();
  EXPECT_EQ(PlayerData::GetEquippedSkillAt(0), SkillKind::CapitalYield);
  EXPECT_TRUE(page->Cards[1].Equipped->activeSelf());
  page->Slots[0].Button->Press();
  EXPECT_FALSE(PlayerData::IsSkillEquipped(SkillKind::CapitalYield));
  EXPECT_TRUE(page->HasNotification()) << "Move Speed can rise";
  page->UpgradeButton->Press();
  EXPECT_EQ(PlayerData::GetSkillState(SkillKind::MoveSpeed).Rarity, Rarity::Rare);
}

}  // namespace
}  // namespace orv::test
