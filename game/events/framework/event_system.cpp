#include "game/events/framework/event_system.h"

#include <random>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/platform/device_id.h"
#include "engine/platform/log.h"
#include "engine/platform/utf.h"
#include "wire/events/leaderboard_identity.h"

namespace orv::events {

EventSystem::EventSystem(ClientMode mode, const EventsConfig& config, EventState& state, EventClient client,
                         const RewardRegistry& rewards, EventClock clock, EventIdentity identity)
    : mode_(std::move(mode)),
      config_(config.Of(mode_.id())),
      always_on_(config.always_on),
      lineup_(config.Lineup()),
      schedule_(config.ScheduleOf(mode_.id())),
      state_(state),
      client_(std::move(client)),
      rewards_(rewards),
      clock_(std::move(clock)),
      identity_(std::move(identity)) {
  DelayFirstCheck();
}

void EventSystem::DelayFirstCheck() {
  SpreadOwedCheck(true);
  const double u = clock_.jitter ? std::clamp(clock_.jitter(), 0.0, 1.0) : 0.5;
  next_window_probe_ = clock_.realtime ? clock_.realtime() + u * kFirstCheckMaxDelaySeconds : 1e300;
}

double EventClock::UniformJitter() {
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

double EventClock::JitterOf(std::string_view install_id) {
  if (install_id.empty()) return 0.5;
  // FNV-1a, then a final mix so ids that differ in one character land far apart.
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : install_id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<double>(h >> 11) * 0x1.0p-53;
}

std::function<double()> EventClock::InstallJitter() {
  const double u = JitterOf(DeviceId());
  return [u] { return u; };
}

std::int64_t EventSystem::SettleSlotSeconds(const std::string& uid) {
  std::uint32_t h = 0;
  for (const char16_t c : utf::ToUtf16(uid)) h = h * 31u + static_cast<std::uint32_t>(c);
  return static_cast<std::int64_t>(h % static_cast<std::uint32_t>(kSettleSlots));
}

void EventSystem::SpreadOwedCheck(bool start_up) {
  owed_due_at_ = 0;
  next_owed_check_ = -1e300;
  if (!clock_.jitter || !clock_.realtime) return;
  const double u = std::clamp(clock_.jitter(), 0.0, 1.0);
  const std::string& k = state_.LastJoinedKey();
  const std::int64_t end = k.empty() ? 0 : EndsAtFor(k);
  const std::int64_t now = Now();
  const bool recent = end > 0 && now >= end && now - end < kRecentChangeSeconds;
  double delay = 0;
  if (recent) {
    delay = kChangedCheckDelaySeconds[0] + u * (kChangedCheckDelaySeconds[1] - kChangedCheckDelaySeconds[0]);
  } else if (start_up) {
    delay = u * kFirstCheckMaxDelaySeconds;
  } else {
    delay = kCheckDelaySeconds[0] + u * (kCheckDelaySeconds[1] - kCheckDelaySeconds[0]);
  }
  next_owed_check_ = clock_.realtime() + delay;
  // A joined window that ended before its end as this client knows it (the server's schedule
  // differs) has no settlement to wait for: the server says what it is.
  if (end > 0 && now >= end) owed_due_at_ = end + config_.grace_seconds + kSettleDelaySeconds + SettleSlotSeconds(Uid());
}

std::string EventSystem::DisplayName() const {
  std::string name = identity_.player_name ? identity_.player_name() : std::string();
  return name.empty() ? GuestName(Uid()) : name;
}

bool EventSystem::Enabled() const { return config_.enabled && (!mode_.unlocked || mode_.unlocked()); }

EventWindow EventSystem::Window() const {
  WindowContext ctx;
  ctx.always_on = always_on_;
  ctx.joined_key = state_.JoinedKey();
  ctx.lineup = &lineup_;
  const std::int64_t now = Now();
  EventWindow local = schedule_.WindowAt(now, ctx);
  if (std::optional<EventWindow> held = HeldWindow(now)) {
    // The wire does not carry the slot: the bundled schedule's stands.
    held->Slot = local.Slot;
    held->HasSlot = local.HasSlot;
    return *held;
  }
  return local;
}

std::optional<EventWindow> EventSystem::HeldWindow(std::int64_t now) const {
  // The newest window that holds now (a late answer may name one that has ended).
  for (auto it = server_windows_.rbegin(); it != server_windows_.rend(); ++it) {
    EventWindow w = *it;
    if (!w.IsActive) {
      // A coming window holds until its start, and then runs as the server announced it.
      if (now < w.StartsAt) {
        if (w.StartsAt - now <= kMaxHeldSeconds) return w;
        continue;
      }
      w.IsActive = true;
      w.NextStartsAt = std::max(w.NextStartsAt, w.EndsAt);
    }
    if (now >= w.StartsAt && now < w.EndsAt) return w;
  }
  return std::nullopt;
}

void EventSystem::AdoptWindow(const EventWindow& in) {
  // Outside input: a window without a key, of a key too long to be a date, or ending before it
  // starts or further than a week and a day after it is not the server's schedule.
  if (in.Key.empty() || in.Key.size() > 64 || in.StartsAt <= 0 || in.EndsAt <= in.StartsAt ||
      in.EndsAt - in.StartsAt > kMaxHeldSeconds)
    return;
  EventWindow w = in;
  w.JoinClosesAt = std::clamp(w.JoinClosesAt, w.StartsAt, w.EndsAt);
  std::erase_if(server_windows_, [&](const EventWindow& k) { return k.Key == w.Key; });
  server_windows_.push_back(std::move(w));
  if (server_windows_.size() > kKnownWindows) server_windows_.erase(server_windows_.begin());
}

std::int64_t EventSystem::EndsAtFor(const std::string& key) const {
  for (auto it = server_windows_.rbegin(); it != server_windows_.rend(); ++it)
    if (it->Key == key) return it->EndsAt;
  return schedule_.EndsAtForKey(key);
}

OpenRequest EventSystem::BaseRequest(bool include_board) const {
  OpenRequest r;
  r.player_name = identity_.player_name ? identity_.player_name() : std::string();
  r.country_code = identity_.country_code ? identity_.country_code() : std::string();
  r.content_version = state_.ConfigVersion();
  r.include_board = include_board;
  r.always_on = always_on_;
  // Informational: a window of fixed periods from an anchor day is told as rolling, not weekly.
  r.rolling = schedule_.model() == WindowModel::LineupSlot && schedule_.params().rolling;
  // Informational (the server derives the slot itself): the slot of the window as computed here.
  if (mode_.server->sends_slot) {
    const EventWindow w = Window();
    if (w.HasSlot) r.slot = schedule_.SlotParam(w);
  }
  return r;
}

void EventSystem::StateChanged() {
  if (on_state_changed) on_state_changed();
  Changed.Emit();
}

// --- join, enter, leave ---

bool EventSystem::JoinOpen() const {
  if (!Enabled()) return false;
  const EventWindow w = Window();
  if (!w.IsActive || (!join_closed_key_.empty() && join_closed_key_ == w.Key)) return false;
  return !mode_.server->has_join_cutoff || w.JoinOpen(Now());
}

void EventSystem::Join(BoardDone done, std::string variant) {
  if (!client_.Ready()) {
    if (done) done(EventClient::NotReadyBoard());
    return;
  }
  OpenRequest r = BaseRequest(false);
  r.variant = std::move(variant);
  join_in_flight_ = true;
  client_.Join(r, Guarded([this, done = std::move(done), variant = r.variant](BoardReply reply) {
    join_in_flight_ = false;
    const BoardAnswer& a = reply.answer;
    if (a.success) {
      ApplyBoardReply(reply, false);
      EventLifecycle::Joined.Emit(*this, Window().Key, variant);
    } else if (a.join_closed) {
      join_closed_key_ = Window().Key;
      StateChanged();
    } else if (a.pending_reward_blocked) {
      state_.SetRewardPending(true);
      if (a.pending_result) pending_result_ = a.pending_result;
      StateChanged();
    } else if (!a.disabled) {
      log::Warn(mode_.LogOwner(), "join failed: " + (a.error.empty() ? a.message : a.error));
    }
    if (done) done(reply);
  }));
}

bool EventSystem::TryEnter() {
  if (!Enabled()) return false;
  const EventWindow w = Window();
  if (!w.IsActive || !state_.IsJoined(w.Key)) return false;
  if (mode_.enter && !mode_.enter(w.Key)) return false;
  EventLifecycle::Entered.Emit(*this, w.Key);
  return true;
}

void EventSystem::Leave(const std::string& reason) {
  FlushLiveScore();
  const std::string key = state_.LastJoinedKey();
  if (mode_.leave) mode_.leave();
  EventLifecycle::Left.Emit(*this, key, reason);
}

// --- reports ---

std::optional<std::string> EventSystem::ScoringKey() const {
  const std::string& k = state_.LastJoinedKey();
  if (k.empty()) return std::nullopt;
  const EventWindow w = Window();
  bool counts = false;
  if (k == w.Key) {
    counts = w.IsActive && state_.IsJoined(k);
  } else {
    const std::int64_t end = EndsAtFor(k);
    const std::int64_t now = Now();
    counts = end > 0 && now >= end && now < end + mode_.final_report_seconds;
  }
  if (!counts || (mode_.scoring_allowed && !mode_.scoring_allowed(k))) return std::nullopt;
  return k;
}

EventScore EventSystem::BestKnown() const {
  EventScore best = state_.Best();
  const auto key = ScoringKey();
  const std::string& k = key ? *key : Window().Key;
  if (state_.HasPendingSubmit() && state_.PendingKey() == k) {
    const EventScore pending = state_.PendingScore();
    if (EventScore::Compare(pending, best) > 0) best = pending;
  }
  return best;
}

EventScore EventSystem::LiveScore() const {
  EventScore known = BestKnown();
  if (!ScoringActive() || !mode_.live_score) return known;
  const EventScore live = mode_.live_score();
  return EventScore::Compare(live, known) > 0 ? live : known;
}

double EventSystem::HeartbeatInterval() const { return mode_.spacing.For(Window().EndsAt - Now()); }

void EventSystem::TrySubmitLive(bool force) {
  // Called on every credit change: the cheap checks come before any window or score is built.
  if (submit_in_flight_) {
    if (force) flush_owed_ = true;
    return;
  }
  if (!force && live_reports_held_) return;
  const double t = clock_.realtime();
  if (t < throttled_until_) return;
  // Without a client the score is only staged; at most once per spacing, not on every credit change.
  const double since = t - (client_.Ready() ? last_submit_at_ : last_staged_at_);
  const ReportSpacing& s = mode_.spacing;
  if (force && since < s.forced_spacing_seconds) {
    // Held back, not dropped: a forced report (leaving, a pause, the window's end) is kept as the
    // unsent score and goes with the next retry.
    if (!Enabled()) return;
    if (const auto key = ScoringKey()) {
      const EventScore live = LiveScore();
      if (EventScore::Compare(live, state_.Best()) > 0) state_.StagePendingSubmit(*key, live, mode_.stage ? mode_.stage() : 0);
    }
    return;
  }
  if (!force && since < std::min(s.heartbeat_seconds, s.final_heartbeat_seconds)) return;
  if (!force && since < HeartbeatInterval()) return;
  if (!Enabled()) return;
  const auto key = ScoringKey();
  if (!key) return;
  const EventScore live = LiveScore();
  if (EventScore::Compare(live, state_.Best()) <= 0 && !HasNews()) return;
  Submit(*key, live, mode_.stage ? mode_.stage() : 0, board_open_, nullptr);
}

void EventSystem::Submit(const std::string& key, const EventScore& score, std::int32_t stage, bool include_board,
                         BoardDone done, const Json& members) {
  if (!client_.Ready()) {
    state_.StagePendingSubmit(key, score, stage);
    last_staged_at_ = clock_.realtime();
    if (done) done(EventClient::NotReadyBoard());
    return;
  }
  SubmitRequest r;
  const OpenRequest base = BaseRequest(include_board);
  r.score = score;
  r.stage = stage;
  r.player_name = base.player_name;
  r.country_code = base.country_code;
  r.content_version = base.content_version;
  r.include_board = include_board;
  r.always_on = base.always_on;
  r.slot = base.slot;
  r.rolling = base.rolling;
  Json own = Json::object();
  if (mode_.report_members) mode_.report_members(own);
  if (members.is_object())
    for (auto it = members.begin(); it != members.end(); ++it) own[it.key()] = it.value();
  submit_in_flight_ = true;
  last_submit_at_ = clock_.realtime();
  client_.Submit(r, Guarded([this, key, score, stage, done = std::move(done)](BoardReply reply) {
    submit_in_flight_ = false;
    ++reports_answered_;
    const BoardAnswer& a = reply.answer;
    if (a.success) {
      // A higher score staged while this one travelled stays unsent.
      if (EventScore::Compare(state_.PendingScore(), score) <= 0 || state_.PendingKey() != key)
        state_.ClearPendingSubmit();
      ApplyBoardReply(reply, false);
    } else if (a.pending_reward_blocked) {
      state_.SetRewardPending(true);
      if (a.pending_result) pending_result_ = a.pending_result;
      state_.ClearPendingSubmit();
      StateChanged();
    } else if (a.throttled) {
      // The server did not take the score: it stays unsent, without counting a failure, and
      // nothing is sent before the server's wait is over.
      state_.StagePendingSubmit(key, score, stage);
      const double wait = std::clamp(static_cast<double>(a.retry_after_ms) / 1000.0, mode_.min_throttle_wait_seconds,
                                     mode_.max_throttle_wait_seconds);
      throttled_until_ = clock_.realtime() + wait;
    } else if (a.not_active || a.disabled || a.not_joined || RefusedForGood(a)) {
      state_.ClearPendingSubmit();
      // The best the server holds, when it says: the next report climbs from it.
      if (a.error == "SCORE_TOO_HIGH" && a.player && a.player->joined && key == state_.JoinedKey()) {
        state_.ApplyServerState(key, true, 0, a.player->best);
        if (on_refused_too_high) on_refused_too_high(a.player->best);
        StateChanged();
      }
    } else {
      state_.StagePendingSubmit(key, score, stage);
      state_.MarkPendingSubmitFailed();
    }
    if (done) done(reply);
    if (flush_owed_) {
      flush_owed_ = false;
      TrySubmitLive(true);
    }
  }), own);
}

bool EventSystem::SubmitNow(const Json& members, bool include_board, BoardDone done) {
  if (submit_in_flight_ || !Enabled()) return false;
  const auto key = ScoringKey();
  if (!key) return false;
  Submit(*key, LiveScore(), mode_.stage ? mode_.stage() : 0, include_board, std::move(done), members);
  return true;
}

bool EventSystem::RefusedForGood(const BoardAnswer& a) {
  if (a.success) return false;
  // The same report is judged the same way every time: sending it again cannot change the answer.
  // That holds for every refused member of a report ("INVALID_SCORE", "INVALID_DRAIN", ...), not
  // for a request the server could not read at all.
  const std::string_view e = a.error;
  if (e == "SCORE_NOT_HIGHER" || e == "SCORE_TOO_HIGH") return true;
  if (e.starts_with("INVALID_") && e != "INVALID_REQUEST") return true;
  return a.rejected;
}

bool EventSystem::PastGrace(const std::string& key) const {
  const std::int64_t end = EndsAtFor(key);
  return end < 1 || Now() >= end + mode_.final_report_seconds;
}

void EventSystem::FlushPendingSubmit() {
  if (!Enabled() || submit_in_flight_ || !state_.HasPendingSubmit()) return;
  if (clock_.realtime() < throttled_until_) return;
  const std::string key = state_.PendingKey();
  const EventWindow w = Window();
  const bool live = w.IsActive && key == w.Key;
  if (!live && PastGrace(key)) {
    state_.ClearPendingSubmit();
    return;
  }
  if (state_.PendingAttempts() >= mode_.max_pending_attempts) {
    log::Warn(mode_.LogOwner(), "Giving up on an unsent score after too many attempts.");
    state_.ClearPendingSubmit();
    return;
  }
  Submit(key, state_.PendingScore(), state_.PendingStage(), false, nullptr);
}

// --- board ---

void EventSystem::OpenBoard(BoardDone done, bool include_board) {
  if (!client_.Ready()) {
    if (done) done(EventClient::NotReadyBoard());
    return;
  }
  const auto key = ScoringKey();
  if (key && Enabled() && !submit_in_flight_ && clock_.realtime() >= throttled_until_ &&
      clock_.realtime() - last_submit_at_ >= mode_.spacing.forced_spacing_seconds &&
      (EventScore::Compare(LiveScore(), state_.Best()) > 0 || HasNews())) {
    Submit(*key, LiveScore(), mode_.stage ? mode_.stage() : 0, include_board, std::move(done));
    return;
  }
  OpenRequest r = BaseRequest(include_board);
  r.granted_key = state_.GrantedResultKey();
  client_.Open(r, Guarded([this, done = std::move(done), seen = reports_answered_](BoardReply reply) {
    if (reply.answer.success) ApplyBoardReply(reply, true, seen != reports_answered_);
    if (done) done(reply);
  }));
}

void EventSystem::ApplyBoardReply(const BoardReply& r, bool carries_result, bool stale) {
  if (mode_.read_answer && r.body.is_object()) mode_.read_answer(r.body, stale);
  ApplyBoardResponse(r.answer, carries_result, stale);
}

void EventSystem::ApplyBoardResponse(const BoardAnswer& a, bool carries_result, bool stale) {
  if (a.config) state_.SetConfig(a.content_version, a.config->dump());
  if (a.window) AdoptWindow(*a.window);
  const std::string key = a.window ? a.window->Key : Window().Key;
  if (a.player && !stale) {
    const PlayerRecord& p = *a.player;
    // A join or submit answer about another window than the joined one leaves the joined key.
    const bool other_window = !p.joined && !state_.JoinedKey().empty() && key != state_.JoinedKey();
    // A window that has ended is joined no more, whatever an answer says: taking its key back
    // would end it again and ask for its result again.
    const std::int64_t end = EndsAtFor(key);
    const bool ended = end > 0 && Now() >= end;
    // The joined window's own answer after its end (a final report in the grace) leaves the
    // joined key for RefreshLocalState to mark ended, so its result is asked for.
    const bool ending = ended && p.joined && state_.JoinedKey() == key;
    if ((carries_result || !other_window) && !ending)
      state_.ApplyServerState(key, p.joined && !ended, mode_.server->has_leagues ? p.league_index : 0,
                              ended ? EventScore::None() : p.best);
    if (on_player) on_player(p);
    // To a player who is not a member the answer says whether this window still takes members.
    if (!p.joined) {
      if (a.join_closed) join_closed_key_ = key;
      else if (join_closed_key_ == key) join_closed_key_.clear();
    }
  }
  if (a.rows_included) {
    board_ = a.rows;
    board_loaded_ = true;
  }
  if (a.member_count > 0) {
    member_count_ = a.member_count;
    // Outside input: a rank is a place among the members or none.
    if (!stale) last_rank_ = a.player ? std::clamp(a.player->rank, 0, member_count_) : 0;
  }
  if (a.promote_count > 0 || a.demote_count > 0) {
    promote_count_ = a.promote_count;
    demote_count_ = a.demote_count;
  }
  if (carries_result) {
    const bool owed = IsOwed(a.pending_result);
    pending_result_ = owed ? a.pending_result : std::nullopt;
    if (a.last_result) last_result_ = a.last_result;
    if (owed || a.unsettled) {
      state_.SetRewardPending(true);
    } else if (SecondsUntilResults() < 1) {
      state_.SetRewardPending(false);
    }
    // An answer from before the server can have settled the window is not its last word: the
    // owed checks go on until the wait for results is over.
    if (!a.unsettled && SecondsUntilResults() <= 0) owed_over_ = true;
  }
  if (on_board) on_board(a);
  StateChanged();
}

std::int32_t EventSystem::MemberCount() const {
  return board_loaded_ ? std::max<std::int32_t>(static_cast<std::int32_t>(board_.size()), member_count_) : member_count_;
}

std::int32_t EventSystem::RankFor(const EventScore& score) const {
  if (!board_loaded_) return score.HasScore() ? last_rank_ : 0;
  const std::string uid = Uid();
  std::int32_t scored = 0, at_least = 0;
  for (const RowRecord& row : board_) {
    if (row.user_id == uid || !row.best.HasScore()) continue;
    ++scored;
    if (EventScore::Compare(row.best, score) >= 0) ++at_least;
  }
  return (score.HasScore() ? at_least : scored) + 1;
}

std::int32_t EventSystem::RankInBoardOrder(const EventScore& score) const {
  if (!board_loaded_) return score.HasScore() ? last_rank_ : 0;
  const std::string uid = Uid();
  bool self_tie = false;
  std::int32_t scored = 0, ahead = 0;
  for (const RowRecord& row : board_) {
    if (row.user_id == uid) {
      self_tie = EventScore::Compare(row.best, score) == 0;
      continue;
    }
    if (!row.best.HasScore()) continue;
    ++scored;
    const int c = EventScore::Compare(row.best, score);
    if (c > 0 || (c == 0 && !self_tie)) ++ahead;
  }
  return (score.HasScore() ? ahead : scored) + 1;
}

// --- results ---

void EventSystem::RefreshLocalState() {
  if (!Enabled()) return;
  const EventWindow w = Window();
  if (!state_.JoinedKey().empty() && state_.JoinedKey() != w.Key) {
    // A window whose check came back settled is not asked about again, whatever answer wrote its
    // key back: the settled answer stands.
    const std::string ended = state_.JoinedKey();
    const bool checked = ended == owed_checked_key_;
    // An answer that writes back a window already ended since start-up, past its end (or a key no
    // schedule places) does not earn that window a new round of owed checks. One that left the
    // current slot before its end earns one round then and one more past its end (its true end
    // still gets its checks), however often an answer writes it back.
    const auto known = [&](const std::vector<std::string>& keys) {
      return std::find(keys.begin(), keys.end(), ended) != keys.end();
    };
    const std::int64_t end = EndsAtFor(ended);
    const bool before_end = end > 0 && Now() < end;
    const bool seen = known(ended_keys_) || (before_end && known(left_keys_));
    auto& remembered = before_end ? left_keys_ : ended_keys_;
    if (!seen) {
      remembered.push_back(ended);
      if (remembered.size() > kKnownWindows) remembered.erase(remembered.begin());
    }
    state_.MarkEnded();
    board_.clear();
    board_loaded_ = false;
    if (checked) {
      state_.SetRewardPending(pending_result_.has_value());
    } else if (!seen) {
      owed_over_ = false;
      owed_failures_ = owed_unsettled_ = 0;
      SpreadOwedCheck(false);
    }
    StateChanged();
  }
  if (state_.HasPendingSubmit() && state_.PendingKey() != w.Key && PastGrace(state_.PendingKey()))
    state_.ClearPendingSubmit();
}

bool EventSystem::ResultDue() const { return Enabled() && (state_.RewardPending() || pending_result_.has_value()); }

std::int64_t EventSystem::SecondsUntilResults() const {
  const std::string& k = state_.LastJoinedKey();
  if (k.empty() || k == Window().Key) return 0;
  const std::int64_t end = EndsAtFor(k);
  const std::int64_t now = Now();
  if (end <= 0 || now < end) return 0;
  const std::int64_t d = (mode_.settle_by_slot ? SettleSlotSeconds(Uid()) : config_.grace_seconds) + kSettleDelaySeconds;
  return std::clamp<std::int64_t>(end + d - now, 0, d);
}

void EventSystem::CheckOwed() {
  if (!state_.RewardPending() || pending_result_ || owed_in_flight_ || owed_over_) return;
  if (!client_.Ready() || Uid().empty()) return;
  if (SecondsUntilResults() > 0 || clock_.realtime() < next_owed_check_ || Now() < owed_due_at_) return;
  owed_in_flight_ = true;
  OpenRequest r = BaseRequest(false);
  r.granted_key = state_.GrantedResultKey();
  client_.Open(r, Guarded([this, key = state_.LastJoinedKey(), seen = reports_answered_](BoardReply reply) {
    owed_in_flight_ = false;
    if (reply.answer.success) {
      ApplyBoardReply(reply, true, seen != reports_answered_);
      // Settled past the window's end: that window is done with, even if an answer names it again.
      if (!reply.answer.unsettled && !key.empty() && Now() >= EndsAtFor(key)) owed_checked_key_ = key;
      // Not settled yet: ask again a little later, for as long as a settlement may take.
      if (reply.answer.unsettled) {
        if (++owed_unsettled_ > kMaxUnsettledChecks) owed_over_ = true;
        else next_owed_check_ = clock_.realtime() + kOwedRetrySeconds[0] / 2;
      }
      return;
    }
    if (reply.answer.disabled || owed_failures_ >= 2) {
      owed_over_ = true;
      return;
    }
    next_owed_check_ = clock_.realtime() + kOwedRetrySeconds[owed_failures_++];
  }));
}

void EventSystem::Tick() {
  if (!Enabled()) return;
  const double t = clock_.realtime();
  if (t < next_tick_) return;
  next_tick_ = t + 1;
  if (state_.HasPendingSubmit() && !submit_in_flight_ && t >= next_pending_retry_) {
    next_pending_retry_ = t + kPendingRetrySeconds;
    FlushPendingSubmit();
  }
  RefreshLocalState();
  CheckOwed();
  ProbeWindow();
}

void EventSystem::ProbeWindow() {
  if (window_probe_in_flight_) return;
  const double t = clock_.realtime();
  // A window seen running (or a result to ask for) puts the probe off: every install sees an end
  // in the same second, and the owed check after it is spread already.
  if (Window().IsActive || state_.RewardPending()) {
    next_window_probe_ = std::max(next_window_probe_, t + kWindowProbeSeconds);
    return;
  }
  if (t < next_window_probe_ || !client_.Ready() || Uid().empty()) return;
  next_window_probe_ = t + kWindowProbeSeconds;
  window_probe_in_flight_ = true;
  client_.Open(BaseRequest(false), Guarded([this, seen = reports_answered_](BoardReply reply) {
    window_probe_in_flight_ = false;
    if (reply.answer.success) ApplyBoardReply(reply, false, seen != reports_answered_);
  }));
}

void EventSystem::Claim(ClaimDone done) {
  if (!client_.Ready()) {
    if (done) done(EventClient::NotReadyClaim(), false);
    return;
  }
  client_.Claim(Guarded([this, done = std::move(done)](ClaimReply reply) {
    bool granted = false;
    const ClaimAnswer& a = reply.answer;
    if (a.success) {
      const std::optional<ResultRecord>& r = a.result;
      // Granted at most once per result: never for nothing to claim (claimed by another sign-in
      // or device), never for a key this device already granted. A repeat from the same sign-in
      // (its first answer was lost) still carries the rewards and is granted here.
      if (r && !a.nothing_to_claim && !r->key.empty() && r->key != state_.GrantedResultKey()) {
        rewards_.GrantAll(r->rewards);
        state_.MarkResultGranted(r->key);
        granted = true;
      }
      pending_result_.reset();
      state_.SetRewardPending(false);
      if (r && !a.nothing_to_claim && mode_.server->has_leagues && r->new_league_index > 0) {
        state_.Layer().LeagueIndex = r->new_league_index;
        state_.Save();
      }
      StateChanged();
      if (r && !r->key.empty() && state_.GrantedResultKey() == r->key) AcknowledgeGrant();
      if (granted) EventLifecycle::Claimed.Emit(*this, *r);
    }
    if (done) done(reply, granted);
  }));
}

void EventSystem::AcknowledgeGrant() {
  OpenRequest r = BaseRequest(false);
  r.granted_key = state_.GrantedResultKey();
  client_.Open(r, Guarded([this, seen = reports_answered_](BoardReply reply) {
    if (reply.answer.success) ApplyBoardReply(reply, true, seen != reports_answered_);
  }));
}

bool EventSystem::ShowNotification() const {
  if (!Enabled()) return false;
  if (state_.RewardPending()) return true;
  const EventWindow w = Window();
  return w.IsActive && state_.ShouldNotifyFor(w.Key);
}

bool EventSystem::NeedsServerData() const {
  if (!Enabled()) return false;
  if (state_.RewardPending()) return true;
  const EventWindow w = Window();
  if (w.IsActive && state_.IsJoined(w.Key)) return true;
  return state_.ConfigJson().empty();
}

void EventSystem::MarkSeen() {
  state_.MarkNotifySeen(Window().Key);
  StateChanged();
}

void EventSystem::ResetSession() {
  pending_result_.reset();
  last_result_.reset();
  board_.clear();
  board_loaded_ = false;
  submit_in_flight_ = join_in_flight_ = flush_owed_ = false;
  last_submit_at_ = last_staged_at_ = throttled_until_ = next_tick_ = next_pending_retry_ = next_owed_check_ = -1e300;
  member_count_ = last_rank_ = 0;
  owed_in_flight_ = owed_over_ = false;
  owed_failures_ = owed_unsettled_ = 0;
  owed_checked_key_.clear();
  ended_keys_.clear();
  left_keys_.clear();
  server_windows_.clear();
  join_closed_key_.clear();
  state_.DropCache();
  DelayFirstCheck();
  StateChanged();
}

}  // namespace orv::events
