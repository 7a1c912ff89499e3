// Review scenario of all ten main-game weapon kinds firing on one planet: the ship's real
// steering and weapon cycle over a small generated disc of rock, every kind drawn through its
// view (LineWeaponFx, AreaWeaponFx), and a log line per kind with the damage it has dealt.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/mining/planet_generator.h"
#include "game/mining/player_ship.h"
#include "game/state/economy.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "game/weapons/fx/fx_config.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {
namespace {

// Keeps one ship with ten weapon kinds firing at a generated disc of cells, and restarts the disc
// whenever it is mined out. Start builds the planet first, then the ship, then the weapons and
// their two views, because each step uses the one before. Update ticks the ship, flushes the
// damage totals and copies the ship's pose to its sprite, while the grid's signals recolour or
// remove cell sprites. A cleared grid only raises a flag, and the next Update builds a new planet
// under the same ship.
constexpr int kGridSize = 44;
constexpr float kWorldRadius = 4.2f;
constexpr int kDiskRadius = 19;
const Color kRock{0.46f, 0.40f, 0.62f, 1};

constexpr AttackKind kKinds[] = {AttackKind::Basic,         AttackKind::RotatingStar, AttackKind::DrillLance,
                                 AttackKind::Mortar,        AttackKind::OrbitingSaw,  AttackKind::ChainArc,
                                 AttackKind::ScatterBurst,  AttackKind::ShockwaveNova, AttackKind::TreeLightning,
                                 AttackKind::Shuriken};

class AllKindsRange : public Component {
 public:
  void Start() override {
    credit_ = std::make_unique<CreditEconomy>();
    energy_ = std::make_unique<EnergyEconomy>();
    ship_go_ = GameObject::Create("Ship", transform());
    auto* sr = ship_go_->AddComponent<SpriteRenderer>();
    sr->SetSprite(SpriteFactory::Triangle(28));
    sr->color = {0.30f, 0.85f, 1.0f, 1};
    sr->SetSortingOrder(3);
    // The effects are drawn in world space, so their object stays at the origin.
    GameObject* fx = GameObject::Create("WeaponFx", transform());
    line_fx_ = fx->AddComponent<LineWeaponFx>();
    area_fx_ = fx->AddComponent<AreaWeaponFx>();
    BuildPlanet();
    // Needs BuildPlanet to have run, since the start height below reads CellSize. The ship is
    // given the address of frame_, so later planets are assigned into that same member.
    ship_.Init(&frame_, credit_.get(), energy_.get());
    ship_.RepelStrength = 0.02f;
    // Starts 19 + 2 = 21 cells above the origin, two more than the disc's radius, facing down at
    // the rock.
    ship_.SetState({0, frame_.CellSize() * static_cast<float>(kDiskRadius + 2)}, {0, -1});
    AttackLoadoutConfig loadout;
    std::int32_t step = 1;
    for (AttackKind k : kKinds) {
      // The step runs from 1 for Basic to 10 for Shuriken, and advances even when the builder
      // returns nothing and the kind is skipped.
      auto w = BuildAndAddAttack(loadout, ship_, AttackState{k, true, step++, 40});
      if (!w) continue;
      line_fx_->Add(w);
      area_fx_->Add(w);
    }
  }

  void Update() override {
    // Done before the ship ticks, so this frame's shots already meet the new grid through frame_.
    if (rebuild_) BuildPlanet();
    ship_.Tick(Time::deltaTime());
    WeaponDamageAttribution::Flush();
    const Vec2 p = ship_.Position();
    ship_go_->transform()->setPosition({p.x, p.y, 0});
    ship_go_->transform()->setRotationZ(ship_.VisualAngleDeg());
    // The first report comes after one second and later ones about every two; the clock is set,
    // not added to, so any overshoot is dropped.
    report_clock_ -= Time::deltaTime();
    if (report_clock_ <= 0) {
      report_clock_ = 2;
      for (AttackKind k : kKinds)
        log::Info("Weapons", Attack::NameOf(k) + " damage " + fmt::ToInvariant(WeaponDamageAttribution::Damage(k).ToDouble()));
    }
  }

 private:
  void BuildPlanet() {
    rebuild_ = false;
    for (auto& c : cells_)
      if (c) Destroy(c->gameObject());
    cells_.assign(static_cast<std::size_t>(kGridSize * kGridSize), nullptr);
    grid_ = std::make_unique<run::MiningGrid>(kGridSize);
    std::vector<double> hp(static_cast<std::size_t>(kGridSize * kGridSize), 0.0);
    // The centre is 21.5, between two cells. On row 21 the disc spans x = 3 to 40, as 18.5 cells
    // from the centre is within 19 and 19.5 is not.
    const float c = (kGridSize - 1) * 0.5f;
    for (int y = 0; y < kGridSize; ++y)
      for (int x = 0; x < kGridSize; ++x)
        if ((x - c) * (x - c) + (y - c) * (y - c) <= kDiskRadius * kDiskRadius)
          hp[static_cast<std::size_t>(x + y * kGridSize)] = 4000000;
    SubtractiveRandom rng(5);
    grid_->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    // The frame is made from a raw grid pointer, so it has to be replaced together with grid_.
    frame_ = run::PlanetFrame(grid_.get(), kWorldRadius);
    const SpritePtr tile = SpriteFactory::RoundedRect(30, 30, 7);
    const float scale = frame_.CellSize() / 0.3f;
    for (int y = 0; y < kGridSize; ++y) {
      for (int x = 0; x < kGridSize; ++x) {
        if (!grid_->IsSolid(x, y)) continue;
        GameObject* go = GameObject::Create("Cell", transform());
        const Vec2 p = frame_.CellCenterToWorld(x, y);
        go->transform()->setPosition({p.x, p.y, 0});
        go->transform()->setLocalScale({scale, scale, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->SetSprite(tile);
        // The unsigned hash wraps harmlessly and gives each cell a fixed shade from 0.8 to 1.0.
        // Cell (1, 0) leaves remainder 2, so its shade is about 0.804.
        const float shade = 0.8f + 0.2f * static_cast<float>((x * 73856093u ^ y * 19349663u) % 97u) / 96.0f;
        sr->color = {kRock.r * shade, kRock.g * shade, kRock.b * shade, 1};
        cells_[static_cast<std::size_t>(x + y * kGridSize)] = sr;
      }
    }
    // Each planet has a new grid with its own signals, so the handlers are connected again on
    // every build.
    grid_->CellDestroyed.Connect(this, [this](int x, int y, double, BlockKind) {
      Ref<SpriteRenderer>& cell = cells_[static_cast<std::size_t>(x + y * kGridSize)];
      if (SpriteRenderer* sr = cell.get()) Destroy(sr->gameObject());
      cell.reset();
    });
    grid_->CellDamaged.Connect(this, [this](int x, int y, double) {
      if (SpriteRenderer* sr = cells_[static_cast<std::size_t>(x + y * kGridSize)].get()) {
        const float left = grid_->Remaining01(grid_->Index(x, y));
        // Computed from kRock rather than the current colour, so repeated hits don't compound.
        // With a quarter left the factor is 0.625; the first hit also replaces the cell's own
        // shade.
        sr->color = {kRock.r * (0.5f + 0.5f * left), kRock.g * (0.5f + 0.5f * left), kRock.b * (0.5f + 0.5f * left), 1};
      }
    });
    // Rebuilding here would delete the grid while it is still raising this signal, hence the flag.
    grid_->AllCleared.Connect(this, [this] { rebuild_ = true; });
  }

  std::unique_ptr<CreditEconomy> credit_;
  std::unique_ptr<EnergyEconomy> energy_;
  std::unique_ptr<run::MiningGrid> grid_;
  run::PlanetFrame frame_;
  // Declared after the economies, grid and frame it is pointed at, so it is destroyed before them.
  run::PlayerShip ship_;
  std::vector<Ref<SpriteRenderer>> cells_;
  GameObject* ship_go_ = nullptr;
  LineWeaponFx* line_fx_ = nullptr;
  AreaWeaponFx* area_fx_ = nullptr;
  float report_clock_ = 1;
  bool rebuild_ = false;
};

}  // namespace

ORV_SCENARIO(WeaponsAllKinds, "weapons-all-kinds", "all ten weapon kinds firing on one planet, each drawn by its view") {
  ApplyFxConfig(LoadFxConfig(Loc::AssetDir()));
  SceneManager::Register("Scenario.WeaponsAllKinds", [](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    cam->orthographicSize = 8.0f;
    cam->backgroundColor = {0.02f, 0.02f, 0.06f, 1};
    GameObject::Create("AllKindsRange")->AddComponent<AllKindsRange>();
  });
  SceneManager::LoadScene("Scenario.WeaponsAllKinds");
}

}  // namespace orv::weapons
