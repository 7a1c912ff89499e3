#include "game/monetisation/product_grants.h"

#include <map>
#include <memory>

#include "engine/platform/log.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/satellites/satellite_system.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/supernova_system.h"

namespace orv {
namespace {

void GrantGems(std::int32_t amount) {
  if (amount > 0) PlayerData::AwardGems(amount, ProductGrants::kIapSource);
}

int GemPack(const std::string& id) {
  static const char* const kIds[] = {"brasko.gem1", "brasko.gem2", "brasko.gem3",
                                     "brasko.gem4", "brasko.gem5", "brasko.gem6"};
  for (int i = 0; i < 6; ++i)
    if (id == kIds[i]) return i;
  return -1;
}

int TournamentOffer(const std::string& id) {
  if (id == "brasko.tournamentoffer") return 0;
  if (id == "brasko.tournamentoffer2") return 1;
  if (id == "brasko.tournamentoffer3") return 2;
  return -1;
}

// Lives for the process: the installers' handles may outlive any owner of it.
std::map<std::string, std::unique_ptr<Hook<void()>>>& OwnGrants() {
  static auto* grants = new std::map<std::string, std::unique_ptr<Hook<void()>>>();
  return *grants;
}

}  // namespace

HookHandle ProductGrants::InstallGrant(const std::string& product, std::function<void()> grant) {
  std::unique_ptr<Hook<void()>>& slot = OwnGrants()[product];
  if (!slot) slot = std::make_unique<Hook<void()>>(("ProductGrants[" + product + "]").c_str());
  return slot->Install(std::move(grant));
}

void ProductGrants::GrantPack(std::int32_t gems, std::int32_t small, std::int32_t large, std::int32_t tournament) {
  GrantGems(gems);
  PlayerData::Batch([&] {
    for (int i = 0; i < small; ++i) PlayerData::GrantChest(ChestType::Small, kPackSource, nullptr);
    for (int i = 0; i < large; ++i) PlayerData::GrantChest(ChestType::Large, kPackSource, nullptr);
    for (int i = 0; i < tournament; ++i) PlayerData::GrantChest(ChestType::Tournament, kPackSource, nullptr);
  });
}

void ProductGrants::GrantDroneMiningOffer(bool large) {
  // The record is read before the flag is set, so the omnium below is paid against what is stored.
  drones::DroneMiningSave::Get();
  const bool fresh = large ? PlayerData::GrantLargeDroneMiningOffer() : PlayerData::GrantDroneMiningOffer();
  // The gems come with the first grant only; the omnium is paid once by its own mark, so a grant
  // replayed after a crash between the two still delivers it.
  if (const drones::DroneMiningConfig* c = drones::DroneOmnium::Config(); fresh && c)
    GrantGems(large ? c->LargeOfferGems : c->SmallOfferGems);
  drones::DroneOmnium::ReconcileOfferOmnium(true);
}

void ProductGrants::NoteTournamentPurchase(const std::string& product) {
  if (product == "brasko.tournamentoffer") PlayerData::RaiseTournamentOfferClimb(1);
  else if (product == "brasko.tournamentoffer2") PlayerData::RaiseTournamentOfferClimb(2);
}

bool ProductGrants::Grant(const std::string& id, const ProductAmounts& a) {
  if (auto own = OwnGrants().find(id); own != OwnGrants().end() && *own->second) {
    (*own->second)();
    return true;
  }
  if (id == kLifetimeBoost) {
    PlayerData::GrantLifetimeCreditBoost();
    return true;
  }
  if (NoAdsPricing::IsNoAdsProduct(id)) {
    PlayerData::GrantNoAds();
    return true;
  }
  if (const int g = GemPack(id); g >= 0) {
    GrantGems(a.gems[g]);
    return true;
  }
  if (id == kSmallChestOffer) {
    GrantPack(a.small_chest_offer_gems, a.small_chest_offer_small, 0, 0);
    return true;
  }
  if (id == kLargeChestOffer) {
    GrantPack(a.large_chest_offer_gems, a.large_chest_offer_small, a.large_chest_offer_large, 0);
    return true;
  }
  if (const int t = TournamentOffer(id); t >= 0) {
    NoteTournamentPurchase(id);
    const auto& o = a.tournament[t];
    GrantPack(o.gems, 0, o.large, o.tournament);
    return true;
  }
  if (id == kDroneMiningOffer || id == kLargeDroneMiningOffer) {
    GrantDroneMiningOffer(id == kLargeDroneMiningOffer);
    return true;
  }
  // The satellites pay their offers (flag, currency and gems once) and packs (currency every time)
  // inside this grant's flush; the offer's flag must not be set before, or its contents would
  // never be paid.
  if (id == kSatelliteOffer || id == kLargeSatelliteOffer) {
    satellites::SatelliteSystem::GrantOffer(id == kLargeSatelliteOffer);
    return true;
  }
  if (satellites::SatelliteSystem::GrantPack(id)) return true;
  // The pass's flag is written here and flushed with the transaction's note by the caller.
  if (id == kBattlePass) {
    progression::BattlePassSystem::GrantPremium(/*flush=*/false);
    return true;
  }
  if (id == kStarterPack) {
    if (PlayerData::GrantPrestigeBoost2()) GrantGems(a.prestige2_bonus_gems);
    return true;
  }
  if (id == kEpicPack) {
    if (PlayerData::GrantPrestigeBoost3()) GrantGems(a.prestige3_bonus_gems);
    return true;
  }
  // The packs pay their one-time bonus once (an owned pack grants nothing more); shard packs pay
  // this week's weapon every time. Their purchase analytics follow the systems' own signals.
  if (id == kDarkMatterPack || id == kEpicDarkMatterPack) {
    SupernovaSystem::GrantPack(id == kEpicDarkMatterPack);
    return true;
  }
  return ExoticSystem::GrantProduct(id);
}

bool ProductGrants::OwnsOneTime(const std::string& id) {
  if (id == kLifetimeBoost) return PlayerData::HasLifetimeCreditBoost();
  if (NoAdsPricing::IsNoAdsProduct(id)) return PlayerData::HasNoAds();
  if (id == kStarterPack) return PlayerData::HasPrestigeBoost2();
  if (id == kEpicPack) return PlayerData::HasPrestigeBoost3();
  if (id == kDroneMiningOffer) return PlayerData::HasDroneMiningOffer();
  if (id == kLargeDroneMiningOffer) return PlayerData::HasLargeDroneMiningOffer();
  if (id == kSatelliteOffer) return PlayerData::HasSatelliteOffer();
  if (id == kBattlePass) return progression::BattlePassSystem::HasPremium();
  if (id == kLargeSatelliteOffer) return PlayerData::HasLargeSatelliteOffer();
  if (id == kDarkMatterPack || id == kEpicDarkMatterPack)
    return SupernovaSystem::OwnsPack(id == kEpicDarkMatterPack);
  if (id == kExoticPack || id == kEpicExoticPack) return ExoticSystem::OwnsPack(id == kEpicExoticPack);
  return false;
}

}  // namespace orv
