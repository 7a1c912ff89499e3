// Review scenario of the five solar weapons firing on a solar stop's planet: the ship's real
// steering and weapon cycle over a generated ringed stop, each variant drawn by the solar weapon
// view, the main laser beside them, and a log line per kind with the damage it has dealt.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/scenario.h"
#include "game/events/solar/solar_planet_generator.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/scene/solar_weapon_fx.h"
#include "game/localization/localization.h"
#include "game/mining/player_ship.h"
#include "game/state/economy.h"
#include "game/weapons/fx/fx_config.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::events {
namespace {

// The side of the square grid in cells. Every per-cell list is indexed x + y * kGridSize, so cell
// (3, 2) is at 147.
constexpr int kGridSize = 72;
constexpr float kWorldRadius = 6.0f;
constexpr AttackKind kSolarKinds[] = {AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::OrbitingSaw,
                                      AttackKind::TreeLightning, AttackKind::Shuriken};

// A ringed stop of three bands, tough enough to stay on screen.
class RingedStop : public SolarStopSource {
 public:
  RingedStop() {
    p_.Name = "Saturn";
    p_.Pattern = SolarPlanetPattern::Ringed;
    p_.RadiusCells = 16;
    p_.TotalHp = 4e4;
    p_.Regions = {{"Band", {0.85f, 0.7f, 0.45f, 1}, {1, 0.95f, 0.7f, 1}},
                  {"Haze", {0.7f, 0.55f, 0.35f, 1}, {1, 0.9f, 0.6f, 1}},
                  {"Ring", {0.9f, 0.85f, 0.7f, 1}, {1, 1, 0.85f, 1}}};
  }
  // The stop number is ignored, so whichever stop the generator asks for, it gets this planet and
  // this health. The pointer stays valid as long as the source lives.
  const SolarStopPlanet* StopDef(std::int32_t) const override { return &p_; }
  BigDouble StopTotalHp(std::int32_t) const override { return BigDouble(p_.TotalHp); }

 private:
  SolarStopPlanet p_;
};

// Runs the whole demonstration. Start builds the planet, the ship and its weapons once; Update
// steps the ship, copies its pose to the sprite and logs the damage. The grid's signals keep the
// cell sprites in step with the mining, and a cleared planet is replaced at the start of a later
// Update while the ship and weapons carry on.
class SolarRange : public Component {
 public:
  void Start() override {
    credit_ = std::make_unique<CreditEconomy>();
    energy_ = std::make_unique<EnergyEconomy>();
    ship_go_ = GameObject::Create("Ship", transform());
    auto* sr = ship_go_->AddComponent<SpriteRenderer>();
    sr->SetSprite(SpriteFactory::Triangle(28));
    sr->color = {1.0f, 0.8f, 0.35f, 1};
    sr->SetSortingOrder(3);
    GameObject* fx = GameObject::Create("WeaponFx", transform());
    solar_fx_ = fx->AddComponent<SolarWeaponFx>();
    line_fx_ = fx->AddComponent<weapons::LineWeaponFx>();
    // This fills frame_ and outer_, which the ship's setup below reads, so it has to come first.
    BuildPlanet();
    // The ship is given the address of frame_. A rebuild assigns a new value into that same
    // member, so the address stays good from planet to planet.
    ship_.Init(&frame_, credit_.get(), energy_.get());
    ship_.RepelStrength = 0.02f;
    // The ship starts two cells beyond the planet's outer radius: an outer_ of 20 puts it 22 cells
    // up the y axis, with (0, -1) pointing back down.
    ship_.SetState({0, frame_.CellSize() * static_cast<float>(outer_ + 2)}, {0, -1});
    const SolarWeaponSet set;
    for (AttackKind k : kSolarKinds) {
      auto w = set.Build(k, &loadout_);
      // A kind the set cannot build is left out, and the other weapons still fire.
      if (!w) continue;
      w->SetLevel(40);
      ship_.AddAttack(w);
      // The view holds the weapon weakly, so it draws it only while something else owns it.
      solar_fx_->Add(w);
    }
    if (auto laser = weapons::BuildAndAddAttack(loadout_, ship_, AttackState{AttackKind::Basic, true, 1, 40}))
      line_fx_->Add(laser);
  }

  void Update() override {
    // The flag is acted on before the tick, so the ship never steps through a frame on a planet
    // already known to be cleared.
    if (rebuild_) BuildPlanet();
    ship_.Tick(Time::deltaTime());
    weapons::WeaponDamageAttribution::Flush();
    const Vec2 p = ship_.Position();
    ship_go_->transform()->setPosition({p.x, p.y, 0});
    ship_go_->transform()->setRotationZ(ship_.VisualAngleDeg());
    report_clock_ -= Time::deltaTime();
    if (report_clock_ <= 0) {
      // The clock starts at 1, so the first report comes after about a second and later ones about
      // every two. It is set rather than added to, so a frame's overshoot is not made up.
      report_clock_ = 2;
      for (AttackKind k : kSolarKinds)
        log::Info("SolarWeapons", weapons::Attack::NameOf(k) + " damage " +
                                      fmt::ToInvariant(weapons::WeaponDamageAttribution::Damage(k).ToDouble()));
    }
  }

 private:
  void BuildPlanet() {
    rebuild_ = false;
    // On the first call the list is empty. On a rebuild, cells already broken are null and are
    // passed over.
    for (auto& c : cells_)
      if (c) Destroy(c->gameObject());
    const auto planet = SolarPlanetGenerator::Generate(&stops_, 6, kGridSize, 1);
    outer_ = planet.OuterRadiusCells;
    base_ = planet.Base;
    cells_.assign(static_cast<std::size_t>(kGridSize * kGridSize), nullptr);
    // The signals belong to the grid, so each new grid needs the three connections below made
    // again.
    grid_ = std::make_unique<run::MiningGrid>(kGridSize, planet.Cells());
    frame_ = run::PlanetFrame(grid_.get(), kWorldRadius);
    const SpritePtr tile = SpriteFactory::RoundedRect(30, 30, 7);
    // A cell size of 0.3 gives scale 1, and one of 0.15 gives 0.5.
    const float scale = frame_.CellSize() / 0.3f;
    for (int y = 0; y < kGridSize; ++y) {
      for (int x = 0; x < kGridSize; ++x) {
        // Empty cells keep the null that assign gave them, so a list entry may be null from the
        // start.
        if (!grid_->IsSolid(x, y)) continue;
        GameObject* go = GameObject::Create("Cell", transform());
        const Vec2 p = frame_.CellCenterToWorld(x, y);
        go->transform()->setPosition({p.x, p.y, 0});
        go->transform()->setLocalScale({scale, scale, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->SetSprite(tile);
        sr->color = base_[static_cast<std::size_t>(x + y * kGridSize)];
        cells_[static_cast<std::size_t>(x + y * kGridSize)] = sr;
      }
    }
    grid_->CellDestroyed.Connect(this, [this](int x, int y, double, BlockKind) {
      Ref<SpriteRenderer>& cell = cells_[static_cast<std::size_t>(x + y * kGridSize)];
      if (SpriteRenderer* sr = cell.get()) Destroy(sr->gameObject());
      // Clearing the entry makes a later damage signal or rebuild pass over this cell.
      cell.reset();
    });
    grid_->CellDamaged.Connect(this, [this](int x, int y, double) {
      const auto i = static_cast<std::size_t>(x + y * kGridSize);
      if (SpriteRenderer* sr = cells_[i].get()) {
        // The tint falls from full colour to half as health runs out: with 0.5 remaining, k is
        // 0.75. It multiplies the stored base colour, not the sprite's present one, so repeated
        // hits do not darken the cell twice.
        const float k = 0.5f + 0.5f * grid_->Remaining01(grid_->Index(x, y));
        sr->color = {base_[i].r * k, base_[i].g * k, base_[i].b * k, 1};
      }
    });
    // Only a flag is set here, because BuildPlanet replaces grid_ and would destroy the grid while
    // it is still sending this signal.
    grid_->AllCleared.Connect(this, [this] { rebuild_ = true; });
  }

  RingedStop stops_;
  weapons::AttackLoadoutConfig loadout_;
  std::unique_ptr<CreditEconomy> credit_;
  std::unique_ptr<EnergyEconomy> energy_;
  std::unique_ptr<run::MiningGrid> grid_;
  run::PlanetFrame frame_;
  // Members are destroyed in reverse order, so the ship goes before the frame, the grid, the
  // economies and the loadout declared above it. Keep it below them.
  run::PlayerShip ship_;
  std::vector<Ref<SpriteRenderer>> cells_;
  std::vector<Color> base_;
  std::int32_t outer_ = 0;
  GameObject* ship_go_ = nullptr;
  SolarWeaponFx* solar_fx_ = nullptr;
  weapons::LineWeaponFx* line_fx_ = nullptr;
  float report_clock_ = 1;
  bool rebuild_ = false;
};

}  // namespace

ORV_SCENARIO(SolarWeapons, "solar-weapons", "the five solar weapons firing on a solar stop, each drawn by its view") {
  // The effects settings are applied before the scene loads, so they are in place when the weapon
  // views are created.
  weapons::ApplyFxConfig(weapons::LoadFxConfig(Loc::AssetDir()));
  SceneManager::Register("Scenario.SolarWeapons", [](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    cam->orthographicSize = 9.0f;
    cam->backgroundColor = {0.02f, 0.02f, 0.06f, 1};
    GameObject::Create("SolarRange")->AddComponent<SolarRange>();
  });
  SceneManager::LoadScene("Scenario.SolarWeapons");
}

}  // namespace orv::events
