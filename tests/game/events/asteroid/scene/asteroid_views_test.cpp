// The asteroid scene on the engine, without drawing: the camera, backdrop and streaks follow the
// session, the field is drawn from the field's own grid (and again for each next field), the fleet
// has a hull per ship and all ten kinds show their looks, explosive cells chain, their rings paid by the field,
// and a cleared field is reported to analytics once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/platform/random.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/game_analytics.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/asteroid_weapon.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "services/analytics/analytics_service.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

class AsteroidViews : public test::DriverTest {
 protected:
  void Make(AsteroidRunDemo::Options o = {}) {
    EngineRandom::InitState(3);
    event = AsteroidRunDemo::Make(o);
    view = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
    view->Init(*event, Camera::Main(), {});
  }
  void TearDown() override {
    if (view) Destroy(view->gameObject());
    Frames(1);
    test::DriverTest::TearDown();
  }
  AsteroidSession& S() { return *view->Session(); }

  std::unique_ptr<AsteroidEvent> event;
  AsteroidSceneView* view = nullptr;
};

TEST_F(AsteroidViews, TheCameraBackdropAndStreaksFollowTheSession) {
  Make();
  Frames(120);
  Camera* cam = Camera::Main();
  const AsteroidSession::Camera& c = S().CurrentCamera();
  EXPECT_FLOAT_EQ(cam->orthographicSize, c.half_height);
  EXPECT_FLOAT_EQ(cam->transform()->position().x, c.position.x);
  EXPECT_FLOAT_EQ(cam->transform()->position().y, c.position.y);
  // The main game's camera background (the night backdrop), as the session takes it.
  EXPECT_EQ(cam->backgroundColor, AsteroidSceneView::BackdropFrom(run::CameraConfig{}).background);
  // The streak mesh holds the starfield's quads as they are now.
  const auto& quads = S().Starfield().Quads();
  const auto& verts = view->StreakMesh()->Vertices();
  ASSERT_EQ(verts.size(), quads.size() * 4);
  for (std::size_t q = 0; q < quads.size(); q += 17)
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(verts[q * 4 + k].x, quads[q].corners[k].x);
      EXPECT_FLOAT_EQ(verts[q * 4 + k].y, quads[q].corners[k].y);
    }
  // The backdrop covers the view with a margin wherever the camera went.
  Transform* grid = view->transform()->Find("Grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_FLOAT_EQ(grid->position().x, c.position.x);
  EXPECT_NEAR(grid->localScale().y, c.half_height * 2.2f, 1e-4f);
  EXPECT_NEAR(grid->localScale().x, cam->Aspect() * c.half_height * 2.2f, 1e-4f);
}

TEST_F(AsteroidViews, TheFieldIsDrawnFromItsOwnGridAndAgainForTheNextField) {
  Make();
  AsteroidFieldView* fv = view->FieldView();
  ASSERT_NE(fv, nullptr);
  AsteroidField* field = S().Field();
  ASSERT_EQ(fv->Renderer()->Grid(), &field->Grid());
  EXPECT_FLOAT_EQ(fv->Renderer()->CellSize(), 1.0f);
  // Cell for cell at the field's own world positions.
  const Vec2 w = field->CellToWorld(field->Size() / 2, field->Size() / 3);
  const Vec2 c = fv->Renderer()->WorldToCell(w);
  EXPECT_NEAR(c.x, field->Size() / 2 + 0.5f, 1e-3f);
  EXPECT_NEAR(c.y, field->Size() / 3 + 0.5f, 1e-3f);
  EXPECT_EQ(fv->Renderer()->ActiveWindow(), (run::CellRect{0, 0, field->Size(), field->Size()}));
  std::int32_t solid = -1;
  for (std::int32_t k = 0; k < field->Size() * field->Size() && solid < 0; ++k)
    if (field->IsSolid(k) && field->Grid().KindAt(k) == BlockKind::Normal) solid = k;
  ASSERT_GE(solid, 0);
  const int sx = solid % field->Size(), sy = solid / field->Size();
  EXPECT_NE(fv->Renderer()->InsideLayer()->GetTile(sx, sy), 0);
  field->Hit(sx, sy, 1e300);
  Frames(1);
  EXPECT_EQ(fv->Renderer()->InsideLayer()->GetTile(sx, sy), 0);

  // Cleared: after the pause the next field is built and drawn, the old view gone.
  const std::int32_t first = field->Index();
  for (std::int32_t k = 0; k < field->Size() * field->Size(); ++k)
    if (field->IsSolid(k)) field->Hit(k % field->Size(), k / field->Size(), 1e300);
  Frames(150);
  ASSERT_NE(S().Field(), nullptr);
  EXPECT_EQ(S().Field()->Index(), first + 1);
  ASSERT_NE(view->FieldView(), nullptr);
  EXPECT_NE(view->FieldView(), fv);
  EXPECT_EQ(view->FieldView()->Renderer()->Grid(), &S().Field()->Grid());
  EXPECT_GT(S().Field()->SolidCount(), 0);
}

TEST_F(AsteroidViews, TheFleetHasAHullPerShipAndEveryKindShowsItsLook) {
  Make();
  Frames(60 * 8);
  AsteroidFleetView* fleet = view->FleetView();
  const auto& ships = S().Fleet().Ships();
  ASSERT_EQ(ships.size(), 3u);
  EXPECT_EQ(fleet->HullCount(), ships.size());
  std::set<AsteroidWeaponKind> kinds;
  for (AsteroidShip* s : ships) {
    SpriteRenderer* hull = fleet->HullOf(s);
    ASSERT_NE(hull, nullptr);
    EXPECT_FLOAT_EQ(hull->transform()->position().x, s->Position().x);
    EXPECT_NEAR(hull->transform()->rotationZ(), std::fmod(s->DrawnAngle() + 720.0f, 360.0f), 1e-3f);
    for (const auto& w : s->Weapons()) kinds.insert(w->Def().Kind);
  }
  EXPECT_EQ(kinds.size(), 10u);
  // Every kind has fired: its statistics count damage, and the looks were drawn.
  for (AsteroidWeaponKind k : kinds) EXPECT_GT(event->state().WeaponDamage(static_cast<std::int32_t>(k)).ToDouble(), 0) << static_cast<int>(k);
  EXPECT_GT(fleet->VisibleLines(), 0);
  EXPECT_GT(fleet->PlayedEvents(), 0);
  for (AsteroidShip* s : ships)
    for (const auto& w : s->Weapons()) EXPECT_TRUE(w->Events().empty());  // played and cleared
}

TEST_F(AsteroidViews, ExplosiveCellsChainThroughTheField) {
  Make();
  AsteroidField* field = S().Field();
  std::int32_t bomb = -1;
  const std::int32_t n = field->Size();
  for (std::int32_t k = 0; k < n * n && bomb < 0; ++k) {
    const int x = k % n, y = k / n;
    if (!field->IsSolid(k) || field->Grid().KindAt(k) != BlockKind::Explosive) continue;
    // One with solid neighbours, so the ring has something to break.
    int around = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) around += (dx || dy) && field->IsSolid(x + dx, y + dy);
    if (around >= 5) bomb = k;
  }
  ASSERT_GE(bomb, 0) << "the field has no explosive cell inside rock";
  int detonations = 0;
  field->Detonated.Connect([&](std::int32_t, std::int32_t) { ++detonations; });
  const std::int32_t before = field->SolidCount();
  BigDouble paid;
  field->CellPaid.Connect([&](std::int32_t, std::int32_t, const BigDouble& acr, BlockKind) { paid = paid + acr; });
  field->Hit(bomb % n, bomb / n, 1e300);
  Frames(30);
  EXPECT_GE(detonations, 1);
  // The ring broke cells beside the bomb and each was paid through the field.
  EXPECT_LT(field->SolidCount(), before - 1 - 3);
  EXPECT_GT(paid.ToDouble(), 0);
}

TEST_F(AsteroidViews, AClearedFieldIsReportedOnceWithItsTimeAndPurchases) {
  analytics::RecordingAnalytics service;
  AnalyticsController controller(service, Prefs(), {}, [] { return std::int64_t{1000}; });
  controller.EnableDebugLogs = false;
  controller.Init(true);
  GameAnalytics tracking(controller, Prefs(), [] { return std::int64_t{1}; },
                         [](const std::string&) { return std::optional<GameAnalytics::Price>(); });
  tracking.Install();
  Make();
  AsteroidField* field = S().Field();
  const std::int32_t first = event->state().Field();
  // 12.5 s rounds to the even 12; the count of purchases is the run's.
  event->state().Run().FieldSeconds = 12.5f;
  event->state().Run().PurchaseCount = 3;
  service.events.clear();
  for (std::int32_t k = 0; k < field->Size() * field->Size(); ++k)
    if (field->IsSolid(k)) field->Hit(k % field->Size(), k / field->Size(), 1e300);
  Frames(150);
  ASSERT_EQ(S().Field()->Index(), first + 1);
  std::vector<std::vector<std::string>> reported;
  for (const analytics::Event& e : service.events) {
    if (e.name != "asteroid_field_completed") continue;
    std::vector<std::string> own;
    for (const auto& p : e.params)
      if (p.name == "event_key" || p.name == "field" || p.name == "seconds" || p.name == "boosters_bought")
        own.push_back(p.name + "=" + std::visit([](const auto& x) -> std::string {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
          else return std::to_string(x);
        }, p.value));
    reported.push_back(own);
  }
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], (std::vector<std::string>{"event_key=" + event->state().RunKey(), "field=" + std::to_string(first),
                                                   "seconds=12", "boosters_bought=3"}));
  Destroy(view->gameObject());
  view = nullptr;
  Frames(1);
}

}  // namespace
}  // namespace orv::events
