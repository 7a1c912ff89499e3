#include "game/events/exoplanet/exoplanet_event.h"

#include <algorithm>

#include "game/seams/product_grants.h"

namespace orv::events {

ExoplanetEvent::ExoplanetEvent(const EventsConfig& events, ExoplanetEventConfig config, Sources sources,
                               ExoplanetHost host)
    : config_(std::move(config)), sources_(std::move(sources)), state_(sources_.save_key) {
  economy_ = std::make_unique<ExoplanetEconomy>(&config_, state_, EconomyHost());
  shop_ = std::make_unique<ExoplanetShop>(
      *economy_, ExoplanetShopHost{.running_key = [this] { return RunningKey(); },
                                   .award_gems = sources_.award_gems,
                                   .track = sources_.track});
  ExoplanetEventSystem::Sources s = sources_.system;
  s.planets_to_unlock = config_->PlanetsToUnlock;
  s.entry_seconds = std::max(config_->EntryZoomSeconds, config_->FirstEntrySeconds);
  // Points won as a reward go to the running run's balance.
  if (!s.grants.points) s.grants.points = [this](double p) { economy_->AddPoints(BigDouble(p)); };
  system_ = std::make_unique<ExoplanetEventSystem>(events, state_, std::move(s), Port(), std::move(host));
  system_->SetPreviewBands(config_.PreviewBands());
  // A planet bought or levelled is news for the bucket: the report goes on its spacing rules.
  economy_->GeneratorsChanged.Connect([this] {
    if (system_->InEvent()) system().TrySubmitLive(false);
  });
  instance_ = this;
}

ExoplanetEvent::~ExoplanetEvent() {
  if (instance_ == this) instance_ = nullptr;
}

std::string ExoplanetEvent::RunningKey() const {
  const EventSystem& sys = system_->system();
  const EventWindow w = sys.Window();
  return sys.Enabled() && w.IsActive ? w.Key : std::string();
}

ExoplanetEconomyHost ExoplanetEvent::EconomyHost() {
  ExoplanetEconomyHost h;
  h.now = [this] { return sources_.system.clock.now ? sources_.system.clock.now() : std::int64_t{0}; };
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

ExoplanetEconomyPort ExoplanetEvent::Port() {
  ExoplanetEconomyPort p;
  // Only the run of the scored window counts; an older run's points never reach a new window.
  p.score = [this] {
    const auto key = system().ScoringKey();
    if (!key || state_.RunKey() != *key) return EventScore::None();
    return EventScore::FromValue(economy_->Score());
  };
  p.tick = [this](float dt) { economy_->Tick(dt); };
  p.enter = [this](const std::string& key) { Enter(key); };
  p.leave = [this] { economy_->BeginAway(); };
  p.orbits = [this] { return economy_->Orbits(); };
  p.planets = [this] { return economy_->PlanetsBuilt(); };
  p.server_row = [this](const std::string& key, const ExoplanetPlayerRow& row) {
    // The join's answer starts the window's run, so its seat is kept with it.
    if (key != state_.JoinedKey()) return;
    StartRun(key);
    state_.ApplyServerState(key, &row);
  };
  p.away = [this](bool away) { Away(away); };
  return p;
}

void ExoplanetEvent::StartRun(const std::string& key) {
  if (state_.EnsureRunFor(key)) economy_->ResetToStart();
}

void ExoplanetEvent::Enter(const std::string& key) {
  // A fresh run owns its first planet before carried purchases are priced on its income.
  StartRun(key);
  shop_->ApplyCarriedGrants();
  economy_->ResetToStart();
  // The first entry of a run never shows the storage popup; the return is judged once the scene
  // is up (the system ends the absence right after it enters the scene).
  entry_popup_ = state_.CountEntry() > 1;
  entering_ = true;
}

void ExoplanetEvent::Away(bool away) {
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

void ExoplanetEvent::CollectStorageOnReturn(bool allow_popup) {
  economy_->EndAway();
  if (!(economy_->Stored().Sign() > 0)) return;
  if (storage_popup_.open && storage_popup_.open()) return;
  if (allow_popup && storage_popup_.show && economy_->AwaySeconds() >= config_->StoragePopupMinSeconds &&
      storage_popup_.show())
    return;
  economy_->CollectStorage();
}

bool ExoplanetEvent::ApplyRemoteConfig(std::string_view json, std::string* error) {
  if (!config_.ApplyOverrides(json, error)) return false;
  economy_->SetConfig(&config_);
  system_->SetPreviewBands(config_.PreviewBands());
  system_->StateChanged.Emit();
  return true;
}

HookHandles ExoplanetEvent::InstallProductGrants(ExoplanetEvent& event) {
  HookHandles held;
  for (const char* id : {ExoplanetShop::kBundleA, ExoplanetShop::kBundleB, ExoplanetShop::kWarpSmall,
                         ExoplanetShop::kWarpMedium, ExoplanetShop::kWarpLarge})
    held += ProductGrants::InstallGrant(id, [&event, product = std::string(id)] { return event.shop().Grant(product); });
  return held;
}

void ExoplanetEvent::OnSaveReplaced() {
  entering_ = false;
  system_->ResetSession();
  economy_->ForgetAbsences();
}

}  // namespace orv::events
