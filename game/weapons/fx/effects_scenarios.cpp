// Review scenario of the weapons' effects: the laser and the drill lance mining a small test planet
// through their real firing logic and LineWeaponFx, a chain bolt arcing over the rock and a burst
// of sparks for every broken cell. The planet is drawn with plain sprites until the run's planet
// renderer takes over.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/mining/planet_generator.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/fx_config.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {
namespace {

// Circles two ships round a small disc of rock, each firing its own weapon on a timer, while a
// chain bolt replays over the cells. The weapons are fired directly with an origin on the orbit,
// so no ship steering takes part. LineWeaponFx components draw the two weapons, but the bolt is a
// plain object that Update has to tick itself. Broken cells burst into sparks through the grid's
// signal, and a cleared grid sets a flag that makes the next Update build the planet again.
constexpr int kGridSize = 20;
constexpr float kWorldRadius = 3.2f;
constexpr int kDiskRadius = 8;
constexpr float kOrbit = 3.7f;
const Color kRock{0.46f, 0.40f, 0.62f, 1};
const Color kBoltColour{0.62f, 0.55f, 1.0f, 1};

class FxRange : public Component {
 public:
  void Start() override {
    // The laser must exist before BuildPlanet, which derives the cells' hit points from its
    // damage.
    laser_ = std::make_shared<BasicLineAttack>();
    lance_ = std::make_shared<DrillLanceAttack>();
    lance_->PierceCount = 4;
    laser_ship_ = MakeShip("Laser ship", laser_->Tuning.Beam.Tint);
    lance_ship_ = MakeShip("Lance ship", lance_->Tuning.Beam.Tint);
    laser_ship_->AddComponent<LineWeaponFx>()->Add(laser_);
    lance_ship_->AddComponent<LineWeaponFx>()->Add(lance_);
    // The bolt lasts 0.35 seconds and is shown at most every 0.45, so each one has ended before
    // the next begins. The zero is the jitter argument, which doesn't set the jaggedness.
    bolt_ = std::make_unique<PolyBeamFx>(transform(), "ChainArc0", kBoltColour, 0.045f, 0.35f, 0, true, true);
    BuildPlanet();
  }

  void Update() override {
    if (rebuild_) BuildPlanet();
    const float dt = Time::deltaTime();
    const float t = Time::time();
    // The ships circle the planet on opposite sides, noses toward its centre.
    FireFrom(*laser_, laser_ship_, t * 0.35f, dt, 0.1f, laser_clock_);
    // Half a turn is added to the laser's angle. At 0.35 radians per second a full lap takes about
    // 18 seconds.
    FireFrom(*lance_, lance_ship_, t * 0.35f + 3.14159f, dt, 0.2f, lance_clock_);
    bolt_clock_ -= dt;
    if (bolt_clock_ <= 0) {
      bolt_clock_ = 0.45f;
      ArcOverTheRock();
    }
    bolt_->Tick(dt);
  }

 private:
  GameObject* MakeShip(const char* name, const Color& colour) {
    GameObject* go = GameObject::Create(name, transform());
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(SpriteFactory::Triangle(28));
    sr->color = colour;
    sr->SetSortingOrder(2);
    return go;
  }

  void BuildPlanet() {
    rebuild_ = false;
    for (auto& c : cells_)
      if (c) Destroy(c->gameObject());
    cells_.assign(static_cast<std::size_t>(kGridSize * kGridSize), nullptr);
    grid_ = std::make_unique<run::MiningGrid>(kGridSize);
    grid_->Detached = true;
    // Twice the laser's damage per cell: a laser that deals 10 gives cells of 20 hit points.
    const double hp = 2 * laser_->Damage();
    std::vector<double> cells(static_cast<std::size_t>(kGridSize * kGridSize), 0.0);
    // The centre is 9.5, so on row 9 the disc spans x = 2 to 17: 7.5 cells out is within the
    // radius of 8, 8.5 is not.
    const float c = (kGridSize - 1) * 0.5f;
    for (int y = 0; y < kGridSize; ++y)
      for (int x = 0; x < kGridSize; ++x)
        if ((x - c) * (x - c) + (y - c) * (y - c) <= kDiskRadius * kDiskRadius)
          cells[static_cast<std::size_t>(x + y * kGridSize)] = hp;
    SubtractiveRandom rng(5);
    grid_->Generate(&cells, run::BlockKindRoller(0, 0, 0), rng);
    frame_ = run::PlanetFrame(grid_.get(), kWorldRadius);
    const SpritePtr tile = SpriteFactory::RoundedRect(30, 30, 7);
    for (int y = 0; y < kGridSize; ++y) {
      for (int x = 0; x < kGridSize; ++x) {
        if (!grid_->IsSolid(x, y)) continue;
        GameObject* go = GameObject::Create("Cell", transform());
        const Vec2 p = frame_.CellCenterToWorld(x, y);
        go->transform()->setPosition({p.x, p.y, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->SetSprite(tile);
        // Hashing the coordinates gives remainders 0 to 96 and so shades from 0.8 to 1.0, the same
        // for a given cell on every rebuild.
        const float shade = 0.8f + 0.2f * static_cast<float>((x * 73856093u ^ y * 19349663u) % 97u) / 96.0f;
        sr->color = {kRock.r * shade, kRock.g * shade, kRock.b * shade, 1};
        cells_[static_cast<std::size_t>(x + y * kGridSize)] = sr;
      }
    }
    grid_->CellDestroyed.Connect(this, [this](int x, int y, double, BlockKind) {
      Ref<SpriteRenderer>& cell = cells_[static_cast<std::size_t>(x + y * kGridSize)];
      if (SpriteRenderer* sr = cell.get()) {
        // Position and colour are read before the sprite's object is destroyed, so the sparks
        // start at the cell in its own shade.
        const Vec3 at = sr->transform()->position();
        ImpactFx::Burst(at, sr->color, 0.55f, 6);
        Destroy(sr->gameObject());
      }
      cell.reset();
    });
    // Only a flag is set, because BuildPlanet replaces grid_, which is still raising this signal.
    grid_->AllCleared.Connect(this, [this] { rebuild_ = true; });
  }

  // Places the ship on its orbit and fires at most once per call; the clock is by reference
  // because each weapon keeps its own.
  void FireFrom(Attack& weapon, GameObject* ship, float angle, float dt, float period, float& clock) {
    const Vec2 muzzle{std::cos(angle) * kOrbit, std::sin(angle) * kOrbit};
    ship->transform()->setPosition({muzzle.x, muzzle.y, 0});
    // Converts radians to degrees and adds a quarter turn. At angle 0 the ship sits at (3.7, 0)
    // and is turned 90 degrees to point at the centre.
    ship->transform()->setRotationZ(angle * 57.2958f + 90.0f);
    clock -= dt;
    if (clock <= 0) {
      // Adding the period keeps the overshoot, so the average rate holds. With a period of 0.1, a
      // clock at -0.02 goes to 0.08; after a long frame the shots catch up one per frame.
      clock += period;
      weapon.Fire(AttackOrigin::AtPoint(muzzle, {}), 0, ship_logic_, frame_, nullptr);
    }
    weapon.TickVisuals(dt);
  }

  // A chain of four solid cells, each the nearest one to the last, like a chain arc's hops.
  void ArcOverTheRock() {
    const auto p = EngineRandom::InsideUnitCircle();
    Vec2 from = frame_.WorldToCell({p.x * kWorldRadius, p.y * kWorldRadius});
    run::CellIndexSet used;
    std::vector<Vec3> nodes;
    for (int hop = 0; hop < 4; ++hop) {
      // The used set keeps a hop from landing on a cell already in the chain. The search ends
      // early when no solid cell is found.
      const auto cell = grid_->FindNearestSolid(from, -1, &used);
      if (!cell) break;
      used.insert(grid_->Index(cell->x, cell->y));
      const Vec2 w = frame_.CellCenterToWorld(*cell);
      nodes.push_back({w.x, w.y, 0});
      // The next search starts from the cell's centre, shifted by up to 1.25 cells on each axis so
      // the path wanders. A random value of 0.9 shifts it by 2.5 x 0.4 = 1 cell.
      from = {cell->x + 0.5f + 2.5f * (EngineRandom::Value() - 0.5f), cell->y + 0.5f + 2.5f * (EngineRandom::Value() - 0.5f)};
    }
    // One node makes no segment, so a nearly mined-out planet gets neither bolt nor flashes.
    if (nodes.size() < 2) return;
    bolt_->Show(nodes);
    for (const Vec3& n : nodes) ImpactFx::Flash(n, kBoltColour, 0.7f);
  }

  std::shared_ptr<BasicLineAttack> laser_;
  std::shared_ptr<DrillLanceAttack> lance_;
  std::unique_ptr<PolyBeamFx> bolt_;
  std::unique_ptr<run::MiningGrid> grid_;
  run::PlanetFrame frame_;
  // Only passed to Fire; the ships on screen are moved by FireFrom, not by this object.
  run::PlayerShip ship_logic_;
  std::vector<Ref<SpriteRenderer>> cells_;
  GameObject* laser_ship_ = nullptr;
  GameObject* lance_ship_ = nullptr;
  float laser_clock_ = 0, lance_clock_ = 0.3f, bolt_clock_ = 0.2f;
  bool rebuild_ = false;
};

}  // namespace

ORV_SCENARIO(WeaponsFx, "weapons-fx",
             "the laser and drill lance mining a small test planet, a chain bolt and impact bursts") {
  // Applied before the scene loads, so the effects that Start creates come after the
  // configuration.
  ApplyFxConfig(LoadFxConfig(Loc::AssetDir()));
  SceneManager::Register("Scenario.WeaponsFx", [](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    cam->orthographicSize = 7.2f;
    cam->backgroundColor = {0.02f, 0.02f, 0.06f, 1};
    GameObject::Create("FxRange")->AddComponent<FxRange>();
  });
  SceneManager::LoadScene("Scenario.WeaponsFx");
}

}  // namespace orv::weapons
