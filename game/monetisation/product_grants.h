#pragma once
// What each store product gives the player when its purchase is verified. One-time products set
// a flag once (their bonus gems go with the first grant only); consumables give their contents
// every time. The battle pass's premium track is one of the one-time products: it is owned for good
// (the ladder has no seasons), so a second install restores it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"

namespace orv {

struct ProductAmounts {
  std::int32_t gems[6] = {100, 255, 520, 1100, 2700, 5500};
  std::int32_t small_chest_offer_gems = 500, small_chest_offer_small = 1;
  std::int32_t large_chest_offer_gems = 2400, large_chest_offer_small = 2, large_chest_offer_large = 1;
  struct Tournament {
    std::int32_t gems, large, tournament;
  };
  Tournament tournament[3] = {{2400, 5, 2}, {2400, 5, 12}, {2400, 5, 30}};
  std::int32_t prestige2_bonus_gems = 150, prestige3_bonus_gems = 750;
};

class ProductGrants {
 public:
  static constexpr const char* kLifetimeBoost = "brasko.lifetimeboost";
  static constexpr const char* kBattlePass = "brasko.battlepass";
  static constexpr const char* kStarterPack = "brasko.starterpack";
  static constexpr const char* kEpicPack = "brasko.epicpack";
  static constexpr const char* kSmallChestOffer = "brasko.smallchestoffer";
  static constexpr const char* kLargeChestOffer = "brasko.largechestoffer";
  static constexpr const char* kDroneMiningOffer = "brasko.droneminingoffer";
  static constexpr const char* kLargeDroneMiningOffer = "brasko.largedroneminingoffer";
  static constexpr const char* kSatelliteOffer = "brasko.satelliteoffer";
  static constexpr const char* kLargeSatelliteOffer = "brasko.largesatelliteoffer";
  static constexpr const char* kDarkMatterPack = "brasko.darkmatterpack";
  static constexpr const char* kEpicDarkMatterPack = "brasko.epicdarkmatterpack";
  static constexpr const char* kExoticPack = "brasko.exoticpack";
  static constexpr const char* kEpicExoticPack = "brasko.epicexoticpack";
  static constexpr const char* kIapSource = "iap_purchase";
  static constexpr const char* kPackSource = "iap_pack";

  // Grants the product's contents; false when this game has nothing to give for the id. Runs inside
  // the purchase's batch, whose one flush commits what the grant wrote with the transaction's note.
  static bool Grant(const std::string& product, const ProductAmounts& amounts = {});
  // A product a subsystem outside this folder sells (an event mode's shop): its owner installs the
  // grant of its own id and keeps the handle; Grant hands the product to it, inside the purchase's
  // one flush. A second install for an id is refused.
  [[nodiscard]] static HookHandle InstallGrant(const std::string& product, std::function<void()> grant);
  // A one-time product the player owns already (refused before payment).
  static bool OwnsOneTime(const std::string& product);
  // The gems, Small, Large and Tournament chests of a pack, queued in one save.
  static void GrantPack(std::int32_t gems, std::int32_t small, std::int32_t large, std::int32_t tournament);
  // A drone-mining offer: its flag, its gems on the first grant, and its omnium once.
  static void GrantDroneMiningOffer(bool large);
  // Raises the tournament offer's climb for the first two offers.
  static void NoteTournamentPurchase(const std::string& product);
};

}  // namespace orv
