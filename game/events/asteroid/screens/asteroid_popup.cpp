/*
 * Connects the asteroid popups to the running event: each looks the run up when needed instead of
 * keeping it, and marks itself dirty when a part of the run changes. Without an event the lookups
 * give null, nothing is subscribed and there is no time to count down.
 */
#include "game/events/asteroid/screens/asteroid_popup.h"

#include "game/events/asteroid/screens/asteroid_screens.h"

namespace orv::events {

AsteroidEvent* AsteroidPopup::Event() { return AsteroidScreens::Event(); }

AsteroidRun* AsteroidPopup::Run() {
  AsteroidEvent* e = Event();
  return e ? &e->run() : nullptr;
}

void AsteroidPopup::Subscribe() {
  AsteroidRun* run = Run();
  if (!run) return;
  auto mark = [this] { MarkDirty(); };
  // Each part has its own signal. A part added to the run needs a line here if the popups are to
  // redraw on it; Watch takes over the connection.
  Watch(run->Changed.Connect(this, mark));
  Watch(run->gems.Changed.Connect(this, mark));
  Watch(run->boosts.Changed.Connect(this, mark));
  Watch(run->shop.Changed.Connect(this, mark));
  Watch(run->collector.Changed.Connect(this, mark));
  Watch(run->stats.Changed.Connect(this, mark));
  Watch(run->upgrades.Changed.Connect(this, mark));
}

std::optional<std::int64_t> AsteroidPopup::NowSeconds() const {
  AsteroidRun* run = Run();
  if (!run) return std::nullopt;
  return run->NowSeconds();
}

}  // namespace orv::events
