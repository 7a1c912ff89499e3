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
#include "engine/render/texture.h"
#include "game/supernova/exotic/views/exotic_button.h"
#include "game/supernova/exotic/views/exotic_ui.h"
#include "game/supernova/exotic/views/exotic_calendar_popup.h"
#include "game/supernova/exotic/views/exotic_evolution_popup.h"
#include "game/supernova/exotic/views/exotic_weapons_popup.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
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
  // Owned stars show exactly the green (a white glyph under the tint), missing ones the dim.
  const SpritePtr star = popup->StarImages[0]->sprite();
  ASSERT_EQ(star, exotic::ExoticUi::StarSprite()) << "the star drawn on its own texture, not the icon set's violet";
  const Texture2D* tex = dynamic_cast<const Texture2D*>(star->GetTexture().get());
  ASSERT_NE(tex, nullptr);
  Color32 brightest{0, 0, 0, 0};
  for (const Color32& p : tex->Pixels32())
    if (p.a > brightest.a) brightest = p;
  EXPECT_TRUE(brightest.r == brightest.g && brightest.g == brightest.b) << "the glyph itself carries no hue";
  EXPECT_EQ(popup->StarImages[1]->color(), exotic::ExoticUi::Green);
  EXPECT_EQ(popup->StarImages[2]->color(), exotic::ExoticUi::Dim);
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

// The lowest bottom edge of the shown parts under the panel, and the panel's own, in canvas units.
struct Foot {
  float parts = 1e9f, panel = 0;
};
Foot FootOf(const ExoticWeaponsPopup& popup) {
  Foot f;
  Vec3 c[4];
  popup.Panel->GetWorldCorners(c);
  f.panel = c[0].y;
  for (GameObject* part : {popup.SourceText->gameObject(), popup.PackRoot.get(), popup.ShardPacksRoot.get(),
                           popup.EvolveButton->gameObject()}) {
    if (!part->activeInHierarchy()) continue;
    ui::RectTransform::On(part)->GetWorldCorners(c);
    f.parts = std::min(f.parts, c[0].y);
  }
  return f;
}

// The panel ends under its last shown part whether the evolve button waits or not.
TEST_F(ExoticPopupsTest, ThePanelEndsUnderItsLastShownPart) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  // Each case adds to the one before.
  const struct {
    const char* name;
    std::int64_t shards;
    bool choose, packs_owned, evolve;
  } cases[] = {
      {"two stars, the pack on sale", 40000, false, false, false},
      {"an evolution to choose", 80000, false, false, true},
      {"chosen, both packs owned: the shard packs", 0, true, true, false},
  };
  const float pad = ui::kit::Theme::Current().spacing.l;
  for (const auto& c : cases) {
    PlayerData::AddExoticShards(weapon, c.shards, false);
    if (c.choose) {
      ASSERT_TRUE(ExoticSystem::ChooseEvolution(weapon, 0, 1, nullptr));
    }
    if (c.packs_owned) {
      ExoticSystem::GrantPack(false);
      ExoticSystem::GrantPack(true);
    }
    auto* popup = Build<ExoticWeaponsPopup>();
    popup->Init({});
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    ASSERT_EQ(popup->EvolveButton->gameObject()->activeSelf(), c.evolve) << c.name;
    const Foot f = FootOf(*popup);
    const float scale = popup->Panel->transform()->lossyScale().y;
    EXPECT_NEAR((f.parts - f.panel) / scale, pad, 1.5f) << c.name << ": no empty space at the foot";
  }
}

// A landscape screen lays the popup in two columns at full size instead of scaling the one
// column down: the preview, stars and evolve button on the left, the rest on the right, every part
// inside the panel, the columns apart, and the panel ending under the taller one. Portrait shapes
// keep the one column.
TEST_F(ExoticPopupsTest, LandscapeStandsInTwoColumnsAtFullSize) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  // Each case adds to the one before.
  const struct {
    const char* name;
    std::int64_t shards;
    bool choose, packs_owned;
  } cases[] = {
      {"two stars, the pack on sale", 40000, false, false},
      {"an evolution to choose", 80000, false, false},
      {"chosen, both packs owned: the shard packs", 0, true, true},
  };
  const float pad = ui::kit::Theme::Current().spacing.l;
  auto box = [](GameObject* g) { return test_support::WorldBox(g); };
  for (const auto& c : cases) {
    PlayerData::AddExoticShards(weapon, c.shards, false);
    if (c.choose) {
      ASSERT_TRUE(ExoticSystem::ChooseEvolution(weapon, 0, 1, nullptr));
    }
    if (c.packs_owned) {
      ExoticSystem::GrantPack(false);
      ExoticSystem::GrantPack(true);
    }
    for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
      const std::string at = std::string(c.name) + " at " + test_support::Name(shape);
      auto* popup = Build<ExoticWeaponsPopup>(shape);
      popup->Init({});
      FixedStepDriver{1.0 / 30.0}.RunFrames(2);
      const bool landscape = shape.width > shape.height;
      EXPECT_EQ(popup->Wide(), landscape) << at;
      if (!landscape) continue;
      EXPECT_NEAR(popup->transform()->localScale().x, 1, 0.001) << at << ": not scaled down";
      GameObject* panel = popup->Panel->gameObject();
      std::vector<GameObject*> left = {panel->transform()->Find("PreviewFrame")->gameObject(),
                                       panel->transform()->Find("Stars")->gameObject(), popup->EvolveButton->gameObject()};
      std::vector<GameObject*> right = {popup->DescriptionText->gameObject(), popup->DamageText->gameObject(),
                                        popup->ProgressFill->transform()->parent()->gameObject(),
                                        popup->SourceText->gameObject(), popup->PackRoot.get(), popup->ShardPacksRoot.get()};
      const Rect p = box(panel);
      float lowest = 1e9f;
      for (auto* column : {&left, &right})
        for (GameObject* g : *column) {
          if (!g->activeInHierarchy()) continue;
          EXPECT_TRUE(test_support::Inside(box(g), p)) << g->name() << ", " << at;
          lowest = std::min(lowest, box(g).yMin());
        }
      for (GameObject* l : left)
        for (GameObject* r : right)
          if (l->activeInHierarchy() && r->activeInHierarchy()) {
            EXPECT_TRUE(test_support::Apart(box(l), box(r))) << l->name() << " and " << r->name() << ", " << at;
          }
      EXPECT_LE(lowest - p.yMin(), pad + 1.5f) << at << ": no empty space at the foot";
    }
  }
}

class RecordingToast final : public gameui::MilestoneToastSink {
 public:
  void Show(const std::string& message, bool) override { shown.push_back(message); }
  std::vector<std::string> shown;
};

// The HUD button toasts the first star as the weapon's unlock and every later one as a star,
// one toast per star even when shards bring several at once; without a HUD it stays silent.
TEST_F(ExoticPopupsTest, TheHudButtonToastsEveryNewStar) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  test_support::ResetHeadlessUiScene(720, 1280);
  ui::fonts::EnsureSystemFonts();
  canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  GameObject* button = exotic::ExoticButtonUI::Build();
  button->transform()->SetParent(canvas->transform(), false);
  ExoticSystem::AddShards(weapon, 6999, false);
  EXPECT_EQ(ExoticSystem::Stars(weapon), 0);

  RecordingToast toast;
  auto* hud = GameObject::Create("Hud")->AddComponent<gameui::GameplayUI>();
  hud->MilestoneToast = &toast;
  ExoticSystem::AddShards(weapon, 1, false);
  ASSERT_EQ(toast.shown.size(), 1u);
  EXPECT_EQ(toast.shown[0], Loc::Get("Messages.ExoticUnlocked", Loc::WeaponName(weapon)));
  ExoticSystem::AddShards(weapon, 120000, false);
  const std::int32_t stars = ExoticSystem::Stars(weapon);
  ASSERT_GE(stars, 3);
  ASSERT_EQ(toast.shown.size(), static_cast<std::size_t>(stars));
  for (std::int32_t s = 2; s <= stars; ++s)
    EXPECT_EQ(toast.shown[static_cast<std::size_t>(s - 1)], Loc::Get("Messages.ExoticStar", Loc::WeaponName(weapon), s));

  hud->MilestoneToast = nullptr;
  Destroy(hud->gameObject());
  FixedStepDriver{}.RunFrames(1);
  ASSERT_EQ(gameui::GameplayUI::Instance, nullptr);
  ExoticSystem::AddShards(weapon, 10000000, false);  // the HUD is gone: no toast, no crash
  EXPECT_EQ(toast.shown.size(), static_cast<std::size_t>(stars));
}

// Opened with an evolution open, the popup offers it by itself 0.35 s later, never under another
// popup (the calendar's close offers it again); after the choice the next open tier follows.
TEST_F(ExoticPopupsTest, TheWeaponsPopupOffersAnOpenEvolutionByItself) {
  const AttackKind weapon = ExoticSystem::CurrentWeapon();
  test_support::ResetHeadlessUiScene(720, 1280);
  ui::fonts::EnsureSystemFonts();
  auto* popups = gameui::GamePopupController::Create();
  *popups->Field("ExoticWeaponsPopup") = ExoticWeaponsPopup::MakeTemplate();
  *popups->Field("ExoticEvolutionPopup") = ExoticEvolutionPopup::MakeTemplate();
  PlayerData::AddExoticShards(weapon, 10000000, false);  // every star: both tiers open
  ASSERT_EQ(ExoticSystem::PendingEvolutionTier(weapon), 0);
  popups->Open(ExoticWeaponsPopup::Kind, nullptr, false);
  FixedStepDriver driver{1.0 / 60.0};
  driver.RunFrames(1);
  auto* weapons = dynamic_cast<ExoticWeaponsPopup*>(popups->ActivePopup());
  ASSERT_NE(weapons, nullptr);
  *popups->Field("ExoticCalendarPopup") = ExoticCalendarPopup::MakeTemplate();
  weapons->CalendarButton->Press();
  driver.RunSeconds(1);
  auto* calendar = dynamic_cast<ExoticCalendarPopup*>(popups->ActivePopup());
  ASSERT_NE(calendar, nullptr) << "the calendar over the weapons popup holds the offer back";
  calendar->CloseButton->Press();
  driver.RunFrames(1);
  driver.RunSeconds(0.25);
  EXPECT_EQ(popups->ActivePopup(), weapons) << "offered again once the calendar closed, not before its moment";
  ASSERT_TRUE(driver.RunUntil([&] { return dynamic_cast<ExoticEvolutionPopup*>(popups->ActivePopup()) != nullptr; }, 30));
  auto* first = static_cast<ExoticEvolutionPopup*>(popups->ActivePopup());
  EXPECT_EQ(first->Tier, 0);
  first->Select(1);
  ASSERT_TRUE(first->Confirm());
  ASSERT_TRUE(driver.RunUntil([&] {
    auto* e = dynamic_cast<ExoticEvolutionPopup*>(popups->ActivePopup());
    return e && e->Tier == 1;
  }, 120)) << "the second tier follows the first choice";
  auto* second = static_cast<ExoticEvolutionPopup*>(popups->ActivePopup());
  second->Select(2);
  ASSERT_TRUE(second->Confirm());
  driver.RunSeconds(1);
  EXPECT_EQ(popups->ActivePopup(), weapons) << "nothing left to choose";
  EXPECT_EQ(ExoticSystem::Evolution(weapon, 0), 1);
  EXPECT_EQ(ExoticSystem::Evolution(weapon, 1), 2);
  EXPECT_FALSE(weapons->EvolveButton->gameObject()->activeSelf());
}

}  // namespace
}  // namespace orv::test
