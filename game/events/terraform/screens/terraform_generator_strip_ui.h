#pragma once
// The terraform stations on the event's page: the idle modes' generator strip over the terraform
// economy, whose stations open strictly in order and level up to their caps with POP. A maxed
// station's button reads "Max"; a tap on a button that is off says why. A new planet rebuilds it.
#include <cstdint>
#include <vector>

#include "game/events/framework/views/idle_generator_strip_ui.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/events/terraform/screens/terraform_screen_models.h"

namespace orv::events {

// What the strip follows of the terraform economy and how its unlock row opens the next station.
struct TerraformStripEconomy {
  static constexpr bool kTellsWhyOff = true;
  static std::vector<Signal<>*> RowChanges(TerraformEvent& event) {
    TerraformEconomy& e = event.economy();
    return {&e.Changed, &e.GeneratorsChanged};
  }
  static std::vector<Signal<>*> UnlockChanges(TerraformEvent& event) { return RowChanges(event); }
  static std::vector<Signal<>*> BuiltChanges(TerraformEvent& event) {
    TerraformEconomy& e = event.economy();
    return {&e.GeneratorsChanged, &e.PlanetStarted};
  }
  // Only the next station opens: the strip offers no other.
  static bool Build(TerraformEvent& event, std::int32_t) { return event.economy().TryOpenNext(); }
};

struct TerraformStripMode {
  using Event = TerraformEvent;
  using Models = TerraformScreenModels;
  using Buyer = TerraformGeneratorBuyer;
  using Strip = TerraformStripEconomy;
  static constexpr const char* kName = "Terraform";
  static bool OpenGeneratorInfo(std::int32_t station) { return TerraformPopups::OpenGeneratorInfo(station); }
  // Stations are never locked behind an upgrade: the unlock row never leads here.
  static bool OpenUpgrades() { return TerraformPopups::OpenUpgrades(); }
};

using TerraformGeneratorRowUI = IdleGeneratorRowUI<TerraformStripMode>;
using TerraformGeneratorUnlockUI = IdleGeneratorUnlockUI<TerraformStripMode>;
using TerraformGeneratorStripUI = IdleGeneratorStripUI<TerraformStripMode>;

}  // namespace orv::events
