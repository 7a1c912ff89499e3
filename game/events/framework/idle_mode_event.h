#pragma once
// An idle event mode as one object, written once: its configuration, its saved record, the run's
// economy, the store and the event system, wired together. The system reaches the economy through
// its port (the score, the frame, entering and leaving, away time) and the run's mode switch
// through its host; the economy reaches the clock, the window, the main game's gems and the
// store's bundles through its own. A mode derives from it (T::Event), makes its port from
// `BasePort()` with its own members and calls `StartSystem` from its constructor. Main thread only.
//
// T gives: Event (the deriving class), Config, State, Economy, Shop, System (with its Sources and
// Port), `static constexpr const char* kSaveKey`.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/hook.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/idle_run_economy.h"
#include "game/seams/product_grants.h"

namespace orv::events {

template <class T>
class IdleModeEvent {
 public:
  using Event = typename T::Event;
  using Config = typename T::Config;
  using State = typename T::State;
  using Economy = typename T::Economy;
  using Shop = typename T::Shop;
  using System = typename T::System;
  using Port = typename T::Port;

  struct Sources {
    typename System::Sources system;  // its planets_to_unlock is taken from the configuration
    // The main game's gem wallet: the boosts' price and the bundles' gems.
    std::function<std::int64_t()> gems;
    std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
    std::function<void(std::int64_t amount, const std::string& source)> award_gems;
    std::function<void(const IdleTracked&)> track;
    std::string save_key = T::kSaveKey;
  };
  // The storage popup of a return after a long absence: `open` says whether it shows, `show`
  // opens (or queues) it and answers false when it cannot, and the store is then paid at once.
  struct StoragePopup {
    std::function<bool()> open;
    std::function<bool()> show;
  };

  virtual ~IdleModeEvent() {
    if (instance_ == this) instance_ = nullptr;
  }
  IdleModeEvent(const IdleModeEvent&) = delete;
  IdleModeEvent& operator=(const IdleModeEvent&) = delete;

  // The game's instance (the latest one built and still alive).
  static Event* Instance() { return instance_ ? static_cast<Event*>(instance_) : nullptr; }

  System& events() { return *system_; }
  EventSystem& system() { return system_->system(); }
  State& state() { return state_; }
  Economy& economy() { return *economy_; }
  Shop& shop() { return *shop_; }
  const Config& config() const { return config_; }

  // The host of the run's mode switch (the scene's entry and exit), set when the switch exists.
  void SetHost(EventSceneHost host) { system_->SetHost(std::move(host)); }
  void SetStoragePopup(StoragePopup popup) { storage_popup_ = std::move(popup); }

  // The store's five products granted through the purchase path into `event`'s store; the
  // handles remove them.
  static HookHandles InstallProductGrants(Event& event) {
    HookHandles held;
    const IdleShopProducts& p = Shop::kProducts;
    for (const char* id : {p.bundle_a, p.bundle_b, p.warp_small, p.warp_medium, p.warp_large})
      held += ProductGrants::InstallGrant(id, [&event, product = std::string(id)] { return event.shop().Grant(product); });
    return held;
  }

  // Remote configuration: JSON text over the configuration (false, nothing changed and the
  // reason in `why` when given, when it cannot be read) and the unlock threshold.
  bool ApplyRemoteConfig(std::string_view json, std::string* why = nullptr) {
    if (!config_.ApplyOverrides(json, why)) return false;
    economy_->SetConfig(&config_);
    ConfigChanged();
    system_->StateChanged.Emit();
    return true;
  }
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
    system_->ApplyRemoteOverrides(planets_to_unlock);
  }
  // The save was replaced: the record is read again, and what this process remembered of the
  // session and of absences is forgotten.
  void OnSaveReplaced() {
    entering_ = false;
    system_->ResetSession();
    economy_->ForgetAbsences();
  }

 protected:
  IdleModeEvent(Config config, Sources sources)
      : config_(std::move(config)), sources_(std::move(sources)), state_(sources_.save_key) {
    economy_ = std::make_unique<Economy>(&config_, state_, EconomyHost());
    shop_ = std::make_unique<Shop>(*economy_, typename Shop::Host{.running_key = [this] { return RunningKey(); },
                                                                 .award_gems = sources_.award_gems,
                                                                 .track = sources_.track});
  }

  // Makes the system over the mode's port; `entry_seconds`, when given, replaces the sources'.
  void StartSystem(const EventsConfig& events, EventSceneHost host, Port port,
                   std::optional<double> entry_seconds = std::nullopt) {
    typename System::Sources s = sources_.system;
    s.planets_to_unlock = config_->PlanetsToUnlock;
    if (entry_seconds) s.entry_seconds = *entry_seconds;
    // Points won as a reward go to the running run's balance.
    if (!s.grants.points) s.grants.points = [this](double p) { economy_->AddPoints(BigDouble(p)); };
    system_ = std::make_unique<System>(events, state_, std::move(s), std::move(port), std::move(host));
    instance_ = this;
  }

  // The port's members every idle mode fills.
  Port BasePort() {
    Port p;
    // Only the run of the scored window counts; an older run's points never reach a new window.
    p.score = [this] {
      const auto key = system().ScoringKey();
      if (!key || state_.RunKey() != *key) return EventScore::None();
      return EventScore::FromValue(economy_->Score());
    };
    p.tick = [this](float dt) { economy_->Tick(dt); };
    p.enter = [this](const std::string& key) { Enter(key); };
    p.leave = [this] { economy_->BeginAway(); };
    p.away = [this](bool away) { Away(away); };
    return p;
  }

  // A run for the window when none belongs to it yet; a fresh run owns its first generator.
  void StartRun(const std::string& key) {
    if (state_.EnsureRunFor(key)) economy_->ResetToStart();
  }
  // The mode's part of an entry, after carried purchases were granted.
  virtual void EnterRun() { economy_->ResetToStart(); }
  // After the configuration was read again.
  virtual void ConfigChanged() {}

  std::string RunningKey() const {
    const EventSystem& sys = system_->system();
    const EventWindow w = sys.Window();
    return sys.Enabled() && w.IsActive ? w.Key : std::string();
  }

  Config config_;
  Sources sources_;
  State state_;
  std::unique_ptr<Economy> economy_;
  std::unique_ptr<Shop> shop_;
  std::unique_ptr<System> system_;

 private:
  IdleEconomyHost EconomyHost() {
    IdleEconomyHost h;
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

  void Enter(const std::string& key) {
    // A fresh run owns its first generator before carried purchases are priced on its income.
    StartRun(key);
    shop_->ApplyCarriedGrants();
    EnterRun();
    // The first entry of a run never shows the storage popup; the return is judged once the scene
    // is up (the system ends the absence right after it enters the scene).
    entry_popup_ = state_.CountEntry() > 1;
    entering_ = true;
  }

  void Away(bool away) {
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

  // Back in the scene: the store is paid, through its popup when allowed and away long enough.
  void CollectStorageOnReturn(bool allow_popup) {
    economy_->EndAway();
    if (!(economy_->Stored().Sign() > 0)) return;
    if (storage_popup_.open && storage_popup_.open()) return;
    if (allow_popup && storage_popup_.show && economy_->AwaySeconds() >= config_->StoragePopupMinSeconds &&
        storage_popup_.show())
      return;
    economy_->CollectStorage();
  }

  StoragePopup storage_popup_;
  bool entering_ = false, entry_popup_ = false;
  static inline IdleModeEvent* instance_ = nullptr;
};

}  // namespace orv::events
