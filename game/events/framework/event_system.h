#pragma once
// One event mode on the client, over its descriptor: the window from the schedule file, join,
// entry and leave, the live report loop (heartbeat spacing, one unsent score kept across
// failures, throttles and restarts, the final report in the grace after the end), the board,
// owed results found after a window ends and claims granted once. Main thread only; at most one
// report is in flight.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/framework/event_client.h"
#include "game/events/framework/event_mode.h"
#include "game/events/framework/event_state.h"
#include "game/events/framework/reward_registry.h"
#include "wire/events/events_config.h"

namespace orv::events {

struct EventClock {
  std::function<std::int64_t()> now;  // Unix seconds (the server-corrected clock)
  std::function<double()> realtime;   // seconds since start-up: report spacing and retry timing
  // Uniform in [0, 1): spreads the first owed-result check of many installs (absent: the check is
  // not spread, neither by the random delay nor by the user's settle slot).
  std::function<double()> jitter = nullptr;

  // Uniform in [0, 1) from a source seeded per process.
  static double UniformJitter();
  // A value in [0, 1) fixed by an install's id, spread evenly over ids: the install checks at the
  // same offset on every start while many installs spread out. An empty id reads 0.5.
  static double JitterOf(std::string_view install_id);
  // The live clock's jitter: this install's value (its device id, made on first use).
  static std::function<double()> InstallJitter();
};

// Read on demand, never cached: a sign-in or a name change shows at the next request.
struct EventIdentity {
  std::function<std::string()> uid;
  std::function<std::string()> player_name;  // the chosen nickname; may be empty
  std::function<std::string()> country_code;
};

class EventSystem;

// Every mode's life cycle as analytics and other listeners hear it, raised by the framework for
// every mode alike: joined (the server confirmed), entered, left ("leave" or "time_up") and a
// result claimed and granted. Joined carries the key and the join's variant.
struct EventLifecycle {
  static inline Signal<const EventSystem&, std::string, std::string> Joined;
  static inline Signal<const EventSystem&, std::string> Entered;
  static inline Signal<const EventSystem&, std::string, std::string> Left;
  static inline Signal<const EventSystem&, ResultRecord> Claimed;
};

class EventSystem {
 public:
  using BoardDone = std::function<void(const BoardReply&)>;
  using ClaimDone = std::function<void(const ClaimReply&, bool granted)>;

  // Delays of the owed-result check after failures; then it gives up until the next start.
  static constexpr double kOwedRetrySeconds[2] = {60, 300};
  static constexpr double kPendingRetrySeconds = 3;
  // Unsettled answers to the owed check asked again 30 s apart, at most this often; then it gives
  // up until the next start (a server stuck unsettling is not asked twice a minute for good).
  static constexpr int kMaxUnsettledChecks = 10;
  // Results are asked for this long after a window's end (the server settles after its grace).
  static constexpr std::int64_t kSettleDelaySeconds = 25;
  // The first owed-result check after a start (or a restored save) waits up to this long, so a
  // release does not bring every install to the server in the same second.
  static constexpr double kFirstCheckMaxDelaySeconds = 20;
  // The first check after a window's end: each user's settle slot (0..12 s past the settlement
  // delay), then a random wait from the moment the end is seen: 90..600 s when the window changed
  // within the last 15 minutes (every install sees that end at once), else 10..30 s.
  static constexpr std::int64_t kSettleSlots = 13;
  static constexpr double kChangedCheckDelaySeconds[2] = {90, 600};
  static constexpr double kCheckDelaySeconds[2] = {10, 30};
  static constexpr std::int64_t kRecentChangeSeconds = 900;
  // A user's fixed offset in [0, 12] s: a hash of the UTF-16 code units of the id, modulo 13.
  static std::int64_t SettleSlotSeconds(const std::string& uid);
  // How many windows of the server's answers are remembered (for the ends of their keys).
  static constexpr std::size_t kKnownWindows = 4;
  // The longest a window of the server's answers may run (and be announced ahead).
  static constexpr std::int64_t kMaxHeldSeconds = 8 * 86400;
  // While this client knows no running window it asks the server about its own (its schedule
  // file may differ from the one shipped with the client): first within the first check's delay
  // after a start, then this often, and never sooner than this after a window was seen running.
  static constexpr double kWindowProbeSeconds = 3600;

  EventSystem(ClientMode mode, const EventsConfig& config, EventState& state, EventClient client,
              const RewardRegistry& rewards, EventClock clock, EventIdentity identity);

  const ClientMode& mode() const { return mode_; }
  EventModeId id() const { return mode_.id(); }
  EventState& state() { return state_; }
  const ModeConfig& config() const { return config_; }
  const EventSchedule& schedule() const { return schedule_; }
  const RewardRegistry& rewards() const { return rewards_; }
  std::int64_t Now() const { return clock_.now(); }
  std::string Uid() const { return identity_.uid ? identity_.uid() : std::string(); }
  std::string DisplayName() const;
  // The player chose a leaderboard name (a guest's stand-in name is not one).
  bool HasChosenName() const { return identity_.player_name && !identity_.player_name().empty(); }
  // The player's stored country code (empty when none is known).
  std::string CountryCode() const { return identity_.country_code ? identity_.country_code() : std::string(); }

  // Switched on in the schedule file and unlocked by the mode's own progress.
  bool Enabled() const;
  // The window now: the server's, from its last answer, while that one holds (an operator may
  // have edited the server's schedule file); the bundled schedule's otherwise.
  EventWindow Window() const;
  // The end of the window a key names: a window the server sent, else the bundled schedule's.
  std::int64_t EndsAtFor(const std::string& key) const;
  bool IsJoined() const { return state_.IsJoined(Window().Key); }
  // Offered, its window running and the player joined to it: a mode that gives way to this one
  // asks it through the registry (EventModeRegistry::Find).
  bool IsInRunningEvent() const { return Enabled() && Window().IsActive && IsJoined(); }
  std::int32_t LeagueIndex() const { return state_.LeagueIndex(); }

  // A join may be asked for: the window runs, its cut-off has not passed (for a mode with one) and
  // the server has not said this window takes no new members (a mode retired in its schedule).
  bool JoinOpen() const;
  void Join(BoardDone done, std::string variant = {});
  bool IsWriteInFlight() const { return submit_in_flight_ || join_in_flight_; }
  // Into the mode's scene: only a running window the player joined. False when refused.
  bool TryEnter();
  // Out of it: the live score is reported first. `reason` is "leave", or "time_up" when the
  // window ended while the player was inside.
  void Leave(const std::string& reason = "leave");

  // The window a score counts for: the joined one while it runs, and for final_report_seconds
  // after its end; none otherwise or while the mode does not allow scoring.
  std::optional<std::string> ScoringKey() const;
  bool ScoringActive() const { return Enabled() && ScoringKey().has_value(); }
  EventScore BestKnown() const;
  EventScore LiveScore() const;
  double HeartbeatInterval() const;
  void TrySubmitLive(bool force);
  // While held, the unforced reports wait: the frame that enters a mode carries its scene's build
  // alone, and the report goes the frame after. Forced ones (leaving, a pause) still go.
  void HoldLiveReports(bool held) { live_reports_held_ = held; }
  void FlushLiveScore() { TrySubmitLive(true); }
  // `members`: the mode's own members of this report over those of its report_members hook.
  void Submit(const std::string& key, const EventScore& score, std::int32_t stage, bool include_board, BoardDone done,
              const Json& members = Json());
  // A report now with the live score and `members` (a Dyson column claim answers a tap): false,
  // and nothing sent, while a report is out or no window is scored.
  bool SubmitNow(const Json& members, bool include_board, BoardDone done);
  void FlushPendingSubmit();
  bool SubmitInFlight() const { return submit_in_flight_; }
  // A refusal of the report itself (not higher than the stored best, above the growth ceiling, a
  // member not well formed): the unsent score is dropped, not retried as a failed send.
  static bool RefusedForGood(const BoardAnswer& a);
  // Until then no report is sent: the server said THROTTLED with a retryAfterMs.
  double ThrottledUntil() const { return throttled_until_; }
  bool Throttled() const { return clock_.realtime && clock_.realtime() < throttled_until_; }

  void OpenBoard(BoardDone done, bool include_board);
  // `stale`: an open answer a report's answer overtook (the report's stands): its player, best and
  // rank are not taken.
  void ApplyBoardResponse(const BoardAnswer& a, bool carries_result, bool stale = false);
  // The mode's own members of the answer first (its read_answer hook), then the answer.
  void ApplyBoardReply(const BoardReply& r, bool carries_result, bool stale = false);
  void SetBoardOpen(bool open) { board_open_ = open; }
  bool IsBoardOpen() const { return board_open_; }
  bool BoardLoaded() const { return board_loaded_; }
  const std::vector<RowRecord>& Board() const { return board_; }
  std::int32_t MemberCount() const;
  std::int32_t PromoteCount() const { return promote_count_; }
  std::int32_t DemoteCount() const { return demote_count_; }
  // The player's place among the other members for a score (a tie places the player below).
  std::int32_t RankFor(const EventScore& score) const;
  // The player's place by the board's order (the server ranks a tie by who reached it first): rows
  // before the own row with an equal score are ahead, rows after it are not.
  std::int32_t RankInBoardOrder(const EventScore& score) const;
  std::int32_t CurrentRank() const { return RankFor(LiveScore()); }

  // Ends a joined window that is no longer current and drops an unsent score past its grace.
  void RefreshLocalState();
  // Once a frame: at most once a second it refreshes, re-sends an unsent score and checks for an
  // owed result.
  void Tick();
  // The server's window, asked for when none is known to run (see kWindowProbeSeconds).
  void ProbeWindow();
  const std::optional<ResultRecord>& PendingResult() const { return pending_result_; }
  const std::optional<ResultRecord>& LastResult() const { return last_result_; }
  bool IsOwed(const std::optional<ResultRecord>& r) { return r && (!r->claimed || r->key != state_.GrantedResultKey()); }
  bool ResultDue() const;
  std::int64_t SecondsUntilResults() const;
  void Claim(ClaimDone done);

  // The HUD button's badge and whether the button must ask the server before it can show.
  bool ShowNotification() const;
  bool NeedsServerData() const;
  void MarkSeen();

  // After a cloud save replaced the local save: everything held in memory is forgotten.
  void ResetSession();

  // Raises StateChanged and on_state_changed (for a mode's own code that changes the state).
  void NotifyChanged() { StateChanged(); }

  std::function<void()> on_state_changed;
  // Every change the entry button, the board and the popups show (the HUD listens here).
  Signal<> Changed;
  std::function<void(const BoardAnswer&)> on_board;
  std::function<void(const PlayerRecord&)> on_player;
  // A report of the joined window refused as too high, with the best the server holds (it may
  // have lost a higher one it answered before): the state's best is already that one.
  std::function<void(const EventScore& held)> on_refused_too_high;

 private:
  OpenRequest BaseRequest(bool include_board) const;
  bool HasNews() const { return mode_.report_news && mode_.report_news(); }
  void StateChanged();
  void AcknowledgeGrant();
  void CheckOwed();
  bool PastGrace(const std::string& key) const;
  void DelayFirstCheck();
  // Schedules the first owed-result check for the last joined window, spread per user.
  void SpreadOwedCheck(bool start_up);
  void AdoptWindow(const EventWindow& w);
  std::optional<EventWindow> HeldWindow(std::int64_t now) const;
  // An answer that arrives after the system is gone is dropped.
  template <typename F>
  auto Guarded(F f) {
    return [alive = std::weak_ptr<int>(alive_), f = std::move(f)](auto&&... args) mutable {
      if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }

  ClientMode mode_;
  ModeConfig config_;
  bool always_on_ = false;
  online::LineupPlan lineup_;
  EventSchedule schedule_;
  EventState& state_;
  EventClient client_;
  const RewardRegistry& rewards_;
  EventClock clock_;
  EventIdentity identity_;

  bool submit_in_flight_ = false, join_in_flight_ = false, flush_owed_ = false;
  bool live_reports_held_ = false;
  double last_submit_at_ = -1e300, last_staged_at_ = -1e300;
  double throttled_until_ = -1e300;
  double next_tick_ = -1e300, next_pending_retry_ = -1e300;
  bool board_open_ = false, board_loaded_ = false;
  std::vector<RowRecord> board_;
  std::int32_t member_count_ = 0, last_rank_ = 0, promote_count_ = 0, demote_count_ = 0;
  std::optional<ResultRecord> pending_result_, last_result_;
  // The owed-result check of the last joined window.
  bool owed_in_flight_ = false, owed_over_ = false;
  // Report answers taken so far: an open sent before the last of them may have read the row
  // before that report stored it, and its answer may arrive after the report's.
  std::uint64_t reports_answered_ = 0;
  int owed_failures_ = 0, owed_unsettled_ = 0;
  double next_owed_check_ = -1e300;
  std::int64_t owed_due_at_ = 0;  // Unix seconds: the user's settle slot after a window's end
  // The ended window whose owed check came back settled: it is not asked about again.
  std::string owed_checked_key_;
  // The windows ended since start-up, the newest last, at most kKnownWindows: the owed check's
  // budget is spent once per window.
  std::vector<std::string> ended_keys_;
  std::vector<std::string> left_keys_;  // the windows left before their end, kept alike
  std::vector<EventWindow> server_windows_;  // the newest last, at most kKnownWindows
  // The window whose joining the server said is closed to this player (empty: none).
  std::string join_closed_key_;
  bool window_probe_in_flight_ = false;
  double next_window_probe_ = 1e300;  // none without a realtime clock
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::events
