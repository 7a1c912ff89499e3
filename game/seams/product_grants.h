#pragma once
// The owners of the store's products. Each product is granted by the one subsystem that sells it:
// the owner installs the grant of its own ids from its registration place and keeps the handle
// for as long as it can grant; `Grant` hands a verified purchase to it, inside the purchase's one
// flush. The grant answers whether it granted (an owner may refuse, e.g. before its configuration
// is read: the purchase then waits), and the owner of a one-time product answers whether the
// player owns it already. The shop's own products (gems, chest offers, no-ads, the lifetime boost,
// the tournament offers) are owned by the shop for the whole process.
//
// A seam: the owners install from their own folders (header-only, without linking the store); the
// shop asks through Grant, HasOwner and OwnsOneTime, which the store's library defines.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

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
  static constexpr const char* kStarterPack = "brasko.starterpack";
  static constexpr const char* kEpicPack = "brasko.epicpack";
  static constexpr const char* kSmallChestOffer = "brasko.smallchestoffer";
  static constexpr const char* kLargeChestOffer = "brasko.largechestoffer";
  static constexpr const char* kIapSource = "iap_purchase";
  static constexpr const char* kPackSource = "iap_pack";

  // True when it granted (a one-time product owned already grants nothing more and answers true);
  // false refuses: nothing was written, and the purchase stays open until it is tried again.
  using GrantFn = std::function<bool()>;
  // For a one-time product: the player owns it already (refused before payment).
  using OwnedFn = std::function<bool()>;

  // The owner of `product` installs its grant and keeps the handle. A second install for an id
  // is refused (empty handle). Each install raises OwnerInstalled.
  [[nodiscard]] static HookHandle InstallGrant(const std::string& product, GrantFn grant, OwnedFn owned = {});
  // A purchase the owner should see: announced after an owner installs, so that what waited for
  // it is tried again.
  static inline Signal<std::string> OwnerInstalled;

  // Grants the product's contents through its owner; false when no owner is there or it refused.
  // Runs inside the purchase's batch, whose one flush commits what the grant wrote with the
  // transaction's note.
  static bool Grant(const std::string& product);
  static bool HasOwner(const std::string& product);
  // A one-time product the player owns already, as its owner answers (false without one).
  static bool OwnsOneTime(const std::string& product);

 private:
  enum class Ask { Grant, Owned };
  using Slot = Hook<bool(Ask)>;
  // Lives for the process: the installers' handles may outlive any owner of it.
  static std::map<std::string, std::unique_ptr<Slot>>& Slots() {
    static auto* slots = new std::map<std::string, std::unique_ptr<Slot>>();
    return *slots;
  }
  // The held slot of `product`, or null. The shop's own owners are installed before the first look.
  static const Slot* Find(const std::string& product);
};

inline HookHandle ProductGrants::InstallGrant(const std::string& product, GrantFn grant, OwnedFn owned) {
  if (product.empty() || !grant) return {};
  std::unique_ptr<Slot>& slot = Slots()[product];
  if (!slot) slot = std::make_unique<Slot>(("ProductGrants[" + product + "]").c_str());
  HookHandle handle = slot->Install([grant = std::move(grant), owned = std::move(owned)](Ask a) {
    return a == Ask::Grant ? grant() : (owned && owned());
  });
  if (handle.connected()) OwnerInstalled.Emit(product);
  return handle;
}

}  // namespace orv
