#pragma once
// The life cycle every idle event mode shares on the event framework: unlock (lifetime planets of
// the main game, the debug preference, the show-everything mode, a remote override), the event
// button and join, entering and leaving the mode's scene through the run host, the report loop
// and the board refresh while inside, the window's end inside (its final report once, then out,
// retried each second), away time on pause and on leaving, and the reward bands (the server
// configuration's, else the mode's fallback). A mode derives from it and adds what is its own: its
// stage, its report members and news, its reading of answers and its members' extras. Main
// thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/rich_text.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

// What the system needs of every idle mode's economy; absent entries read as nothing (no score)
// and do nothing. A mode's port adds its own members.
struct IdleEconomyPort {
  std::function<EventScore()> score;  // points paid plus the gain a prestige would pay now
  std::function<void(float dt)> tick;
  std::function<void(const std::string& key)> enter;  // into the run of that window
  std::function<void()> leave;
  std::function<void(bool away)> away;  // away time begins (true) or ends (false)
};

// An integer member of an answer bounded to [lo, hi]; the fallback when it is absent or not an
// integer.
std::int64_t IntMemberIn(const Json& o, const char* name, std::int64_t lo, std::int64_t hi, std::int64_t fallback);

// One member of the bucket as the board and the mode's scene show it; a mode's member adds its own.
struct IdleMember {
  std::string user_id;
  std::string name;  // plain text: markup tags taken out
  std::string country_code;
  double points = 0;
  std::int32_t rank = 0;
  std::int64_t joined_at = 0;
};

// The bands of a server configuration ("rankRewards"), bounded like the schedule file's; members
// of the wrong type read as absent.
std::vector<RankBand> RankBandsOfConfig(const Json& config);

class IdleEventSystem {
 public:
  static constexpr std::int32_t kDefaultPlanetsToUnlock = 10;
  static constexpr double kBoardRefreshSeconds = 60;
  static constexpr double kExitRetrySeconds = 1;

  struct Sources {
    online::FunctionsClient* functions = nullptr;
    EventClock clock;
    EventIdentity identity;
    IdleRewardGrants grants;
    std::function<std::int32_t()> planets_completed;  // lifetime planets of the main game
    std::function<bool()> ignore_unlock;              // the debug preference (absent: read from prefs)
    std::function<bool()> show_everything;
    std::int32_t planets_to_unlock = kDefaultPlanetsToUnlock;  // the mode's configuration
    // The mode's remote key of the planets to unlock as the remote values hold it (none: absent).
    std::function<std::optional<std::int32_t>()> remote_planets_to_unlock;
    // The first board refresh after entering waits for the entry's camera move; below 0: the mode's.
    double entry_seconds = -1;
  };

  // What differs between the modes by a value.
  struct Params {
    EventModeId id;
    const char* save_key;
    const char* ignore_unlock_pref;
    double entry_seconds;  // the mode's entry camera move
    // The mode whose running event this one gives way to (it is not offered while that mode
    // holds the player, unless this one is joined or inside): none, never.
    std::optional<EventModeId> gives_way_to = std::nullopt;
  };

  virtual ~IdleEventSystem();
  IdleEventSystem(const IdleEventSystem&) = delete;
  IdleEventSystem& operator=(const IdleEventSystem&) = delete;

  EventSystem& system() { return *system_; }
  const EventSystem& system() const { return *system_; }
  void SetHost(EventSceneHost host) { host_ = std::move(host); }

  // Unlocked: the debug preference, the show-everything mode, or enough planets completed.
  bool IsUnlocked() const;
  // The mode it gives way to runs its event with the player joined, and this one holds nothing
  // of the player's (not joined, not inside): it is not offered meanwhile.
  bool GivesWay() const;
  std::int32_t PlanetsToUnlock() const;
  bool InEvent() const { return host_.in_scene && host_.in_scene(); }
  bool IsButtonVisible() const;
  bool JoinOpen() const;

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

  // The reward bands: the server configuration's, else the mode's fallback.
  std::vector<RankBand> RankBands() const;
  // No server configuration with bands is cached yet: RankBands is the mode's preview.
  bool RankBandsArePreview() const;

  Signal<> StateChanged;
  Signal<const BoardAnswer*> BoardDataReceived;

 protected:
  IdleEventSystem(const EventsConfig& events, Sources sources, EventSceneHost host, Params params);
  // Makes the framework's system over the mode's hooks and its rewards; the mode's constructor
  // calls it once its own members are made.
  void Start(EventState& state, const RewardRegistry& rewards);

  virtual const IdleEconomyPort& Economy() const = 0;
  // The mode's own members of its client mode: stage, analytics values, report members and news,
  // its reading of answers.
  virtual void AddModeHooks(ClientMode& m) = 0;
  // Every frame inside a joined, active window, after the report and the board refresh.
  virtual void TickJoined() {}
  virtual std::vector<RankBand> FallbackBands() const { return events_.Of(params_.id).bands; }

  // The other members of the loaded board, by points, then join time, then id: the common
  // members filled, `fill` adding the mode's own.
  template <class Member, class Fill>
  std::vector<Member> OthersAs(Fill fill) const {
    std::vector<Member> out;
    const std::string uid = system_->Uid();
    for (const RowRecord& r : system_->Board()) {
      if (r.user_id == uid) continue;
      Member m;
      m.user_id = r.user_id;
      m.name = ui::StripRichText(r.player_name);
      m.country_code = r.country_code;
      m.points = r.best.HasScore() ? r.best.Value() : 0;
      m.rank = r.rank;
      m.joined_at = r.joined_at;
      fill(m, r);
      out.push_back(std::move(m));
    }
    std::sort(out.begin(), out.end(), [](const Member& a, const Member& b) {
      if (a.points != b.points) return a.points > b.points;
      if (a.joined_at != b.joined_at) return a.joined_at < b.joined_at;
      return a.user_id < b.user_id;
    });
    return out;
  }

  // The framework's system from the mode's const readers (its state is not the reader's).
  EventSystem& Sys() const { return *system_; }
  double Real() const { return sources_.clock.realtime ? sources_.clock.realtime() : 0; }
  const EventsConfig& events() const { return events_; }
  const Sources& sources() const { return sources_; }
  const EventSceneHost& host() const { return host_; }
  std::weak_ptr<int> Alive() const { return alive_; }

 private:
  ClientMode Mode();
  bool Enter(const std::string& key);
  void Away(bool away) const;

  // A copy: the schedule is small and read once, and a caller's temporary must not dangle.
  const EventsConfig events_;
  Sources sources_;
  EventSceneHost host_;
  Params params_;
  std::unique_ptr<EventSystem> system_;

  std::optional<std::int32_t> remote_unlock_;
  double next_board_refresh_ = 0, next_exit_attempt_ = 0;
  std::string end_handled_key_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::events
