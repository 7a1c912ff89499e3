#include "game/events/asteroid/scene/asteroid_run_demo.h"

#include <algorithm>
#include <memory>

#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/localization/localization.h"
#include "wire/events/events_config.h"

namespace orv::events {

std::unique_ptr<AsteroidEvent> AsteroidRunDemo::Make(Options o) {
  AsteroidEventConfigData d = o.shipped ? LoadAsteroidConfig(Loc::AssetDir()).data() : AsteroidEventConfigData{};
  const auto at = static_cast<std::size_t>(std::max(1, o.field) - 1);
  if (o.field_hp > 0 && at < d.Fields.size()) d.Fields[at].TotalHp = o.field_hp;
  AsteroidEvent::Sources s;
  auto now = std::make_shared<std::int64_t>(1798502400);
  s.clock = {[now] { return *now; }, [] { return 1000.0; }};
  // The built-in schedule runs the mode only in a line-up slot the demo has none of: its gaps are
  // windows too, and the clock sits inside one, so the HUD counts a live window down.
  EventsConfig events = EventsConfig::Defaults();
  events.always_on = true;
  auto event = std::make_unique<AsteroidEvent>(events, AsteroidEventConfig(d), s);
  AsteroidDemo::IntoRunningWindow(event->system(), *now);
  AsteroidState& state = event->state();
  state.EnsureRunFor("demo", &event->config(), false);
  state.Run().Field = o.field;
  for (std::int32_t ship = 0; ship < 3; ++ship) state.SetShipSlots(ship, 3);
  // Every kind owned; the slotted ones spread over the three ships.
  const std::int32_t owned = std::clamp(o.weapons, 1, 10);
  for (std::int32_t w = 1; w < owned; ++w) state.OwnWeapon(w, w + 1, (w - 1) % 3);
  for (std::int32_t w = 0; w < owned; ++w) state.SetWeaponLevel(w, o.weapon_level, 0);
  event->run().upgrades.Invalidate();
  return event;
}

}  // namespace orv::events
