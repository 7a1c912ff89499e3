#pragma once
// The exoplanet event on the event framework: the framework's system does the window (the
// line-up's slot 4, the schedule file's rolling form), join, reports, board, owed results and
// claims; this adds what is the mode's own. Its reports carry the open orbits beside the points
// and the built planets (the mode's stage), and a report is due while what the server last echoed
// differs from the live figures; its answers carry each member's system (a seat in the bucket's
// galaxy and its open orbits), which the galaxy draws in rank order. The economy is another part:
// the system reaches it through ExoplanetEconomyPort, the run host through ExoplanetHost. Main
// thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/exoplanet/exoplanet_rewards.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_system.h"
#include "game/events/shared/exoplanet_wire.h"

namespace orv::events {

// What the system needs of the mode's economy; absent entries read as nothing (no score, one
// orbit, no planets) and do nothing.
struct ExoplanetEconomyPort {
  std::function<EventScore()> score;  // points paid plus the gain a prestige would pay now
  std::function<void(float dt)> tick;
  std::function<void(const std::string& key)> enter;  // into the run of that window
  std::function<void()> leave;
  std::function<std::int32_t()> orbits;
  std::function<std::int32_t()> planets;  // built planets
  // The server's row of the player in the joined window: its seat, join time and what it holds.
  std::function<void(const std::string& key, const ExoplanetPlayerRow& row)> server_row;
  std::function<void(bool away)> away;  // away time begins (true) or ends (false)
};

// What the system needs of the run host (the mode switch of the main run).
using ExoplanetHost = EventSceneHost;

// One member of the bucket as the galaxy and the board show it.
struct ExoplanetMember {
  std::string user_id;
  std::string name;  // plain text: markup tags taken out
  std::string country_code;
  double points = 0;
  std::int32_t planets = 0, rank = 0;
  std::int64_t joined_at = 0;
  ExoplanetSeatRecord system;  // the seat in the galaxy and the open orbits
  bool own = false;
};

class ExoplanetEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.exoplanetevent.debug.ignoreunlock";
  static constexpr std::int32_t kDefaultPlanetsToUnlock = 10;
  static constexpr double kBoardRefreshSeconds = 60;
  static constexpr double kExitRetrySeconds = 1;
  // Systems and orbits an answer may name; larger values are not a bucket's.
  static constexpr std::int32_t kMaxSeats = 100'000;
  static constexpr std::int32_t kMaxOrbits = 1000;

  struct Sources {
    online::FunctionsClient* functions = nullptr;
    EventClock clock;
    EventIdentity identity;
    ExoplanetRewardGrants grants;
    std::function<std::int32_t()> planets_completed;  // lifetime planets of the main game
    std::function<bool()> ignore_unlock;              // the debug preference (absent: read from prefs)
    std::function<bool()> show_everything;
    std::int32_t planets_to_unlock = kDefaultPlanetsToUnlock;  // the mode's configuration
    // The remote key "exoplanet_event_planets_to_unlock" as the remote values hold it.
    std::function<std::optional<std::int32_t>()> remote_planets_to_unlock;
    // The first board refresh after entering waits for the entry's camera move.
    double entry_seconds = 3.2;
  };

  ExoplanetEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                       ExoplanetEconomyPort economy = {}, ExoplanetHost host = {});
  ~ExoplanetEventSystem();
  ExoplanetEventSystem(const ExoplanetEventSystem&) = delete;
  ExoplanetEventSystem& operator=(const ExoplanetEventSystem&) = delete;

  EventSystem& system() { return *system_; }
  const EventSystem& system() const { return *system_; }
  ExoplanetRewards& rewards() { return rewards_; }
  void SetEconomy(ExoplanetEconomyPort economy) { economy_ = std::move(economy); }
  void SetHost(ExoplanetHost host) { host_ = std::move(host); }

  // Unlocked: the debug preference, the show-everything mode, or enough planets completed.
  bool IsUnlocked() const;
  std::int32_t PlanetsToUnlock() const;
  bool InEvent() const { return host_.in_scene && host_.in_scene(); }
  bool IsButtonVisible() const;
  bool JoinOpen() const;
  std::int32_t Orbits() const { return economy_.orbits ? std::max(1, economy_.orbits()) : 1; }
  std::int32_t PlanetsBuilt() const { return economy_.planets ? std::max(0, economy_.planets()) : 0; }

  // --- life cycle (the run host) ---
  // Every build of the main run: a joined window that ended is marked ended, away time begins.
  void Init();
  void Join(EventSystem::BoardDone done);
  bool TryEnter();
  void Leave();
  void Tick(float dt);  // every frame inside the scene
  void TickOutside();   // every frame outside it
  void OnAppPause(bool paused);
  void OnScreenClosing();
  void FlushReport() { system_->FlushLiveScore(); }
  void ResetSession();
  // The remote key's value (an integer of at least 0), none to clear it.
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock);

  // --- the galaxy ---
  // What the server last echoed of the player: open orbits and built planets (-1: none heard).
  std::int32_t ServerOrbits() const { return server_orbits_; }
  std::int32_t ServerPlanets() const { return server_planets_; }
  const ExoplanetSeatRecord& OwnSystem() const { return own_; }
  // The other members, by points, then join time, then id.
  std::vector<ExoplanetMember> Others() const;
  // Every member of the loaded board with the player among them at the live score, in rank
  // order: the order of the galaxy's arms.
  std::vector<ExoplanetMember> Members() const;
  // The reward bands: the server configuration's, else the configuration's preview.
  std::vector<RankBand> RankBands() const;
  void SetPreviewBands(std::vector<RankBand> bands) { preview_bands_ = std::move(bands); }

  Signal<> StateChanged;
  Signal<const BoardAnswer*> BoardDataReceived;

 private:
  ClientMode Mode();
  bool Enter(const std::string& key);
  void ReadAnswer(const Json& answer);
  double Real() const { return sources_.clock.realtime ? sources_.clock.realtime() : 0; }

  const EventsConfig& events_;
  Sources sources_;
  ExoplanetEconomyPort economy_;
  ExoplanetHost host_;
  ExoplanetRewards rewards_;
  std::unique_ptr<EventSystem> system_;

  std::optional<std::int32_t> remote_unlock_;
  ExoplanetSeatRecord own_;
  std::int32_t server_orbits_ = -1, server_planets_ = -1;
  std::map<std::string, ExoplanetSeatRecord> systems_;
  std::vector<RankBand> preview_bands_;
  // The player's row of the answer being applied, handed on once the framework has taken it.
  std::optional<std::pair<std::string, ExoplanetPlayerRow>> answer_row_;
  double next_board_refresh_ = 0, next_exit_attempt_ = 0;
  std::string end_handled_key_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::events
