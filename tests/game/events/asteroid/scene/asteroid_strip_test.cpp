// The weapon strip of a ship: which weapons it lists, what each row shows, and which last row it
// offers; then the strip on screen: its rows and the cooldown of the running weapon.
#include <gtest/gtest.h>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_weapon.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/events/asteroid/scene/asteroid_strip_model.h"
#include "game/events/asteroid/scene/asteroid_weapon_strip_ui.h"
#include "tests/game/events/asteroid/asteroid_test_fixture.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

using Kind = AsteroidUnlockRow::Kind;

class StripModel : public AsteroidRunTest {};

// Weapon 0 belongs to the whole fleet, so it heads both lists, and a weapon owned by one ship
// appears only there: weapon 1 goes to ship 0, which lists {0, 1}, and weapon 2 to ship 1, which
// lists {0, 2}.
TEST_F(StripModel, ListsTheShipsWeaponsAndThoseOfEveryShip) {
  state->OwnWeapon(1, 2, 0);
  state->OwnWeapon(2, 3, 1);
  const AsteroidEconomy& e = run->economy;
  ASSERT_TRUE(e.IsOnEveryShip(0));
  EXPECT_EQ(AsteroidStripModel::WeaponsOf(e, 0), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(AsteroidStripModel::WeaponsOf(e, 1), (std::vector<std::int32_t>{0, 2}));
  const AsteroidStripRow r = AsteroidStripModel::Row(e, config, 1);
  EXPECT_EQ(r.name, AsteroidEventConfig::WeaponName(config->Weapons[1].Kind));
  EXPECT_FALSE(r.affordable);
  // Awarding exactly the level cost must be enough, so a balance equal to the price counts as
  // affordable. The row is built again because the earlier one keeps its old answer.
  run->economy.AwardAcr(e.LevelCost(1));
  EXPECT_TRUE(AsteroidStripModel::Row(e, config, 1).affordable);
}

TEST_F(StripModel, TheLastRowOffersAnUnlockTheShipOrNothing) {
  struct Case {
    const char* what;
    std::int32_t ship, slots;  // slots 0: the ship is not owned
    std::int32_t weapons_on_ship;
    bool own_all;
    Kind kind;
  };
  // Full slots alone don't decide the row: ship 0 with 2 of 2 used still gets SlotsFull, while 3
  // of 3 is its maximum and hides the row.
  const Case cases[] = {
      {"a free slot", 0, 2, 0, false, Kind::Unlock},
      {"every weapon owned", 0, 2, 0, true, Kind::Hidden},
      {"slots full, more to buy", 0, 2, 2, false, Kind::SlotsFull},
      {"slots full at the ship's maximum", 0, 3, 3, false, Kind::Hidden},
      {"a ship not owned", 2, 0, 0, false, Kind::UnlockShip},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh run. Without it, the weapons owned in the second case would carry
    // over and the third would have nothing left to buy, giving Hidden instead of SlotsFull.
    SetUp();
    state->SetShipSlots(c.ship, c.slots);
    for (std::int32_t w = 1; w <= c.weapons_on_ship; ++w) state->OwnWeapon(w, w + 1, c.ship);
    // These go to ship 1, so the tested ship 0 keeps its slots free and Hidden can only come from
    // having no weapon left to buy.
    if (c.own_all)
      for (std::int32_t w = 1; w < run->economy.WeaponCount(); ++w) state->OwnWeapon(w, w + 1, 1);
    // The state was written directly, so the upgrades must be invalidated before the row is
    // derived from them.
    run->upgrades.Invalidate();
    const AsteroidUnlockRow u = AsteroidStripModel::Unlock(run->economy, config, c.ship);
    EXPECT_EQ(u.kind, c.kind) << c.what;
    if (c.kind == Kind::UnlockShip) {
      EXPECT_TRUE(u.interactable) << c.what;  // always leads to the fleet upgrades
      EXPECT_NE(u.text.find(config.ShipName(c.ship)), std::string::npos);
    }
    if (c.kind == Kind::Unlock) {
      EXPECT_TRUE(u.OpensPick());
      EXPECT_EQ(u.interactable, run->economy.CanAffordUnlock()) << c.what;
    }
  }
}

class StripView : public test::DriverTest {};

TEST_F(StripView, ShowsTheShipsRowsAndTheLiveCooldown) {
  EngineRandom::InitState(6);
  auto event = AsteroidRunDemo::Make({.weapons = 4});
  auto* scene = GameObject::Create("AsteroidEvent")->AddComponent<AsteroidSceneView>();
  scene->Init(*event, Camera::Main(), {});
  auto* strip = GameObject::Create("Strip")->AddComponent<AsteroidWeaponStripUI>();
  strip->Bind(*event, scene->Session(), 0);
  EXPECT_EQ(strip->Weapons(), AsteroidStripModel::WeaponsOf(event->run().economy, 0));
  EXPECT_EQ(strip->UnlockState().kind, Kind::Unlock);
  EXPECT_GT(strip->Height(), 3 * AsteroidWeaponStripUI::kRowHeight);
  Frames(90);
  // The cooldown is the live weapon's as of its last tick.
  const std::int32_t w = strip->Weapons().back();
  const AsteroidWeapon* live = scene->Session()->Fleet().FindWeapon(w, 0);
  ASSERT_NE(live, nullptr);
  // Refreshes the strip by hand after the last frame, so the exact comparison doesn't depend on
  // whether the strip or the weapon updated first in that frame.
  strip->Update();
  EXPECT_FLOAT_EQ(strip->CooldownShown(w), live->CooldownProgress01());
  // A weapon no ship carries shows an empty cooldown.
  EXPECT_EQ(strip->CooldownShown(9), -1.0f);
  // The strip was bound to the scene's session, so it goes first. The extra frame runs while the
  // local event, which both were given, still exists.
  Destroy(strip->gameObject());
  Destroy(scene->gameObject());
  Frames(1);
}

}  // namespace
}  // namespace orv::events
