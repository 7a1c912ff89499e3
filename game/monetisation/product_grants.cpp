#include "game/seams/product_grants.h"

#include "game/monetisation/no_ads_pricing.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

void GrantGems(std::int32_t amount) {
  if (amount > 0) PlayerData::AwardGems(amount, ProductGrants::kIapSource);
}

// The gems, Small, Large and Tournament chests of a pack, queued in one save.
void GrantPack(std::int32_t gems, std::int32_t small, std::int32_t large, std::int32_t tournament) {
  PlayerData::Batch([&] {
    GrantGems(gems);
    for (int i = 0; i < small; ++i) PlayerData::GrantChest(ChestType::Small, ProductGrants::kPackSource, nullptr);
    for (int i = 0; i < large; ++i) PlayerData::GrantChest(ChestType::Large, ProductGrants::kPackSource, nullptr);
    for (int i = 0; i < tournament; ++i)
      PlayerData::GrantChest(ChestType::Tournament, ProductGrants::kPackSource, nullptr);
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
    GrantPack(a.small_chest_offer_gems, a.small_chest_offer_small, 0, 0);
    return true;
  });
  held += ProductGrants::InstallGrant(ProductGrants::kLargeChestOffer, [a] {
    GrantPack(a.large_chest_offer_gems, a.large_chest_offer_small, a.large_chest_offer_large, 0);
    return true;
  });
  // The first two offers raise the tournament offer's climb.
  for (int t = 0; t < 3; ++t)
    held += ProductGrants::InstallGrant(kTournamentOffers[t], [t, o = a.tournament[t]] {
      PlayerData::Batch([&] {
        if (t < 2) PlayerData::RaiseTournamentOfferClimb(t + 1);
        GrantPack(o.gems, 0, o.large, o.tournament);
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
