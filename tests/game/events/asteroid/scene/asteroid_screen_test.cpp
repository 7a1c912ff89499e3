// The asteroid feedback layer: toasts for a mounted weapon and a ship that joins (not for a bought
// slot), and floating texts from a pool of 12 that are all released after their life.
#include <gtest/gtest.h>

#include "engine/ui/kit/kit.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_screen_ui.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::events {
namespace {

class AsteroidScreen : public test::DriverTest {};

TEST_F(AsteroidScreen, ToastsAndAPoolOfFloaters) {
  auto event = AsteroidRunDemo::Make({.weapons = 3});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto* screen = ui::kit::Rect(canvas, "Screen").Fill().object()->AddComponent<AsteroidScreenUI>();
  screen->Bind(*event, nullptr, Camera::Main());

  // A weapon mounted on one ship names it; a slot bought says nothing; a new ship is announced.
  event->run().WeaponUnlocked(2);
  EXPECT_NE(screen->ToastText().find(event->config().ShipName(event->run().economy.WeaponShip(2))), std::string::npos);
  const std::string before = screen->ToastText();
  event->run().FleetChanged();
  EXPECT_EQ(screen->ToastText(), before);
  event->run().WeaponUnlocked(42);  // outside the configured weapons
  EXPECT_EQ(screen->ToastText(), before);

  for (int i = 0; i < AsteroidScreenUI::kFloaterPool; ++i) EXPECT_TRUE(screen->Float({0, 0, 0}, "1 ACR"));
  EXPECT_FALSE(screen->Float({0, 0, 0}, "1 ACR"));
  EXPECT_EQ(screen->LiveFloaters(), AsteroidScreenUI::kFloaterPool);
  Frames(80);  // past a floater's 1.1 s
  EXPECT_EQ(screen->LiveFloaters(), 0);
  EXPECT_TRUE(screen->ToastShown());
  Frames(80);  // past the toast's 2.2 s
  EXPECT_FALSE(screen->ToastShown());
  Destroy(canvas->gameObject());
  Frames(1);
}

}  // namespace
}  // namespace orv::events
