/*
 * Ties the terraform run together: it owns the configuration, the saved state, the economy, the
 * shop and the event system, and connects them through callbacks. The system calls back through
 * the port to enter, tick, leave and read the score, while the economy asks this object for clocks
 * and for whether boosts may be used. A run belongs to one window key, and scoring and boosts both
 * compare that key before they use the run.
 */
#include "game/events/terraform/terraform_event.h"

#include "game/seams/product_grants.h"

namespace orv::events {

TerraformEvent::TerraformEvent(const EventsConfig& events, TerraformEventConfig config, Sources sources,
                               EventSceneHost host)
    : config_(std::move(config)), sources_(std::move(sources)), state_(sources_.save_key) {
  economy_ = std::make_unique<TerraformEconomy>(config_, state_, EconomyHost());
  shop_ = std::make_unique<TerraformShop>(*economy_, TerraformShop::Host{.running_key = [this] { return RunningKey(); },
                                                                         .award_gems = sources_.award_gems,
                                                                         .track = sources_.track});
  // Taken as a copy, because the economy's clock callbacks go on reading sources_.system after
  // this one has been changed and moved away.
  TerraformEventSystem::Sources s = sources_.system;
  s.planets_to_unlock = config_->PlanetsToUnlock;
  // Terra Gems won as a reward are income of the run: the bundles multiply them.
  if (!s.grants.points) s.grants.points = [this](double gems) { economy_->AwardIncome(gems); };
  system_ = std::make_unique<TerraformEventSystem>(events, state_, std::move(s), Port(), std::move(host));
  system_->SetPreviewBands(config_.PreviewBands());
  // The joined window's run starts with the join's answer.
  system().on_player = [this](const PlayerRecord&) {
    const std::string key = state_.JoinedKey();
    if (!key.empty() && key == RunningKey()) state_.StartRunFor(key, config_);
  };
  instance_ = this;
}

TerraformEvent::~TerraformEvent() {
  // A newer event may have replaced the pointer already, and then it must stay.
  if (instance_ == this) instance_ = nullptr;
}

std::string TerraformEvent::RunningKey() const {
  const EventSystem& sys = system_->system();
  const EventWindow w = sys.Window();
  // An empty key means that no window is running, so callers test for it before comparing keys.
  return sys.Enabled() && w.IsActive ? w.Key : std::string();
}

TerraformEconomyHost TerraformEvent::EconomyHost() {
  TerraformEconomyHost h;
  h.unscaled_time = [this] { return sources_.system.clock.realtime ? sources_.system.clock.realtime() : 0.0; };
  h.server_now_ms = [this] { return sources_.system.clock.now ? sources_.system.clock.now() * 1000 : std::int64_t{0}; };
  h.boosts_usable = [this] {
    // The economy is built before the system, so this callback can exist while system_ is still
    // null.
    if (!system_) return false;
    const std::string key = RunningKey();
    return !key.empty() && state_.IsJoined(key) && state_.RunKey() == key;
  };
  h.track = sources_.track;
  return h;
}

TerraformEconomyPort TerraformEvent::Port() {
  TerraformEconomyPort p;
  // Only the run of the scored window counts; an older run's POP never reaches a new window.
  p.score = [this] {
    const auto key = system().ScoringKey();
    if (!key || state_.RunKey() != *key) return EventScore::None();
    return EventScore::From(state_.Run().Earned);
  };
  p.tick = [this](float dt) { Tick(dt); };
  p.enter = [this](const std::string& key) { Enter(key); };
  p.leave = [this] { state_.Save(); };
  p.planet = [this] { return state_.Planet(); };
  return p;
}

void TerraformEvent::Enter(const std::string& key) {
  // Comes first because the steps below, such as fitting levels to the current planet's stations,
  // work on the run this call puts in place.
  state_.StartRunFor(key, config_);
  shop_->ApplyCarriedGrants();
  // A cycle in progress is not carried across an exit.
  economy_->FitSavedLevels();
  economy_->ResetClock();
  economy_->StartCollectorIfNeeded();
  state_.CountEntry();
}

std::optional<TerraformEvent::PlanetDone> TerraformEvent::CompletePlanet() {
  const std::int32_t planet = economy_->Planet();
  const std::int64_t before = economy_->Gems();
  // The rank of the planet's start score is read before the next planet makes it the score now.
  const BigDouble start = state_.Run().PlanetStartScore;
  const std::int32_t rank_before = start > BigDouble(0) ? system().RankFor(EventScore::From(start)) : 0;
  if (!economy_->CompletePlanet()) return std::nullopt;
  // The difference in balance reports what was really paid, bundle multipliers included, and is 0
  // when the planet had been rewarded before.
  const PlanetDone done{planet, economy_->Gems() - before};
  last_completion_ = {.CompletedPlanet = planet,
                      .PlanetName = config_.PlanetName(planet),
                      .NextPlanetName = config_.PlanetName(planet + 1),
                      .RankBefore = rank_before,
                      .GemsAwarded = done.gems};
  PlanetCompleted(done.planet, done.gems);
  // The new planet is news for the bucket.
  system().TrySubmitLive(false);
  return done;
}

void TerraformEvent::Tick(float dt) {
  if (sequence_paused_) return;
  // A finished planet stops the economy for this frame: no cycles run and paid boosts do not count
  // down. While completion is held, this repeats until CompletePlanet is called from elsewhere or
  // the hold ends.
  if (economy_->PlanetDone()) {
    if (!completion_held_) CompletePlanet();
    return;
  }
  economy_->Tick(dt);
  economy_->TickBoosts(dt);
  economy_->TickAdBoost();
  // Flushed after the cycles have paid, so this frame's income can be announced in the same frame.
  economy_->FlushWalletChanged();
  state_.AddPlanetSeconds(dt);
}

HookHandles TerraformEvent::InstallProductGrants(TerraformEvent& event) {
  HookHandles held;
  for (const char* id : {TerraformShop::kBundleA, TerraformShop::kBundleB, TerraformShop::kPackSmall,
                         TerraformShop::kPackMedium, TerraformShop::kPackLarge})
    held += ProductGrants::InstallGrant(id, [&event, product = std::string(id)] { return event.shop().Grant(product); });
  return held;
}

bool TerraformEvent::ApplyRemoteConfig(std::string_view json, std::string* why) {
  // The economy points at this same config_, so accepted overrides reach its prices and rates at
  // the next read. A rejected text returns before the bands are refreshed or listeners told.
  if (!config_.ApplyOverrides(json, why)) return false;
  system_->SetPreviewBands(config_.PreviewBands());
  system_->StateChanged.Emit();
  return true;
}

void TerraformEvent::OnSaveReplaced() { system_->ResetSession(); }

}  // namespace orv::events
