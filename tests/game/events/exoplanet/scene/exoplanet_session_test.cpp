// The exoplanet scene as a component over a made-up full bucket: what its meshes hold, labels,
// payout texts and leaving; the minimap's three layers and its taps.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/label.h"
#include "game/events/exoplanet/scene/exoplanet_dust.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_demo.h"
#include "game/events/exoplanet/scene/exoplanet_minimap.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/exoplanet/scene/exoplanet_shaders.h"
#include "engine/platform/log.h"

namespace orv::events {
namespace {

class ExoplanetSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* go = GameObject::Create("Main Camera");
    camera = go->AddComponent<Camera>();
    camera->SetAspect(720.0f / 1280);
    Input::SetMultiTouchEnabled(false);
    demo = std::make_unique<ExoplanetGalaxyDemo>(&config);
    session = GameObject::Create("ExoplanetEvent")->AddComponent<ExoplanetSession>();
    session->external_clock = true;
    session->Init(&config, demo.get(), camera, {0, 0, 0, 1}, false);
  }
  void TearDown() override { Engine::Reset(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      now += 1.0f / 60;
      session->StepWith(ExoplanetInputFrame{}, 1.0f / 60, now);
    }
  }
  const Material* MaterialOf(const ExoplanetSession* on, const char* name) const {
    for (Transform* t : {on->transform(), on->transform()->Find("Galaxy")}) {
      if (!t) continue;
      if (Transform* c = t->Find(name))
        if (auto* r = c->gameObject()->GetComponent<MeshRenderer>()) return r->SharedMaterial().get();
    }
    return nullptr;
  }
  const Mesh* MeshOf(const char* name) const {
    for (Transform* t : {session->transform(), session->transform()->Find("Galaxy")}) {
      if (!t) continue;
      if (Transform* c = t->Find(name))
        if (auto* r = c->gameObject()->GetComponent<MeshRenderer>()) return r->GetMesh().get();
    }
    return nullptr;
  }
  using Build = void (*)(ui::UiMeshBuilder&, const Rect&, const ExoplanetSession*);
  std::vector<ui::UiVertex> Layer(Build build, const ExoplanetSession* on) const {
    ui::UiMesh mesh;
    ui::UiMeshBuilder b(mesh);
    build(b, kRect, on);
    return mesh.vertices;
  }
  static constexpr Rect kRect{-100, -100, 200, 200};

  ExoplanetEventConfig config;
  std::unique_ptr<ExoplanetGalaxyDemo> demo;
  Camera* camera = nullptr;
  ExoplanetSession* session = nullptr;
  float now = 5;
};

TEST_F(ExoplanetSessionTest, MeshesHoldAQuadPerSystemAndPerDrawnPlanet) {
  EXPECT_TRUE(Input::MultiTouchEnabled());
  Run(120);  // at home after the entry zoom
  const Mesh* stars = MeshOf("Stars");
  const Mesh* orbits = MeshOf("Orbits");
  const Mesh* field = MeshOf("FieldStars");
  const Mesh* planets = MeshOf("Planets");
  ASSERT_TRUE(stars && orbits && field && planets);
  EXPECT_EQ(stars->Vertices().size(), 100u * 4);
  EXPECT_EQ(orbits->Vertices().size(), 100u * 4);
  EXPECT_EQ(field->Vertices().size(), 1800u * 4);
  // At home only the own system is on screen: its five built planets.
  EXPECT_EQ(session->PlanetQuads(), 5);
  EXPECT_EQ(planets->Vertices().size(), 5u * 4);
  // Zoomed out to the whole galaxy the planets go and the mesh is cleared.
  session->ShowGalaxy();
  Run(240);
  EXPECT_EQ(session->PlanetQuads(), 0);
  EXPECT_TRUE(planets->Vertices().empty());
  Destroy(session->gameObject());
  Engine::Tick(1.0 / 60);
  EXPECT_FALSE(Input::MultiTouchEnabled()) << "the touch setting from before the scene";
}

// The systems on screen carry name labels; when the other members leave the board their labels
// go with them, the player's own stays the same object, and none is made again.
TEST_F(ExoplanetSessionTest, MembersLeavingTakeTheirLabelsAlong) {
  auto labels = [this] {
    std::vector<ui::WorldLabel*> names;
    for (ui::WorldLabel* l : FindObjectsOfType<ui::WorldLabel>(true))
      if (l->gameObject()->name() == "Name" && l->transform()->parent() == session->transform()) names.push_back(l);
    return names;
  };
  session->ShowGalaxy();
  Run(240);
  const std::vector<ui::WorldLabel*> before = labels();
  ASSERT_GT(before.size(), 1u);
  demo->MutableOthers().clear();
  Run(2);
  Engine::Tick(1.0 / 60);  // the destroyed objects go at the frame's end
  const std::vector<ui::WorldLabel*> after = labels();
  EXPECT_LE(after.size(), 1u) << "the own system's label at most";
  for (ui::WorldLabel* l : after) EXPECT_NE(std::find(before.begin(), before.end(), l), before.end());
  Run(60);
  EXPECT_EQ(labels().size(), after.size());
}

TEST_F(ExoplanetSessionTest, PayoutsRiseFadeAndAreCapped) {
  Run(120);
  for (int i = 0; i < 40; ++i) session->OnPaid(4, 100);  // a slow planet: each shows at once
  Run(1);
  EXPECT_EQ(session->PayoutsLive(), ExoplanetSession::kMaxPayoutTexts);
  Run(60);  // a life of 0.9 s
  EXPECT_EQ(session->PayoutsLive(), 0);
}

TEST_F(ExoplanetSessionTest, MinimapLayersAndTaps) {
  Run(120);
  EXPECT_TRUE(Layer(exoplanet_minimap::BuildMap, nullptr).empty());
  EXPECT_TRUE(Layer(exoplanet_minimap::BuildBack, nullptr).empty());
  EXPECT_TRUE(Layer(exoplanet_minimap::BuildFront, nullptr).empty());
  EXPECT_EQ(Layer(exoplanet_minimap::BuildBack, session).size(), 5u * 4);  // the square and a frame of four
  // The arm through 2n - 1 half slots, the core's three rings, one dot per member, the own ring.
  const std::size_t disc = 48 * 4;
  EXPECT_EQ(Layer(exoplanet_minimap::BuildMap, session).size(), (2 * 100 - 2) * 4 + 3 * disc + 100 * disc + disc);
  // At home the view is a small box around the own dot, turned like the map.
  const std::vector<ui::UiVertex> front = Layer(exoplanet_minimap::BuildFront, session);
  ASSERT_EQ(front.size(), 4u * 4);
  const float k = exoplanet_minimap::Scale(*session, 100);
  const float t = session->Turn() * std::numbers::pi_v<float> / 180;
  const Vec2 own = session->Model().Own()->centre * k;
  const Vec2 turned{own.x * std::cos(t) - own.y * std::sin(t), own.x * std::sin(t) + own.y * std::cos(t)};
  Vec2 lo = front[0].position, hi = lo;
  for (const ui::UiVertex& v : front) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
  }
  EXPECT_NEAR((lo.x + hi.x) / 2, turned.x, 0.5f);
  EXPECT_NEAR((lo.y + hi.y) / 2, turned.y, 0.5f);
  EXPECT_LT(hi.x - lo.x, 10);
  // Zoomed out past the frame the box is gone; any part of it stays inside the frame.
  session->Model().view().set_zoom(session->Model().view().MaxZoom());
  session->Model().view().set_focus(session->Model().view().FitCentre());
  EXPECT_TRUE(Layer(exoplanet_minimap::BuildFront, session).empty());
  session->Model().view().set_zoom(session->Model().view().FitZoom() * 0.5f);
  for (const ui::UiVertex& v : Layer(exoplanet_minimap::BuildFront, session)) {
    EXPECT_LE(std::abs(v.position.x), 93.5f);
    EXPECT_LE(std::abs(v.position.y), 93.5f);
  }

  // Taps: a member's dot flies there; the own dot goes home.
  GameObject* go = GameObject::Create("Minimap");
  auto* rt = go->AddComponent<ui::RectTransform>();
  rt->setSizeDelta({200, 200});
  auto* map = go->AddComponent<ExoplanetMinimapUI>();
  map->Bind(session);
  Run(1);
  const ExoplanetSystem* far = session->Model().Find("uid-90");
  ASSERT_NE(far, nullptr);
  map->TapAt(far->centre * k);
  ASSERT_TRUE(session->Model().view().flying());
  EXPECT_FALSE(session->Model().view().flying_home());
  EXPECT_NEAR(session->Model().view().FlightFocus().x, far->centre.x, 1e-3);
  map->TapAt(session->Model().Own()->centre * k + Vec2{0.3f, 0.3f});
  EXPECT_TRUE(session->Model().view().flying_home());
}

// The configured shaders and font are taken by name; a name the program does not know, or none,
// leaves the built-in one, and every unknown name of an entry is told in one log line.
// The map stands clear of every system the view shows: in portrait only the own system shows and
// the map keeps the top right; in landscape the neighbours fill the band's row to both sides.
TEST_F(ExoplanetSessionTest, TheMinimapStandsClearOfTheSystemsInView) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{720, 1280}, Shape{720, 1560}, Shape{1280, 720}}) {
    const std::string what = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    camera->SetAspect(static_cast<float>(shape.w) / static_cast<float>(shape.h));
    for (int i = 0; i < 120; ++i) {
      now += 1.0f / 60;
      session->StepWith(ExoplanetInputFrame{.screen_width = shape.w, .screen_height = shape.h}, 1.0f / 60, now);
    }
    const ExoplanetView& view = session->Model().view();
    const float w = static_cast<float>(shape.w), h = static_cast<float>(shape.h);
    namespace mm = exoplanet_minimap;
    const mm::Place at = mm::PlaceFor(w, h, view.BandBottom() * h);
    // The map's box in pixels, y up from the bottom (the safe area is the whole screen here).
    const float left = w - mm::kSize - mm::kEdge, bottom = at.anchor.y > 0.5f ? h - mm::kEdge - mm::kSize : mm::kEdge;
    const Rect map{left, bottom, mm::kSize, mm::kSize};
    int seen = 0;
    for (const ExoplanetSystem& sys : session->Model().Systems()) {
      const Vec2 d = view.ToScreenAxes(sys.centre - view.focus()) / view.PixelWorld();
      const Vec2 c{w / 2 + d.x, view.BandMiddle() * h + d.y};
      // Its outermost orbit with a planet's room (as the view fits a system).
      const auto& cd = config.data();
      const float r = (cd.FirstOrbitRadius + cd.OrbitSpacing * static_cast<float>(std::max(sys.orbits, 1) - 1) + 1.1f) / view.PixelWorld();
      if (c.x + r < 0 || c.x - r > w || c.y + r < 0 || c.y - r > h) continue;
      ++seen;
      const bool apart = c.x + r <= map.xMin() || c.x - r >= map.xMax() || c.y + r <= map.yMin() || c.y - r >= map.yMax();
      EXPECT_TRUE(apart) << what << ": the map covers " << sys.name << "'s system";
    }
    EXPECT_GE(seen, shape.w > shape.h ? 2 : 1) << what;
  }
}

TEST_F(ExoplanetSessionTest, TheSceneTakesTheConfiguredShadersAndTellsUnknownNamesOnce) {
  struct Case {
    const char* overrides;
    const char* grid;  // the grid layer's shader
    const char* sky;   // the galaxy body's
    std::vector<std::string> told;  // what the one line names
  };
  const Case cases[] = {
      {"{}", "Exoplanet/Grid", "Exoplanet/Sky", {}},
      {R"({"GridShader": "Exoplanet/Star", "SkyShader": "Exoplanet/Sky"})", "Exoplanet/Star", "Exoplanet/Sky", {}},
      {R"({"SkyShader": "Nebula/Sky", "Font": "NoSuchFont", "BackdropMaterial": "Backdrop"})", "Exoplanet/Grid",
       "Exoplanet/Sky", {"SkyShader \"Nebula/Sky\"", "Font \"NoSuchFont\"", "BackdropMaterial \"Backdrop\""}},
  };
  std::vector<std::string> lines;
  log::SetEnabled(true);
  log::SetSink([&](log::Level, const std::string& line) {
    if (line.find("[ExoplanetEvent]") != std::string::npos) lines.push_back(line);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides);
    lines.clear();
    ExoplanetEventConfig configured;
    ASSERT_TRUE(configured.ApplyOverrides(c.overrides));
    ExoplanetGalaxyDemo source(&configured);
    auto* s = GameObject::Create("ExoplanetEvent")->AddComponent<ExoplanetSession>();
    s->external_clock = true;
    s->Init(&configured, &source, camera, {0, 0, 0, 1}, false);
    const Material* grid = MaterialOf(s, "Grid");
    const Material* sky = MaterialOf(s, "GalaxyBody");
    ASSERT_TRUE(grid && sky && grid->GetShader() && sky->GetShader());
    EXPECT_EQ(grid->GetShader()->Name(), c.grid);
    EXPECT_EQ(sky->GetShader()->Name(), c.sky);
    if (c.told.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      ASSERT_EQ(lines.size(), 1u);
      for (const std::string& n : c.told) EXPECT_NE(lines[0].find(n), std::string::npos) << lines[0];
    }
    Destroy(s->gameObject());
    Engine::Tick(1.0 / 60);
  }
  log::SetSink({});
}

// The dust template's circle stretched over the view at the reference zoom: the emission grows
// with the area it covers (never shrinks) times the multiplier, and so does the particle limit.
TEST(ExoplanetDustFit, TheEmissionFollowsTheAreaTimesTheMultiplier) {
  struct Case {
    float zoom, aspect, radius;
    int limit;
    float multiplier;
    float fit_radius, factor;
    int fit_limit;
  };
  // At zoom 4 and 9:16 the view (9.2 by 5.175) fits a circle of radius 5.278, smaller than the
  // template's 6: the area ratio stays 1. Ten times the zoom: a hundred times the area.
  const float r4 = 0.5f * std::sqrt(9.2f * 9.2f + 5.175f * 5.175f);
  const float grown = 100 * r4 * r4 / 36;
  const Case cases[] = {
      {4, 0.5625f, 6, 120, 4, r4, 4, 480},
      {40, 0.5625f, 6, 120, 4, 10 * r4, 4 * grown, static_cast<int>(std::ceil(4 * grown * 120))},
      {4, 0.5625f, 6, 120, 0, r4, 0, 120},   // no multiplier: no dust emitted, the limit kept
      {4, 0.5625f, 6, 120, -3, r4, 0, 120},  // a negative one reads 0
      // A narrow camera reads 0.3 (the view 9.2 by 2.76); a tiny template's area counts as 1.
      {4, 0.1f, 0.1f, 10, 1, 0.5f * std::sqrt(9.2f * 9.2f + 2.76f * 2.76f),
       std::numbers::pi_v<float> * 0.25f * (9.2f * 9.2f + 2.76f * 2.76f), 725},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.aspect << " " << c.multiplier);
    const ExoplanetDustFit f = ExoplanetDustFit::Of(c.zoom, c.aspect, c.radius, c.limit, c.multiplier);
    EXPECT_NEAR(f.radius, c.fit_radius, 1e-3f * c.fit_radius);
    EXPECT_NEAR(f.rate_factor, c.factor, 1e-3f * std::max(c.factor, 1.0f));
    EXPECT_NEAR(f.max_particles, c.fit_limit, 1 + 1e-3 * c.fit_limit);
  }
}

// The dust's root follows the camera and scales with its zoom over the reference; the system is
// the template's, stretched, drawn between the backdrop grid and the galaxy body.
TEST_F(ExoplanetSessionTest, TheDustFollowsTheCameraAndScalesWithTheZoom) {
  auto templ = std::make_shared<ParticleSimulation>();
  templ->shape.shapeType = ParticleShape::Circle;
  templ->shape.radius = 6;
  templ->main.maxParticles = 120;
  templ->emission.rateOverTime = 12.f;
  auto* dust = GameObject::Create("Dust")->AddComponent<ExoplanetDust>();
  dust->Init(camera, templ, 4, 4);
  ParticleSystem* ps = dust->System();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->main.maxParticles, 480);
  EXPECT_FLOAT_EQ(ps->emission.rateOverTime.Evaluate(0), 48);
  EXPECT_EQ(ps->main.simulationSpace, ParticleSimulationSpace::Local);
  EXPECT_EQ(ps->SortingOrder(), ExoplanetDust::kSortingOrder);
  EXPECT_EQ(templ->main.maxParticles, 120) << "the run's template is left as it was";
  struct Case {
    Vec3 camera;
    float zoom, scale;
  };
  for (const Case& c : {Case{{3, 5, -10}, 8, 2}, Case{{-40, 12, -10}, 400, 100}, Case{{0, 0, -10}, 4, 1}}) {
    camera->transform()->setPosition(c.camera);
    camera->orthographicSize = c.zoom;
    dust->LateUpdate();
    EXPECT_EQ(dust->transform()->position(), (Vec3{c.camera.x, c.camera.y, 0}));
    EXPECT_FLOAT_EQ(dust->transform()->localScale().x, c.scale);
    EXPECT_FLOAT_EQ(dust->transform()->localScale().y, c.scale);
  }
  auto* none = GameObject::Create("NoDust")->AddComponent<ExoplanetDust>();
  none->Init(camera, nullptr, 4, 4);
  EXPECT_EQ(none->System(), nullptr) << "no template: no dust";
}

}  // namespace
}  // namespace orv::events
