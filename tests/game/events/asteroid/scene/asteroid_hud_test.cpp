// The asteroid HUD's values: whole minutes rounded up, the clock, the held gems, the progress of a
// completing field, boost timers that show only while seconds are left, and texts marked changed
// only when their value is; and the panel itself over a demo run (ship tabs, gem flight).
#include <gtest/gtest.h>

#include "engine/platform/random.h"
#include "engine/render/icon_sheet.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_hud_model.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/localization/localization.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

TEST(AsteroidHudModel, MinutesAndClock) {
  struct Case {
    std::int64_t seconds, minutes;
  };
  for (const Case& c : {Case{3541, 60}, Case{3482, 59}, Case{60, 1}, Case{61, 2}, Case{1, 1}, Case{0, 0}, Case{-5, 0}})
    EXPECT_EQ(AsteroidHudModel::MinutesLeft(c.seconds), c.minutes) << c.seconds;
  struct Clock {
    double seconds;
    const char* text;
  };
  for (const Clock& c : {Clock{59.2, "1:00"}, Clock{-3, "0:00"}, Clock{0, "0:00"}, Clock{61, "1:01"},
                         Clock{3599.5, "1:00:00"}, Clock{3725, "1:02:05"}, Clock{std::nan(""), "0:00"}})
    EXPECT_EQ(AsteroidHudModel::FormatClock(c.seconds), c.text) << c.seconds;
}

TEST(AsteroidHudModel, ValuesChangeOnlyWhenTheyDoAndHeldGemsStayBack) {
  AsteroidHudModel m;
  AsteroidHudModel::Inputs in;
  in.seconds_left = 3541;
  in.gems = 100;
  in.has_field = true;
  in.total_cells = 400;
  in.solid_cells = 300;
  m.Update(in);
  EXPECT_TRUE(m.timer.changed && m.gems.changed && m.cells.changed);
  EXPECT_EQ(m.cells.value, "100/400");
  EXPECT_EQ(m.percent.value, "25%");
  EXPECT_EQ(m.gems.value, 100);
  in.seconds_left = 3500;  // 59 minutes after 60
  m.Update(in);
  EXPECT_TRUE(m.timer.changed);
  in.seconds_left = 3490;
  m.Update(in);
  EXPECT_FALSE(m.timer.changed || m.cells.changed || m.gems.changed || m.percent.changed);

  // 25 gems of a completed field: held until the flight lands, released part by part.
  in.gems = 125;
  m.HoldGems(25);
  m.Update(in);
  EXPECT_EQ(m.gems.value, 100);
  m.ReleaseGems(10);
  m.Update(in);
  EXPECT_EQ(m.gems.value, 110);
  m.ReleaseGems(40);  // never below nothing held
  EXPECT_EQ(m.HeldGems(), 0);
  m.HoldGems(-5);
  EXPECT_EQ(m.HeldGems(), 0);

  // Completing: every cell counts as mined and the progress reads 0; without a field the count
  // keeps its text.
  in.completing = true;
  m.Update(in);
  EXPECT_EQ(m.cells.value, "400/400");
  EXPECT_EQ(m.percent.value, "0%");
  EXPECT_EQ(m.progress01, 0.0f);
  in.has_field = false;
  m.Update(in);
  EXPECT_FALSE(m.cells.changed);
  EXPECT_EQ(m.cells.value, "400/400");

  // Enabled again: everything is shown anew.
  m.Invalidate();
  m.Update(in);
  EXPECT_TRUE(m.timer.changed && m.gems.changed && m.rank.changed && m.field.changed);
}

TEST(AsteroidHudModel, TheRankShowsADashUntilThereIsOne) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  const struct {
    std::int32_t rank;
    std::string text;
  } cases[] = {{0, "Rank #-"}, {-1, "Rank #-"}, {7, "Rank #7"}, {1234, "Rank #1234"}, {0, "Rank #-"}};
  AsteroidHudModel m;
  AsteroidHudModel::Inputs in;
  for (const auto& c : cases) {
    in.rank = c.rank;
    m.Update(in);
    EXPECT_EQ(m.rank.value, c.text) << c.rank;
  }
}

TEST(AsteroidHudModel, BoostTimersShowOnlyWhileSecondsAreLeft) {
  AsteroidHudModel m;
  AsteroidHudModel::Inputs in;
  in.x2_seconds = 75.2f;
  m.Update(in);
  EXPECT_NE(m.x2.value.find("1:16"), std::string::npos) << m.x2.value;
  EXPECT_TRUE(m.x5.value.empty());
  in.x2_seconds = 0;
  m.Update(in);
  EXPECT_TRUE(m.x2.changed);
  EXPECT_TRUE(m.x2.value.empty());
  in.x5_seconds = 3;
  m.Update(in);
  EXPECT_TRUE(m.x5.changed);
  EXPECT_FALSE(m.x5.value.empty());
}

class AsteroidHudView : public test::DriverTest {};

TEST_F(AsteroidHudView, ShipTabsAndTheGemReadoutFollowTheRun) {
  EngineRandom::InitState(4);
  auto event = AsteroidRunDemo::Make({});
  auto* scene = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
  scene->Init(*event, Camera::Main(), {});
  auto* hud = scene->gameObject()->AddComponent<AsteroidHudUI>();
  hud->Build(*event, scene->Session());
  Frames(2);
  const auto* ships = event->run().economy.Ships();
  ASSERT_NE(ships, nullptr);
  EXPECT_EQ(hud->ShownTabs(), static_cast<int>(ships->size()));
  EXPECT_EQ(hud->TabText(0), event->config().ShipName(0) + "  " + std::to_string(event->run().economy.WeaponsOn(0)) + "/3");
  hud->SetSelected(2);
  EXPECT_EQ(hud->Selected(), 2);

  // The collector shows the event gem, not the main game's.
  Transform* collector = hud->transform()->Find("AsteroidHud/CollectorButton");
  ASSERT_NE(collector, nullptr);
  const int glyph = event->config()->GemSpriteIndex;
  ASSERT_NE(glyph, kIconGem);
  EXPECT_NE(collector->Find(std::string("Icon ") + IconGlyphName(glyph)), nullptr);
  EXPECT_EQ(collector->Find(std::string("Icon ") + IconGlyphName(kIconGem)), nullptr);

  // Gems held by the session's completion stay off the readout until they land.
  const std::int64_t before = event->run().gems.Balance();
  ASSERT_TRUE(scene->Session()->hold_gems);
  event->run().gems.AwardDirect(25, "test");
  scene->Session()->hold_gems(25);
  Frames(1);
  EXPECT_EQ(hud->Model().gems.value, before);
  scene->Session()->fly_gems(25);
  Frames(240);
  EXPECT_EQ(hud->Model().HeldGems(), 0);
  EXPECT_EQ(hud->Model().gems.value, before + 25);
  Destroy(scene->gameObject());
  Frames(1);
}

}  // namespace
}  // namespace orv::events
