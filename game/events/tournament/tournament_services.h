#pragma once
// The tournament as the game runs it: made by the online services once they are built, over the
// real functions client, the server-corrected clock and the signed-in user, with the schedule file
// the server reads too. It registers its event system with the game's mode registry, grants
// through the player record, scores the credits of the running prestige run, records a chosen
// nickname, and forgets its session when a cloud save replaces the local one.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/tournament/tournament.h"

namespace orv::events {

class TournamentServices {
 public:
  struct Sources {
    online::FunctionsClient* functions = nullptr;
    std::function<std::string()> uid;
    std::function<std::string()> nickname;
    std::function<std::string()> country_code;
    std::string events_file;  // assets/server/events.json; unreadable: the built-in values
    EventClock clock;         // unset members: the server clock, unscaled time, a random delay
    EventModeRegistry* registry = nullptr;  // absent: the game's
  };

  explicit TournamentServices(Sources sources);
  ~TournamentServices();
  TournamentServices(const TournamentServices&) = delete;
  TournamentServices& operator=(const TournamentServices&) = delete;

  // The live services (the last made), or null.
  static TournamentServices* Instance() { return instance_; }

  Tournament& tournament() { return *tournament_; }
  const EventsConfig& config() const { return config_; }

  // The run ended by a prestige, a travel or a supernova, with the credits it earned.
  void OnPrestige(const BigDouble& last_run_credits) { tournament_->OnPrestige(last_run_credits); }
  // Pause and quit: every registered mode reports its live score.
  void OnLeave() { registry_->FlushAll(); }

  // The schedule file, or the built-in values (logged) when it cannot be read.
  static EventsConfig LoadConfig(const std::string& path);
  // The tournament offer's window (what the game answers the shop's TournamentOfferActive with):
  // the tournament is registered with `modes`, enabled and inside its window.
  static bool OfferWindowOpen(const EventModeRegistry& modes);

 private:
  EventsConfig config_;
  EventModeRegistry* registry_;
  std::unique_ptr<Tournament> tournament_;
  std::vector<Connection> connections_;
  static inline TournamentServices* instance_ = nullptr;
};

}  // namespace orv::events
