#pragma once
// What the terraform event's screens show, as plain values read from the event: the station rows
// and the row that opens the next station, a station's figures, the Terra Gem upgrades, the shop's
// cards, the POP multiplier's factors, the rewarded-ad boost button and the collector. Texts are
// final (keys looked up, numbers written through the game's notation); the views only place them.
// A button that is off carries the reason a tap on it tells. Nothing here changes the run except
// the buys and the collect, which go through the economy.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/events/framework/views/idle_screen_models.h"
#include "game/events/framework/views/info_row.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

using TerraformUpgradeRowView = IdleUpgradeRowView<TerraformUpgradeKind>;

// A store product's card: its price from the store, or "Not available" and never buyable while
// the store does not sell it.
struct TerraformProductCard {
  std::string product, name, description, details;
  std::string price;   // the store's price text; empty when not priced
  bool priced = false;
  bool owned = false;  // bundles: owned in the run (not sold again)
  bool buyable = false;
  std::string disabled_reason;
};

struct TerraformBoostCard {
  bool x5 = false;
  std::string name, description, duration, cost, status;
  bool active = false, affordable = false, buyable = false;
  std::string disabled_reason;
};

struct TerraformShopView {
  std::array<TerraformProductCard, 2> bundles;  // A, B
  std::array<TerraformProductCard, 3> packs;    // small, medium, large
  std::array<TerraformBoostCard, 2> boosts;     // x2, x5
};

// The rewarded-ad boost button: off while the boost holds its most or no ad can be offered.
struct TerraformAdBoostView {
  std::string title, added, left;
  float fill = 0;
  bool running = false, interactable = false;
};

struct TerraformCollectorView {
  std::vector<InfoRow> rows;  // stored of the cap, time to full, rate, the offers' and total multipliers, the reward
  IdleOffers offers;
  std::int64_t stored = 0;
  bool full = false, can_collect = false;
};

struct TerraformScreenModels {
  // The shop's card order.
  static constexpr std::array<const char*, 3> kPacks{TerraformShop::kPackSmall, TerraformShop::kPackMedium,
                                                     TerraformShop::kPackLarge};

  // "1.50K POP".
  static std::string Pop(double amount);
  // "<sprite=15>120": the configured glyph, the event modes' crystal while none is set (0).
  static std::string Gems(const TerraformEventConfig& config, std::int64_t amount);
  // "Disabled" for a factor within 0.0001 of 1 unless always shown, else "x1.50".
  static std::string Factor(double value, bool always_shown);
  // The collector's interval: "45 s" below a minute, else minutes with one decimal.
  static std::string Interval(double seconds);

  // --- stations ---
  static std::string GeneratorName(TerraformEvent& event, std::int32_t station);
  // The open stations: the leading ones (they open strictly in order).
  static std::int32_t BuiltCount(TerraformEvent& event);
  static IdleGeneratorRowView GeneratorRow(TerraformEvent& event, std::int32_t station);
  static IdleUnlockView Unlock(TerraformEvent& event);
  static IdleGeneratorInfoView GeneratorInfo(TerraformEvent& event, std::int32_t station);

  // --- upgrades ---
  static std::vector<TerraformUpgradeKind> UpgradeKinds(const TerraformEvent& event);
  static TerraformUpgradeRowView Upgrade(TerraformEvent& event, TerraformUpgradeKind kind);
  // The reason the upgrade's button is off, empty while it is on.
  static std::string UpgradeDisabledReason(TerraformEvent& event, TerraformUpgradeKind kind);

  // --- shop, boosts, collector ---
  static TerraformProductCard Bundle(TerraformEvent& event, bool b);
  static TerraformProductCard Pack(TerraformEvent& event, std::size_t size);
  static TerraformBoostCard Boost(TerraformEvent& event, bool x5);
  static TerraformShopView Shop(TerraformEvent& event);
  // Base, the gem store's boosts (paid and ad), bundle A, bundle B, the POP upgrade, the total.
  static std::vector<InfoRow> BoostInfo(TerraformEvent& event);
  // `offered`: a rewarded ad can be shown now (the ad-ROAS mode on, the ad loaded or not needed).
  static TerraformAdBoostView AdBoost(TerraformEvent& event, bool offered);
  // Whether a tap on the ad button opens the confirmation: offered, not full, no popup open.
  static bool AdTapOpens(TerraformEvent& event, bool offered, bool popup_open);
  static IdleOffers Offers(TerraformEvent& event);
  static TerraformCollectorView Collector(TerraformEvent& event);
  // The HUD strip's planet progress in whole percent: 100 only once the planet is done.
  static std::int32_t ProgressPercent(double progress01, bool completing);
};

// A station's one level, as the row's buyer takes it. The scene's screen toasts every doubling
// itself (on the economy's notice), so the buyer adds none.
struct TerraformLevelBuy {
  static bool Buy(TerraformEvent& event, std::int32_t station) { return event.economy().TryLevelUp(station); }
  static std::string Toast(TerraformEvent&, std::int32_t) { return {}; }
};

using TerraformGeneratorBuyer = IdleGeneratorBuyer<TerraformEvent, void, TerraformLevelBuy>;

}  // namespace orv::events
