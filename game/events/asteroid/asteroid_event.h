#pragma once
// The asteroid event on the event framework: its saved record, its configuration, its run economy
// and its event system (window, join with the solo or fleet variant, entry, live reports of the
// ACR earned, board, owed results and claims granted by type). Its score is the ACR the run earned;
// the board shows what the server accepted. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/events/asteroid/asteroid_config.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/asteroid/asteroid_state.h"
#include "game/events/framework/event_system.h"
#include "game/events/asteroid/asteroid_saved_keys.h"

namespace orv::events {

class AsteroidEvent {
 public:
  struct Sources {
    online::FunctionsClient* functions = nullptr;
    EventClock clock;
    EventIdentity identity;
    AsteroidGrants grants;
    // Lifetime planets completed (the mode unlocks at the remote count, else the configuration's).
    std::function<std::int32_t()> planets_completed;
    // The remote key "asteroid_event_planets_to_unlock" as the remote values hold it (none: absent,
    // and the configuration's count holds).
    std::function<std::optional<std::int32_t>()> remote_planets_to_unlock;
    std::string save_key = AsteroidSavedKeys::kRecord, field_key = AsteroidSavedKeys::kField;
  };

  AsteroidEvent(const EventsConfig& events, AsteroidEventConfig config, Sources sources);
  ~AsteroidEvent();
  AsteroidEvent(const AsteroidEvent&) = delete;
  AsteroidEvent& operator=(const AsteroidEvent&) = delete;

  // The game's instance (the latest one built and still alive), for the screens' feature entry.
  static AsteroidEvent* Instance() { return instance_; }

  EventSystem& system() { return *system_; }
  AsteroidState& state() { return state_; }
  AsteroidRun& run() { return *run_; }
  const AsteroidEventConfig& config() const { return config_; }

  // Joins the running window; on success the window's run starts in the chosen variant.
  void Join(bool solo, EventSystem::BoardDone done = nullptr);
  // Into the scene: false unless the running window was joined.
  bool TryEnter() { return system_->TryEnter(); }
  void Leave() { system_->Leave(); }
  // Once a frame inside the event: the boosts run down, the ad boost is checked and the weapon
  // statistics reach the state.
  void TickInside(float dt);
  // A cell was paid: the report loop's cheap checks come first.
  void OnCellDestroyed() { system_->TrySubmitLive(false); }
  // The cleared field: the collector settles at the old rate, its gems are paid once, the field
  // advances. The gems awarded.
  std::int64_t CompleteField();

 private:
  ClientMode Mode();
  std::int32_t PlanetsToUnlock() const;
  bool Enter(const std::string& key);

  AsteroidEventConfig config_;
  Sources sources_;
  AsteroidState state_;
  std::unique_ptr<AsteroidRun> run_;
  std::unique_ptr<EventSystem> system_;
  bool pending_solo_ = false;
  static inline AsteroidEvent* instance_ = nullptr;
};

}  // namespace orv::events
