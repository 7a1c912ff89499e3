/*
 * Runs the gates mode by joining four parts: the framework's event system, the token and gem
 * economy, the saved state and the runner's session. The constructor wires them together with
 * callbacks, and the rest of the code reaches the session and the scene only through optional
 * function ports. A run goes from TryStartRun, which spends a token and marks the level in flight,
 * to OnRunEnded, which settles that level, pays it and reports a first clear. Progress is tied to
 * a window key, so a saved run counts only while its key matches the active window. Init belongs
 * before play, because it settles a run left in flight.
 */
#include "game/events/gates/gates_event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/analytics/game_analytics.h"
#include "game/events/framework/window_clock.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_saved_keys.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "GatesEvent";

const ModeDescriptor& Descriptor() { return ModeDescriptors::Of(EventModeId::Gates); }

// Rounds to two decimals for analytics: 1.256 becomes 125.6, then 126, then 1.26.
double Round2(double v) { return std::nearbyint(v * 100) / 100; }

}  // namespace

// Members are initialised in the order the header declares them: shipped_ takes the moved
// configuration before config_ copies it, and sources_ is filled before rewards_ reads its grants.
// The state is held by reference and must outlive this object.
GatesEventSystem::GatesEventSystem(const EventsConfig& events, ::orv::gates::GatesEventConfig config, GatesEventState& state,
                                   Sources sources, EventSceneHost host, GatesSessionPort session)
    : shipped_(std::move(config)),
      config_(shipped_),
      state_(state),
      sources_(std::move(sources)),
      host_(std::move(host)),
      session_(std::move(session)),
      rewards_(sources_.grants, {kOwner, "gates_event", ""}) {
  GatesEconomyHost eh;
  // The economy is built before system_ exists, so the callbacks that use system_ directly test it
  // first and answer 0 or false until it is there.
  eh.now = [this] { return system_ ? system_->Now() : 0; };
  eh.has_current_run = [this] { return system_ && HasCurrentRun(); };
  eh.ensure_current_run = [this] { return system_ && EnsureCurrentRun(); };
  eh.joined = [this] { return system_ && IsJoined(); };
  eh.next_level = [this] { return NextLevel(); };
  eh.award_gems = sources_.award_gems;
  eh.track = [this](const std::string& event, const std::vector<AnalyticsValue>& values) { Track(event, values); };
  eh.upgrades_changed = [this] { RefreshWaitingLevel(); };
  economy_ = std::make_unique<GatesEconomy>(config_, state_, std::move(eh));
  system_ = std::make_unique<EventSystem>(Mode(), events, state_, EventClient(Descriptor(), sources_.functions),
                                          rewards_.registry(), sources_.clock, sources_.identity);
  system_->on_state_changed = [this] { StateChanged.Emit(); };
  system_->on_player = [this](const PlayerRecord& p) {
    const std::string& key = state_.RunKey();
    // The server's record is about the joined window; a run saved for another window must not take
    // its level as reported.
    if (key.empty() || key != state_.LastJoinedKey()) return;
    const double level = p.best.Value();
    // The cap is applied while the value is still a double, so a huge score cannot overflow the
    // cast.
    if (level >= 1) state_.MarkReported(static_cast<std::int32_t>(std::min<double>(level, GatesEventState::kMaxLevel)));
  };
  // The next report is one above the server's best again, not above the one it lost.
  system_->on_refused_too_high = [this](const EventScore& held) {
    if (state_.RunKey().empty() || state_.RunKey() != state_.LastJoinedKey()) return;
    const double level = held.HasScore() ? held.Value() : 0;
    state_.TakeHeldLevel(level >= 1 ? static_cast<std::int32_t>(std::min<double>(level, GatesEventState::kMaxLevel)) : 0);
  };
  instance_ = this;
}

GatesEventSystem::~GatesEventSystem() {
  // A newer instance may have taken the slot already; only the current holder clears it.
  if (instance_ == this) instance_ = nullptr;
}

ClientMode GatesEventSystem::Mode() {
  ClientMode m;
  m.server = &Descriptor();
  m.save_key = GatesSavedKeys::kRecord;
  // Every 180 s, every 20 s in the last five minutes; a forced one 10 s after the last.
  m.spacing = {180, 20, 300, 10};
  m.final_report_seconds = 15;
  m.max_pending_attempts = 6;
  // HoldsPlayer keeps a retired mode open for a player with something left in it, but the unlock
  // threshold applies even then.
  m.unlocked = [this] { return config_.Enabled && (!config_.Retired || HoldsPlayer()) && IsUnlocked(); };
  // The highest level cleared in the run of the joined window, but never more than one above the
  // best the server holds: it takes no more per report, and a level refused for that would be
  // dropped, leaving the player's best behind for good.
  m.live_score = [this] {
    const std::string& key = state_.LastJoinedKey();
    if (key.empty() || key != state_.RunKey()) return EventScore::None();
    // Either source may lag behind the other, so the higher one counts as the server's best.
    const std::int32_t held = std::max(state_.BestLevel(), state_.Run().Reported);
    // With 6 levels cleared and 3 held this reports 4; once 4 is held the next report is 5, until
    // 6 is reached.
    return EventScore::FromValue(std::min(state_.Run().Cleared, held + 1));
  };
  m.stage = [this] { return NextLevel(); };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "level") return NextLevel();
    return 0;
  };
  return m;
}

std::string GatesStart::Text() const {
  if (refusal != GatesStartRefusal::TooLate) return {};
  return Loc::Get("Events.Gates.TooLateToStart", EventWindowClock::FormatClock(static_cast<double>(seconds_left)));
}

// --- availability ---

bool GatesEventSystem::HoldsPlayer() const {
  // The null test on system_ lets this be asked while the constructor is still building it.
  return !state_.JoinedKey().empty() || state_.RewardPending() || (system_ && system_->PendingResult()) || InEvent();
}

std::int32_t GatesEventSystem::PlanetsToUnlock() const {
  // The pushed override wins over the remote source, and that over the configuration. A negative
  // value counts as unset, while 0 is valid and unlocks the mode at once.
  if (remote_unlock_ && *remote_unlock_ >= 0) return *remote_unlock_;
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return config_.PlanetsToUnlock;
}

bool GatesEventSystem::IsUnlocked() const {
  // When the ignore_unlock callback is present the saved preference is not read at all, even if
  // the callback answers false.
  if (sources_.ignore_unlock ? sources_.ignore_unlock() : Prefs().GetInt(kIgnoreUnlockPref, 0) != 0) return true;
  if (sources_.show_everything && sources_.show_everything()) return true;
  const std::int32_t done = sources_.planets_completed ? sources_.planets_completed() : 0;
  return done >= PlanetsToUnlock();
}

bool GatesEventSystem::IsButtonVisible() const {
  if (!Enabled()) return false;
  // Inside the event the button stays visible even after the window has closed.
  if (InEvent()) return true;
  return Window().IsActive && (!IsRetired() || IsJoined());
}

bool GatesEventSystem::JoinOpen() const { return Enabled() && !IsRetired() && system_->JoinOpen(); }

bool GatesEventSystem::HasCurrentRun() const {
  const EventWindow w = Window();
  const std::string& key = state_.RunKey();
  // After a new window opens, the saved run still carries the old key. It then no longer counts,
  // so Cleared gives 0 and NextLevel starts again at 1.
  return w.IsActive && !key.empty() && key == w.Key;
}

std::int32_t GatesEventSystem::Cleared() const { return HasCurrentRun() ? state_.Run().Cleared : 0; }

bool GatesEventSystem::CanPlay() {
  return Enabled() && Window().IsActive && IsJoined() && !system_->PendingResult() && Tokens() > 0;
}

std::int64_t GatesEventSystem::RunSeconds() const {
  // The time limit is rounded up so the estimate is never short: 60.2 s becomes 61, plus 5 is 66.
  return static_cast<std::int64_t>(std::ceil(config_.Gameplay.TimeLimit)) + kRunOverheadSeconds;
}

std::vector<RowRecord> GatesEventSystem::Others() const {
  std::vector<RowRecord> out;
  const std::string uid = system_->Uid();
  for (const RowRecord& r : system_->Board())
    if (r.user_id != uid) out.push_back(r);
  return out;
}

std::vector<RankBand> GatesEventSystem::RankBands() const {
  if (!system_->config().bands.empty()) return system_->config().bands;
  return config_.RankRewardsPreview;
}

const char* GatesEventSystem::OutcomeId(GatesOutcome outcome) {
  switch (outcome) {
    case GatesOutcome::LostTime: return "time";
    case GatesOutcome::LostBoss: return "boss";
    // A win would also land here, so TrackRunFinished's caller names wins itself before asking.
    default: return "army";
  }
}

// --- life cycle ---

void GatesEventSystem::Init() {
  system_->RefreshLocalState();
  // The app was closed during a run: that run is lost; no reward, no gate gems, the token spent.
  const std::int32_t in_flight = state_.Run().RunInFlightLevel;
  // A level in flight while the player is inside belongs to a live run, which OnRunEnded will
  // settle.
  if (in_flight >= 1 && !InEvent()) {
    state_.EndRun(in_flight, false);
    TrackRunFinished(in_flight, "abandoned", 0, 0);
  }
  system_->FlushPendingSubmit();
  StateChanged.Emit();
}

void GatesEventSystem::ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
  remote_unlock_ = planets_to_unlock;
  StateChanged.Emit();
}

bool GatesEventSystem::ApplyConfigText(std::string_view text) {
  std::string why;
  // The text is read over shipped_, not over config_, so values from an earlier server text do not
  // linger when a later one omits them.
  auto next = text.empty() ? std::optional(shipped_) : ::orv::gates::ReadGatesEventConfig(text, shipped_, &why);
  if (!next) {
    log::Warn(kOwner, "The configuration from the server was refused (" + why + "); the one in force stays.");
    return false;
  }
  config_ = std::move(*next);
  StateChanged.Emit();
  return true;
}

void GatesEventSystem::EnsureRun() {
  // The run record has to exist for this window before carried grants are applied to it.
  state_.EnsureRunFor(Window().Key, config_.StartTokens, system_->Now());
  economy_->ApplyCarriedGrants();
}

bool GatesEventSystem::EnsureCurrentRun() {
  if (!Window().IsActive) return false;
  EnsureRun();
  // Asked again rather than assumed, so the caller gets true only if the saved run really matches
  // the active window.
  return HasCurrentRun();
}

void GatesEventSystem::Join(EventSystem::BoardDone done) {
  // Nobody joins a retired mode; a joined player's answer is the same answer again.
  if (IsRetired() && !IsJoined()) {
    BoardReply r = EventClient::NotReadyBoard();
    r.answer.join_closed = true;
    r.answer.error = "RETIRED";
    r.answer.message = Loc::Get("Events.Gates.Retired");
    if (done) done(r);
    return;
  }
  // The reply can arrive after this object is gone. The weak pointer to alive_ expires with it,
  // and the callback then returns before touching any member.
  system_->Join([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)](const BoardReply& r) {
    if (!alive.lock()) return;
    // Tests the joined state rather than the reply, so the run is made whenever the system counts
    // the player as joined.
    if (system_->IsJoined()) EnsureRun();
    if (done) done(r);
  });
}

bool GatesEventSystem::TryEnter() {
  // Enter calls enter_scene without a check, so a host lacking it is refused here.
  if (!Enabled() || InEvent() || system_->PendingResult() || !host_.enter_scene) return false;
  if (host_.can_enter && !host_.can_enter()) return false;
  if (!system_->TryEnter()) return false;
  StateChanged.Emit();
  return true;
}

bool GatesEventSystem::Enter(const std::string& key) {
  (void)key;
  EnsureRun();
  // Lets Tick close the window again for this key after a new entry.
  end_handled_key_.clear();
  host_.enter_scene();
  // The host may fail to bring the scene up; nothing is prepared then. A host without in_scene is
  // taken as having succeeded.
  if (host_.in_scene && !host_.in_scene()) return false;
  Prepare(NextLevel());
  system_->OpenBoard(nullptr, true);
  return true;
}

void GatesEventSystem::Leave() {
  if (!InEvent()) return;
  system_->Leave("leave");
  if (host_.exit_scene) host_.exit_scene();
  StateChanged.Emit();
}

void GatesEventSystem::Prepare(std::int32_t level) {
  if (session_.prepare) session_.prepare(level, economy_->Owned());
}

GatesStart GatesEventSystem::TryStartRun() {
  // Every refusal is decided before the token is spent, so a refused start costs nothing.
  if (!CanPlay()) return {GatesStartRefusal::CannotPlay};
  // Without a runner to play it, a spent token would buy nothing.
  if (!InEvent() || !session_.begin) return {GatesStartRefusal::NotInside};
  if (session_.running && session_.running()) return {GatesStartRefusal::Busy};
  // A run that cannot end before the window does is not started: its clear would come too late
  // to count, and the token would be lost.
  const std::int64_t left = Window().SecondsLeft(system_->Now());
  // With a 60 s limit a run needs 65 s: 65 s left still starts, 64 s is refused.
  if (left < RunSeconds()) {
    log::Info(kOwner, "No run " + std::to_string(left) + " s before the end of the window.");
    return {GatesStartRefusal::TooLate, left};
  }
  const std::int32_t level = NextLevel();
  // The lobby normally has this level built already; it is rebuilt only when another level, or
  // none, is waiting.
  if (!session_.waiting_level || session_.waiting_level() != level) Prepare(level);
  if (!economy_->TrySpendToken()) return {GatesStartRefusal::NoToken};
  // Saved at once: a quit during the run is settled as a loss by the next start.
  state_.BeginRun(level);
  if (session_.begin)
    session_.begin([this, alive = std::weak_ptr<int>(alive_)](const GatesRunOutcome& outcome) {
      if (alive.lock()) OnRunEnded(outcome);
    });
  if (session_.hide_hud) session_.hide_hud(true);
  // Sent after the spend, so the token count is what remains.
  Track("run_started", {level, state_.Run().Tokens.Tokens});
  StateChanged.Emit();
  return {};
}

GatesRunOutcome GatesEventSystem::OnRunEnded(const GatesRunOutcome& result) {
  // Works on a copy; rewards, gate gems and rank are cleared and filled in here, so whatever the
  // session put there is ignored.
  GatesRunOutcome out = result;
  out.ProgressPercent = std::clamp(result.ProgressPercent, 0, 100);
  out.BossHpLeftPercent = std::clamp(result.BossHpLeftPercent, 0, 100);
  out.Rewards.clear();
  out.GateGems = 0;
  out.RankBefore = 0;
  const std::int32_t level = result.Level;
  // Only the run that was started is settled, once.
  if (level < 1 || level != state_.Run().RunInFlightLevel) {
    log::Warn(kOwner, "A run of level " + std::to_string(level) + " ended that was not in flight; ignored.");
    return out;
  }
  const bool won = result.Won();
  // Has to be worked out before EndRun records the win, or the level would already look cleared.
  const bool first_clear = won && state_.Run().Cleared < level;
  const std::int32_t best = static_cast<std::int32_t>(std::max(0.0, system_->BestKnown().Value()));
  // Taken before the new level is reported, so the popup can show the rank held until now. 0 means
  // no level was held yet.
  out.RankBefore = best >= 1 ? RankFor(best) : 0;
  if (first_clear) out.Rewards = config_.CompletionRewards(level);
  else if (!won) out.Rewards = config_.LoseRewards(level);
  if (first_clear && out.Rewards.empty())
    log::Warn(kOwner, "Level " + std::to_string(level) + " was cleared but its completion rewards read zero.");
  // The run is closed before anything is paid, so a repeated report meets the in-flight check
  // above instead of paying again.
  state_.EndRun(level, won);
  rewards_.Grant(out.Rewards);
  out.GateGems = economy_->PayRun();
  TrackRunFinished(level, won ? "won" : OutcomeId(result.Outcome), out.ProgressPercent, out.GateGems);
  if (first_clear) SubmitFirstClear();
  StateChanged.Emit();
  if (session_.show_result) session_.show_result(out);
  else ReturnToLobby();
  return out;
}

void GatesEventSystem::SubmitFirstClear() {
  EventSystem& s = *system_;
  const double real = sources_.clock.realtime ? sources_.clock.realtime() : 0;
  // Submits directly when scoring is active, no report is under way, the throttle has passed and
  // the score beats the best. Otherwise the framework's forced attempt decides. ScoringKey is
  // dereferenced only after ScoringActive has passed.
  if (s.ScoringActive() && !s.SubmitInFlight() && real >= s.ThrottledUntil() &&
      EventScore::Compare(s.LiveScore(), s.state().Best()) > 0)
    s.Submit(*s.ScoringKey(), s.LiveScore(), NextLevel(), true, nullptr);
  else
    s.TrySubmitLive(true);
}

void GatesEventSystem::ReturnToLobby() {
  if (!InEvent()) return;
  Prepare(NextLevel());
  if (session_.hide_hud) session_.hide_hud(false);
  StateChanged.Emit();
}

void GatesEventSystem::RefreshWaitingLevel() {
  // A waiting level of 0 means nothing is in the lobby, so a level being played is not replaced.
  if (InEvent() && session_.waiting_level && session_.waiting_level() > 0) Prepare(NextLevel());
}

void GatesEventSystem::Tick() {
  if (!InEvent()) return;
  system_->Tick();
  // The periodic report: a level still above the server's best (one more at a time) goes at the
  // report spacing.
  system_->TrySubmitLive(false);
  const EventWindow w = Window();
  // A changed key ends the stay as well, so a new window opening at once does not keep the old run
  // going.
  if (w.IsActive && w.Key == state_.RunKey()) return;
  // The run's window is over: a run playing finishes and its result shows; then out, once.
  if (session_.running && session_.running()) return;
  if (session_.popup_open && session_.popup_open()) return;
  const std::string key = state_.RunKey();
  // The scene may take several frames to close; the remembered key stops the exit from being
  // repeated on each of them.
  if (end_handled_key_ == key) return;
  end_handled_key_ = key;
  system_->Leave("time_up");
  if (host_.exit_scene) host_.exit_scene();
  system_->RefreshLocalState();
  StateChanged.Emit();
}

void GatesEventSystem::TickOutside() {
  // Tests only the switch, not Enabled(), so a locked or retired mode still gets its ticks and
  // reports.
  if (!config_.Enabled) return;
  system_->Tick();
  system_->TrySubmitLive(false);
}

void GatesEventSystem::ResetSession() {
  system_->ResetSession();
  end_handled_key_.clear();
}

void GatesEventSystem::Track(const std::string& event, const std::vector<AnalyticsValue>& values) {
  const std::string key = state_.RunKey().empty() ? std::string("unknown") : state_.RunKey();
  if (sources_.track) return sources_.track(event, key, values);
  // The "gates_" prefix is added only on this fallback path: a source's own tracker gets
  // "run_started", GameAnalytics gets "gates_run_started".
  if (GameAnalytics* a = GameAnalytics::Current()) a->ModeEvent("gates_" + event, key, values);
}

void GatesEventSystem::TrackRunFinished(std::int32_t level, const std::string& result, std::int32_t progress,
                                        std::int32_t gems) {
  // The values carry no names, so their order is their meaning. Tokens, multiplier and upgrade
  // total are read at the time of the call, after the run has been settled.
  Track("run_finished", {level, result, progress, state_.Run().Tokens.Tokens, gems,
                         Round2(economy_->GateGemMultiplier()), economy_->Owned().Total()});
}

}  // namespace orv::events
