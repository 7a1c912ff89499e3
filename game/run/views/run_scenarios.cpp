// The mining run's scenarios: a fresh save, a planet half mined (restored from its run save),
// a fast clear of planet 1 that ends with the ship arriving on planet 2, and the frame-budget case
// on the largest planet (its big moments in turn are the progression's scenario).
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "game/core/perf_probe.h"
#include "game/core/scenario.h"
#include "game/state/player_data.h"
#include "game/mining/run_state.h"
#include "game/run/views/run_scenarios.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/loadout_hooks.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv {

ORV_SCENARIO(RunFresh, "run-fresh", "the main run on a fresh save: planet 1 of galaxy 1, the ship arriving") {
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(RunHalfMined, "run-half-mined", "planet 1 with its left half mined away, restored from the run save") {
  run::PlanetConfig cfg;
  run::MiningGrid grid(cfg.GridSize);
  run::BuildMainPlanet(grid, cfg, 1, 1, false);
  const int n = grid.Size();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n / 2; ++x) grid.ForceDestroy(x, y);
  // The ship hovers at the cut, facing the rock that is left.
  run::PlayerShip ship;
  run::PlanetFrame frame(&grid, cfg.WorldRadius);
  ship.SetState(frame.CellCenterToWorld(n / 2 - 3, n / 2), {1, 0});
  run::RunState::Capture(1, 1, &grid, &ship);
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(RunFastClear, "run-fast-clear", "planet 1 cleared by overpowered test weapons, ending on planet 2") {
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) {
    if (run::SectorProgress::Current() != 1) return;  // planet 2 is mined at the normal pace
    run::PlayerShip& ship = view.Logic();
    ship.AttackSpeed = 40;
    ship.MoveSpeed = 4;
    if (ship.Attacks().size() < 2) {
      weapons::AttackLoadoutConfig loadout;
      view.AddWeapon(weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::DrillLance, true, 2, 1}));
    }
    for (const auto& w : ship.Attacks()) {
      if (auto* attack = dynamic_cast<weapons::Attack*>(w.get())) attack->SetLevel(weapons::Attack::kMaxLevel);
    }
  };
  // The whole run at triple speed, so the clear, the departure and the arrival fit a short run.
  Time::setTimeScale(3);
  SceneManager::LoadScene("GameplayScene");
}

namespace run {

void OwnMainGameKinds(std::int32_t level) {
  PlayerData::EnsureLoaded();
  std::int32_t step = 0;
  // The first ten defined kinds are the main game's.
  for (AttackKind kind : std::span(kAllAttackKinds).first<10>()) {
    ++step;
    const std::int32_t i = PlayerData::FindAttackIndexIn(PlayerData::Arsenal(), kind);
    if (i < 0) continue;
    AttackState& s = PlayerData::Arsenal()[static_cast<std::size_t>(i)];
    s.Owned = true;
    s.UnlockStep = step;
    s.Level = level;
  }
  PlayerData::Unlocks() = std::max(PlayerData::Unlocks(), step);
  PlayerData::UnlockPicks().clear();
  PlayerData::Save();
  PlayerData::AttacksReset.Emit();
}

namespace {

// What the weapon scenarios keep up over the run: the gear's damage bonus (the loadout subsystem
// sets the bonus from the equipped gear, a fresh save's none, when it starts) and the log of the
// cells each named weapon has broken.
class WeaponScenarioAid final : public Component {
 public:
  static WeaponScenarioAid& Get() {
    // The run's rebuilds call the ship's tuning again; one aid serves them all.
    if (auto* aid = FindObjectOfType<WeaponScenarioAid>()) return *aid;
    return *GameObject::Create("WeaponScenarioAid")->AddComponent<WeaponScenarioAid>();
  }

  float DamageBonus = 1;
  std::vector<AttackKind> Kinds;

 private:
  // The gear's stats are worked out again after the ship's tuning in each build; the bonus is put
  // back before the first frame's shots, so a weapon that fires at once (the quasar's first ray
  // set) fires with it.
  void Awake() override {
    PlanetMiningSetup::PlanetBuilt.Connect(this, [this](PlanetRenderer*) { KeepBonus(); });
  }
  void KeepBonus() const {
    if (InventoryStats::DamageMultiplier < DamageBonus) InventoryStats::DamageMultiplier = DamageBonus;
  }
  void Update() override {
    KeepBonus();
    // A line per kind whose count moved, at most four times a second.
    clock_ -= Time::unscaledDeltaTime();
    if (clock_ > 0) return;
    clock_ = 0.25f;
    last_.resize(Kinds.size(), -1);
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
      const auto broken = static_cast<long long>(weapons::WeaponDamageAttribution::BlocksDestroyed(Kinds[i]));
      if (broken == last_[i]) continue;
      last_[i] = broken;
      log::Info("Weapons", weapons::Attack::NameOf(Kinds[i]) + " broke " + std::to_string(broken));
    }
  }
  float clock_ = 0;
  std::vector<long long> last_;
};

}  // namespace

void StrengthenToBreakSurface(const weapons::Attack& weapon, double cells_per_hit) {
  PlanetMiningSetup* setup = PlanetMiningSetup::Instance;
  const MiningGrid* grid = setup && setup->Planet() ? setup->Planet()->Grid() : nullptr;
  if (!grid) return;
  // The surface holds the planet's weakest cells.
  double weakest = 0;
  for (double hp : grid->MaxHpArray())
    if (hp > 0 && (weakest <= 0 || hp < weakest)) weakest = hp;
  WeaponScenarioAid& aid = WeaponScenarioAid::Get();
  // The hit under the bonus kept, before its floor of 1, which hides how far short a weak weapon falls.
  const double bonus = std::max(static_cast<double>(aid.DamageBonus), static_cast<double>(InventoryStats::DamageMultiplier));
  const double hit = weapon.Dps() / std::max(1e-30, static_cast<double>(InventoryStats::DamageMultiplier)) * bonus /
                     static_cast<double>(weapon.EffectiveTargetsPerSecond());
  if (!(weakest > 0) || !(hit > 0)) return;
  // Half again the cell's HP on each cell the hit spreads over, so a share of it still breaks one.
  const double wanted = 1.5 * weakest * std::max(1.0, cells_per_hit);
  if (hit >= wanted) return;
  aid.DamageBonus = static_cast<float>(std::min(bonus * wanted / hit, 1e30));
  InventoryStats::DamageMultiplier = aid.DamageBonus;
}

void ReportBrokenCells(std::vector<AttackKind> kinds) { WeaponScenarioAid::Get().Kinds = std::move(kinds); }

}  // namespace run

void run::OpenAllKinds() {
  run::SectorProgress::SetCurrent(9);
  run::OwnMainGameKinds(200);
  run::PlanetMiningSetup::TuneShip = [](run::ShipView& view) { view.Logic().RepelStrength = 0.02f; };
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(RunAllKinds, "run-all-kinds", "the largest planet under fire from all ten weapon kinds, with the HUD") {
  run::OpenAllKinds();
}

}  // namespace orv
