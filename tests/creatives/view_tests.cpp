// The creative on the engine: its objects are made by a build and all gone after teardown, and
// a restart from any state rebuilds the same scene.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "creatives/view/creative_view.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace orv::creatives {
namespace {

int CountObjects(Transform* t) {
  int n = 1;
  for (int i = 0; i < t->childCount(); ++i) n += CountObjects(t->GetChild(i));
  return n;
}
int SceneObjects() {
  int n = 0;
  for (GameObject* go : SceneManager::GetActiveScene()->GetRootGameObjects()) n += CountObjects(go->transform());
  return n;
}

CreativeConfig Clip() {
  auto r = ReadCreative(R"({
    "Field": {"Style": 5, "Width": 30, "Height": 30, "CellSize": 0.2, "CenterOffset": [0, 6]},
    "Weapons": {"Gun": {"FireRate": 10}, "Beam": {"Kind": 1}},
    "StartWeapon": "Gun", "WeaponPool": ["Gun", "Beam"],
    "Charge": {"SecondsToFull": 1}, "Demo": {"AutoPlay": true},
    "Gates": [{"Position": [0, 2]}, {"Position": [0, 3]}]
  })");
  EXPECT_TRUE(r.config) << r.error;
  return *r.config;
}

class CreativeScene : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(CreativeScene, TeardownRemovesEverythingTheBuildMade) {
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  const int before = SceneObjects();
  runner->Run(Clip());
  driver.RunFrames(45);  // shots in flight, sparks, the cards on show
  ASSERT_TRUE(runner->Director()->Panel()->IsOpen());
  EXPECT_GT(SceneObjects(), before + 1);
  runner->Teardown();
  driver.RunFrames(1);
  EXPECT_EQ(runner->BuiltObjects(), 0);
  EXPECT_EQ(root->transform()->childCount(), 0);
  // Only what the scene keeps for the next build: the camera and the interface's event system.
  EXPECT_EQ(SceneObjects(), before + 2);
  for (const char* name : {"Field", "FX", "Fragments", "CreativeUI", "WeaponCard"}) EXPECT_EQ(GameObject::Find(name), nullptr);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(CreativeScene, ARestartWhileTheCardsShowBuildsTheSameScene) {
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(Clip());
  driver.RunFrames(2);
  const int built = SceneObjects();
  driver.RunFrames(43);
  ASSERT_TRUE(runner->Director()->Panel()->IsOpen());
  runner->Restart();
  driver.RunFrames(2);
  EXPECT_EQ(SceneObjects(), built);
  EXPECT_EQ(runner->Director()->PickStep(), 0);
  EXPECT_FALSE(runner->Director()->Panel()->IsOpen());
  EXPECT_EQ(Time::timeScale(), 1);
  // The field's meshes show the whole rebuilt field again, two triangles a cell.
  int indices = 0;
  for (auto* r : FindObjectsOfType<MeshRenderer>())
    if (r->gameObject()->name() == "Fill") indices += r->GetMesh()->DrawIndexCount();
  EXPECT_EQ(indices, 30 * 30 * 6);
}

// A turret without muzzles or finger, in its ring hull, with its own sparks: restarts rebuild the
// same scene and a teardown leaves only what the scene keeps.
TEST_F(CreativeScene, TemplatedScenesRebuildTheSameAndTearDownToNothing) {
  CreativeRuntimeAssets a;
  a.Shooters["Turret"].Muzzles.clear();
  a.Shooters["Turret"].Aim = AimMode::NearestCell;
  a.Shooters["Turret"].Hull = HullShape::Ring;
  a.Sparks["Shards"].UseEdgeColor = false;
  a.Sparks["Shards"].Drag = 6;
  a.Player = "Turret";
  a.Spark = "Shards";
  a.UI.Finger = false;
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  const int before = SceneObjects();
  runner->Run(Clip(), a);
  driver.RunFrames(2);
  const int built = SceneObjects();
  for (int round = 0; round < 3; ++round) {
    driver.RunFrames(40);
    EXPECT_GT(runner->Sparks(), 0) << "the turret breaks cells";
    runner->Restart();
    driver.RunFrames(2);
    EXPECT_EQ(SceneObjects(), built);
    EXPECT_EQ(runner->Director()->Player()->MuzzleCount(), 0);
  }
  runner->Teardown();
  driver.RunFrames(1);
  EXPECT_EQ(runner->BuiltObjects(), 0);
  EXPECT_EQ(SceneObjects(), before + 2);
  EXPECT_EQ(runner->Sparks(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
}

CreativeImage Picture(int w, int h) {
  CreativeImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<std::size_t>(w) * h, Color32(200, 120, 40, 255));
  return image;
}

// A creative's pictures stand where their drawings would: the skin on the ship, turning with it,
// in place of the halo and the hull; each gate's across its opening in place of its bar. In the
// still frame before the start key only the muzzle is left in the glow mesh. A restart keeps them.
TEST_F(CreativeScene, ThePicturesStandInForTheShipAndTheGates) {
  CreativeConfig clip = Clip();
  clip.StartOnKey = true;
  clip.GateMode = GateRevealMode::AllOpen;
  clip.Gates[1].HalfWidth = 2;
  clip.Gates[1].Scale = 0.5f;
  clip.Player.RotateBodyToHeading = true;
  clip.Player.InitialHeading = {1, 1};
  auto glow_vertices = [] { return GameObject::Find("FX")->GetComponent<MeshRenderer>()->GetMesh()->VertexCount(); };
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(clip);
  driver.RunFrames(3);
  const int drawn = glow_vertices();
  EXPECT_EQ(GameObject::Find("Skin"), nullptr);
  EXPECT_EQ(GameObject::Find("GateSprite"), nullptr);

  CreativeImages images;
  images.skin = Picture(2, 4);
  images.gates = {Picture(8, 2), Picture(8, 2)};
  runner->Run(clip, {}, images);
  for (int round = 0; round < 2; ++round) {
    driver.RunFrames(3);
    CreativeDirector* d = runner->Director();
    const Shooter* ship = d->Player();
    GameObject* skin = GameObject::Find("Skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->activeInHierarchy());
    EXPECT_NEAR(skin->transform()->position().x, ship->position.x, 1e-4f);
    EXPECT_NEAR(skin->transform()->position().y, ship->position.y, 1e-4f);
    EXPECT_NEAR(skin->transform()->rotationZ(), std::fmod(ship->rotation + 360, 360), 1e-3f);
    // Its longest side spans the body's box.
    EXPECT_NEAR(skin->GetComponent<SpriteRenderer>()->GetSprite()->WorldSize().y, 1.1f, 1e-4f);
    std::vector<GameObject*> gates;
    for (SpriteRenderer* r : FindObjectsOfType<SpriteRenderer>())
      if (r->gameObject()->name() == "GateSprite") gates.push_back(r->gameObject());
    ASSERT_EQ(gates.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const Gate& g = d->Gates()[i];
      GameObject* go = gates[0]->transform()->position().y == g.position.y ? gates[0] : gates[1];
      EXPECT_NEAR(go->transform()->position().x, g.position.x, 1e-4f) << i;
      const float across = go->GetComponent<SpriteRenderer>()->GetSprite()->WorldSize().x * go->transform()->lossyScale().x;
      EXPECT_NEAR(across, 2 * g.half_width * d->GateScale(static_cast<int>(i)), 1e-3f) << i;
    }
    int muzzles = 0;
    for (int m = 0; m < ship->MuzzleCount(); ++m) muzzles += ship->MuzzleVisible(m);
    EXPECT_EQ(glow_vertices(), 4 * muzzles) << "round " << round << ": only the muzzle glows";
    EXPECT_LT(glow_vertices(), drawn);
    runner->Restart();
  }
}

// On every phone shape the open panel's cards stand whole on screen, and the charge bar stays
// under the ship: a frame taller than the reference widens the canvas rather than cutting cards.
TEST_F(CreativeScene, TheCardsAndTheBarStayOnScreenAtEveryShape) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{720, 1280}, Shape{720, 1560}, Shape{1280, 720}}) {
    Engine::Reset();
    Input::Reset();
    Input::SetScreenSize(shape.w, shape.h);
    CreativeConfig clip = Clip();
    clip.Weapons["Spread"].Kind = WeaponKind::Spread;
    clip.WeaponPool.push_back("Spread");
    clip.Picks.RandomChoices = false;
    GameObject* root = GameObject::Create("Creative");
    auto* runner = root->AddComponent<CreativeRunner>();
    runner->Run(std::move(clip));
    CreativeDirector* d = runner->Director();
    for (int i = 0; i < 90 && !(d->Panel() && d->Panel()->IsOpen()); ++i) driver.RunFrames(1);
    ASSERT_TRUE(d->Panel()->IsOpen()) << shape.w << "x" << shape.h;
    driver.RunFrames(20);  // the cards have popped in
    int shown = 0;
    for (ui::Button* b : FindObjectsOfType<ui::Button>()) {
      if (b->gameObject()->name() != "WeaponCard" || !b->gameObject()->activeInHierarchy()) continue;
      ++shown;
      Vec3 c[4];
      ui::RectTransform::On(b->gameObject())->GetWorldCorners(c);
      EXPECT_GE(c[0].x, -0.5f) << shape.w << "x" << shape.h << ": a card leaves the screen on the left";
      EXPECT_LE(c[2].x, shape.w + 0.5f) << shape.w << "x" << shape.h << ": a card leaves the screen on the right";
    }
    EXPECT_EQ(shown, 3) << shape.w << "x" << shape.h;
    GameObject* bar = GameObject::Find("ChargeBar");
    ASSERT_NE(bar, nullptr);
    Vec3 c[4];
    ui::RectTransform::On(bar)->GetWorldCorners(c);
    const Vec3 ship = runner->SceneCamera()->WorldToScreenPoint({d->Player()->position.x, d->Player()->position.y, 0});
    EXPECT_NEAR((c[0].x + c[2].x) / 2, ship.x, 1.0f) << shape.w << "x" << shape.h << ": the bar under the ship";
    EXPECT_LT(c[2].y, ship.y) << shape.w << "x" << shape.h;
  }
}

// A blast throws its flash and shock ring once, however many frames it lasts, and they fade out.
TEST_F(CreativeScene, ABlastThrowsItsFlashOnce) {
  auto r = ReadCreative(R"({
    "Field": {"Style": 5, "Width": 30, "Height": 30, "CellSize": 0.2, "CenterOffset": [0, 6]},
    "Weapons": {"Mortar": {"Kind": 7, "FireRate": 0.4, "ExplosionFxLifetime": 2, "ProjectileSpeed": 20}},
    "StartWeapon": "Mortar", "Charge": {"SecondsToFull": 100}
  })");
  ASSERT_TRUE(r.config) << r.error;
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(std::move(*r.config));
  CreativeDirector* d = runner->Director();
  for (int i = 0; i < 60 && d->Effects().blasts.empty(); ++i) driver.RunFrames(1);
  ASSERT_EQ(d->Effects().blasts.size(), 1u);
  auto* flash = GameObject::Find("Blasts")->GetComponent<ParticleSystem>();
  auto* shock = GameObject::Find("Shocks")->GetComponent<ParticleSystem>();
  driver.RunFrames(10);  // a third of a second: the blast still stands, no second shell yet
  ASSERT_EQ(d->Effects().blasts.size(), 1u);
  EXPECT_EQ(flash->ParticleCount(), 1);
  EXPECT_EQ(shock->ParticleCount(), 1);
  driver.RunFrames(12);  // past the flash's 0.6 s
  EXPECT_EQ(flash->ParticleCount(), 0);
  EXPECT_EQ(shock->ParticleCount(), 0);
}

// Under bloom the charge bar keeps its configured colour: it is drawn on the interface canvas,
// after the bloom pass, not in the additive glow mesh that the pass brightens; it sits under the
// ship and fills as the charge rises.
TEST_F(CreativeScene, TheChargeBarShowsItsConfiguredColourOnTheInterface) {
  Input::Reset();
  Input::SetScreenSize(720, 1280);
  CreativeConfig clip = Clip();
  clip.Theme.BarColor = {1, 0.85f, 0.3f, 1};
  clip.Bloom.Override = true;
  clip.Charge.SecondsToFull = 4;
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(std::move(clip));
  driver.RunFrames(30);
  GameObject* bar = GameObject::Find("ChargeBar");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->activeInHierarchy());
  EXPECT_NE(bar->GetComponentInParent<ui::Canvas>(), nullptr) << "on the interface, unbloomed";
  Transform* fill = bar->transform()->Find("Fill");
  ASSERT_NE(fill, nullptr);
  const auto* image = fill->gameObject()->GetComponent<ui::Image>();
  ASSERT_NE(image, nullptr);
  const Color c = image->color();
  EXPECT_NEAR(c.r, 1, 1e-4);
  EXPECT_NEAR(c.g, 0.85f, 1e-4);
  EXPECT_NEAR(c.b, 0.3f, 1e-4);
  const float early = ui::RectTransform::On(fill->gameObject())->rect().width;
  driver.RunFrames(30);
  EXPECT_GT(ui::RectTransform::On(fill->gameObject())->rect().width, early) << "the fill grows with the charge";
  EXPECT_LE(ui::RectTransform::On(fill->gameObject())->rect().width, ui::RectTransform::On(bar)->rect().width);
}

// The frame the game freezes in makes nothing: the cards of every weapon a panel can show were made
// with the scene, hidden, and the panel only shows its own.
TEST_F(CreativeScene, TheCardsAreMadeWithTheSceneAndOnlyShown) {
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(Clip());
  driver.RunFrames(2);
  const int built = SceneObjects();
  auto cards = [](bool active_only) {
    int n = 0;
    for (ui::Button* b : FindObjectsOfType<ui::Button>(true))
      if (b->gameObject()->name() == "WeaponCard" && (!active_only || b->gameObject()->activeInHierarchy())) ++n;
    return n;
  };
  EXPECT_EQ(cards(false), 2) << "one card for each of the pool's two weapons";
  EXPECT_EQ(cards(true), 0);
  CreativeDirector* d = runner->Director();
  for (int i = 0; i < 90 && !d->Panel()->IsOpen(); ++i) driver.RunFrames(1);
  ASSERT_TRUE(d->Panel()->IsOpen());
  EXPECT_EQ(SceneObjects(), built);
  EXPECT_EQ(cards(true), d->Panel()->Count());
  for (int i = 0; i < 120 && d->Panel()->IsOpen(); ++i) driver.RunFrames(1);
  ASSERT_FALSE(d->Panel()->IsOpen());
  EXPECT_EQ(cards(true), 0);
  EXPECT_EQ(SceneObjects(), built);
}

// A player's tap: the pointer goes down on a card and comes up a frame later, through the engine's
// input and the interface's event system, as SDL would hand them to the window host.
TEST_F(CreativeScene, ATappedCardMountsItsWeaponThroughTheInput) {
  Input::Reset();
  Input::SetScreenSize(720, 1280);
  CreativeConfig clip = Clip();
  clip.Demo.AutoPlay = false;  // nothing but the tap picks
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(std::move(clip));
  CreativeDirector* d = runner->Director();
  for (int i = 0; i < 90 && !d->Panel()->IsOpen(); ++i) driver.RunFrames(1);
  ASSERT_TRUE(d->Panel()->IsOpen());
  driver.RunFrames(30);  // the cards' pop-in ends
  ASSERT_TRUE(d->Panel()->IsOpen()) << "without the self-play nothing picks before the tap";

  // The cards left to right are the panel's options in order; tap the last one.
  std::vector<ui::Button*> cards;
  for (ui::Button* b : FindObjectsOfType<ui::Button>())
    if (b->gameObject()->name() == "WeaponCard" && b->gameObject()->activeInHierarchy()) cards.push_back(b);
  ASSERT_EQ(static_cast<int>(cards.size()), d->Panel()->Count());
  ASSERT_GE(cards.size(), 1u);
  auto centre = [](ui::Button* b) {
    Vec3 w[4];
    ui::RectTransform::On(b->gameObject())->GetWorldCorners(w);
    return Vec2((w[0].x + w[2].x) / 2, (w[0].y + w[2].y) / 2);
  };
  std::sort(cards.begin(), cards.end(), [&](ui::Button* a, ui::Button* b) { return centre(a).x < centre(b).x; });
  const int tapped = static_cast<int>(cards.size()) - 1;
  const WeaponConfig* want = d->Panel()->Cards()[tapped].weapon;
  const WeaponConfig* got = nullptr;
  d->Panel()->picked.Connect([&](const PickOption& o) { got = o.weapon; });

  // A screen-space canvas's world units are pixels, bottom-left origin; SDL's are top-left.
  const Vec2 at = centre(cards[tapped]);
  auto mouse = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(at.x);
      e.motion.y = 1280 - 1 - static_cast<int>(at.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = 1280 - 1 - static_cast<int>(at.y);
    }
    return e;
  };
  for (const std::vector<Uint32>& frame : {std::vector<Uint32>{SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN},
                                          std::vector<Uint32>{SDL_MOUSEBUTTONUP}}) {
    Input::BeginFrame();
    for (Uint32 type : frame) Input::HandleEvent(mouse(type));
    driver.RunFrames(1);
  }
  Input::BeginFrame();
  driver.RunFrames(2);
  EXPECT_EQ(got, want);
  EXPECT_FALSE(d->Panel()->IsOpen());
  EXPECT_EQ(Time::timeScale(), 1) << "the game runs again";
  bool mounted = false;
  for (const auto& w : d->Player()->Weapons()) mounted = mounted || w->Config() == want;
  EXPECT_TRUE(mounted) << "the tapped card's weapon is on the ship";
  Input::Reset();
}

}  // namespace
}  // namespace orv::creatives
