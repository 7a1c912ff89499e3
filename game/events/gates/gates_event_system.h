#pragma once
// The gates event on the event framework: the framework's system does the weekly window (no
// line-up slot), join, the report loop, the board, owed results and claims; this adds what is the
// mode's own. Levels are played in order (the next is the cleared count plus 1); each run costs a
// token and pays gate gems; a first clear pays the level's completion rewards and a loss the loss
// share. The score is the highest level cleared, reported one level above the server's best at a
// time (the server takes no more; a refusal for that names the best it holds, which the next
// report climbs from). A retired mode serves only the players it still holds. The
// arcade runner is a session the system drives through `GatesSessionPort`. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/idle_mode_rewards.h"
#include "game/events/gates/gates_economy.h"
#include "game/events/gates/gates_event_config.h"
#include "game/events/gates/gates_records.h"
#include "game/events/gates/gates_state.h"

namespace orv::events {

// What the system asks of the runner's session; absent entries read as "not running", "nothing
// waiting" and do nothing.
struct GatesSessionPort {
  // Builds `level` with the ship upgrades and waits in the lobby.
  std::function<void(std::int32_t level, const ::orv::gates::GatesUpgradeLevels& upgrades)> prepare;
  // Plays the prepared level; the session reports its end once through `ended`.
  std::function<void(std::function<void(const GatesRunOutcome&)> ended)> begin;
  std::function<bool()> running;                // the intro, the play or its ending
  std::function<std::int32_t()> waiting_level;  // the level waiting in the lobby; 0 when none waits
  // The level result popup; absent, the lobby comes back at once.
  std::function<void(const GatesRunOutcome&)> show_result;
  std::function<void(bool hidden)> hide_hud;
  std::function<bool()> popup_open;
};

enum class GatesStartRefusal : std::int32_t { None = 0, CannotPlay, NotInside, Busy, NoToken, TooLate };

struct GatesStart {
  GatesStartRefusal refusal = GatesStartRefusal::None;
  std::int64_t seconds_left = 0;  // the window's, told with TooLate
  explicit operator bool() const { return refusal == GatesStartRefusal::None; }
  // What the player is told of a refusal that is not theirs to see (the time left before the end);
  // empty for the others, which the lobby's buttons show already.
  std::string Text() const;
};

class GatesEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.gatesevent.debug.ignoreunlock";
  static constexpr std::int32_t kDefaultPlanetsToUnlock = 10;
  // Seconds a run takes besides its level's time limit (the intro and the ending).
  static constexpr std::int64_t kRunOverheadSeconds = 5;

  struct Sources {
    online::FunctionsClient* functions = nullptr;
    EventClock clock;
    EventIdentity identity;
    IdleRewardGrants grants;
    std::function<std::int32_t()> planets_completed;  // lifetime planets of the main game
    std::function<bool()> ignore_unlock;              // the debug preference (absent: read from prefs)
    std::function<bool()> show_everything;
    std::function<std::optional<std::int32_t>()> remote_planets_to_unlock;
    std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // a bundle's
    // The mode's own analytics events ("run_started", ...) after the window key.
    std::function<void(const std::string& event, const std::string& key, const std::vector<AnalyticsValue>&)> track;
  };

  GatesEventSystem(const EventsConfig& events, ::orv::gates::GatesEventConfig config, GatesEventState& state, Sources sources,
                   EventSceneHost host = {}, GatesSessionPort session = {});
  ~GatesEventSystem();
  GatesEventSystem(const GatesEventSystem&) = delete;
  GatesEventSystem& operator=(const GatesEventSystem&) = delete;

  // The game's instance (the latest one built and still alive).
  static GatesEventSystem* Instance() { return instance_; }

  EventSystem& system() { return *system_; }
  const EventSystem& system() const { return *system_; }
  GatesEconomy& economy() { return *economy_; }
  GatesEventState& state() { return state_; }
  const ::orv::gates::GatesEventConfig& config() const { return config_; }
  const IdleModeRewards& rewards() const { return rewards_; }
  void SetHost(EventSceneHost host) { host_ = std::move(host); }
  void SetSession(GatesSessionPort session) { session_ = std::move(session); }

  // --- availability ---
  // Switched on, unlocked, and for a retired mode only while it holds the player.
  bool Enabled() const { return system_->Enabled(); }
  bool IsRetired() const { return config_.Retired; }
  // Joined, a result owed, or inside.
  bool HoldsPlayer() const;
  bool InEvent() const { return host_.in_scene && host_.in_scene(); }
  EventWindow Window() const { return system_->Window(); }
  bool IsJoined() const { return system_->IsJoined(); }
  std::int32_t PlanetsToUnlock() const;
  bool IsUnlocked() const;
  bool IsButtonVisible() const;
  bool JoinOpen() const;
  // The Dyson and exoplanet modes give way while this is true (they find the system in the registry).
  bool IsInRunningEvent() const { return system_->IsInRunningEvent(); }
  bool HasCurrentRun() const;
  std::int32_t Cleared() const;
  std::int32_t NextLevel() const { return Cleared() + 1; }
  std::int32_t Tokens() { return economy_->Tokens(); }
  bool CanPlay();
  // The seconds a run of the next level may take.
  std::int64_t RunSeconds() const;
  // The rank the player would hold with `level`, by the board's order: rows before the own row
  // with the same level are ahead, rows after it are not.
  std::int32_t RankFor(std::int32_t level) const { return system_->RankInBoardOrder(EventScore::FromValue(level)); }
  std::vector<RowRecord> Others() const;
  // The server configuration's bands, else the configuration's preview.
  std::vector<RankBand> RankBands() const;
  static const char* OutcomeId(GatesOutcome outcome);

  // --- life cycle ---
  // Settles a run the app was closed in (a loss, no reward, the token stays spent) and sends a
  // level still unsent.
  void Init();
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock);
  // Server text over the shipped configuration (an empty text: the shipped one again); false, and
  // logged, when refused: the configuration in force stays.
  bool ApplyConfigText(std::string_view text);
  // A joined window's run record, made for a new window (carried store grants applied).
  void EnsureRun();
  bool EnsureCurrentRun();

  void Join(EventSystem::BoardDone done);
  // Refused while not offered, the window is not running or not joined, a result is owed, already
  // inside, or the run host refuses (another mode holds the run, a planet completion runs).
  bool TryEnter();
  void Leave();
  // A paid run of the next level; refused (nothing spent) unless the player may play, is inside
  // with nothing running and holds a token, and when the window ends before the run could.
  GatesStart TryStartRun();
  // The session's report of a finished run: settles it and shows the level result.
  GatesRunOutcome OnRunEnded(const GatesRunOutcome& result);
  void ReturnToLobby();
  // The waiting level is built again (after an upgrade).
  void RefreshWaitingLevel();
  void Tick();         // every frame inside
  void TickOutside();  // every frame outside
  void FlushLiveLevel() { system_->FlushLiveScore(); }
  void ResetSession();

  Signal<> StateChanged;

 private:
  ClientMode Mode();
  bool Enter(const std::string& key);
  void Prepare(std::int32_t level);
  void SubmitFirstClear();
  void Track(const std::string& event, const std::vector<AnalyticsValue>& values);
  void TrackRunFinished(std::int32_t level, const std::string& result, std::int32_t progress, std::int32_t gems);

  const ::orv::gates::GatesEventConfig shipped_;
  ::orv::gates::GatesEventConfig config_;
  GatesEventState& state_;
  Sources sources_;
  EventSceneHost host_;
  GatesSessionPort session_;
  IdleModeRewards rewards_;
  std::unique_ptr<GatesEconomy> economy_;
  std::unique_ptr<EventSystem> system_;
  std::optional<std::int32_t> remote_unlock_;
  std::string end_handled_key_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  static inline GatesEventSystem* instance_ = nullptr;
};

}  // namespace orv::events
