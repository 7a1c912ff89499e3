#pragma once
// The terraform event on the event framework: the framework's idle life cycle does the window (the
// line-up's slot 5), join, reports, board, owed results and claims; this adds what is the mode's
// own: its stage is the planet, which its reports carry beside the POP earned; a report is due
// while the planet the server last echoed differs from the live one. The economy is
// another part: the system reaches it through IdleEconomyPort, the run host through
// EventSceneHost. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/idle_event_system.h"
#include "game/events/terraform/terraform_rewards.h"
#include "game/events/terraform/terraform_saved_keys.h"

namespace orv::events {

struct TerraformEconomyPort : IdleEconomyPort {
  std::function<std::int32_t()> planet;  // the current planet (absent: 1)
};

struct TerraformMember : IdleMember {
  std::int32_t planet = 0;
};

class TerraformEventSystem : public IdleEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.terraformevent.debug.ignoreunlock";
  static constexpr double kEntrySeconds = 1.4;
  static constexpr std::int32_t kMaxPlanet = 1'000'000;

  TerraformEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                       TerraformEconomyPort economy = {}, EventSceneHost host = {});
  ~TerraformEventSystem() override;

  TerraformRewards& rewards() { return rewards_; }
  void SetEconomy(TerraformEconomyPort economy) { economy_ = std::move(economy); }
  std::int32_t Planet() const { return economy_.planet ? std::clamp(economy_.planet(), 1, kMaxPlanet) : 1; }
  // The planet the server last echoed of the player (-1: none heard).
  std::int32_t ServerPlanet() const { return server_planet_; }
  void ResetSession();
  // The other members of the loaded board by POP, then join time, then id, with their planets.
  std::vector<TerraformMember> Others() const;
  // The reward bands fall back on the configuration's preview before the schedule file's.
  void SetPreviewBands(std::vector<RankBand> bands) { preview_bands_ = std::move(bands); }

 protected:
  const IdleEconomyPort& Economy() const override { return economy_; }
  void AddModeHooks(ClientMode& m) override;
  std::vector<RankBand> FallbackBands() const override;

 private:
  TerraformEconomyPort economy_;
  TerraformRewards rewards_;
  std::vector<RankBand> preview_bands_;
  std::int32_t server_planet_ = -1;
};

}  // namespace orv::events
