#pragma once
// What the Dyson event's shop, storage, prestige, upgrades and generator screens show, as plain
// values read from the event: texts final (keys looked up, numbers written), the views only place
// them. Nothing here changes the event except the actions at the end, which go through the
// economy, the store and the cell claims.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_expand.h"
#include "game/events/framework/economy/hold_repeat.h"
#include "game/events/framework/views/info_row.h"

namespace orv::events {

struct DysonBundleView {
  bool b = false;
  std::string product, name, description;
  // Each empty when it does nothing (the label hides).
  std::string multiplier, points, gems, free_boosts;
  bool owned = false, buyable = false;
};

struct DysonBoostView {
  bool x5 = false;
  std::string name, description, duration;
  std::string cost;    // the gem price, or the free uses; empty while running
  std::string status;  // the time left while running
  bool active = false, free = false, affordable = false, buyable = false;
};

enum class DysonWarpSize : std::int32_t { Small = 0, Medium = 1, Large = 2 };

struct DysonWarpView {
  std::string product, name, hours, amount;
  bool buyable = false;
};

struct DysonShopView {
  std::array<DysonBundleView, 2> bundles;
  std::array<DysonBoostView, 2> boosts;  // x2, x5
  std::array<DysonWarpView, 3> warps;    // small, medium, large
};

// Which bundle the storage and prestige popups offer: the first until it is owned, then the
// deluxe one, then none.
struct DysonOffers {
  bool a = false, b = false;
  friend bool operator==(const DysonOffers&, const DysonOffers&) = default;
};

struct DysonPrestigeView {
  std::vector<InfoRow> rows;  // earned, base reward, bundle A, bundle B, total multiplier, gain
  bool can_prestige = false;
};

struct DysonUpgradeRowView {
  DysonUpgradeKind kind = DysonUpgradeKind::Expand;
  std::string name, description, level, effect, cost;
  bool maxed = false, busy = false, affordable = false;
  bool interactable = false;
  bool tinted = false;  // the cost painted as unaffordable
};

struct DysonGeneratorRowView {
  std::string name, level, payout, cost;
  std::int32_t doublings = 0;
  float progress = 0;
  bool fast = false, affordable = false;
};

// The row that offers the next generator: hidden (next -1) once all are built.
struct DysonUnlockView {
  std::int32_t next = -1;
  std::string text;
  bool locked = false;  // its button leads to the upgrades popup
  bool interactable = false;
};

struct DysonGeneratorInfoView {
  std::string title, description;
  std::vector<InfoRow> rows;  // level, milestones, multiplier, next milestone, cycle, share, earned, per second, cycles
};

class DysonPopupModels {
 public:
  static std::string ProductOf(bool bundle_b);
  static std::string ProductOf(DysonWarpSize size);
  // "x2", "x1.5": a bundle's multiplier, empty at 1 or less.
  static std::string BundleMultiplier(double value);
  // "x2.0": a prestige multiplier row.
  static std::string PrestigeMultiplier(double value);
  // A warp's hours: a whole number through the hours unit, else a duration of two units.
  static std::string WarpHours(double hours);
  // A generator's shown name and description: the text table's, else the configured name.
  static std::string GeneratorName(const DysonEvent& event, std::int32_t index);
  static std::string GeneratorDescription(std::int32_t index);

  static DysonBundleView Bundle(DysonEvent& event, bool b);
  static DysonBoostView Boost(DysonEvent& event, bool x5);
  static DysonWarpView Warp(DysonEvent& event, DysonWarpSize size);
  static DysonShopView Shop(DysonEvent& event);
  static DysonOffers Offers(DysonEvent& event);

  static std::string StorageDescription(DysonEvent& event);
  static DysonPrestigeView Prestige(DysonEvent& event);
  // `busy`: a cell claim or another server write is out; `capacity`: the seat's cells.
  static DysonUpgradeRowView Upgrade(DysonEvent& event, DysonUpgradeKind kind, bool busy, std::int64_t capacity);
  // The configuration's upgrades in their order.
  static std::vector<DysonUpgradeKind> UpgradeKinds(const DysonEvent& event);
  // The warning of a cell claim's outcome (empty: none).
  static std::string ExpandWarning(DysonExpandOutcome outcome);

  // The built generators: the leading ones with a level of at least 1.
  static std::int32_t BuiltCount(DysonEvent& event);
  static DysonGeneratorRowView GeneratorRow(DysonEvent& event, std::int32_t index);
  static DysonUnlockView Unlock(DysonEvent& event);
  static DysonGeneratorInfoView GeneratorInfo(DysonEvent& event, std::int32_t index);
};

// A generator row's buy button: a tap buys one level, a hold buys on the shared repeat's rhythm
// until a level is no longer affordable, and the release that ends a hold which repeated buys
// nothing more. Each buy that reaches a new doubling has its milestone toast.
class DysonGeneratorBuyer {
 public:
  DysonGeneratorBuyer(DysonEvent& event, std::int32_t index) : event_(event), index_(index) {}
  struct Bought {
    std::int32_t levels = 0;
    std::vector<std::string> toasts;
  };
  void Press() { hold_.Press(); }
  // A frame of the hold: the repeats due are bought one by one; an unaffordable level ends it.
  Bought Tick(double dt);
  // The button's release; a click that does not end a repeating hold buys one level.
  Bought Release();
  // Ends the hold; true when the release counts as a click (no repeat fired, not cut short).
  bool EndHold() { return hold_.Release(); }
  void Cancel() { hold_.Cancel(); }
  bool Held() const { return hold_.Held(); }
  // One level; the toast when it reached a doubling.
  bool Buy(Bought& out);

 private:
  DysonEvent& event_;
  std::int32_t index_;
  HoldRepeat hold_;
};

}  // namespace orv::events
