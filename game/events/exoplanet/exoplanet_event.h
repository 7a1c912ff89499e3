#pragma once
// The exoplanet event as one object: its configuration, its saved record (one, under
// "orvantis.exoplanetevent"), the run's economy, the store and the event system, wired together.
// The system reaches the economy through its port (the score, the frame, entering and leaving,
// the orbits and planets, the server's row of the player) and the run's mode switch through its
// host; the economy reaches the clock, the window, the main game's gems and the store's bundles
// through its own. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hook.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/events/exoplanet/exoplanet_event_system.h"
#include "game/events/exoplanet/exoplanet_shop.h"
#include "game/events/exoplanet/exoplanet_state.h"

namespace orv::events {

class ExoplanetEvent {
 public:
  struct Sources {
    ExoplanetEventSystem::Sources system;  // its planets_to_unlock is taken from the configuration
    // The main game's gem wallet: the boosts' price and the bundles' gems.
    std::function<std::int64_t()> gems;
    std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
    std::function<void(std::int64_t amount, const std::string& source)> award_gems;
    std::function<void(const ExoplanetTracked&)> track;
    std::string save_key = ExoplanetSavedKeys::kRecord;
  };
  // The storage popup of a return after a long absence: `open` says whether it shows, `show`
  // opens (or queues) it and answers false when it cannot, and the store is then paid at once.
  struct StoragePopup {
    std::function<bool()> open;
    std::function<bool()> show;
  };

  ExoplanetEvent(const EventsConfig& events, ExoplanetEventConfig config, Sources sources, ExoplanetHost host = {});
  ~ExoplanetEvent();
  ExoplanetEvent(const ExoplanetEvent&) = delete;
  ExoplanetEvent& operator=(const ExoplanetEvent&) = delete;

  // The game's instance (the latest one built and still alive).
  static ExoplanetEvent* Instance() { return instance_; }

  ExoplanetEventSystem& events() { return *system_; }
  EventSystem& system() { return system_->system(); }
  ExoplanetEventState& state() { return state_; }
  ExoplanetEconomy& economy() { return *economy_; }
  ExoplanetShop& shop() { return *shop_; }
  const ExoplanetEventConfig& config() const { return config_; }

  // The host of the run's mode switch (the scene's entry and exit), set when the switch exists.
  void SetHost(ExoplanetHost host) { system_->SetHost(std::move(host)); }
  void SetStoragePopup(StoragePopup popup) { storage_popup_ = std::move(popup); }

  // The store's five products granted through the purchase path into `event`'s store; the
  // handles remove them.
  static HookHandles InstallProductGrants(ExoplanetEvent& event);

  // Remote configuration: JSON text over the configuration (false, nothing changed, when it
  // cannot be read; `error` names the member) and the unlock threshold.
  bool ApplyRemoteConfig(std::string_view json, std::string* error = nullptr);
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
    system_->ApplyRemoteOverrides(planets_to_unlock);
  }
  // The save was replaced: the record is read again, and what this process remembered of the
  // session and of absences is forgotten.
  void OnSaveReplaced();

 private:
  ExoplanetEconomyPort Port();
  ExoplanetEconomyHost EconomyHost();
  void Enter(const std::string& key);
  void Away(bool away);
  // A run for the window when none belongs to it yet; a fresh run owns its first planet.
  void StartRun(const std::string& key);
  // Back in the scene: the store is paid, through its popup when allowed and away long enough.
  void CollectStorageOnReturn(bool allow_popup);
  std::string RunningKey() const;

  ExoplanetEventConfig config_;
  Sources sources_;
  ExoplanetEventState state_;
  std::unique_ptr<ExoplanetEconomy> economy_;
  std::unique_ptr<ExoplanetShop> shop_;
  std::unique_ptr<ExoplanetEventSystem> system_;
  StoragePopup storage_popup_;
  bool entering_ = false, entry_popup_ = false;
  static inline ExoplanetEvent* instance_ = nullptr;
};

}  // namespace orv::events
