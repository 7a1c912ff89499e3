/*
 * Connects the solar run to the shared event system and to the game around it. The constructor
 * wires callbacks both ways: the economy asks the system about the window, and the system asks
 * this class for the score, the stage and entry. TryEnter leads through the mode's callback to
 * Enter, which prepares the run's state before the host builds the run. Inside, Tick drives boosts
 * and reporting until the run's window is over and then keeps asking the host to exit. Destroyed
 * cells feed the score, and CompleteStop pays milestones, advances the stop and reports the
 * result.
 */
#include "game/events/solar/solar_event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/analytics/game_analytics.h"
#include "game/events/solar/solar_saved_keys.h"

namespace orv::events {
namespace {

constexpr const char* kOwner = "SolarEvent";

const ModeDescriptor& Descriptor() { return ModeDescriptors::Of(EventModeId::Solar); }

}  // namespace

// The rewards_ initialiser reads sources_, so sources_ has to be declared before it in the class.
// The economy is created before the system, because the reward callback and Enter use it.
SolarEventSystem::SolarEventSystem(const EventsConfig& events, const SolarEventConfig& config, SolarEventState& state,
                                   Sources sources, SolarHost host)
    : config_(config), state_(state), sources_(std::move(sources)), host_(std::move(host)), rewards_(sources_.grants) {
  SolarEconomyHost eh;
  // These callbacks look system_ up when called. Until it is created further down they answer
  // zero, false or an empty key.
  eh.now = [this] { return system_ ? system_->Now() : 0; };
  eh.in_event_economy = [this] { return sources_.in_event_economy && sources_.in_event_economy(); };
  eh.window_active = [this] { return system_ && system_->Window().IsActive; };
  eh.window_key = [this] { return system_ ? system_->Window().Key : std::string(); };
  eh.joined = [this] { return system_ && system_->IsJoined(); };
  // The line-up decides whether the window runs at all: a running window is in it.
  eh.in_lineup = [this] { return system_ && system_->Enabled(); };
  eh.award_gems = sources_.award_gems;
  eh.set_slot_cap = sources_.set_slot_cap;
  eh.boost_changed = sources_.boost_changed;
  // The key argument is dropped because Track reads the run key itself.
  eh.booster_granted = [this](const std::string& product, const std::string&, std::int32_t stop) {
    Track("booster_granted", {product, stop});
  };
  economy_ = std::make_unique<SolarEconomy>(config_, state_, std::move(eh));
  // Milestone solar gems are income of the run (the bundles' multiplier and the carry apply).
  rewards_.grants().solar_gems = [this](std::int32_t n) { return economy_->gems.AwardIncome(n); };
  system_ = std::make_unique<EventSystem>(Mode(), events, state_, EventClient(Descriptor(), sources_.functions),
                                          rewards_.registry(), sources_.clock, sources_.identity);
  system_->on_state_changed = [this] { StateChanged.Emit(); };
  system_->on_board = [this](const BoardAnswer& a) {
    // Stored before the signal, so listeners already see the new shape. Rank 0 stands for an
    // answer without a player row.
    state_.SetBucketShape(a.member_count, a.player ? a.player->rank : 0);
    BoardDataReceived.Emit(&a);
  };
  instance_ = this;
}

// Clears the pointer only if it is still this object's, so a replacement created earlier stays
// registered.
SolarEventSystem::~SolarEventSystem() {
  if (instance_ == this) instance_ = nullptr;
}

ClientMode SolarEventSystem::Mode() {
  ClientMode m;
  m.server = &Descriptor();
  m.save_key = SolarSavedKeys::kRecord;
  // Every 180 s, every 20 s in the last five minutes; a forced one 10 s after the last.
  m.spacing = {180, 20, 300, 10};
  m.final_report_seconds = 15;
  m.max_pending_attempts = 6;
  m.settle_by_slot = true;
  m.unlocked = [this] { return config_->Enabled && IsUnlocked(); };
  // The run's score is its earned credits, reported only for the window the run belongs to.
  m.live_score = [this] {
    // After a new window is joined the state may still hold the previous run for a while. Unequal
    // keys then report no score, so old credits are not sent to the new window.
    const std::string& key = state_.LastJoinedKey();
    if (key.empty() || key != state_.RunKey()) return EventScore::None();
    return EventScore::From(state_.ScrEarned());
  };
  m.stage = [this] { return state_.Stop(); };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.analytics_value = [this](const std::string& name) -> std::int64_t {
    if (name == "stop") return state_.Stop();
    return 0;
  };
  return m;
}

// Each override that applies skips the planet count. The preference is read only when no
// ignore_unlock callback was supplied.
bool SolarEventSystem::IsUnlocked() const {
  if (sources_.ignore_unlock ? sources_.ignore_unlock() : Prefs().GetInt(kIgnoreUnlockPref, 0) != 0) return true;
  if (sources_.show_everything && sources_.show_everything()) return true;
  const std::int32_t done = sources_.planets_completed ? sources_.planets_completed() : 0;
  return done >= PlanetsToUnlock();
}

// The first non-negative value wins: the stored remote one, then the source's, then the
// configuration's. Zero is a valid override that unlocks without any planet, and a negative value
// means not set.
std::int32_t SolarEventSystem::PlanetsToUnlock() const {
  if (remote_unlock_ && *remote_unlock_ >= 0) return *remote_unlock_;
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return config_->PlanetsToUnlock;
}

// The button stays visible after the window closes for as long as the player is still inside.
bool SolarEventSystem::IsButtonVisible() const {
  return Enabled() && (system_->Window().IsActive || InEvent());
}

bool SolarEventSystem::JoinOpen() const { return Enabled() && system_->JoinOpen(); }

std::vector<RankBand> SolarEventSystem::RankBands() const {
  if (!system_->config().bands.empty()) return system_->config().bands;
  return config_.PreviewBands();
}

// With 200 total and 50 remaining the result is 0.75. A completing stop reads as 0, and the clamp
// covers remaining values outside the range.
double SolarEventSystem::StopProgress01(double remaining_hp) {
  if (!InEvent() || (host_.completing && host_.completing())) return 0;
  const double total = config_.StopTotalHp(CurrentStop()).ToDouble();
  if (!(total > 0) || !std::isfinite(remaining_hp)) return 0;
  return std::clamp(1.0 - remaining_hp / total, 0.0, 1.0);
}

// --- life cycle ---

void SolarEventSystem::Init() {
  system_->RefreshLocalState();
  StateChanged.Emit();
}

// The reply can arrive after this object is gone, so the weak pointer is tested before any member
// is touched. The run starts from the system's joined state, not from the reply, and before the
// caller's callback runs.
void SolarEventSystem::Join(EventSystem::BoardDone done) {
  system_->Join([this, alive = std::weak_ptr<int>(alive_), done = std::move(done)](const BoardReply& r) {
    if (!alive.lock()) return;
    // One window, one run: a confirmed join starts the window's run.
    if (system_->IsJoined()) state_.EnsureRunFor(system_->Window().Key);
    if (done) done(r);
  });
}

bool SolarEventSystem::TryEnter() {
  // One guard for entering, the stricter of the run's and the mode's: no configuration, already
  // inside, any other mode on the run, or a planet completion running refuses.
  if (!config_->Enabled || InEvent()) return false;
  if (host_.other_mode_running && host_.other_mode_running()) return false;
  if (host_.completing && host_.completing()) return false;
  if (!system_->TryEnter()) return false;
  StateChanged.Emit();
  return true;
}

// The run has to match the window first, since ApplyCarriedGrants refuses any other key. Grants
// also come before the host builds the run, so it starts with the bought gems and bundles in the
// state.
bool SolarEventSystem::Enter(const std::string& key) {
  state_.EnsureRunFor(key);
  economy_->shop.ApplyCarriedGrants();
  // Lets the end of the window be handled again if this run is entered a second time.
  end_handled_key_.clear();
  // The run may still refuse (no stop planet to build): then the entry did not happen.
  if (!host_.enter_run || !host_.enter_run()) return false;
  log::Info(kOwner, "Entered: stop=" + std::to_string(state_.Stop()) +
                        ", slotCap=" + std::to_string(economy_->upgrades.SlotCap()) +
                        ", solarGems=" + std::to_string(economy_->gems.Balance()));
  // Placed after the host's agreement, so a refused entry neither starts the collector nor counts
  // as an entry.
  economy_->collector.StartIfNeeded();
  // The count includes this entry, so the collector is shown from the second one on.
  if (state_.CountEntry() > 1 && host_.show_collector) host_.show_collector();
  system_->OpenBoard(nullptr, true);
  return true;
}

// Passes false to exit_run, where the exit after the window's end in Tick passes true.
void SolarEventSystem::Leave() {
  if (!InEvent()) return;
  system_->Leave("leave");
  if (host_.exit_run) host_.exit_run(false);
  StateChanged.Emit();
}

void SolarEventSystem::Tick(float dt) {
  if (!InEvent()) return;
  // Pausing freezes only the boost timers; the window check and reporting below go on.
  if (!(host_.paused && host_.paused())) economy_->boosts.Tick(dt);
  const EventWindow w = system_->Window();
  // The key is compared as well, because a following window may already be active while this run
  // belongs to the earlier one.
  if (w.IsActive && w.Key == state_.RunKey()) {
    system_->Tick();
    return;
  }
  // The run's window is over: its final report and "time_up" once, then out, retried each
  // second while the run's popups close.
  const std::string key = state_.RunKey();
  // Remembering the key makes the final report happen once, although this branch runs on each tick
  // until the player is out.
  if (end_handled_key_ != key) {
    end_handled_key_ = key;
    system_->Leave("time_up");
    // Drops any wait left from an earlier run, so the first exit attempt is not held back.
    next_exit_attempt_ = 0;
  }
  if (Real() >= next_exit_attempt_) {
    next_exit_attempt_ = Real() + kExitRetrySeconds;
    if (host_.exit_run) host_.exit_run(true);
  }
  system_->RefreshLocalState();
  system_->Tick();
  StateChanged.Emit();
}

// Boosts are not ticked on this path, so their remaining time does not run down here.
void SolarEventSystem::TickOutside() {
  if (!config_->Enabled) return;
  system_->Tick();
}

// The credits are added first, so the live score offered for submission includes this cell. Zero,
// negative and NaN amounts are ignored.
void SolarEventSystem::OnCellDestroyed(double hp_awarded) {
  if (!(hp_awarded > 0)) return;
  state_.AddEaten(hp_awarded);
  system_->TrySubmitLive(false);
}

// The stop number and its start score are read up front because AdvanceStop moves the run on. The
// order of the steps below matters for the payout, the collector and the reported stage.
SolarStopResult SolarEventSystem::CompleteStop() {
  SolarStopResult r;
  const std::int32_t stop = state_.Stop();
  const BigDouble start = state_.Run().StopStartScore;
  r.completed_stop = stop;
  r.stop_name = StopName(stop);
  if (const SolarStopDef* def = config_.StopDef(stop); def && !config_.IsSupernova(stop)) r.stop_icon = def->Icon;
  r.next_stop_name = StopName(stop + 1);
  // A start score of zero has no rank to compare with, so 0 is given instead.
  r.rank_before = start.Sign() > 0 ? system_->RankFor(EventScore::From(start)) : 0;
  // Paid once per stop, also after an older snapshot was restored; supernova stages pay nothing.
  if (state_.Run().MilestonesPaidThrough < stop) {
    const SolarStopDef* def = config_.StopDef(stop);
    if (def && !config_.IsSupernova(stop) && !def->Rewards.empty()) {
      r.milestone_rewards = SolarRewards::ToRewards(def->Rewards);
      r.solar_gems_awarded = rewards_.Grant(r.milestone_rewards);
    }
    // The mark moves even when the stop had no rewards, so replaying it after a restored snapshot
    // does not reach the payment again.
    state_.SetMilestonesPaidThrough(stop);
  }
  // Has to precede AdvanceStop, or time already waited would be valued at the next stop's shorter
  // interval.
  economy_->collector.Settle();
  state_.AdvanceStop();
  if (host_.set_cost_stop) host_.set_cost_stop(state_.Stop());
  Track("stop_completed", {stop, state_.Run().PurchaseCount});
  StopCompleted.Emit();
  const EventScore live = system_->LiveScore();
  // Submits only a score that beats the best known one while no other submission is running;
  // otherwise the board is just refreshed. ScoringActive is tested first because the key is
  // dereferenced below.
  if (system_->ScoringActive() && !system_->SubmitInFlight() && EventScore::Compare(live, system_->BestKnown()) > 0)
    system_->Submit(*system_->ScoringKey(), live, state_.Stop(), true, nullptr);
  else
    system_->OpenBoard(nullptr, true);
  StateChanged.Emit();
  last_stop_ = r;
  return r;
}

void SolarEventSystem::ResetSession() {
  system_->ResetSession();
  end_handled_key_.clear();
  next_exit_attempt_ = 0;
}

// A supplied track callback replaces the analytics call and gets the bare event name. The fallback
// adds the prefix, so "stop_completed" becomes "solar_stop_completed".
void SolarEventSystem::Track(const std::string& event, const std::vector<AnalyticsValue>& values) {
  const std::string key = state_.RunKey();
  if (sources_.track) return sources_.track(event, key, values);
  if (GameAnalytics* a = GameAnalytics::Current()) a->ModeEvent("solar_" + event, key, values);
}

}  // namespace orv::events
