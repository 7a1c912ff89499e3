#pragma once
// The ship upgrades of the gates event: the four tracks (starting drones, damage, fire rate,
// armour) as cards with their level out of the cap, the effect now and at the next level, and a
// buy button priced in gate gems that says why it cannot be pressed (maxed, no joined run this
// week, gems short). A buy spends and levels through the economy, which rebuilds the waiting level.
#include <array>
#include <cstdint>
#include <string>

#include "game/events/gates/gates_event_system.h"
#include "game/events/gates/screens/gates_panel_popup.h"

namespace orv::gates {

enum class GatesUpgradeBlock : std::uint8_t {
  None,   // buyable now
  Maxed,  // at the cap
  NoRun,  // no joined run of the running window: nothing is owned or sold
  Short,  // the gate gems do not cover the next level
};

struct GatesUpgradeRow {
  GatesUpgradeTrack track = GatesUpgradeTrack::StartingDrones;
  std::string name, description;
  std::string level;   // "3/25"
  std::string effect;  // "×1.08 → ×1.12", or the maxed effect
  std::string button;  // the price, or "Max"; a blocked row says why on a second line
  std::int32_t cost = 0;  // the next level's price; the largest int when maxed
  GatesUpgradeBlock block = GatesUpgradeBlock::None;
  bool Interactable() const { return block == GatesUpgradeBlock::None; }
  // The price painted as unaffordable: a short or run-less row, never a maxed one.
  bool Tinted() const { return block == GatesUpgradeBlock::Short || block == GatesUpgradeBlock::NoRun; }
};

struct GatesUpgradesView {
  std::string balance;  // the gate gems held
  std::array<GatesUpgradeRow, 4> rows;
};

GatesUpgradesView GatesUpgradesViewOf(events::GatesEventSystem& system);
// The effect text of a track at a level, as the cards write it (the armour through its key).
std::string GatesUpgradeEffect(const GatesConfig& config, GatesUpgradeTrack track, std::int32_t level);
// Gate gems in the screens' form: the crystal glyph and the amount.
std::string GatesGemsText(std::int64_t amount);

class GatesUpgradesPopup final : public GatesPanelPopup {
 public:
  static Template MakeTemplate();
  void Render() override;
  const GatesUpgradesView& Shown() const { return shown_; }
  Ref<ui::Label> BalanceText;

 protected:
  void LayOut(bool wide) override;

 private:
  // The cards as tall as the longest description needs.
  void FitCards();
  GatesUpgradesView shown_;
  bool wide_ = false;
};

}  // namespace orv::gates
