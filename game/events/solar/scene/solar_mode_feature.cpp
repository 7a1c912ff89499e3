// The solar event's entry of the gameplay scene's feature list: while the scene lives the run's
// switch can enter the solar mode and the solar boost ladder counts in the run's record; each
// build of the run starts the event's life cycle over it and hears the broken cells of a solar
// stop (after the reward router, so a report sent on a break holds that break's credits), and
// each frame drives the event.
#include <memory>

#include "game/events/solar/solar_event_system.h"
#include "game/events/solar/scene/solar_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/mining/mining_grid.h"
#include "game/run/views/planet_renderer.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(SolarMode) {
  auto held = std::make_shared<HookHandles>();
  auto cells = std::make_shared<Connection>();
  auto ladder = std::make_shared<std::unique_ptr<SolarAdLadderWatches>>();
  return {.name = "solar-mode",
          .after = {"event-modes"},
          .install =
              [held, ladder](features::GameplayParts&) {
                if (SolarEventSystem* s = SolarEventSystem::Instance()) *held = SolarModeSession::Install(*s);
                *ladder = std::make_unique<SolarAdLadderWatches>();
              },
          .on_build =
              [cells](run::PlanetRenderer* renderer) {
                SolarEventSystem* s = SolarEventSystem::Instance();
                if (!s) return;
                s->Init();
                cells->Disconnect();
                if (renderer && renderer->Grid() && s->InEvent())
                  *cells = renderer->Grid()->CellDestroyed.Connect([](int, int, double hp, BlockKind) {
                    if (SolarEventSystem* e = SolarEventSystem::Instance(); e && e->InEvent()) e->OnCellDestroyed(hp);
                  });
              },
          .tick =
              [](float dt) {
                if (SolarEventSystem* s = SolarEventSystem::Instance()) SolarModeSession::Tick(*s, dt);
              },
          .teardown =
              [held, cells, ladder] {
                cells->Disconnect();
                ladder->reset();
                held->Clear();
              }};
}

}  // namespace
}  // namespace orv::events
