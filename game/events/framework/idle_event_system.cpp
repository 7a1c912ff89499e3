/*
 * Runs an idle-game event on top of an EventSystem, which Start builds and the life cycle methods
 * below then use without a null check, so Start comes first. Mode() hands that system hooks that
 * call back into this object for the live score, the unlock and entry, so control passes both
 * ways. Inside the event, Tick advances the economy, reports and refreshes the board until the
 * window ends; outside it, TickOutside keeps the reports and owed results going. The JSON readers
 * turn server configuration into bounded rank bands.
 */
#include "game/events/framework/idle_event_system.h"

#include <cmath>

#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_registry.h"

namespace orv::events {

// A missing member or one that is not an integer (5.0 included) gives `fallback` as it stands,
// unclamped; an integer is pulled into [lo, hi].
std::int64_t IntMemberIn(const Json& o, const char* name, std::int64_t lo, std::int64_t hi, std::int64_t fallback) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number_integer()) return fallback;
  return std::clamp<std::int64_t>(it->get<std::int64_t>(), lo, hi);
}

std::vector<RankBand> RankBandsOfConfig(const Json& config) {
  std::vector<RankBand> out;
  auto list = config.find("rankRewards");
  if (list == config.end() || !list->is_array()) return out;
  for (const Json& b : *list) {
    // An entry that is not an object ends the list, keeping the bands before it: [band, 5, band]
    // yields one.
    if (!b.is_object() || out.size() >= 32) break;
    RankBand band;
    if (auto id = b.find("id"); id != b.end() && id->is_string()) band.id = id->get<std::string>();
    band.rank = static_cast<std::int32_t>(IntMemberIn(b, "rank", 0, 1'000'000, 0));
    if (auto p = b.find("toPercent"); p != b.end() && p->is_number())
      band.to_percent = static_cast<float>(std::clamp(p->get<double>(), 0.0, 100.0));
    if (auto rw = b.find("rewards"); rw != b.end() && rw->is_array())
      for (const Json& r : *rw) {
        if (!r.is_object() || band.rewards.size() >= kMaxRewardsPerBand) break;
        auto t = r.find("type");
        auto a = r.find("amount");
        // An incomplete reward is skipped and the next one read, whereas a non-object above ends
        // the band's rewards.
        if (t == r.end() || !t->is_string() || a == r.end() || !a->is_number_integer()) continue;
        // Clamped in 64 bits before narrowing, so a huge amount cannot wrap; a negative one
        // becomes 0.
        band.rewards.push_back(
            {t->get<std::string>(),
             static_cast<std::int32_t>(std::clamp<std::int64_t>(a->get<std::int64_t>(), 0, kMaxRewardAmount))});
      }
    out.push_back(std::move(band));
  }
  return out;
}

IdleEventSystem::IdleEventSystem(const EventsConfig& events, Sources sources, EventSceneHost host, Params params)
    : events_(events), sources_(std::move(sources)), host_(std::move(host)), params_(params) {
  // Negative means the source set no delay; 0 is kept, and makes the first board refresh due at
  // once.
  if (sources_.entry_seconds < 0) sources_.entry_seconds = params_.entry_seconds;
}

IdleEventSystem::~IdleEventSystem() = default;

void IdleEventSystem::Start(EventState& state, const RewardRegistry& rewards) {
  const ModeDescriptor& descriptor = ModeDescriptors::Of(params_.id);
  system_ = std::make_unique<EventSystem>(Mode(), events_, state, EventClient(descriptor, sources_.functions),
                                          rewards, sources_.clock, sources_.identity);
  system_->on_state_changed = [this] { StateChanged.Emit(); };
  // Listeners get a pointer to the caller's answer, so one that needs it after the signal must
  // copy it.
  system_->on_board = [this](const BoardAnswer& a) { BoardDataReceived.Emit(&a); };
}

ClientMode IdleEventSystem::Mode() {
  ClientMode m;
  m.server = &ModeDescriptors::Of(params_.id);
  m.save_key = params_.save_key;
  // Every 60 s, every 20 s in the last five minutes; a report instead of a board read, or a
  // forced one, 10 s after the last (a forced one held back stays unsent and goes after).
  m.spacing = {60, 20, 300, 10};
  // Shorter than EventSystem::kSettleDelaySeconds (25): a window ending at 1000 scores until 1015,
  // before its results are asked for.
  m.final_report_seconds = 15;
  m.unlocked = [this] { return IsUnlocked() && !GivesWay(); };
  // Whole points: a score's Value() rounds, so 100.7 would be reported as 101.
  m.live_score = [this] {
    const IdleEconomyPort& e = Economy();
    if (!e.score) return EventScore::None();
    const EventScore s = e.score();
    return s.HasScore() ? EventScore::FromValue(std::floor(s.ToBigDouble().ToDouble())) : s;
  };
  m.enter = [this](const std::string& key) { return Enter(key); };
  m.leave = [this] {
    if (Economy().leave) Economy().leave();
  };
  // Last, after the shared hooks are set.
  AddModeHooks(m);
  return m;
}

bool IdleEventSystem::IsUnlocked() const {
  // The callback, when set, replaces the stored preference entirely: its false is not overruled by
  // a 1 there.
  if (sources_.ignore_unlock ? sources_.ignore_unlock() : Prefs().GetInt(params_.ignore_unlock_pref, 0) != 0)
    return true;
  if (sources_.show_everything && sources_.show_everything()) return true;
  const std::int32_t done = sources_.planets_completed ? sources_.planets_completed() : 0;
  return done >= PlanetsToUnlock();
}

// Yields only while the player is neither inside nor joined here, so an event already joined is
// not withdrawn. The null check matters because this runs as part of the unlocked hook, which
// exists before system_ is assigned.
bool IdleEventSystem::GivesWay() const {
  if (!params_.gives_way_to || !system_) return false;
  const EventSystem* other = EventModeRegistry::Main().Find(*params_.gives_way_to);
  if (!other || other == system_.get() || !other->IsInRunningEvent()) return false;
  return !InEvent() && !system_->IsJoined();
}

std::int32_t IdleEventSystem::PlanetsToUnlock() const {
  // An override wins over the source's remote value, and that over the built-in count; 0 is a
  // valid threshold at each step.
  if (remote_unlock_) return *remote_unlock_;
  if (sources_.remote_planets_to_unlock)
    if (const auto v = sources_.remote_planets_to_unlock(); v && *v >= 0) return *v;
  return sources_.planets_to_unlock;
}

bool IdleEventSystem::IsButtonVisible() const {
  // InEvent keeps the button up after the end while the player is still inside.
  return system_->Enabled() && (system_->Window().IsActive || InEvent());
}

bool IdleEventSystem::JoinOpen() const { return system_->JoinOpen(); }

// --- life cycle ---

void IdleEventSystem::Away(bool away) const {
  if (Economy().away) Economy().away(away);
}

void IdleEventSystem::Init() {
  system_->RefreshLocalState();
  if (!InEvent()) Away(true);
  StateChanged.Emit();
}

void IdleEventSystem::Join(EventSystem::BoardDone done) {
  system_->Join([alive = std::weak_ptr<int>(alive_), done = std::move(done)](const BoardReply& r) {
    if (!alive.lock()) return;
    if (done) done(r);
  });
}

// The host is asked first, so its refusal leaves the event system untouched.
bool IdleEventSystem::TryEnter() {
  if (InEvent() || (host_.can_enter && !host_.can_enter())) return false;
  if (!system_->TryEnter()) return false;
  StateChanged.Emit();
  return true;
}

bool IdleEventSystem::Enter(const std::string& key) {
  if (Economy().enter) Economy().enter(key);
  if (host_.enter_scene) host_.enter_scene();
  Away(false);
  // Forgotten on entry, so the end of this key is handled again if the player had been in it
  // before.
  end_handled_key_.clear();
  next_board_refresh_ = Real() + std::max(0.0, sources_.entry_seconds);
  return true;
}

void IdleEventSystem::Leave() {
  if (!InEvent()) return;
  // Before the scene goes, since this reports the live score.
  system_->Leave("leave");
  if (host_.exit_scene) host_.exit_scene();
  StateChanged.Emit();
}

void IdleEventSystem::Tick(float dt) {
  if (!InEvent()) return;
  // A pause stops the economy alone; reports and the window's end carry on.
  if (!(host_.paused && host_.paused()) && Economy().tick) Economy().tick(dt);
  const EventWindow w = system_->Window();
  if (w.IsActive && system_->IsJoined()) {
    system_->TrySubmitLive(false);
    system_->Tick();
    // While a report is out the refresh stays due and goes on the first frame after it, rather
    // than being skipped for a whole interval.
    if (Real() >= next_board_refresh_ && !system_->SubmitInFlight()) {
      next_board_refresh_ = Real() + kBoardRefreshSeconds;
      system_->OpenBoard(nullptr, true);
    }
    TickJoined();
    return;
  }
  // The window ended (or moved on) inside: its final report once, then out, retried each second
  // while the scene's popups close.
  const std::string key = system_->state().LastJoinedKey();
  if (end_handled_key_ != key) {
    end_handled_key_ = key;
    system_->Leave("time_up");
  }
  system_->Tick();
  if (Real() >= next_exit_attempt_) {
    next_exit_attempt_ = Real() + kExitRetrySeconds;
    if (host_.exit_scene) host_.exit_scene();
    system_->RefreshLocalState();
    StateChanged.Emit();
  }
}

void IdleEventSystem::TickOutside() {
  if (!system_->Enabled()) return;
  system_->TrySubmitLive(false);
  system_->Tick();
}

void IdleEventSystem::OnAppPause(bool paused) {
  if (!InEvent()) return;
  if (paused) {
    Away(true);
    FlushReport();
    // After the report, so what it changed in the state is saved too.
    system_->state().Save();
  } else {
    Away(false);
    // Makes the board refresh due on the next tick, as its rows may have aged during the pause.
    next_board_refresh_ = 0;
  }
}

void IdleEventSystem::OnScreenClosing() {
  Away(true);
  FlushReport();
}

void IdleEventSystem::ResetSession() {
  next_board_refresh_ = next_exit_attempt_ = 0;
  end_handled_key_.clear();
  system_->ResetSession();
}

void IdleEventSystem::ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
  // A negative or absent value clears the override: -1 returns to the lower sources, 0 unlocks
  // from the start.
  remote_unlock_ = planets_to_unlock && *planets_to_unlock >= 0 ? planets_to_unlock : std::nullopt;
  StateChanged.Emit();
}

namespace {

// Empty text, text that does not parse, a non-object and a configuration without bands all come
// back empty, which both callers read as no server bands.
std::vector<RankBand> CachedServerBands(EventSystem& system) {
  const std::string& cached = system.state().ConfigJson();
  if (!cached.empty())
    if (auto j = ParseJson(cached); j && j->is_object()) return RankBandsOfConfig(*j);
  return {};
}

}  // namespace

std::vector<RankBand> IdleEventSystem::RankBands() const {
  std::vector<RankBand> bands = CachedServerBands(const_cast<EventSystem&>(*system_));
  return !bands.empty() ? bands : FallbackBands();
}

// Must keep the same test as RankBands: true exactly when that one returns FallbackBands.
bool IdleEventSystem::RankBandsArePreview() const { return CachedServerBands(const_cast<EventSystem&>(*system_)).empty(); }

}  // namespace orv::events
