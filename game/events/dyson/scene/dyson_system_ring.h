#pragma once
// The scene's view of the live event: the ring source answered from the Dyson event system (the
// board's members and their seats, the player's seat and claims, the bucket's star and drain) and
// from the economy (the player's cells and rate). Its revision moves on every change the system
// announces, so the scene rebuilds the ring on the system's own pace.
#include <functional>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_event_system.h"
#include "game/events/dyson/scene/dyson_ring_source.h"
#include "game/events/dyson/scene/dyson_scene_look.h"

namespace orv::events {

// The scene's look from the event's configuration (its colours, stars and camera tuning), every
// value held to a range the scene can draw; a list left empty keeps the scene's fall-back.
DysonSceneLook DysonSceneLookOf(const DysonEventConfigData& c);

class DysonSystemRing final : public DysonRingSource {
 public:
  struct Economy {
    std::function<std::int64_t()> cells;  // owned cells
    std::function<double()> rate;         // energy drained per second
  };
  // The ring's seats are the system's bucket size (the server's "bucketSize" when it sent one).
  DysonSystemRing(DysonEventSystem& system, Economy economy, DysonSceneLook look = {});
  ~DysonSystemRing() override;
  DysonSystemRing(const DysonSystemRing&) = delete;
  DysonSystemRing& operator=(const DysonSystemRing&) = delete;

  DysonRingLayout Layout() const override;
  std::int32_t Height() const override;
  std::int32_t CurrentPlanet() const override { return system_.Planet(); }
  float EnergyLeft01() const override;
  std::span<const DysonMemberView> Others() const override;
  DysonMemberView Own() const override;
  std::int64_t ClaimROf(std::int32_t seat) const override;
  std::optional<DysonStarLook> Star(std::int32_t planet) const override { return look_.Star(planet); }
  std::uint64_t Revision() const override { return revision_; }

 private:
  void Changed() {
    ++revision_;
    stale_ = true;
  }

  DysonEventSystem& system_;
  Economy economy_;
  DysonSceneLook look_;
  std::uint64_t revision_ = 1;
  mutable bool stale_ = true;
  mutable std::vector<DysonMemberView> others_;
  Connection state_, board_, planet_;
};

}  // namespace orv::events
