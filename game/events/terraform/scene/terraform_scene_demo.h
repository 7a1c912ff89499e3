#pragma once
// A terraform event over a scripted server inside a running window, with a host of its own in
// place of the run's switch: what the scene's review scenarios, its benchmark and its tests play.
// The bucket's rows earned less POP the lower they stand.
#include <cstdint>
#include <memory>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/terraform/terraform_event.h"
#include "wire/events/event_schedule.h"

namespace orv::events {

class TerraformSceneDemo {
 public:
  struct Options {
    std::int32_t members = 30;
    std::int32_t own_rank = 0;  // 0: not joined
  };

  TerraformSceneDemo(const EventsConfig& schedule, TerraformEventConfig config, Options options);
  TerraformEvent& event() { return *event_; }
  bool InScene() const { return in_scene_; }
  // Joins (when not yet) and enters the event as its switch would: true when inside.
  bool Enter();
  // The current planet with every station at `share` of its cap (0 closed, 1 maxed).
  void LevelTo(double share);
  // The route's planet with the largest art (the shipped file's largest radius); 1 without art.
  std::int32_t LargestPlanet() const;
  // Moves the clocks on (server seconds follow the real ones).
  void Advance(double seconds);

 private:
  EventsConfig schedule_;
  std::int64_t now_ = 0, start_ = 0;
  double real_ = 1000;
  bool in_scene_ = false;
  ScriptedEventServer server_{EventModeId::Terraform};
  std::unique_ptr<TerraformEvent> event_;
};

}  // namespace orv::events
