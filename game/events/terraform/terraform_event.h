#pragma once
// The terraform event as one object: its configuration, its saved record (one, under
// "orvantis.terraformevent"), the run's economy, the store and the event system, wired together.
// The system reaches the economy through its port (the score, the frame, entering) and the run's
// mode switch through its host; the economy reaches the server clock and the window through its
// own. A planet done inside the event is completed on the next frame unless the scene holds it for
// its completion sequence. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hook.h"
#include "game/events/terraform/terraform_config.h"
#include "game/events/terraform/terraform_economy.h"
#include "game/events/terraform/terraform_event_system.h"
#include "game/events/terraform/terraform_shop.h"
#include "game/events/terraform/terraform_state.h"

namespace orv::events {

// A planet completed inside the event, as its popup tells it.
struct TerraformPlanetCompletion {
  std::int32_t CompletedPlanet = 0;
  std::string PlanetName, NextPlanetName;
  std::int32_t RankBefore = 0;  // the rank the planet's start score takes now; 0: it had none
  std::int64_t GemsAwarded = 0;  // Terra Gems the completion paid
};

class TerraformEvent {
 public:
  using Config = TerraformEventConfig;

  struct Sources {
    TerraformEventSystem::Sources system;  // its planets_to_unlock is taken from the configuration
    // The main game's gem wallet: the bundles' gems (the boosts are paid in Terra Gems).
    std::function<std::int64_t()> gems;
    std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
    std::function<void(std::int64_t amount, const std::string& source)> award_gems;
    std::function<void(const TerraformTracked&)> track;
    std::string save_key = TerraformSavedKeys::kRecord;
  };

  TerraformEvent(const EventsConfig& events, TerraformEventConfig config, Sources sources, EventSceneHost host = {});
  ~TerraformEvent();
  TerraformEvent(const TerraformEvent&) = delete;
  TerraformEvent& operator=(const TerraformEvent&) = delete;

  // The game's instance (the latest one built and still alive).
  static TerraformEvent* Instance() { return instance_; }
  TerraformEventSystem& events() { return *system_; }
  EventSystem& system() { return system_->system(); }
  TerraformEventState& state() { return state_; }
  TerraformEconomy& economy() { return *economy_; }
  TerraformShop& shop() { return *shop_; }
  const TerraformEventConfig& config() const { return config_; }
  void SetHost(EventSceneHost host) { system_->SetHost(std::move(host)); }
  // The scene holds the completion while it lives: a done planet waits (the frame step does
  // nothing) until its sequence books it with CompletePlanet; released, the next frame completes it.
  void HoldCompletion(bool held) { completion_held_ = held; }
  bool CompletionHeld() const { return completion_held_; }
  // While the scene's completion sequence plays the frame step pauses: no cycles, boosts or planet
  // clock.
  void PauseForSequence(bool paused) { sequence_paused_ = paused; }
  bool PausedForSequence() const { return sequence_paused_; }
  struct PlanetDone {
    std::int32_t planet = 0;
    std::int64_t gems = 0;  // the Terra Gems the completion paid
  };
  // The current planet, when done: its Terra Gems once, the next planet started, the bucket told
  // (PlanetCompleted). None when it is not done.
  std::optional<PlanetDone> CompletePlanet();

  // The store's five products granted through the purchase path into `event`'s store.
  static HookHandles InstallProductGrants(TerraformEvent& event);
  // Remote configuration: JSON text over the configuration (false, nothing changed and the reason
  // in `why` when given, when it cannot be read).
  bool ApplyRemoteConfig(std::string_view json, std::string* why = nullptr);
  void ApplyRemoteOverrides(std::optional<std::int32_t> planets_to_unlock) {
    system_->ApplyRemoteOverrides(planets_to_unlock);
  }
  // The save was replaced: the record is read again and the session forgotten.
  void OnSaveReplaced();

  // A planet was completed inside the event: the planet done and the Terra Gems it paid; its
  // whole record is LastCompletion().
  Signal<std::int32_t, std::int64_t> PlanetCompleted;
  const TerraformPlanetCompletion& LastCompletion() const { return last_completion_; }

 private:
  TerraformEconomyPort Port();
  TerraformEconomyHost EconomyHost();
  std::string RunningKey() const;
  void Enter(const std::string& key);
  void Tick(float dt);

  TerraformEventConfig config_;
  Sources sources_;
  TerraformEventState state_;
  std::unique_ptr<TerraformEconomy> economy_;
  std::unique_ptr<TerraformShop> shop_;
  std::unique_ptr<TerraformEventSystem> system_;
  bool completion_held_ = false;
  bool sequence_paused_ = false;
  TerraformPlanetCompletion last_completion_;
  static inline TerraformEvent* instance_ = nullptr;
};

}  // namespace orv::events
