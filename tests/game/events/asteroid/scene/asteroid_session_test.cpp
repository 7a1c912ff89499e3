#include "game/events/asteroid/scene/asteroid_session.h"

#include <gtest/gtest.h>

#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    EngineRandom::InitState(5);
    Make(AsteroidEventConfigData{});
  }
  void Make(AsteroidEventConfigData d) {
    session.reset();
    AsteroidEvent::Sources s;
    s.clock = {[] { return std::int64_t{1798502400}; }, [] { return 1000.0; }};
    event = std::make_unique<AsteroidEvent>(EventsConfig::Defaults(), AsteroidEventConfig(d), s);
    event->state().EnsureRunFor("w", &event->config(), false);
    session = std::make_unique<AsteroidSession>(*event, run::PlayerShip{}, AsteroidCameraSettings{}, 720.0f / 1280,
                                                1280);
  }
  void ClearField() {
    AsteroidField& f = *session->Field();
    for (std::int32_t k = 0; k < f.Size() * f.Size(); ++k)
      if (f.IsSolid(k)) f.Hit(k % f.Size(), k / f.Size(), 1e300);
  }
  std::unique_ptr<AsteroidEvent> event;
  std::unique_ptr<AsteroidSession> session;
};

TEST_F(Session, TheFieldIsFramedInAScreenBand) {
  EXPECT_FLOAT_EQ(session->BandBottom(), 0.39f);
  EXPECT_FLOAT_EQ(session->BandTop(), 0.88f);
  EXPECT_NEAR(session->Band(), 0.49f, 1e-6f);
  EXPECT_NEAR(session->BandMiddle(), 0.635f, 1e-6f);
  EXPECT_FLOAT_EQ(session->MainHalf(false), 20);
  AsteroidEventConfigData d;
  d.ViewBottomScreenY = 0.5f;
  d.ViewTopScreenY = 0.3f;
  Make(d);
  EXPECT_NEAR(session->Band(), 0.05f, 1e-6f);
}

TEST_F(Session, TheMainCameraValuesSetTheZoomAndAViewAreaFramesTheFieldInWhatIsLeft) {
  // The main game's built-in camera (6 / zoom) with the asteroid's zoom-out of 5.
  const AsteroidCameraSettings main{.present = true, .base_ortho_size = 6, .combat_zoom = 0.9f, .rest_zoom = 1.5f};
  session = std::make_unique<AsteroidSession>(*event, run::PlayerShip{}, main, 1280.0f / 720, 720);
  EXPECT_FLOAT_EQ(session->MainHalf(false), 20);
  EXPECT_NEAR(session->MainHalf(true), 6 / 0.9f * 5, 1e-4f);

  // A landscape HUD leaves the left half open below its panel: the field's centre sits in the
  // middle of that area, and the overview is fitted to the area's width.
  for (int i = 0; i < 400; ++i) session->Update(1.0f / 60, false);
  const AsteroidSession::Camera before = session->CurrentCamera();
  session->SetViewArea(0, 0.5f, 0.1f, 0.7f);
  EXPECT_FLOAT_EQ(session->AreaWidth(), 0.5f);
  EXPECT_FLOAT_EQ(session->BandBottom(), 0.1f);
  EXPECT_FLOAT_EQ(session->BandTop(), 0.7f);
  session->Update(1.0f / 60, false);
  const AsteroidSession::Camera& after = session->CurrentCamera();
  const float across = 1280.0f / 720 * after.half_height;
  // Screen x of a world point: (x - camera.x) / (2 * across) + 0.5. The followed centre maps to
  // the area's middle, 0.25.
  const AsteroidRectF cells = session->Field()->ViewCells;
  EXPECT_NEAR(cells.width, 2 * across * 0.5f, 0.05f * across) << "the view cells span the area only";
  EXPECT_GT(after.position.x, before.position.x) << "the camera moves right, so the field sits left";
  // Unreadable input keeps the last area; clearing goes back to the configured band.
  session->SetViewArea(std::nanf(""), 1, 0, 1);
  EXPECT_FLOAT_EQ(session->AreaWidth(), 0.5f);
  session->SetViewArea(0.9f, 0.2f, 0.3f, 0.1f);
  EXPECT_NEAR(session->AreaWidth(), 0.05f, 1e-6f) << "at least 5 % wide";
  EXPECT_NEAR(session->Band(), 0.05f, 1e-6f);
  session->ClearViewArea();
  EXPECT_FLOAT_EQ(session->AreaWidth(), 1);
  EXPECT_FLOAT_EQ(session->BandBottom(), 0.39f);
}

// The landscape HUD's open area (left of its column, under its panel) set after the field was
// framed for the whole screen: the overview is framed again inside it at once, and while the
// camera follows, no ship of the full fleet leaves it.
TEST_F(Session, ALandscapeAreaHoldsTheOverviewAndEveryShipOfTheFleet) {
  AsteroidState& state = event->state();
  for (std::int32_t ship = 0; ship < 3; ++ship) state.SetShipSlots(ship, 3);
  for (std::int32_t w = 1; w < 10; ++w) state.OwnWeapon(w, w + 1, (w - 1) % 3);
  for (std::int32_t w = 0; w < 10; ++w) state.SetWeaponLevel(w, 25, 0);
  event->run().upgrades.Invalidate();
  const AsteroidCameraSettings main{.present = true, .base_ortho_size = 6, .combat_zoom = 0.9f, .rest_zoom = 1.5f};
  constexpr float kAspect = 1280.0f / 720;
  session = std::make_unique<AsteroidSession>(*event, run::PlayerShip{}, main, kAspect, 720);
  ASSERT_EQ(session->Fleet().Ships().size(), 3u);
  const float left = 0, right = 0.51f, bottom = 0.02f, top = 0.72f;
  session->SetViewArea(left, right, bottom, top);
  // Screen fractions of a world point under the session's camera.
  auto screen = [&](Vec2 p) {
    const AsteroidSession::Camera& c = session->CurrentCamera();
    return Vec2{(p.x - c.position.x) / (2 * kAspect * c.half_height) + 0.5f, (p.y - c.position.y) / (2 * c.half_height) + 0.5f};
  };
  auto inside = [&](Vec2 s, float slack) {
    return s.x >= left - slack && s.x <= right + slack && s.y >= bottom - slack && s.y <= top + slack;
  };
  const AsteroidRectF f = session->Field()->WorldRect();
  for (const Vec2 corner : {Vec2{f.x, f.y}, Vec2{f.x + f.width, f.y + f.height}}) {
    const Vec2 s = screen(corner);
    EXPECT_TRUE(inside(s, 0.001f)) << "overview corner at " << s.x << ", " << s.y;
  }
  int checked = 0, outside = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    session->Update(1.0f / 60, false);
    if (frame < 60 * 6 || session->IsCompleting() || session->Fleet().Holding()) continue;
    for (const AsteroidShip* ship : session->Fleet().Ships()) {
      ++checked;
      if (!inside(screen(ship->Position()), 0.01f)) ++outside;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(outside, 0) << "of " << checked << " ship positions";
}

// While the fleet works a rock, that rock is framed whole in what the HUD leaves open: beside the
// landscape column, and beside portrait's minimap and collector.
TEST_F(Session, TheRockInWorkStaysInTheOpenArea) {
  const AsteroidCameraSettings main{.present = true, .base_ortho_size = 6, .combat_zoom = 0.9f, .rest_zoom = 1.5f};
  struct Case {
    const char* what;
    float aspect, left, right, bottom, top;
    bool whole;
  } cases[] = {{"landscape column", 1280.0f / 720, 0, 0.51f, 0.02f, 0.72f, true},
               {"portrait beside the minimap", 720.0f / 1280, 0, 0.71f, 0.36f, 0.85f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(AsteroidEventConfigData{});
    session = std::make_unique<AsteroidSession>(*event, run::PlayerShip{}, main, c.aspect, 720);
    session->SetViewArea(c.left, c.right, c.bottom, c.top);
    auto screen = [&](Vec2 p) {
      const AsteroidSession::Camera& cam = session->CurrentCamera();
      return Vec2{(p.x - cam.position.x) / (2 * c.aspect * cam.half_height) + 0.5f,
                  (p.y - cam.position.y) / (2 * cam.half_height) + 0.5f};
    };
    int checked = 0, outside = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
      session->Update(1.0f / 60, false);
      const std::int32_t rock = session->Fleet().Chunk();
      if (frame < 60 * 8 || rock < 0 || session->IsCompleting() || session->Fleet().Holding()) continue;
      const AsteroidField& f = *session->Field();
      const Vec2 centre = f.RockCenterWorld(rock);
      const float r = c.whole ? f.RockRadius(rock) : 0.0f;
      ++checked;
      const Vec2 lo = screen(centre - Vec2{r, r}), hi = screen(centre + Vec2{r, r});
      if (lo.x < c.left - 0.01f || hi.x > c.right + 0.01f || lo.y < c.bottom - 0.01f || hi.y > c.top + 0.01f) ++outside;
    }
    EXPECT_GT(checked, 600);
    EXPECT_EQ(outside, 0) << "of " << checked << " frames";
  }
}

TEST_F(Session, ClearedFieldWaitsForThePopupThenFliesIn) {
  int popups = 0;
  std::function<void()> close;
  session->completed_popup = [&](const AsteroidFieldCompletion& c, std::function<void()> closed) {
    ++popups;
    EXPECT_EQ(c.CompletedField, 1);
    EXPECT_EQ(c.GemsAwarded, 10);
    close = std::move(closed);
    return true;
  };
  ClearField();
  EXPECT_TRUE(session->IsCompleting());
  EXPECT_FLOAT_EQ(session->FieldProgress01(), 0);
  EXPECT_EQ(event->state().Field(), 2);
  session->Field()->Cleared();  // a second cleared event is ignored
  EXPECT_EQ(event->state().Field(), 2);
  for (int i = 0; i < 50; ++i) session->Update(1.0f / 60, false);
  EXPECT_EQ(popups, 0) << "0.9 s pause first";
  for (int i = 0; i < 10; ++i) session->Update(1.0f / 60, false);
  EXPECT_EQ(popups, 1);
  for (int i = 0; i < 30; ++i) session->Update(1.0f / 60, false);
  EXPECT_EQ(session->Field()->Index(), 1) << "waiting for the popup";
  close();
  session->Update(1.0f / 60, false);
  EXPECT_EQ(session->Field()->Index(), 2);
  EXPECT_FALSE(session->IsCompleting());
  EXPECT_TRUE(session->Fleet().Holding()) << "the fleet waits off screen during the fly-in";
  for (int i = 0; i < 100; ++i) session->Update(1.0f / 60, false);
  EXPECT_FALSE(session->Fleet().Holding());
}

TEST_F(Session, WithoutThePopupTheGemsFlyAtOnce) {
  std::int64_t flown = 0;
  session->fly_gems = [&](std::int64_t g) { flown += g; };
  ClearField();
  for (int i = 0; i < 60; ++i) session->Update(1.0f / 60, false);
  EXPECT_EQ(flown, 10);
  EXPECT_EQ(session->Field()->Index(), 2);
}

// An opener that shows nothing but calls back at once still gets one next field, not two.
TEST_F(Session, AnUnshownPopupBuildsTheNextFieldOnce) {
  int built = 0;
  session->FieldBuilt.Connect([&](AsteroidField&) { ++built; });
  session->completed_popup = [](const AsteroidFieldCompletion&, std::function<void()> closed) {
    closed();
    return false;
  };
  ClearField();
  for (int i = 0; i < 120; ++i) session->Update(1.0f / 60, false);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(session->Field()->Index(), 2);
  EXPECT_EQ(event->state().Field(), 2);
}

// The snapshot comes every 30 s of real time, however long the frames (a frame's motion is capped).
TEST_F(Session, TheSnapshotKeepsToRealTime) {
  AsteroidField& f = *session->Field();
  std::int32_t cell = 0;
  while (!f.IsSolid(cell)) ++cell;
  f.Hit(cell % f.Size(), cell / f.Size(), 1e-3);
  for (int i = 0; i < 29; ++i) session->Update(1.0f, false);
  EXPECT_FALSE(event->state().HasFieldFor(1));
  session->Update(1.0f, false);
  EXPECT_TRUE(event->state().HasFieldFor(1));
}

TEST_F(Session, PauseHoldsTheCompletionPause) {
  ClearField();
  for (int i = 0; i < 120; ++i) session->Update(1.0f / 60, true);
  EXPECT_TRUE(session->IsCompleting());
  EXPECT_EQ(session->Field()->Index(), 1);
}

TEST_F(Session, StarfieldWrapsAndIgnoresCameraJumps) {
  SceneStarfield& s = session->Starfield();
  s.Update(0.016f, {0, 0}, 10, 0.5f);
  const auto before = s.Streaks();
  s.Update(0.016f, {1000, 0}, 10, 0.5f);  // leaving and re-entering: no parallax jump
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_GE(s.Streaks()[i].pos.x, 0);
    EXPECT_LT(s.Streaks()[i].pos.x, 1);
    const float d = std::fabs(s.Streaks()[i].pos.x - before[i].pos.x);
    EXPECT_LT(std::min(d, 1 - d), 0.05f);
  }
  s.Boost();
  for (int i = 0; i < 30; ++i) s.Update(0.016f, {1000, 0}, 10, 0.5f);
  EXPECT_GT(s.Speed(), SceneStarfield::kPlaySpeed * 2);
}

}  // namespace
}  // namespace orv::events
