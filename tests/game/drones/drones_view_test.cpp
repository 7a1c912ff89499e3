// The drones page and the collection popups on the engine's objects (no drawing): the slots'
// states, slot-pick and replace modes, the buyable slot, quick equip, and the cost popups' lines,
// cover mode and maximum level; and the seams through which the rest of the game reaches the drones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/drones/views/drone_popups.h"
#include "game/drones/views/drone_seams.h"
#include "game/drones/views/drones_page.h"
#include "game/monetisation/purchase_controller.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline/offline_income.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellite_system.h"
#include "wire/save/saved_keys.h"
#include "tests/game/drones/drone_fixture.h"
#include "tests/support/ui_scene.h"
#include "game/drones/drone_saved_keys.h"

namespace orv::test {
namespace {

using drones::DronesPage;
using drones::DroneSystem;
using O = drones::SpaceOreType;
namespace kit = ui::kit;

class DronesViewTest : public DroneTest {
 protected:
  void SetUp() override {
    DroneTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
  }
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
    DroneTest::TearDown();
  }
  // The page laid out on a screen of `shape` (its frame takes its size in the first frame, its
  // layout follows in the next).
  DronesPage* PageOn(test_support::ScreenShape shape) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    DronesPage* page = Page();
    Engine::Tick(0.02);
    Engine::Tick(0.02);
    return page;
  }
  DronesPage* Page() {
    GameObject* go = DronesPage::Build();
    go->transform()->SetParent(canvas->transform(), false);
    auto* page = go->GetComponent<DronesPage>();
    page->Init(nullptr);
    page->OnPageShown();
    return page;
  }
  template <class P>
  P* Popup(Template templ) {
    GameObject* go = templ();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<P>();
    p->Init({});
    return p;
  }
  static drones::DroneElementUI* Card(DronesPage* page, const std::string& id) {
    for (const auto& c : page->Cards())
      if (c && c->Definition && c->Definition->Id == id) return c.get();
    return nullptr;
  }

  ui::Canvas* canvas = nullptr;
};

// The Drones and Satellites selector: a locked satellites tab keeps the drones on screen, an
// unlocked one swaps the collection for the satellites panel, and the drones tab brings it back.
TEST_F(DronesViewTest, TheSatellitesTabShowsThePanelOnlyOnceSatellitesUnlock) {
  using satellites::SatelliteSystem;
  bool unlocked = false;
  SatelliteSystem::Reset();
  SatelliteSystem::SetConfig(std::make_shared<const satellites::SatelliteConfig>(satellites::SatelliteConfigData{}));
  SatelliteSystem::Installed.galaxy_unlocked = [&unlocked](std::int32_t) { return unlocked; };
  SatelliteSystem::RefreshUnlock();
  DronesPage* page = Page();
  ASSERT_TRUE(page->SatellitesTabButton && page->DronesRoot && page->SatellitesRoot);
  page->SatellitesTabButton->onClick.Emit();
  EXPECT_EQ(page->View(), drones::DronesPageView::Drones);
  EXPECT_TRUE(page->DronesRoot->activeSelf());
  EXPECT_FALSE(page->SatellitesRoot->activeSelf());

  unlocked = true;
  SatelliteSystem::RefreshUnlock();
  ASSERT_TRUE(SatelliteSystem::IsUnlocked());
  page->SatellitesTabButton->onClick.Emit();
  EXPECT_EQ(page->View(), drones::DronesPageView::Satellites);
  EXPECT_FALSE(page->DronesRoot->activeSelf());
  EXPECT_TRUE(page->SatellitesRoot->activeSelf());
  page->DronesTabButton->onClick.Emit();
  EXPECT_EQ(page->View(), drones::DronesPageView::Drones);
  EXPECT_TRUE(page->DronesRoot->activeSelf());
  EXPECT_FALSE(page->SatellitesRoot->activeSelf());
  SatelliteSystem::Installed = {};
  SatelliteSystem::Reset();
  SatelliteSystem::SetConfig(nullptr);
}

TEST_F(DronesViewTest, SlotsShowTheirState) {
  Own("drone_epic_1", 4);
  Data().UnlockedDroneSlots = 2;
  DroneSystem::EquipAt("drone_epic_1", 1);
  DronesPage* page = Page();
  EXPECT_EQ(page->Cards().size(), 15u);
  struct Row {
    int slot;
    bool empty, filled, locked, buy;
  };
  for (const Row& r : {Row{0, true, false, false, false}, Row{1, false, true, false, false}, Row{2, false, false, false, true}}) {
    SCOPED_TRACE(r.slot);
    auto* s = page->EquipSlots[static_cast<std::size_t>(r.slot)].get();
    EXPECT_EQ(s->EmptyState->activeSelf(), r.empty);
    EXPECT_EQ(s->FilledState->activeSelf(), r.filled);
    EXPECT_EQ(s->LockedOverlay->activeSelf(), r.locked);
    EXPECT_EQ(s->BuyOverlay->activeSelf(), r.buy);
  }
  // The buyable slot is pressable only with the gems for it.
  auto* buy = page->EquipSlots[2].get();
  EXPECT_FALSE(buy->Button->interactable());
  PlayerData::AwardGems(1000, "test");
  EXPECT_TRUE(buy->Button->interactable());
  page->OnSlotClicked(buy);
  EXPECT_EQ(DroneSystem::UnlockedSlotCount(), 3);
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_TRUE(buy->EmptyState->activeSelf());
}

TEST_F(DronesViewTest, EmptySlotPicksADroneFromTheCards) {
  Own("drone_common_1");
  Own("drone_rare_1");
  Data().UnlockedDroneSlots = 2;
  DroneSystem::EquipAt("drone_common_1", 0);
  DronesPage* page = Page();
  page->OnSlotClicked(page->EquipSlots[1].get());
  ASSERT_TRUE(page->InSlotPickMode());
  EXPECT_EQ(page->PendingSlot(), 1);
  EXPECT_FALSE(Card(page, "drone_common_1")->Pressable());  // equipped
  EXPECT_FALSE(Card(page, "drone_epic_1")->Pressable());    // not crafted
  EXPECT_TRUE(Card(page, "drone_rare_1")->Pressable());
  page->OnElementClicked(Card(page, "drone_rare_1"));
  EXPECT_FALSE(page->InSlotPickMode());
  EXPECT_EQ(DroneSystem::GetEquippedId(1), "drone_rare_1");
  EXPECT_TRUE(Card(page, "drone_epic_1")->Pressable());
  // Every crafted drone equipped: an empty slot asks for nothing.
  DroneSystem::Unequip("drone_common_1");
  DroneSystem::EquipAt("drone_rare_1", 1);
  Own("drone_rare_2");
  DroneSystem::EquipAt("drone_rare_2", 0);
  DroneSystem::Unequip("drone_rare_2");
  DroneSystem::EquipAt("drone_common_1", 0);
  page->OnSlotClicked(page->EquipSlots[0].get());
  EXPECT_FALSE(page->InSlotPickMode());
}

TEST_F(DronesViewTest, ReplaceModeSwapsTheTappedSlot) {
  for (const char* id : {"drone_common_1", "drone_rare_1", "drone_epic_1"}) Own(id);
  DroneSystem::EquipAt("drone_common_1", 0);
  DronesPage* page = Page();
  page->EnterReplaceMode(Def("drone_epic_1"));
  EXPECT_TRUE(page->EquipSlots[0]->ReplaceHighlight->activeSelf());
  EXPECT_TRUE(page->ReplaceModeRoot->activeSelf());
  page->OnSlotClicked(page->EquipSlots[0].get());
  EXPECT_FALSE(page->InReplaceMode());
  EXPECT_FALSE(page->EquipSlots[0]->ReplaceHighlight->activeSelf());
  EXPECT_EQ(DroneSystem::GetEquippedId(0), "drone_epic_1");
  // A locked slot does nothing in replace mode.
  page->EnterReplaceMode(Def("drone_rare_1"));
  page->OnSlotClicked(page->EquipSlots[2].get());
  EXPECT_TRUE(page->InReplaceMode());
  page->OnPageHidden();
  EXPECT_FALSE(page->InReplaceMode());
}

TEST_F(DronesViewTest, QuickEquipFillsTheSlots) {
  Data().UnlockedDroneSlots = 3;
  for (const char* id : {"drone_common_1", "drone_epic_3", "drone_rare_2", "drone_common_2"}) Own(id);
  DronesPage* page = Page();
  page->OnQuickEquipClicked();
  EXPECT_EQ(DroneSystem::GetEquippedId(0), "drone_epic_3");
  EXPECT_EQ(DroneSystem::GetEquippedId(1), "drone_rare_2");
  EXPECT_EQ(DroneSystem::GetEquippedId(2), "drone_common_2");
  EXPECT_TRUE(page->EquipSlots[2]->FilledState->activeSelf());
}

// The drone-mining offers' button: the small offer, then the large one once the small is bought,
// then gone; it follows each completed purchase and sits beside quick equip on a tall page.
TEST_F(DronesViewTest, TheMiningOfferButtonWalksTheTwoOffersAndThenHides) {
  DronesPage* page = Page();
  drones::DroneMiningOfferButton* b = page->MiningOffer.get();
  ASSERT_TRUE(b && b->SmallOfferVisual && b->LargeOfferVisual);
  struct Step {
    const char* bought;  // granted before the check; null for none
    bool shown, small, large;
  };
  const Step steps[] = {{nullptr, true, true, false},
                        {"brasko.droneminingoffer", true, false, true},
                        {"brasko.largedroneminingoffer", false, false, false}};
  for (const Step& s : steps) {
    if (s.bought) {
      std::string(s.bought) == "brasko.droneminingoffer" ? PlayerData::GrantDroneMiningOffer()
                                                         : PlayerData::GrantLargeDroneMiningOffer();
      PurchaseController::PurchaseSuccessful.Emit(s.bought);
    }
    EXPECT_EQ(b->gameObject()->activeSelf(), s.shown) << (s.bought ? s.bought : "nothing bought");
    EXPECT_EQ(b->SmallOfferVisual->activeSelf(), s.small) << (s.bought ? s.bought : "nothing bought");
    EXPECT_EQ(b->LargeOfferVisual->activeSelf(), s.large) << (s.bought ? s.bought : "nothing bought");
  }
  // The tall page keeps the button clear of quick equip (the page's frame takes its size in the
  // first frame, its layout follows in the next).
  page->MiningOffer->gameObject()->SetActive(true);
  Engine::Tick(0.02);
  Engine::Tick(0.02);
  // Clear of quick equip and of the list in whichever layout the page took.
  auto disjoint = [](ui::RectTransform* a, ui::RectTransform* b) {
    Vec3 p[4], q[4];
    a->GetWorldCorners(p);
    b->GetWorldCorners(q);
    return p[2].x <= q[0].x || q[2].x <= p[0].x || p[2].y <= q[0].y || q[2].y <= p[0].y;
  };
  EXPECT_TRUE(disjoint(page->MiningOfferRect.get(), page->QuickEquipRect.get())) << "wide: " << page->WideLayout();
  EXPECT_TRUE(disjoint(page->MiningOfferRect.get(), page->ListRect.get())) << "wide: " << page->WideLayout();
}

// On every phone shape, with the offer's button shown and without: the first row of cards shows
// whole in the list; on a wide page the right column's head row (heading, offer, Mine, omnium)
// stands clear of itself and of the list. Equipped slots keep their names on one line (on a 3:4
// screen the side-by-side layout made the slots a third as wide as tall and broke the names
// letter by letter) and the selector stands clear of quick equip.
TEST_F(DronesViewTest, EveryShapeShowsAWholeRowOfCardsAndWholeSlotNames) {
  Own("drone_epic_1");
  ASSERT_TRUE(DroneSystem::EquipAt("drone_epic_1", 0));
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    DronesPage* page = PageOn(shape);
    for (const bool offer : {true, false}) {
      page->MiningOffer->gameObject()->SetActive(offer);
      Engine::Tick(0.02);
      Engine::Tick(0.02);
      const std::string at = test_support::Name(shape) + (offer ? " with the offer" : " without the offer");
      EXPECT_EQ(page->WideLayout(), shape.width > shape.height) << at;
      const Rect list = test_support::WorldBox(page->ListRect.get());
      ASSERT_FALSE(page->Cards().empty());
      const float top = test_support::WorldBox(page->Cards().front().get()).yMax();
      int whole = 0;
      for (const auto& c : page->Cards()) {
        const Rect r = test_support::WorldBox(c.get());
        if (std::abs(r.yMax() - top) > 0.5f) continue;
        EXPECT_GE(r.yMin(), list.yMin() - 0.5f) << "a card of the first row cut at the list's foot, " << at;
        EXPECT_LE(r.yMax(), list.yMax() + 0.5f) << at;
        ++whole;
      }
      EXPECT_EQ(whole, 4) << at;
      ui::Label* name = page->EquipSlots[0]->NameText.get();
      ASSERT_NE(name, nullptr);
      ASSERT_TRUE(name->gameObject()->activeInHierarchy()) << at;
      EXPECT_EQ(name->CurrentLayout().lines.size(), 1u) << at;
      EXPECT_TRUE(test_support::Apart(test_support::WorldBox(page->TabsRect.get()), test_support::WorldBox(page->QuickEquipRect.get()))) << at;
      if (!page->WideLayout()) continue;
      std::vector<Rect> head = {test_support::WorldBox(page->HeadingRect.get()), test_support::WorldBox(page->MiningButtonRect.get()), test_support::WorldBox(page->OmniumRect.get())};
      if (offer) head.push_back(test_support::WorldBox(page->MiningOfferRect.get()));
      for (std::size_t i = 0; i < head.size(); ++i) {
        EXPECT_TRUE(test_support::Apart(head[i], list)) << "head part " << i << ", " << at;
        for (std::size_t j = i + 1; j < head.size(); ++j) EXPECT_TRUE(test_support::Apart(head[i], head[j])) << i << " and " << j << ", " << at;
      }
    }
  }
}

// On every tall phone the page's title stands clear of Mine, whole on one line.
TEST_F(DronesViewTest, TheTitleStandsClearOfMineOnEveryTallShape) {
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    if (shape.width > shape.height) continue;  // wide: the selector takes the title's place
    DronesPage* page = PageOn(shape);
    const std::string at = test_support::Name(shape);
    const Rect title = test_support::WorldBox(page->TitleRect->gameObject()), mine = test_support::WorldBox(page->MiningButtonRect->gameObject());
    EXPECT_LE(title.xMax(), mine.xMin() + 0.5f) << at;
    // The title's text fits its box on one line (it shrinks rather than running under Mine).
    auto* label = page->TitleRect->gameObject()->GetComponent<ui::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->CurrentLayout().lines.size(), 1u) << at;
    EXPECT_LE(label->preferredWidth(), page->TitleRect->rect().width + 0.5f) << at;
  }
}

// A mode's hint stands alone in its row on a tall and a wide page: nothing it covers stays shown
// (the collection's heading drew over it; on a wide page it had 71 units for its text), and what
// stepped aside comes back when the mode ends.
TEST_F(DronesViewTest, TheModeHintHasItsRowToItself) {
  Own("drone_common_1");
  for (const test_support::ScreenShape shape : {test_support::ScreenShape{720, 1280}, test_support::ScreenShape{1280, 720}}) {
    DronesPage* page = PageOn(shape);
    const std::string at = test_support::Name(shape);
    page->EnterReplaceMode(Def("drone_common_1"));
    Engine::Tick(0.02);
    ASSERT_TRUE(page->ReplaceModeRoot->activeSelf()) << at;
    const Rect hint = test_support::WorldBox(page->ReplaceModeHint->gameObject());
    EXPECT_GE(hint.width, 200.0f) << at;
    for (const Ref<ui::RectTransform>& r : {page->HeadingRect, page->TabsRect, page->QuickEquipRect, page->TitleRect}) {
      if (!r || !r->gameObject()->activeInHierarchy()) continue;
      const Rect o = test_support::WorldBox(r->gameObject());
      EXPECT_TRUE(test_support::Apart(o, hint)) << r->gameObject()->name() << " under the hint, " << at;
    }
    page->ExitReplaceMode();
    EXPECT_TRUE(page->HeadingRect->gameObject()->activeSelf()) << at;
    EXPECT_TRUE(page->TabsRect->gameObject()->activeSelf()) << at;
    EXPECT_TRUE(page->QuickEquipRect->gameObject()->activeSelf()) << at;
  }
}

TEST_F(DronesViewTest, CostPopupLinesAndCoverMode) {
  // The ultimate drone's five craft lines use the second line of rows.
  auto* craft = Popup<drones::DroneCraftPopup>(drones::DroneCraftPopup::MakeTemplate(Def("drone_ultimate_1")));
  EXPECT_EQ(craft->SortedCosts().size(), 5u);
  EXPECT_TRUE(craft->UsesSecondLine());
  EXPECT_TRUE(craft->CostContainerBottom->activeSelf());
  EXPECT_FALSE(craft->CoverMode());  // short, but no omnium to cover with
  EXPECT_FALSE(craft->ActionButton->interactable());
  Give(O::Omnium, 100000);
  DroneSystem::NotifyOresChanged();
  EXPECT_TRUE(craft->CoverMode());
  EXPECT_TRUE(craft->OmniumCounterRoot->activeSelf());
  EXPECT_TRUE(craft->ActionButton->interactable());
  // Affordable from own ores: no cover, whatever omnium is held.
  auto* scout = Popup<drones::DroneCraftPopup>(drones::DroneCraftPopup::MakeTemplate(Def("drone_common_1")));
  Give(O::Basalt, 30);
  DroneSystem::NotifyOresChanged();
  EXPECT_FALSE(scout->CoverMode());
  EXPECT_FALSE(scout->UsesSecondLine());
  EXPECT_TRUE(scout->ActionButton->interactable());
}

TEST_F(DronesViewTest, UpgradePopupAtTheMaximumLevel) {
  Own("drone_rare_1", 50);
  auto* up = Popup<drones::DroneUpgradePopup>(drones::DroneUpgradePopup::MakeTemplate(Def("drone_rare_1")));
  EXPECT_TRUE(up->SortedCosts().empty());
  EXPECT_FALSE(up->ActionButton->interactable());
  EXPECT_EQ(up->ActionButtonText->text(), "Max");
  // Below the cap it shows the two ores sorted by value and upgrades in place.
  Data().GetOwnedDrone("drone_rare_1")->Level = 3;
  Give(O::Basalt, 10);
  Give(O::Carbonite, 10);
  DroneSystem::NotifyOresChanged();
  ASSERT_EQ(up->SortedCosts().size(), 2u);
  EXPECT_EQ(up->SortedCosts()[0].Ore, O::Basalt);
  up->ActionButton->Press();
  EXPECT_EQ(DroneSystem::GetLevel("drone_rare_1"), 4);
}

TEST_F(DronesViewTest, InfoPopupEquipsAndUnequips) {
  Own("drone_epic_2");
  auto* info = Popup<drones::DroneInfoPopup>(drones::DroneInfoPopup::MakeTemplate(Def("drone_epic_2"), {}));
  EXPECT_EQ(info->EquipButtonText->text(), "Equip");
  info->EquipButton->Press();
  EXPECT_TRUE(DroneSystem::IsEquipped("drone_epic_2"));
  EXPECT_EQ(info->EquipButtonText->text(), "Unequip");
  info->EquipButton->Press();
  EXPECT_FALSE(DroneSystem::IsEquipped("drone_epic_2"));
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

using DroneSeamsTest = DroneTest;

TEST_F(DroneSeamsTest, TheRestOfTheGameReachesTheDrones) {
  HookHandles held;
  drones::InstallDroneSeams(held);
  // The battle pass's tool rewards are paid into the drone-mining record, saved at once.
  auto pass = std::make_shared<progression::BattlePassConfig>();
  pass->Tiers.push_back(progression::BattlePassTier::Make(
      1, 1, {{progression::BattlePassRewardType::Laser, 5}, {progression::BattlePassRewardType::NovaBeam, 2}}, {}));
  progression::BattlePassSystem::SetConfig(pass);
  run::SectorProgress::NoteCompletedIn(1, 1);
  ASSERT_TRUE(progression::BattlePassSystem::TryClaim(0, false));
  EXPECT_EQ(Data().Laser, 5);
  EXPECT_EQ(Data().NovaBeam, 2);
  drones::DroneMiningSave::DropCache();
  EXPECT_EQ(Data().Laser, 5);
  // Equipped drones reach the credit multiplier and the offline DPS.
  Own("drone_legendary_1", 50);
  DroneSystem::EquipAt("drone_legendary_1", 0);
  EXPECT_NEAR(DroneHooks::GetTotalCreditMultPercent(), 160.38, 1e-2);
  ASSERT_TRUE(progression::OfflineIncome::DronesDps);
  EXPECT_NEAR(progression::OfflineIncome::DronesDps(1000), 356.4, 1e-2);
  // A cloud restore drops the cached record: what the store holds now is read.
  Prefs().SetString(DroneSavedKeys::kMining, R"({"ReworkVersion":1,"Laser":9})");
  LocalSave::DropCaches();
  EXPECT_EQ(Data().Laser, 9);
  drones::RemoveDroneSeams(held);
  EXPECT_FALSE(progression::OfflineIncome::DronesDps);
  EXPECT_EQ(DroneHooks::GetTotalCreditMultPercent(), 0.0f);
  progression::BattlePassSystem::SetConfig(nullptr);
  progression::BattlePassSystem::DropCache();
}

}  // namespace
}  // namespace orv::test
