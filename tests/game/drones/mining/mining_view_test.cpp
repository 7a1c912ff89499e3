// The drone-mining screen and the astronomy view on the engine's objects, headless (no drawing):
// opening and closing the world, the tool buttons' ad state, milestones paid once and held off the
// counter until they land, the milestone badge's clips (and their timing model), the auto-mine
// button's lock, floating omnium amounts, the press highlight, the visit's report, and
// the astronomy view buying a star and moving its selection.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/core.h"
#include "engine/platform/clock.h"
#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/drones/mining/views/milestone_badge_motion.h"
#include "game/drones/mining/views/mining_popups.h"
#include "game/drones/views/drones_page.h"
#include "game/mining/ship_content.h"
#include "game/satellites/satellite_observatory.h"
#include "game/satellites/views/astronomy_view.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/drones/mining/mining_fixture.h"
#include "tests/game/drones/recorded_analytics.h"
#include "tests/game/satellites/satellite_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

namespace kit = ui::kit;
using drones::DroneMiningToolType;

// Drives the mining screen, its popups and the astronomy view as a player would, through button
// handlers, taps and emitted events, and then reads back labels, object states and the saved
// player data. A test mostly writes the save and the mining config first, because opening a view
// acts on them at once, and then opens the view and steps the engine in frames of 1/60 s to let
// claims, tweens and popups run. Loops that wait for an animation have a frame limit, so a stuck
// one fails the test and does not hang it. Selection, hooks, registry and clock are static state
// shared between tests, so whoever sets them has to put them back.
class MiningViewTest : public MiningTest {
 protected:
  // The scene is reset before the camera and canvas are made, since both belong to the new scene.
  // The language is fixed because many tests compare English text.
  void SetUp() override {
    MiningTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    main_camera = kit::MakeMainCamera();
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    Data().Seed = 12345;
    Data().Laser = 30;
    // The last regeneration is stamped with the present second, so no waiting time has built up
    // and the laser stays at the 30 set above.
    Data().LastLaserRegenTime = static_cast<std::int32_t>(ServerClock::UnixSeconds());
  }
  // Undoes SetUp backwards: running tweens go before the engine objects they move, and the base
  // fixture goes last.
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
    MiningTest::TearDown();
  }
  // Each call builds another view under the shared canvas and leaves it closed, so a test can
  // still change the save before Open.
  drones::DroneMiningView* View() { return drones::DroneMiningView::Build(canvas->transform()); }

  Camera* main_camera = nullptr;
  ui::Canvas* canvas = nullptr;
};

TEST_F(MiningViewTest, OpeningBuildsTheWorldAndClosingSavesAndRemovesIt) {
  drones::DroneMiningView* view = View();
  view->Open();
  // Opening twice, and closing twice further down, must do no more than doing it once.
  view->Open();
  ASSERT_TRUE(view->IsOpen());
  drones::DroneMiningController* c = view->Controller();
  ASSERT_TRUE(c);
  const int layer = RenderLayers::NameToLayer(drones::DroneMiningWorld::kLayerName);
  ASSERT_GE(layer, 0);
  EXPECT_EQ(main_camera->cullingMask & RenderLayers::Bit(layer), 0u);  // the run's camera is kept off the world
  EXPECT_EQ(view->OreCounters().size(), 8u);
  EXPECT_EQ(view->DepthText()->text(), "Depth " + std::to_string(c->GetCurrentDepth()));
  // The record starts empty and the x cell below gives the world a mined cell, so whatever is
  // found at the end was written by Close.
  Data().MinedPositions.clear();
  c->Grid().LoadLayout(c->GetCurrentDepth(), {"x........"});
  view->Close();
  view->Close();
  EXPECT_FALSE(view->IsOpen());
  EXPECT_FALSE(view->Controller());
  EXPECT_NE(main_camera->cullingMask & RenderLayers::Bit(layer), 0u);
  // The world's mined cells reached the flushed record.
  drones::DroneMiningSave::DropCache();
  // The cache is dropped by now, so this reads what was really stored and not a copy left in
  // memory.
  EXPECT_FALSE(Data().MinedPositions.empty());
}

TEST_F(MiningViewTest, AToolWithoutChargesShowsItsRefillsLeft) {
  Data().NovaBeam = 0;
  Data().NovaBeamAdDailyCount = 6;
  // Stamped now, so the six refills count as used today and opening the screen does not start a
  // new day.
  Data().LastAdResetTime = static_cast<std::int32_t>(ServerClock::UnixSeconds());
  Data().DrillMissile = 0;
  drones::DroneMiningView* view = View();
  view->Open();
  for (const auto& tb : view->ToolButtons()) {
    // The laser has its 30 charges from SetUp, while the other tools were emptied above and must
    // show their ad side.
    const bool empty = tb.tool != DroneMiningToolType::Laser;
    EXPECT_EQ(tb.ad_parent->activeSelf(), empty);
    EXPECT_EQ(tb.default_parent->activeSelf(), !empty);
    if (tb.tool == DroneMiningToolType::NovaBeam) {
      EXPECT_EQ(tb.ad_count->text(), "");  // no refill left today
      EXPECT_EQ(tb.daily_limit->text(), kit::SpriteTag(kIconPlay) + " 0/6");  // the ad glyph, then none left of 6
    }
    if (tb.tool == DroneMiningToolType::DrillMissile) {
      EXPECT_EQ(tb.ad_count->text(), "x1");
    }
    if (tb.tool == DroneMiningToolType::Laser) {
      EXPECT_EQ(tb.count->text(), "30/30");
    }
  }
  // Pressing the tool without refills does nothing.
  view->OnToolButton(DroneMiningToolType::NovaBeam);
  // Neither a charge nor a seventh refill may be booked once the daily limit of 6 is reached.
  EXPECT_EQ(Data().NovaBeam, 0);
  EXPECT_EQ(Data().NovaBeamAdDailyCount, 6);
}

TEST_F(MiningViewTest, MilestonesArePaidOnceWhenTheScreenOpens) {
  Data().CurrentDepth = 2;
  // Level 1 is already claimed, so at depth 2 the levels 2 and 3 are still owed.
  Data().MilestoneClaimedLevel = 1;
  mining->DepthTiers = {{0, 1}};  // every row a level: depth 2 is level 3
  drones::DroneMiningView* view = View();
  const int before = Data().GetOreCount(drones::SpaceOreType::Omnium);
  view->Open();
  // Levels 2 and 3 (and any the world deepened to on opening) are paid at once, and only once.
  const int paid = Data().GetOreCount(drones::SpaceOreType::Omnium) - before;
  // A lower bound and not an exact sum, because opening may deepen the world and add further
  // levels to the payment.
  EXPECT_GE(paid, 20);
  view->Close();
  const int after_first = Data().GetOreCount(drones::SpaceOreType::Omnium);
  view->Open();
  view->Close();
  // Nothing is owed at the second opening, so the count must match the one read after the first
  // visit.
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Omnium), after_first);
}

TEST_F(MiningViewTest, TheSelectedToolKeepsItsLookThroughTheButtonsThemedColours) {
  drones::DroneMiningView* view = View();
  view->Open();
  view->OnToolButton(DroneMiningToolType::DrillMissile);
  // Gives null for a tool that has no button, which the assertion below catches before the colours
  // are read.
  auto background = [&](DroneMiningToolType tool) {
    for (const auto& tb : view->ToolButtons())
      if (tb.tool == tool) return tb.background.get();
    return static_cast<ui::Image*>(nullptr);
  };
  ui::Image* drill = background(DroneMiningToolType::DrillMissile);
  ui::Image* laser = background(DroneMiningToolType::Laser);
  ASSERT_TRUE(drill && laser);
  // Both colours are noted before any state change, as the values that must come back.
  const Color selected = drill->color(), other = laser->color();
  EXPECT_NE(selected.r, other.r);
  // The themed colours are re-applied when a control's state changes: the selection stays.
  for (const auto& tb : view->ToolButtons()) tb.button->SetInteractable(false, true);
  // Two frames for the disabled look to be applied before the buttons are enabled again.
  for (int i = 0; i < 2; ++i) Engine::Tick(1.0f / 60.0f);
  for (const auto& tb : view->ToolButtons()) tb.button->SetInteractable(true, true);
  for (int i = 0; i < 2; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_EQ(drill->color().r, selected.r);
  EXPECT_EQ(laser->color().r, other.r);
}

TEST_F(MiningViewTest, MilestoneOmniumShowsOnTheCounterOnlyAsItLands) {
  Data().CurrentDepth = 2;
  Data().MilestoneClaimedLevel = 1;
  mining->DepthTiers = {{0, 1}};
  drones::DroneMiningView* view = View();
  view->Open();
  const int stored = Data().GetOreCount(drones::SpaceOreType::Omnium);
  // Omnium is stored as soon as the claim starts; the held part is what the counter leaves out
  // until the icons land.
  ASSERT_GT(view->OmniumHeld(), 0);
  EXPECT_EQ(stored, view->OmniumHeld());  // the whole count was paid by this claim
  // Omnium is the last counter. It shows stored minus held, and the two are equal here, so it
  // reads 0 although the save already has the full amount.
  EXPECT_EQ(view->OreCounters().back().text->text(), "0");
  // The beat, then the icons fly and land; the counter ends at the stored count.
  for (int i = 0; i < 600 && view->ClaimingMilestone(); ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_FALSE(view->ClaimingMilestone());
  // As icons land the held part runs down to 0, so the counter meets the stored count without the
  // save changing again.
  EXPECT_EQ(view->OmniumHeld(), 0);
  EXPECT_EQ(view->OreCounters().back().text->text(), std::to_string(stored));
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Omnium), stored);

  // Closing during the beat ends the claim; the omnium stays paid and nothing is held.
  view->Close();
  // Setting the claimed level back makes the next opening pay again, which gives a claim to
  // interrupt.
  Data().MilestoneClaimedLevel = 1;  // pending again
  view->Open();
  ASSERT_TRUE(view->ClaimingMilestone());
  const int paid_again = Data().GetOreCount(drones::SpaceOreType::Omnium);
  view->Close();
  EXPECT_FALSE(view->ClaimingMilestone());
  EXPECT_EQ(view->OmniumHeld(), 0);
  // A second of frames after closing shows that no leftover step of the claim pays or takes
  // anything.
  for (int i = 0; i < 60; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Omnium), paid_again);
}

// ScaleAt is a plain function of clip and time, so the curves can be checked without a scene or
// frames.
TEST(MilestoneBadgeMotionTest, EachClipRunsFromItsStartToItsEndOnItsOwnTiming) {
  using Clip = drones::MilestoneBadgeMotion::Clip;
  const drones::MilestoneBadgeMotion m;
  struct Case {
    Clip clip;
    // Seconds since the clip began, and the scale expected then. A time before the start holds the
    // starting scale and one past the end holds the final scale.
    float at, scale;
  };
  // The punch is a fading sine of three swings with strength 0.25. At 1/12 of its length the sine
  // is at 1 and 11/12 of the strength is left, giving about 1.229. At 1/4 the sine is at -1, 3/4
  // is left and the elasticity 0.6 weakens the backward swing, giving 1 - 0.1125 = 0.8875.
  const Case cases[] = {
      {Clip::Reached, -0.1f, 1.0f},
      {Clip::Reached, 0.35f / 12, 1.0f + 0.25f * (11.0f / 12)},  // the first swing's crest
      {Clip::Reached, 0.35f / 4, 1.0f - 0.25f * 0.6f * 0.75f},   // the swing back, damped by the elasticity
      {Clip::Reached, 0.35f, 1.0f},
      {Clip::Reached, 2.0f, 1.0f},
      {Clip::Collected, 0.0f, 1.0f},
      {Clip::Collected, 0.1f, 1.0876975f},  // back-in swells before it shrinks
      {Clip::Collected, 0.2f, 0.0f},
      {Clip::Collected, 1.0f, 0.0f},
      {Clip::Appear, -1.0f, 0.6f},
      {Clip::Appear, 0.15f, 0.6f + 0.4f * 1.0876975f},  // back-out overshoots 1
      {Clip::Appear, 0.3f, 1.0f},
      {Clip::Appear, 5.0f, 1.0f},
  };
  // The two back easings mirror each other. Halfway, back-in is at 2.70158 / 8 - 1.70158 / 4 =
  // -0.0877, so the shrinking badge stands at 1.0877; back-out is at 1.0877 there, and 0.6 + 0.4 *
  // 1.0877 gives 1.035.
  for (const Case& c : cases)
    EXPECT_NEAR(m.ScaleAt(c.clip, c.at), c.scale, 1e-4f) << static_cast<int>(c.clip) << " at " << c.at;
  EXPECT_FLOAT_EQ(m.Duration(Clip::Reached), 0.35f);
  EXPECT_FLOAT_EQ(m.Duration(Clip::Collected), 0.2f);
  EXPECT_FLOAT_EQ(m.Duration(Clip::Appear), 0.3f);

  // Authored lengths of 0 or below end the clip at once.
  drones::MilestoneBadgeMotion instant;
  instant.ReachedDuration = 0;
  instant.AppearDuration = -1;
  // A negative length counts as 0.
  EXPECT_FLOAT_EQ(instant.Duration(Clip::Appear), 0.0f);
  // At time 0 a clip without length already gives its end value, so no division by the length may
  // reach the result.
  EXPECT_FLOAT_EQ(instant.ScaleAt(Clip::Reached, 0), 1.0f);
  EXPECT_FLOAT_EQ(instant.ScaleAt(Clip::Appear, 0), 1.0f);
}

TEST_F(MiningViewTest, TheMilestoneBadgePunchesShrinksAsItsOmniumFliesAndGrowsBackWithTheNextReward) {
  Data().CurrentDepth = 2;
  Data().MilestoneClaimedLevel = 1;
  mining->DepthTiers = {{0, 1}};
  drones::DroneMiningView* view = View();
  view->Open();
  drones::MineMilestoneUI* badge = view->Milestone();
  ASSERT_TRUE(badge);
  ASSERT_TRUE(view->ClaimingMilestone());
  // While the claim runs the badge shows the sum being paid; the level and its reward come back
  // afterwards.
  EXPECT_EQ(view->MilestoneText()->text(), "+" + std::to_string(view->OmniumHeld()));
  // The starting values lie outside the range expected of the badge, so the first frame replaces
  // both.
  float peak = 0, least = 2;
  for (int i = 0; i < 600 && view->ClaimingMilestone(); ++i) {
    Engine::Tick(1.0f / 60.0f);
    peak = std::max(peak, badge->ContentScale());
    least = std::min(least, badge->ContentScale());
  }
  ASSERT_FALSE(view->ClaimingMilestone());
  EXPECT_GT(peak, 1.1f);    // the reached punch
  EXPECT_LT(least, 0.05f);  // collected: gone while the icons fly
  // Then the next level's reward grows in from below its size and settles at 1.
  const int next = Data().MineLevel + 1;
  EXPECT_EQ(view->MilestoneText()->text(),
            Loc::Get("Common.LevelDot", next) + "  +" + std::to_string(drones::MineMilestones::RewardFor(next)));
  // The claim ends as the new reward starts to grow, so the badge is still on its way up from 0.6.
  EXPECT_LT(badge->ContentScale(), 1.0f);
  // 30 frames are half a second, longer than the 0.3 s the badge takes to appear.
  for (int i = 0; i < 30; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(badge->ContentScale(), 1.0f);

  // A badge switched off mid-clip is left at its full size.
  badge->PlayCollected();
  // 10 frames are about 0.167 s of the clip's 0.2 s, which puts the scale near 0.62.
  for (int i = 0; i < 10; ++i) Engine::Tick(1.0f / 60.0f);  // past its swell, shrinking
  EXPECT_LT(badge->ContentScale(), 1.0f);
  badge->gameObject()->SetActive(false);
  EXPECT_FLOAT_EQ(badge->ContentScale(), 1.0f);
  // The dropped clip must not go on shrinking the badge in later frames.
  for (int i = 0; i < 30; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(badge->ContentScale(), 1.0f);
}

TEST_F(MiningViewTest, OmniumAmountsRiseFadeAndReuseTheirLabels) {
  drones::DroneMiningView* view = View();
  view->Open();
  // A cell four rows below the current depth, so the amount starts at a place inside the visible
  // window.
  const Vec3 at = view->Controller()->Grid().GridToWorldPosition({4, view->Controller()->GetCurrentDepth() + 4});
  // The event is emitted by hand, so the label can be tested without shooting a block.
  drones::DroneMiningEvents::OmniumMined().Emit(at, 3);
  ASSERT_EQ(view->FloatingAmounts().size(), 1u);
  ui::Label* label = view->FloatingAmounts()[0].label.get();
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->text(), "+3");
  const float y0 = label->rectTransform()->anchoredPosition().y;
  for (int i = 0; i < 30; ++i) Engine::Tick(1.0f / 60.0f);  // half its life
  EXPECT_GT(label->rectTransform()->anchoredPosition().y, y0 + 10);
  EXPECT_LT(label->color().a, 1.0f);
  // With these frames the label has lived its full second. It is switched off but stays in the
  // list for the next amount.
  for (int i = 0; i < 30; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_FALSE(label->gameObject()->activeSelf());
  // A finished label is reused; two at once take two.
  drones::DroneMiningEvents::OmniumMined().Emit(at, 1);
  // The first label is still rising from the amount before, so this one needs a second label.
  drones::DroneMiningEvents::OmniumMined().Emit(at, 2);
  EXPECT_EQ(view->FloatingAmounts().size(), 2u);
  EXPECT_EQ(view->FloatingAmounts()[0].label.get(), label);
  view->Close();
  // Both amounts were still in flight when the view closed, and neither label may stay on the
  // screen.
  for (const auto& f : view->FloatingAmounts()) EXPECT_FALSE(f.label->gameObject()->activeSelf());
}

TEST_F(MiningViewTest, APressHighlightsTheBlockUnderItUntilTheRelease) {
  drones::DroneMiningView* view = View();
  view->Open();
  drones::DroneMiningWorld* world = view->World();
  drones::DroneMiningController* c = view->Controller();
  // Puts a block in the first cell and leaves the next one empty, for the two presses below.
  c->Grid().LoadLayout(c->GetCurrentDepth(), {"b........"});
  // The top-left cell of the window sits at u, v just inside the picture's top-left corner.
  const float rows = static_cast<float>(c->Config()->VisibleRows), cols = static_cast<float>(c->Config()->GridWidth);
  // The column count cancels out, leaving 0.5 / rows: a cell spans 1 / rows of the picture both
  // across and up. v grows upwards, so the middle of the top row is half a cell below 1.
  const Vec2 block_uv{0.5f / cols * (cols / rows), 1.0f - 0.5f / rows};
  ASSERT_EQ(world->CellAtViewport(block_uv), (drones::MiningCell{0, c->GetCurrentDepth()}));
  view->PressPicture(block_uv);
  EXPECT_TRUE(world->PressShown());
  view->ReleasePicture();
  EXPECT_FALSE(world->PressShown());
  // Adding 1 / rows to u moves the press exactly one cell to the right.
  view->PressPicture({block_uv.x + 1.0f / rows, block_uv.y});  // an empty cell
  EXPECT_FALSE(world->PressShown());
}

TEST_F(MiningViewTest, TheMiningShipWearsTheEquippedHullsRarityColour) {
  // A registry that knows a single legendary hull and returns null for any other id.
  struct Registry final : InventoryItemRegistry {
    InventoryItemDefinition hull{"hull_x", ItemRarity::Legendary};
    const InventoryItemDefinition* Get(std::string_view id) const override { return id == hull.Id ? &hull : nullptr; }
  } registry;
  const Color legendary{1.0f, 0.6f, 0.1f, 1};
  // The colour comes through a hook, so the test can tell the legendary tint from the white used
  // for everything else.
  run::ShipConfig::GameRarityColor = [legendary](std::int32_t r) {
    return r == static_cast<std::int32_t>(ItemRarity::Legendary) ? legendary : Color::white();
  };
  // The tint needs both an equipped hull and a registry to look it up in; if either is missing the
  // ship stays white.
  struct Case { bool equipped, registry; Color tint; } cases[] = {
      {false, true, Color::white()}, {true, false, Color::white()}, {true, true, legendary}};
  for (const Case& k : cases) {
    InventoryItemRegistry::Instance = k.registry ? &registry : nullptr;
    PlayerData::AddInventoryItem(InventoryItemModel{"inst_hull", "hull_x", 1, 0});
    PlayerData::SetEquippedItem(InventoryItemType::Hull, k.equipped ? "inst_hull" : "", "manual");
    // Built and opened after the registry and the equipped item are set, so each case gets a ship
    // coloured from its own state.
    drones::DroneMiningView* view = View();
    view->Open();
    const Color c = view->World()->Hull()->color;
    EXPECT_TRUE(c.r == k.tint.r && c.g == k.tint.g && c.b == k.tint.b) << k.equipped << k.registry;
    view->Close();
  }
  // The pointer leads to a local object, so it has to be cleared before the test returns. The
  // colour hook below is static too and would carry over into other tests.
  InventoryItemRegistry::Instance = nullptr;
  run::ShipConfig::GameRarityColor = nullptr;
}

TEST_F(MiningViewTest, ClosingReportsTheVisit) {
  // Has to exist before Close, which sends the session event it records.
  RecordedAnalytics recorded;
  Data().NovaBeam = 0;
  // With ads removed the beam is refilled at once, and the report still counts it under
  // ad_refills.
  PlayerData::GrantNoAds();
  drones::DroneMiningView* view = View();
  view->Open();
  const int depth = view->Controller()->GetCurrentDepth();
  view->OnToolButton(DroneMiningToolType::NovaBeam);  // a refill without an ad
  drones::DroneMiningEvents::OreMined().Emit(drones::SpaceOreType::Basalt, 4);
  drones::DroneMiningEvents::OreMined().Emit(drones::SpaceOreType::Omnium, 9);  // not ore gained
  view->Close();
  const auto sessions = recorded.Events("drone_mining_session");
  ASSERT_EQ(sessions.size(), 1u);
  // A copy, because reading by operator[] needs a map that may be changed.
  auto p = sessions[0];
  EXPECT_EQ(p["ore_gained"], analytics::ParamValue(std::int64_t{4}));
  EXPECT_EQ(p["ad_refills"], analytics::ParamValue(std::int64_t{1}));
  EXPECT_EQ(p["depth_before"], analytics::ParamValue(std::int64_t{depth}));
  EXPECT_EQ(p["depth_after"], analytics::ParamValue(std::int64_t{depth}));
  EXPECT_EQ(p["duration_sec"], analytics::ParamValue(std::int64_t{0}));
  // The values of these are not fixed by the test, so just their presence is checked. count is
  // used because operator[] would insert a missing name.
  for (const char* name : {"laser_used", "missile_used", "nova_used", "mine_level_after", "auto_mine_used",
                           "auto_mine_lasers", "omnium_blocks", "omnium_gained"})
    EXPECT_EQ(p.count(name), 1u) << name;
}

TEST_F(MiningViewTest, TheDronesPageOpensTheShaftAndClosesItWhenHidden) {
  GameObject* go = drones::DronesPage::Build();
  go->transform()->SetParent(canvas->transform(), false);
  auto* page = go->GetComponent<drones::DronesPage>();
  page->Init(nullptr);
  page->OnPageShown();
  ASSERT_TRUE(page->MiningButton && page->MiningView);
  // Goes through the button's own signal, so the page's connection to the view is tested as well.
  page->MiningButton->onClick.Emit();
  EXPECT_TRUE(page->MiningView->IsOpen());
  // The view just asks to go back; the page has to answer by closing it.
  page->MiningView->BackRequested.Emit();
  EXPECT_FALSE(page->MiningView->IsOpen());
  // Opened again, so that hiding the page has an open shaft to close.
  page->MiningButton->onClick.Emit();
  page->OnPageHidden();
  EXPECT_FALSE(page->MiningView->IsOpen());
}

TEST_F(MiningViewTest, TheRarityPopupShowsEachOresChance) {
  // A chance is the ore's weight over the sum of its band: 1 of 7 + 1 is 12.5, and an ore without
  // an entry gets 0.0. Level 0 lies below the first band and uses that band's weights.
  mining->RarityLevels = {{1, {{drones::SpaceOreType::Regolith, 7}, {drones::SpaceOreType::Basalt, 1}}},
                          {4, {{drones::SpaceOreType::Basalt, -3}, {drones::SpaceOreType::Ferrite, 2}}}};
  struct Case { int level; drones::SpaceOreType ore; const char* text; } cases[] = {
      {1, drones::SpaceOreType::Basalt, "%12.5"},
      {1, drones::SpaceOreType::Lumite, "%0.0"},
      {0, drones::SpaceOreType::Basalt, "%12.5"},
      {4, drones::SpaceOreType::Ferrite, "%100.0"},  // a negative weight counts 0
  };
  // RateText puts the percent sign in front of the number; the popup test below expects it behind.
  for (auto [level, ore, text] : cases) EXPECT_EQ(drones::MiningRarityPopup::RateText(level, ore), text) << level;
}

// The popup writes "12.5%" and sets the mine level beside the next level that changes the chances:
// the levels of one band would show the same two columns.
TEST_F(MiningViewTest, TheRarityPopupComparesWithTheNextBandInEnglishPercent) {
  // The first band holds for levels 1 to 4 and the second from 5 on. Carbonite goes from 1 of 8,
  // 12.5%, to 1 of 2, 50.0%.
  mining->RarityLevels = {{1, {{drones::SpaceOreType::Basalt, 7}, {drones::SpaceOreType::Carbonite, 1}}},
                          {5, {{drones::SpaceOreType::Basalt, 1}, {drones::SpaceOreType::Carbonite, 1}}}};
  gameui::GamePopupController::Create();
  // Levels 1, 3 and 4 all compare with level 5, where the chances next change. From level 5 on no
  // further band follows, so the header reads Max and the next column a dash.
  struct Case {
    int level;
    const char* next_header;
    const char* carbonite_now;
    const char* carbonite_next;
  } cases[] = {
      {1, "Level 5", "12.5%", "50.0%"},
      {3, "Level 5", "12.5%", "50.0%"},
      {4, "Level 5", "12.5%", "50.0%"},
      {5, "Max", "50.0%", "-"},
      {9, "Max", "50.0%", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Data().MineLevel = c.level;
    // MakeTemplate returns a factory, and the second pair of brackets runs it to build the popup's
    // object.
    GameObject* go = drones::MiningRarityPopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* popup = go->GetComponent<drones::MiningRarityPopup>();
    popup->Init({});
    EXPECT_EQ(popup->CurrentLvlText->text(), Loc::Level(c.level));
    EXPECT_EQ(popup->NextLvlText->text(), c.next_header);
    // Ore values start at 1 and the text lists at 0.
    const std::size_t carbonite = static_cast<std::size_t>(drones::SpaceOreType::Carbonite) - 1;
    EXPECT_EQ(popup->OreCurrentRateTexts[carbonite]->text(), c.carbonite_now);
    EXPECT_EQ(popup->OreNextRateTexts[carbonite]->text(), c.carbonite_next);
    // Removed before the next case, so popups do not pile up under the canvas.
    Destroy(go);
  }
}

TEST_F(MiningViewTest, TheAutoMinePopupKeepsTheOreChoiceAndStartsWithIt) {
  gameui::GamePopupController::Create();
  // No mask is negative, so -1 means that the start callback has not run yet.
  std::int32_t started = -1;
  GameObject* go = drones::AutoMinePopup::MakeTemplate([&](std::int32_t mask) { started = mask; })();
  go->transform()->SetParent(canvas->transform(), false);
  auto* popup = go->GetComponent<drones::AutoMinePopup>();
  popup->Init({});
  EXPECT_EQ(popup->OffMask(), 0);  // a fresh save: every ore on
  popup->Toggle(drones::SpaceOreType::Ferrite);
  popup->Toggle(drones::SpaceOreType::Basalt);
  popup->Toggle(drones::SpaceOreType::Basalt);
  // Ferrite was switched once and is off; Basalt was switched twice and is on again, so just bit 3
  // is left.
  EXPECT_EQ(popup->OffMask(), 1 << 3);
  drones::DroneMiningSave::DropCache();
  // The cache was dropped first, so this shows that toggling alone stores the choice.
  EXPECT_EQ(Data().AutoMineOffMask, 1 << 3);  // kept without starting
  popup->OnStartPressed();
  // The callback may come some frames after the press, so the loop waits for it, for at most a
  // second.
  for (int i = 0; i < 60 && started < 0; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_EQ(started, 1 << 3);
}

TEST_F(MiningViewTest, TheAutoMineButtonOpensTheSetUpOnceAnOfferUnlocksIt) {
  auto* popups = gameui::GamePopupController::Create();
  drones::DroneMiningView* view = View();
  view->Open();
  // The label is kept, since the same one has to change its text after the grant.
  ui::Label* label = view->AutoMineButton()->GetComponentInChildren<ui::Label>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), kit::SpriteTag(kIconLock) + " Auto-mine");  // locked: the lock glyph, no stand-in text
  view->OnAutoMineButton();
  // A few frames for the popup controller to bring up whatever the press asked for.
  for (int i = 0; i < 5; ++i) Engine::Tick(1.0f / 60.0f);
  // The cast gives null both when no popup is active and when another kind is, so it shows just
  // that the set-up stayed shut.
  EXPECT_FALSE(dynamic_cast<drones::AutoMinePopup*>(popups->ActivePopup()));
  PlayerData::GrantDroneMiningOffer();
  EXPECT_TRUE(PlayerData::HasDroneMiningOffer());
  // Read without ticking or reopening, so the view has to react to the grant itself.
  EXPECT_EQ(label->text(), "Auto-mine");  // the grant unlocks the open screen's button at once
  view->OnAutoMineButton();
  for (int i = 0; i < 5; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_TRUE(dynamic_cast<drones::AutoMinePopup*>(popups->ActivePopup()));
}

TEST_F(MiningViewTest, TheExchangeTurnsOreStepsIntoOmnium) {
  gameui::GamePopupController::Create();
  // The list is indexed by ore value, which puts Basalt at 1.
  Data().OreCounts = {0, 9, 0, 0, 0, 0, 0, 0, 0};  // 9 Basalt: two steps of 4
  GameObject* go = drones::OmniumExchangePopup::MakeTemplate()();
  go->transform()->SetParent(canvas->transform(), false);
  auto* popup = go->GetComponent<drones::OmniumExchangePopup>();
  popup->Init({});
  EXPECT_EQ(popup->Selected(), 0);  // the first source with a step to give
  popup->SelectAmount(1);           // x10: more than the balance allows
  EXPECT_FALSE(popup->ExchangeButton->interactable());
  // Calls the handler directly, past the disabled button, to show that the handler also refuses an
  // amount the balance cannot cover.
  popup->OnExchangePressed();
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Basalt), 9);
  // Max gives 9 / 4 = 2 whole steps: 8 Basalt go, 1 stays, and each step brings one omnium.
  popup->SelectAmount(2);  // Max: two steps
  popup->OnExchangePressed();
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Basalt), 1);
  EXPECT_EQ(Data().GetOreCount(drones::SpaceOreType::Omnium), 2);
  popup->SelectAmount(7);  // outside the chips: ignored
  // One step is picked although the single Basalt left does not fill a step of 4.
  EXPECT_EQ(popup->PickedSteps(popup->Sources[0]), 1);
}

// The three amounts under the chips say what they are, each caption over its own figure and
// clear of the exchange button.
TEST_F(MiningViewTest, TheExchangesAmountsAreLabelled) {
  gameui::GamePopupController::Create();
  Data().OreCounts = {0, 9, 0, 0, 0, 0, 0, 0, 0};
  GameObject* go = drones::OmniumExchangePopup::MakeTemplate()();
  go->transform()->SetParent(canvas->transform(), false);
  auto* popup = go->GetComponent<drones::OmniumExchangePopup>();
  popup->Init({});
  // Positions are worked out by the layout pass, so it has to run before any box is measured.
  ui::Canvas::ForceUpdateCanvases();
  const struct {
    ui::Label* caption;
    ui::Label* figure;
    const char* text;
  } sides[] = {{popup->GiveCaption.get(), popup->FromAmountText.get(), "You give"},
               {popup->RateCaption.get(), popup->RateText.get(), "Rate"},
               {popup->GetCaption.get(), popup->ToAmountText.get(), "You get"}};
  // Measured in world units, so boxes from different parents can be compared.
  const Rect button = test_support::WorldBox(popup->ExchangeButton.get());
  for (const auto& s : sides) {
    ASSERT_TRUE(s.caption && s.figure) << s.text;
    EXPECT_EQ(s.caption->text(), s.text);
    const Rect cap = test_support::WorldBox(s.caption), fig = test_support::WorldBox(s.figure);
    // y grows upwards and a box's y is its lower edge, so the caption's lower edge must be at or
    // above the figure's upper edge.
    EXPECT_GE(cap.y, fig.y + fig.height) << s.text << ": the caption over its figure";
    // The centres may differ by one unit, which leaves room for rounding in the layout.
    EXPECT_NEAR(cap.x + cap.width / 2, fig.x + fig.width / 2, 1) << s.text;
    EXPECT_GE(fig.y, button.y + button.height) << s.text << ": clear of the button";
  }
}

// The exchange's parts stand one under another with a gap, the description under the title
// included, and the panel stays inside a landscape screen's height.
TEST_F(MiningViewTest, TheExchangesPartsDoNotMeet) {
  GameObject* go = drones::OmniumExchangePopup::MakeTemplate()();
  go->transform()->SetParent(canvas->transform(), false);
  ui::Canvas::ForceUpdateCanvases();
  Transform* panel = go->transform()->Find("Panel");
  ASSERT_NE(panel, nullptr);
  // Gives the lower and upper edge of a named part. Corner 0 is the lower left and corner 1 the
  // upper left. The corners start at zero, so a missing part fails its check here without reading
  // unset values.
  auto box = [&](const char* name) {
    Transform* t = panel->Find(name);
    EXPECT_NE(t, nullptr) << name;
    Vec3 c[4]{};
    if (auto* r = t ? ui::RectTransform::On(t->gameObject()) : nullptr) r->GetWorldCorners(c);
    return std::pair{c[0].y, c[1].y};  // bottom, top
  };
  // From top to bottom, as the parts stand on the panel.
  const char* order[] = {"Title", "Description", "Sources", "Amounts"};
  // Compares neighbours, so four names make three pairs and the loop stops one short of the end.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_GE(box(order[i]).first - box(order[i + 1]).second, ui::kit::Theme::Current().spacing.xs)
        << order[i] << " over " << order[i + 1];
  }
  // A landscape screen is 720 high; 8 kept free above and below leaves 704 for the panel.
  EXPECT_LE(ui::RectTransform::On(panel->gameObject())->rect().height, 720 - 2 * 8);
}

// Gives each test an empty scene and a sky without a selection. The selection is static and
// outlives its views, so it is cleared both before and after a test.
class AstronomyViewTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    kit::MakeMainCamera();
    canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    satellites::AstronomyView::ResetSelection();
  }
  void TearDown() override {
    satellites::AstronomyView::ResetSelection();
    anim::Tweens::Clear();
    Engine::Reset();
    SatelliteTest::TearDown();
  }
  ui::Canvas* canvas = nullptr;
};

TEST_F(AstronomyViewTest, BuyingTheSelectedStarMovesToTheNextOne) {
  Unlock(25);
  satellites::AstronomyView* view = satellites::AstronomyView::Build(canvas->transform());
  view->Open();
  // Before any tap, the view has already picked the first constellation's entry star.
  ASSERT_EQ(satellites::AstronomyView::Selection(), satellites::SkySelection::Of(Star("first.entry")));
  EXPECT_EQ(view->UnlockText()->text(), "Unlock for 10");
  EXPECT_TRUE(view->UnlockButton()->interactable());
  view->OnUnlockClicked();
  EXPECT_TRUE(satellites::SatelliteSystem::IsStarUnlocked(Star("first.entry")));
  EXPECT_EQ(satellites::AstronomyView::Selection(), satellites::SkySelection::Of(Star("first.star")));
  // 25 minus the price of 10.
  EXPECT_EQ(view->CurrencyText()->text(), "15");
  // A star of the locked constellation: not buyable, and its reason names the constellation.
  view->OnSkyTapped(satellites::SkySelection::Of(Star("second.entry")));
  EXPECT_FALSE(view->UnlockButton()->interactable());
  // Looks for one word of the reason, so the rest of the sentence can change without breaking the
  // test.
  EXPECT_NE(view->StarStatus()->text().find("Complete"), std::string::npos);
  view->OnUnlockDisabledTap();
  // A tap on the disabled button still answers, by flashing the sky.
  EXPECT_TRUE(view->Sky()->Flashing());
  // The selection outlives the view.
  view->Close();
  satellites::AstronomyView* again = satellites::AstronomyView::Build(canvas->transform());
  again->Open();
  // The new view takes over the star chosen in the old one, even though it cannot be bought.
  EXPECT_EQ(satellites::AstronomyView::Selection(), satellites::SkySelection::Of(Star("second.entry")));
}

TEST_F(AstronomyViewTest, TheObservatoryButtonIsBadgedWhenFullAndThePointerOnlyLeadsTheFirstStar) {
  Unlock(25);
  auto* popups = gameui::GamePopupController::Create();
  satellites::AstronomyView* view = satellites::AstronomyView::Build(canvas->transform());
  view->Open();
  ASSERT_TRUE(view->ObservatoryButton() && view->ObservatoryBadge() && view->UnlockPointer());
  // Checked before the clock is moved, so the badge seen later comes from the absence.
  EXPECT_EQ(view->ObservatoryBadge()->state(), widgets::NotificationState::NotActive);
  // Full after a long absence: the badge follows at the next poll (a second of unscaled time).
  clock::SetFakeUnixMillis((satellites::SatelliteObservatory::Now() + 24 * 3600) * 1000);
  // The system itself must already report a full observatory; otherwise a dark badge below would
  // prove nothing about the polling.
  ASSERT_TRUE(satellites::SatelliteSystem::ShouldNotifyObservatory());
  // 70 frames are about 1.17 s, enough to pass the next poll.
  for (int i = 0; i < 70; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_EQ(view->ObservatoryBadge()->state(), widgets::NotificationState::Active);
  view->ObservatoryButton()->onClick.Emit();
  for (int i = 0; i < 5; ++i) Engine::Tick(1.0f / 60.0f);
  EXPECT_TRUE(dynamic_cast<satellites::ObservatoryPopup*>(popups->ActivePopup()));

  // The pointer plays for the first constellation's open star while onboarding asks, else not.
  struct Case { const char* star; bool onboarding, points; } cases[] = {
      {"first.entry", true, true}, {"first.entry", false, false}, {"second.entry", true, false}};
  for (const Case& k : cases) {
    // Set before the tap, since the tap makes the view decide again whether to point. The captured
    // case lives in the array, so the hook stays valid until the test returns.
    SatelliteHooks::ShouldPointSatellites = [&k] { return k.onboarding; };
    view->OnSkyTapped(satellites::SkySelection::Of(Star(k.star)));
    EXPECT_EQ(view->UnlockPointer()->wantsPlay(), k.points) << k.star << " " << k.onboarding;
  }
  view->Close();
  EXPECT_FALSE(view->UnlockPointer()->wantsPlay());
  // The hook refers to a local case and the faked time is shared by the whole process, so neither
  // may outlast the test.
  SatelliteHooks::ShouldPointSatellites = nullptr;
  clock::ClearFakeTime();
}

}  // namespace
}  // namespace orv::test
