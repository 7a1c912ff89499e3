// The satellite screens on the engine's objects (no drawing): the panel's grid, slots and the
// slot-pick mode, the gem price turning pressable, the info popup of an owned and an unowned
// satellite, and the observatory popup's collection and offer card.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_observatory.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/satellites/views/satellites_panel.h"
#include "tests/game/satellites/satellite_fixture.h"
#include "tests/support/popup_shapes.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using namespace satellites;
using Sys = SatelliteSystem;
namespace kit = ui::kit;

class SatelliteViewsTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    // Lets "b" be bought without completing "first", so a test can own either satellite on its
    // own.
    data.Constellations[1].OpenedBy.clear();
    Apply();
    Unlock(1000);
    // Made after the scene reset above, because the canvas belongs to that scene.
    canvas = kit::MakeCanvas(kit::CanvasPreset::Popup);
  }
  // Undoes SetUp in reverse: tweens, scene and input go first, while the satellite state the views
  // read still exists.
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    SatelliteTest::TearDown();
  }
  // Creates a popup from its template under the current canvas and initialises it. The satellite
  // is assigned before Init so the popup can fill itself from it. The compile-time branch keeps
  // that assignment out of the popup types it does not apply to.
  template <class P>
  P* Open(const Template& templ, const SatelliteDefinition* satellite = nullptr) {
    GameObject* go = templ();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<P>();
    if constexpr (std::is_same_v<P, SatelliteInfoPopup>) p->Satellite = satellite;
    p->Init({});
    return p;
  }
  // A missing label reads as empty text, so the text checks fail cleanly instead of dereferencing
  // null.
  static std::string Text(const Ref<ui::Label>& l) { return l ? l->text() : std::string(); }
  ui::Canvas* canvas = nullptr;
};

TEST_F(SatelliteViewsTest, PanelPicksASlotForTheNextTappedCard) {
  // Slot 0 goes to the starter's satellite on its own, which leaves slot 1 free for the pick.
  Sys::Data().UnlockedSlots = 2;
  BuyAll("first");
  BuyAll("second");
  SatellitesPanel* panel = SatellitesPanel::Build(canvas->transform());
  panel->Show();
  // Card 0 is "a", already equipped by its keystone; card 1 is "b", owned but still new.
  ASSERT_EQ(panel->Cards().size(), 2u);
  EXPECT_TRUE(panel->Cards()[1].new_tag->activeSelf());
  EXPECT_TRUE(panel->Cards()[0].equipped_badge->activeSelf());
  // Tapping a slot enters pick mode: the overlay shows, and the next card tapped goes into this
  // slot.
  panel->OnSlotClicked(1);
  EXPECT_TRUE(panel->PickOverlay()->activeSelf());
  EXPECT_FALSE(panel->Cards()[0].button->interactable());  // already in orbit
  panel->OnCardClicked(1);
  EXPECT_FALSE(panel->PickOverlay()->activeSelf());
  EXPECT_EQ(Sys::GetEquippedId(1), "b");
  EXPECT_TRUE(panel->Cards()[1].equipped_badge->activeSelf());
  // Equipping through the panel also clears the new mark; the test never calls MarkSeen.
  EXPECT_FALSE(panel->Cards()[1].new_tag->activeSelf());
}

TEST_F(SatelliteViewsTest, TheSlotForSaleTurnsPressableWhenGemsArrive) {
  SatellitesPanel* panel = SatellitesPanel::Build(canvas->transform());
  panel->Show();
  const auto& slot = panel->Slots()[1];
  EXPECT_TRUE(slot.buy->activeSelf());
  // Only the next locked slot is offered for sale. Slot 2 shows no price until slot 1 has been
  // bought.
  EXPECT_FALSE(panel->Slots()[2].buy->activeSelf());
  EXPECT_FALSE(slot.button->interactable());
  PlayerData::AwardGems(500, "test");
  // The panel is not refreshed by hand here; it has to react to the gem change itself.
  EXPECT_TRUE(slot.button->interactable());
  // On a slot for sale the same tap buys it instead of starting a pick.
  panel->OnSlotClicked(1);
  EXPECT_EQ(Sys::UnlockedSlotCount(), 2);
  EXPECT_TRUE(panel->Slots()[1].empty->activeSelf());
  panel->Hide();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

// On every phone shape, landscape included, the satellite popups stay on screen with no text drawn
// under the readable size (a tall panel scaled to a landscape screen drew its stats at 19).
TEST_F(SatelliteViewsTest, PopupsAreReadableOnEveryShape) {
  const SkyConstellation* first = Cfg().GetConstellation("first");
  ASSERT_NE(first, nullptr);
  // Each case stores the canvas it is handed in the fixture's member, since Open attaches the
  // popup to that member. Without this, the popup would land on the canvas from SetUp and not on
  // the one being measured.
  const struct {
    const char* name;
    std::function<GameObject*(ui::Canvas*)> open;
  } cases[] = {
      {"constellation complete",
       [&](ui::Canvas* c) {
         canvas = c;
         auto* p = Open<ConstellationCompletePopup>(ConstellationCompletePopup::MakeTemplate(first));
         // The generic Open sets no constellation, so it is assigned afterwards and the popup
         // refreshed to show it.
         p->Constellation = first;
         p->Refresh();
         return p->gameObject();
       }},
      {"satellite info", [&](ui::Canvas* c) {
         canvas = c;
         return Open<SatelliteInfoPopup>(SatelliteInfoPopup::MakeTemplate(), Cfg().GetSatellite("a"))->gameObject();
       }},
      {"observatory", [&](ui::Canvas* c) {
         canvas = c;
         return Open<ObservatoryPopup>(ObservatoryPopup::MakeTemplate())->gameObject();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ExpectReadableOnEveryShape(c.open);
  }
}

TEST_F(SatelliteViewsTest, InfoPopupOfAnUnownedSatelliteShowsTheWayToIt) {
  auto* p = Open<SatelliteInfoPopup>(SatelliteInfoPopup::MakeTemplate(), Cfg().GetSatellite("b"));
  EXPECT_FALSE(p->EquipButton->gameObject()->activeSelf());
  EXPECT_TRUE(p->LockedRoot->activeSelf());
  // The panel's height depends on ownership: it has one size with the locked section and another
  // once the satellite can be equipped.
  EXPECT_FLOAT_EQ(p->Content->GetComponent<ui::RectTransform>()->sizeDelta().y, SatelliteInfoPopup::kLockedHeight);
  // The hint must name the constellation whose keystone grants this satellite.
  EXPECT_NE(Text(p->LockedText).find(Loc::ConstellationName("second")), std::string::npos);
  BuyAll("second");  // the popup follows the change
  EXPECT_TRUE(p->EquipButton->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(p->Content->GetComponent<ui::RectTransform>()->sizeDelta().y, SatelliteInfoPopup::kUnlockedHeight);
  EXPECT_EQ(Text(p->EquipButtonText), Loc::Get("Common.Equip"));
  EXPECT_NE(Text(p->StatsText).find("+33%"), std::string::npos);  // 30 % raised by the entry star's 10 %
  p->OnEquipClicked();
  EXPECT_TRUE(Sys::IsEquipped("b"));
}

TEST_F(SatelliteViewsTest, ObservatoryCollectsWholeUnitsAndOffersTheNextOffer) {
  const std::int64_t start = SatelliteObservatory::Now();
  // Now gives seconds and the fake clock takes milliseconds, hence the factor of 1000. The
  // observatory has been running since Unlock in SetUp, so this is 11 minutes of income, not yet
  // enough to collect.
  clock::SetFakeUnixMillis((start + 11 * 60) * 1000);
  auto* p = Open<ObservatoryPopup>(ObservatoryPopup::MakeTemplate());
  EXPECT_FALSE(p->CollectButton->interactable());
  clock::SetFakeUnixMillis((start + 25 * 60) * 1000);
  // Moving the clock notifies nobody, so the popup is told to read it again.
  p->Refresh();
  EXPECT_TRUE(p->CollectButton->interactable());
  const std::int64_t before = Sys::Currency();
  p->OnCollectClicked();
  // 25 minutes pay two whole units, and what remains is too little to keep the button enabled.
  EXPECT_EQ(Sys::Currency(), before + 2);
  EXPECT_FALSE(p->CollectButton->interactable());
  EXPECT_NE(Text(p->OfferMultiplierText).find("x2"), std::string::npos);
  EXPECT_FALSE(p->OfferGemsText->gameObject()->activeSelf());
  // Taking the smaller offer moves the card on to the larger one, which shows x3 and includes
  // gems. The popup follows without a Refresh, and with both offers owned the card disappears.
  ASSERT_TRUE(Sys::GrantOffer(false));
  EXPECT_NE(Text(p->OfferMultiplierText).find("x3"), std::string::npos);
  EXPECT_TRUE(p->OfferGemsText->gameObject()->activeSelf());
  ASSERT_TRUE(Sys::GrantOffer(true));
  EXPECT_FALSE(p->OfferCard->activeSelf());
}

}  // namespace
}  // namespace orv::test
