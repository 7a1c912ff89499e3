/*
 * Opens the weapon upgrade popups against known data, without the game's own screens. SetUpViews
 * resets the engine, hands PrestigeSystem a configuration and the weapon effects a loadout that
 * both live in the fixture, and creates the canvas. Open then places a template under that canvas
 * and initialises it. TearDownViews clears the popup hooks and the configuration pointer, so it
 * has to run while the fixture is still alive.
 */
#pragma once
// The weapon upgrade popups built from their templates on a plain canvas, over a fresh save with
// a small authored configuration.
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_info_popup.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/ui/widgets/pointers.h"
#include "game/weapons/attack_config.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {

inline PrestigeConfig::WeaponUpgradeSet ViewSet(AttackKind kind, std::vector<std::pair<WeaponParamId, float>> ups) {
  PrestigeConfig::WeaponUpgradeSet s;
  s.Weapon = static_cast<std::int32_t>(kind);
  for (auto [p, v] : ups) {
    PrestigeConfig::WeaponUpgradeDef d;
    d.Param = static_cast<std::int32_t>(p);
    d.Value = v;
    s.Upgrades.push_back(d);
  }
  return s;
}

template <class Base = RunTest>
class WeaponUpgradeViewsBase : public Base {
 protected:
  // Call this before Open: canvas_ stays null until the last statement here.
  void SetUpViews() {
    Engine::Reset();
    Input::SetScreenSize(720, 1280);
    ui::fonts::EnsureSystemFonts();
    using P = WeaponParamId;
    // PelletCount appears twice in the second set, so its later row has to start from the earlier
    // row's 6 and lead to 7. Weapons left out of this list have no upgrades at all.
    config_.WeaponUpgrades = {
        ViewSet(AttackKind::Basic, {{P::Damage, 1.5f}, {P::PierceCount, 2}}),
        ViewSet(AttackKind::ScatterBurst,
                {{P::PelletCount, 6}, {P::PiercePerPellet, 2}, {P::Damage, 1.25f}, {P::PelletCount, 7}, {P::AttackSpeed, 1.2f}}),
    };
    PrestigeSystem::Config = &config_;
    WeaponMetaEffects::LoadoutProvider = [this] { return &loadout_; };
    WeaponMetaEffects::Install();
    WeaponMetaEffects::MarkDirty();
    canvas_ = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
  }
  void TearDownViews() {
    progression::WeaponUpgradeHooks = {};
    PrestigeSystem::Config = nullptr;
    Engine::Reset();
  }
  // Returns null when instantiation fails or the object carries no T, so tests assert on the
  // result before using it.
  template <class T>
  T* Open(Template templ) {
    GameObject* go = Instantiate(templ, canvas_->transform());
    T* popup = go ? go->GetComponent<T>() : nullptr;
    if (popup) popup->Init({});
    return popup;
  }

  PrestigeConfig config_;
  weapons::AttackLoadoutConfig loadout_;
  ui::Canvas* canvas_ = nullptr;
};

}  // namespace orv::test
