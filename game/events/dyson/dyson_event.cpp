#include "game/events/dyson/dyson_event.h"

#include <algorithm>

#include "game/seams/product_grants.h"

namespace orv::events {

DysonEvent::DysonEvent(const EventsConfig& events, DysonEventConfig config, Sources sources, DysonHost host)
    : config_(std::move(config)), sources_(std::move(sources)), state_(sources_.save_key) {
  economy_ = std::make_unique<DysonEconomy>(&config_, state_, EconomyHost());
  shop_ = std::make_unique<DysonShop>(
      *economy_, DysonShopHost{.running_key = [this] { return RunningKey(); },
                               .award_gems = sources_.award_gems,
                               .track = sources_.track});
  DysonEventSystem::Sources s = sources_.system;
  s.planets_to_unlock = config_->PlanetsToUnlock;
  // Points won as a reward go to the running run's balance.
  if (!s.grants.points) s.grants.points = [this](double p) { economy_->AddPoints(BigDouble(p)); };
  system_ = std::make_unique<DysonEventSystem>(events, state_, std::move(s), Port(), std::move(host));
  // A new drain rate is news for the bucket's star: the report goes on its spacing rules.
  economy_->DrainRateChanged.Connect([this] { system().TrySubmitLive(false); });
  expander_ = std::make_unique<DysonExpander>(ExpandPorts());
  instance_ = this;
}

DysonEvent::~DysonEvent() {
  if (instance_ == this) instance_ = nullptr;
}

std::string DysonEvent::RunningKey() const {
  const EventSystem& sys = system_->system();
  const EventWindow w = sys.Window();
  return sys.Enabled() && w.IsActive ? w.Key : std::string();
}

DysonEconomyHost DysonEvent::EconomyHost() {
  DysonEconomyHost h;
  h.now = [this] { return sources_.system.clock.now ? sources_.system.clock.now() : std::int64_t{0}; };
  h.window_end = [this](const std::string& key) { return system_ ? system().EndsAtFor(key) : std::int64_t{0}; };
  h.boosts_usable = [this] {
    if (!system_) return false;
    const std::string key = RunningKey();
    return !key.empty() && state_.IsJoined(key) && state_.RunKey() == key;
  };
  h.gems = sources_.gems;
  h.spend_gems = sources_.spend_gems;
  h.prestige_multiplier = [this] { return shop_ ? shop_->PrestigeMultiplier() : 1.0; };
  h.track = sources_.track;
  return h;
}

DysonExpandPorts DysonEvent::ExpandPorts() {
  DysonExpandPorts p;
  p.in_event = [this] { return system_->InEvent() && system().ScoringActive(); };
  p.can_afford = [this] {
    return !economy_->IsMaxed(DysonUpgradeKind::Expand) && economy_->CanAffordUpgrade(DysonUpgradeKind::Expand);
  };
  p.cells = [this] { return std::int64_t{economy_->Cells()}; };
  p.height = [this] { return RingHeight(); };
  p.capacity = [this] { return ExpandCapacity(); };
  p.buy_expand = [this] { return economy_->BuyExpand(); };
  p.report_in_flight = [this] { return system().SubmitInFlight() || system_->IsExpandInFlight(); };
  // A gap is shared with the neighbour on that side: the left seat fills it from its start, the
  // right seat from its end.
  p.gap_free = [this](bool right) -> std::int64_t {
    const DysonSeatRecord& own = system_->Seat();
    const DysonRingLayout l = Layout();
    if (own.seat < 0) return 0;
    const std::int32_t n = std::max(1, l.bucket_size);
    const std::int32_t neighbour = right ? (own.seat + 1) % n : (own.seat + n - 1) % n;
    std::int64_t theirs = 0;
    if (neighbour != own.seat)
      for (const DysonMember& m : system_->Others())
        if (m.seat.seat == neighbour) theirs = right ? m.seat.claim_l : m.seat.claim_r;
    const std::int32_t h = RingHeight();
    return right ? l.GapFree(own.claim_r, theirs, h) : l.GapFree(theirs, own.claim_l, h);
  };
  p.claim_l = [this] { return system_->Seat().claim_l; };
  p.claim_r = [this] { return system_->Seat().claim_r; };
  p.send_claim = [this](bool right, DysonExpandPorts::ClaimAnswer answer) {
    const bool sent = system_->ClaimColumn(right ? "right" : "left", [answer](const DysonClaimOutcome& o) { answer(o); });
    if (!sent) answer(std::nullopt);
  };
  p.planet_seen = [this] { return state_.Run().PlanetKnown ? state_.PlanetSeen() : 0; };
  // The system's own claim handling has looked at the answer's star and the claims already.
  p.check_planet = [](std::int32_t) {};
  p.granted = [](const DysonClaimOutcome&) {};
  p.state_changed = [this] { system_->StateChanged.Emit(); };
  return p;
}

DysonRingLayout DysonEvent::Layout() const {
  return DysonRingLayout::At(system_->Ring(), std::max(1, system_->system().config().bucket_size), system_->Planet());
}

std::int32_t DysonEvent::RingHeight() const { return DysonRing::HeightOf(system_->Planets(), system_->Planet()); }

std::int64_t DysonEvent::ExpandCapacity() const {
  const DysonSeatRecord& s = system_->Seat();
  return Layout().Capacity(s.claim_l, s.claim_r, RingHeight());
}

bool DysonEvent::ExpandBusy() const {
  return expander_->ClaimInFlight() || system_->IsExpandInFlight() || system_->system().IsWriteInFlight();
}

DysonEconomyPort DysonEvent::Port() {
  DysonEconomyPort p;
  // Only the run of the scored window counts; an older run's points never reach a new window.
  p.score = [this] {
    const auto key = system().ScoringKey();
    if (!key || state_.RunKey() != *key) return EventScore::None();
    return EventScore::FromValue(economy_->Score());
  };
  p.tick = [this](float dt) { economy_->Tick(dt); };
  p.enter = [this](const std::string& key) { Enter(key); };
  p.leave = [this] { economy_->Leave(); };
  p.drained = [this] { return economy_->Drained(); };
  p.rate = [this] { return economy_->DrainRate(); };
  p.cells = [this] { return economy_->Cells(); };
  p.server_seat = [this](const DysonSeatRecord& seat, double drained_now) {
    economy_->StartDrain(drained_now, economy_->Now());
    const std::string key = state_.JoinedKey();
    if (key.empty()) return;
    DysonPlayerRow row;
    row.joined = true;
    row.seat = seat.seat;
    row.claim_l = seat.claim_l;
    row.claim_r = seat.claim_r;
    row.rate = seat.rate;
    // One cell drains one unit a second: the rate the server holds is its cell count.
    row.cells = static_cast<std::int32_t>(std::clamp(seat.rate, 0.0, 1e9));
    row.joined_at = state_.Run().JoinedAt;
    const std::string uid = system().Uid();
    for (const RowRecord& r : system().Board())
      if (r.user_id == uid) {
        row.joined_at = r.joined_at;
        row.points = r.best.HasScore() ? r.best.Value() : 0;
      }
    state_.ApplyServerState(key, &row);
  };
  p.away = [this](bool away) { Away(away); };
  p.planet_seen = [this] { return state_.Run().PlanetKnown ? state_.PlanetSeen() : 0; };
  p.set_planet_seen = [this](std::int32_t star) {
    if (!state_.Run().PlanetKnown) state_.AdoptPlanet(star);
    else state_.SetPlanetSeen(star);
  };
  return p;
}

void DysonEvent::Enter(const std::string& key) {
  // A fresh run owns its first generator before carried purchases are priced on its income.
  if (state_.EnsureRunFor(key)) economy_->ResetToStart();
  shop_->ApplyCarriedGrants();
  economy_->Enter();
  // The first entry of a run never shows the storage popup; the return is judged once the scene
  // is up (the system ends the absence right after it enters the scene).
  entry_popup_ = state_.CountEntry() > 1;
  entering_ = true;
}

void DysonEvent::Away(bool away) {
  if (!away) {
    const bool allow = entering_ ? entry_popup_ : true;
    entering_ = false;
    CollectStorageOnReturn(allow);
    return;
  }
  entering_ = false;
  // A run never entered has nothing to store.
  if (state_.Run().Entries > 0 || state_.Run().StorageStarted) economy_->BeginAway();
}

void DysonEvent::CollectStorageOnReturn(bool allow_popup) {
  economy_->EndAway();
  if (!(economy_->Stored().Sign() > 0)) return;
  if (storage_popup_.open && storage_popup_.open()) return;
  if (allow_popup && storage_popup_.show && economy_->AwaySeconds() >= config_->StoragePopupMinSeconds &&
      storage_popup_.show())
    return;
  economy_->CollectStorage();
}

bool DysonEvent::ApplyRemoteConfig(std::string_view json, std::string* why) {
  if (!config_.ApplyOverrides(json, why)) return false;
  economy_->SetConfig(&config_);
  system_->StateChanged.Emit();
  return true;
}

HookHandles DysonEvent::InstallProductGrants(DysonEvent& event) {
  HookHandles held;
  for (const char* id : {DysonShop::kBundleA, DysonShop::kBundleB, DysonShop::kWarpSmall, DysonShop::kWarpMedium,
                         DysonShop::kWarpLarge})
    held += ProductGrants::InstallGrant(id, [&event, product = std::string(id)] { return event.shop().Grant(product); });
  return held;
}

void DysonEvent::OnSaveReplaced() {
  entering_ = false;
  system_->ResetSession();
  economy_->ForgetAbsences();
}

}  // namespace orv::events
