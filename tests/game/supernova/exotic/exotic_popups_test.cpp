// The exotic weapons popup and the evolution popup: every phone shape keeps their title, close or
// confirm button and stars on screen; a star above the owned ones previews its build marked as a
// preview; pressing the same star keeps the preview; a missing preview leaves its image blank; and
// the evolution popup chooses only a selected option the weapon has reached, which is final; the
// calendar lists the weeks to come from this week's weapon and rebinds when the week turns.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/core.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "exotic_fixture.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/views/exotic_calendar_popup.h"
#include "game/supernova/exotic/views/exotic_evolution_popup.h"
#include "game/supernova/exotic/views/exotic_weapons_popup.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using exotic::ExoticCalendarPopup;
using exotic::ExoticEvolutionPopup;
using exotic::ExoticWeaponsPopup;

class ExoticPopupsTest : public ExoticTest {
 protected:
  void SetUp() override {
    ExoticTest::SetUp();
    Open();
  }
  void TearDown() override {
    Engine::Reset();
    ExoticTest::TearDown();
  }
  template <class P>
  P* Build(test_support::ScreenShape shape = test_support::kPhoneShapes[0]) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
    GameObject* go = P::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    return go->GetComponent<P>();
  }
  ui::Canvas* canvas = nullptr;
};

TEST_F(ExoticPopupsTest, BothPopupsFitEveryPhoneShape) {
  PlayerData::AddExoticShards(ExoticSystem::CurrentWeapon(), 120000, false);
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    auto* weapons = Build<ExoticWeaponsPopup>(shape);
    weapons->Init({});
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    for (const Component* c : {static_cast<const Component*>(weapons->TitleText.get()),
                               static_cast<const Component*>(weapons->CloseButton.get()),
                               static_cast<const Component*>(weapons->StarButtons[4].get()),
                               static_cast<const Component*>(weapons->EvolveButton.get())})
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(c->gameObject()), shape)) << c->gameObject()->name() << " at " << at;
    auto* evolution = Build<ExoticEvolutionPopup>(shape);
    evolution->SetInput(ExoticSystem::CurrentWeapon(), 0);
    evolution->Init({});
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    for (const Component* c : {static_cast<const Component*>(evolution->TitleText.get()),
                               static_cast<const Component*>(evolution->ConfirmButton.get()),
                               static_cast<const Component*>(evolution->Cards[1].Button.get())})
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(c->gameObject()), shape)) << c->gameObject()->name() << " at " << at;
  }
}

TEST_F(ExoticPopupsTest, StarsPreviewTheirBuildAndMarkWhatIsNotOwned) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  PlayerData::AddExoticShards(weapon, 40000, false);  // two stars
  auto* popup = Build<ExoticWeaponsPopup>();
  popup->Init({});
  EXPECT_EQ(popup->Weapon(), weapon);
  EXPECT_EQ(popup->SelectedStar(), 2);
  EXPECT_FALSE(popup->StateText->gameObject()->activeSelf());
  EXPECT_FALSE(popup->EvolveButton->gameObject()->activeSelf());
  popup->SelectStar(ExoticSystem::EvolutionStar(0));
  EXPECT_TRUE(popup->StateText->gameObject()->activeSelf());
  EXPECT_EQ(popup->StateText->text(), "Preview");
  EXPECT_TRUE(popup->SplitRoot->activeSelf());  // the choice is open: both options
  EXPECT_FALSE(popup->SingleRoot->activeSelf());
  // Without a live run no stage is made: the images stay blank and transparent.
  EXPECT_EQ(popup->Stage(0), nullptr);
  EXPECT_FLOAT_EQ(popup->PreviewLeft->color().a, 0);
  popup->SelectStar(1);
  EXPECT_TRUE(popup->SingleRoot->activeSelf());
  EXPECT_EQ(popup->DescriptionText->text(), Loc::WeaponDescription(weapon));
}

// The offer strip follows the packs owned: the exotic pack, then the epic one, then the shard packs.
TEST_F(ExoticPopupsTest, TheOfferMovesFromPackToEpicPackToShardPacks) {
  auto* popup = Build<ExoticWeaponsPopup>();
  popup->Init({});
  EXPECT_TRUE(popup->PackRoot->activeSelf());
  EXPECT_FALSE(popup->ShardPacksRoot->activeSelf());
  EXPECT_EQ(popup->PackNameText->text(), "Exotic Pack");
  ExoticSystem::GrantPack(false);
  EXPECT_EQ(popup->PackNameText->text(), "Epic Exotic Pack");
  ExoticSystem::GrantPack(true);
  EXPECT_FALSE(popup->PackRoot->activeSelf());
  EXPECT_TRUE(popup->ShardPacksRoot->activeSelf());
  EXPECT_FALSE(popup->ShardPackNameTexts[2]->text().empty());
}

TEST_F(ExoticPopupsTest, TheEvolutionIsChosenOnlyOnceFromASelectedReachedOption) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  auto* popup = Build<ExoticEvolutionPopup>();
  popup->SetInput(weapon, 0);
  popup->Init({});
  EXPECT_FALSE(popup->closeOnClickDark);
  EXPECT_FALSE(popup->ConfirmButton->interactable());
  EXPECT_FALSE(popup->Confirm());  // nothing selected
  popup->Select(2);
  EXPECT_TRUE(popup->ConfirmButton->interactable());
  EXPECT_FALSE(popup->Confirm());  // the weapon lacks the tier's star
  EXPECT_EQ(ExoticSystem::Evolution(weapon, 0), 0);
  PlayerData::AddExoticShards(weapon, 120000, false);
  EXPECT_TRUE(popup->Confirm());
  EXPECT_EQ(ExoticSystem::Evolution(weapon, 0), 2);
  EXPECT_FALSE(popup->Confirm());  // final
  EXPECT_EQ(ExoticSystem::Evolution(weapon, 0), 2);
}

TEST_F(ExoticPopupsTest, TheCalendarRunsFromThisWeeksWeaponAndFollowsTheWeek) {
  auto* popup = Build<ExoticCalendarPopup>();
  popup->Init({});
  auto check = [&](const char* at) {
    const auto n = static_cast<std::int32_t>(ExoticSystem::WeaponOrder.size());
    const std::int32_t p = ExoticSystem::IndexOf(ExoticSystem::CurrentWeapon());
    ASSERT_EQ(popup->Rows.size(), static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      const auto& row = popup->Rows[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.Kind, ExoticSystem::WeaponOrder[static_cast<std::size_t>((p + i) % n)]) << at << " row " << i;
      EXPECT_EQ(row.CurrentFrame->activeSelf(), i == 0) << at << " row " << i;
      EXPECT_EQ(row.WhenText->text().rfind(i == 0 ? "Ends in" : "Returns in", 0), 0u) << row.WhenText->text();
    }
  };
  check("first week");
  const AttackKind first = popup->Rows[0].Kind;
  AtWeek(ExoticSystem::WeekIndex() + 1, 3600);
  popup->Refresh();
  EXPECT_NE(popup->Rows[0].Kind, first);
  EXPECT_EQ(popup->Rows.back().Kind, first);  // back at the end of the rotation
  check("next week");
}

}  // namespace
}  // namespace orv::test
