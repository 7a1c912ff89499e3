// The store's side of the product grants: Grant, HasOwner and OwnsOneTime, and the grants of the shop's own products.
#include "game/seams/product_grants.h"

#include "game/items/chest_service.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

void GrantGems(std::int32_t amount) {
  if (amount > 0) PlayerData::AwardGems(amount, ProductGrants::kIapSource);
}

// The gems, Small, Large and Tournament chests of a pack, queued in one save. With the guarantee
// the Tournament chests are rolled now, so that they hold an Ultimate new to the player whenever
// one is missing, and queued with that loot.
void GrantPack(std::int32_t gems, std::int32_t small, std::int32_t large, std::int32_t tournament,
               bool guarantee_ultimate) {
  PlayerData::Batch([&] {
    std::vector<std::vector<std::string>> loot;
    if (guarantee_ultimate && tournament > 0)
      for (const auto& chest : items::ChestService::RollGuaranteedUltimateBatch(ChestType::Tournament, tournament))
        loot.push_back(items::ChestService::ItemIds(chest));
    GrantGems(gems);
    for (int i = 0; i < small; ++i) PlayerData::GrantChest(ChestType::Small, ProductGrants::kPackSource, nullptr);
    for (int i = 0; i < large; ++i) PlayerData::GrantChest(ChestType::Large, ProductGrants::kPackSource, nullptr);
    for (int i = 0; i < tournament; ++i) {
      const auto n = static_cast<std::size_t>(i);
      PlayerData::GrantChest(ChestType::Tournament, ProductGrants::kPackSource, n < loot.size() ? &loot[n] : nullptr);
    }
  });
}

constexpr const char* kGemPacks[6] = {"brasko.gem1", "brasko.gem2", "brasko.gem3",
                                      "brasko.gem4", "brasko.gem5", "brasko.gem6"};
constexpr const char* kTournamentOffers[3] = {"brasko.tournamentoffer", "brasko.tournamentoffer2",
                                              "brasko.tournamentoffer3"};

// The shop's own products: they touch only the player's own state, so the shop owns them for the
// process.
HookHandles InstallShopGrants(const ProductAmounts& a) {
  HookHandles held;
  held += ProductGrants::InstallGrant(
      ProductGrants::kLifetimeBoost,
      [] {
        PlayerData::GrantLifetimeCreditBoost();
        return true;
      },
      [] { return PlayerData::HasLifetimeCreditBoost(); });
  for (const char* id : {NoAdsPricing::kDefaultProduct, NoAdsPricing::kLowProduct, NoAdsPricing::kHighProduct})
    held += ProductGrants::InstallGrant(
        id,
        [] {
          PlayerData::GrantNoAds();
          return true;
        },
        [] { return PlayerData::HasNoAds(); });
  for (int i = 0; i < 6; ++i)
    held += ProductGrants::InstallGrant(kGemPacks[i], [gems = a.gems[i]] {
      GrantGems(gems);
      return true;
    });
  held += ProductGrants::InstallGrant(ProductGrants::kSmallChestOffer, [a] {
    GrantPack(a.small_chest_offer_gems, a.small_chest_offer_small, 0, 0, false);
    return true;
  });
  held += ProductGrants::InstallGrant(ProductGrants::kLargeChestOffer, [a] {
    GrantPack(a.large_chest_offer_gems, a.large_chest_offer_small, a.large_chest_offer_large, 0, false);
    return true;
  });
  // The first two offers raise the tournament offer's climb; the second and third guarantee a new
  // Ultimate.
  for (int t = 0; t < 3; ++t)
    held += ProductGrants::InstallGrant(kTournamentOffers[t], [t, o = a.tournament[t]] {
      PlayerData::Batch([&] {
        if (t < 2) PlayerData::RaiseTournamentOfferClimb(t + 1);
        GrantPack(o.gems, 0, o.large, o.tournament, t > 0);
      });
      return true;
    });
  return held;
}

void EnsureShopGrants() {
  [[maybe_unused]] static const HookHandles* const shop = new HookHandles(InstallShopGrants(ProductAmounts{}));
}

}  // namespace

const ProductGrants::Slot* ProductGrants::Find(const std::string& product) {
  EnsureShopGrants();
  const auto it = Slots().find(product);
  return it != Slots().end() && *it->second ? it->second.get() : nullptr;
}

bool ProductGrants::Grant(const std::string& product) {
  const Slot* owner = Find(product);
  return owner && (*owner)(Ask::Grant);
}

bool ProductGrants::HasOwner(const std::string& product) { return Find(product) != nullptr; }

bool ProductGrants::OwnsOneTime(const std::string& product) {
  const Slot* owner = Find(product);
  return owner && (*owner)(Ask::Owned);
}

}  // namespace orv
