#pragma once
// The Dyson event as one object: its configuration, its saved record (one, under
// "orvantis.dysonevent"), the run's economy, the store and the event system, wired together. The
// system reaches the economy through its port (the score, the frame, entering and leaving, the
// drain, the server's row of the player) and the run's mode switch through its host; the economy
// reaches the clock, the window, the main game's gems and the store's bundles through its own.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_economy.h"
#include "game/events/dyson/dyson_event_system.h"
#include "game/events/dyson/dyson_expand.h"
#include "game/events/dyson/dyson_shop.h"
#include "game/events/dyson/dyson_state.h"

namespace orv::events {

class DysonEvent {
 public:
  struct Sources {
    DysonEventSystem::Sources system;  // its planets_to_unlock is taken from the configuration
    // The main game's gem wallet: the boosts' price and the bundles' gems.
    std::function<std::int64_t()> gems;
    std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
    std::function<void(std::int64_t amount, const std::string& source)> award_gems;
    std::function<void(const DysonTracked&)> track;
    std::string save_key = DysonSavedKeys::kRecord;
  };
  // The storage popup of a return after a long absence: `open` says whether it shows, `show`
  // opens (or queues) it and answers false when it cannot, and the store is then paid at once.
  struct StoragePopup {
    std::function<bool()> open;
    std::function<bool()> show;
  };

  DysonEvent(const EventsConfig& events, DysonEventConfig config, Sources sources, DysonHost host = {});
  ~DysonEvent();
  DysonEvent(const DysonEvent&) = delete;
  DysonEvent& operator=(const DysonEvent&) = delete;

  // The game's instance (the latest one built and still alive).
  static DysonEvent* Instance() { return instance_; }

  DysonEventSystem& events() { return *system_; }
  EventSystem& system() { return system_->system(); }
  DysonEventState& state() { return state_; }
  DysonEconomy& economy() { return *economy_; }
  DysonShop& shop() { return *shop_; }
  // The expand upgrade's buy: past the seat's columns it claims ring cells through the server.
  DysonExpander& expander() { return *expander_; }
  // The cells the seat may own at the current star (its home block and its claims).
  std::int64_t ExpandCapacity() const;
  // A cell claim, a report or a join is out: the expand row waits.
  bool ExpandBusy() const;
  const DysonEventConfig& config() const { return config_; }

  // The host of the run's mode switch (the scene's entry and exit), set when the switch exists.
  void SetHost(DysonHost host) { system_->SetHost(std::move(host)); }
  void SetStoragePopup(StoragePopup popup) { storage_popup_ = std::move(popup); }

  // The store's five products granted through the purchase path into `event`'s store; the
  // handles remove them.
  static HookHandles InstallProductGrants(DysonEvent& event);

  // Remote configuration: JSON text over the configuration (false, nothing changed and the
  // reason in `why` when given, when it cannot be read) and the unlock threshold.
  bool ApplyRemoteConfig(std::string_view json, std::string* why = nullptr);
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
    system_->ApplyRemoteOverrides(planets_to_unlock);
  }
  // The save was replaced: the record is read again, and what this process remembered of the
  // session and of absences is forgotten.
  void OnSaveReplaced();

 private:
  DysonEconomyPort Port();
  DysonExpandPorts ExpandPorts();
  DysonEconomyHost EconomyHost();
  void Enter(const std::string& key);
  void Away(bool away);
  // Back in the scene: the store is paid, through its popup when allowed and away long enough.
  void CollectStorageOnReturn(bool allow_popup);
  std::string RunningKey() const;
  DysonRingLayout Layout() const;
  std::int32_t RingHeight() const;

  DysonEventConfig config_;
  Sources sources_;
  DysonEventState state_;
  std::unique_ptr<DysonEconomy> economy_;
  std::unique_ptr<DysonShop> shop_;
  std::unique_ptr<DysonEventSystem> system_;
  std::unique_ptr<DysonExpander> expander_;
  StoragePopup storage_popup_;
  bool entering_ = false, entry_popup_ = false;
  static inline DysonEvent* instance_ = nullptr;
};

}  // namespace orv::events
