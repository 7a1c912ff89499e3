#include "game/monetisation/store_shop.h"

#include "game/monetisation/boost_ads.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/product_grants.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

StoreShop::Buy StoreShop::BuyBooster(const ShopBooster& booster) {
  if (SecondsLeft(booster) > 0) return Buy::AlreadyRunning;
  if (PlayerData::Gems() < booster.gem_price) return Buy::NotEnoughGems;
  bool spent = false;
  PlayerData::Batch([&] {
    spent = PlayerData::TrySpendGems(booster.gem_price, kBoosterSink);
    if (spent) PlayerData::GrantTimedCreditBoost(booster.multiplier, booster.seconds, booster.source);
  });
  if (!spent) return Buy::NotEnoughGems;
  BoostActivation::Raise();
  return Buy::Bought;
}

float StoreShop::SecondsLeft(const ShopBooster& booster) { return PlayerData::BoostSecondsRemainingFor(booster.source); }

StoreShop::Rows StoreShop::VisibleRows() {
  Rows r;
  r.lifetime = !PlayerData::HasLifetimeCreditBoost();
  r.no_ads = !PlayerData::HasNoAds();
  r.starter = !PlayerData::HasPrestigeBoost2();
  r.epic = !PlayerData::HasPrestigeBoost3();
  r.multiplicative_hint = r.starter || r.epic;
  return r;
}

std::vector<std::string> StoreShop::PaidProducts() {
  std::vector<std::string> out = {ProductGrants::kLifetimeBoost, NoAdsPricing::ProductId(), ProductGrants::kStarterPack,
                                  ProductGrants::kEpicPack};
  for (const char* p : kChestOffers) out.emplace_back(p);
  for (const char* p : kGemPacks) out.emplace_back(p);
  return out;
}

void StoreShop::NoAdsPriceWritten(bool page_shown, bool price_available) {
  if (page_shown && price_available) NoAdsPricing::OnPriceShown();
}

void StoreShop::ReportShortfall(const std::string& sink, std::int64_t cost) {
  const std::int64_t balance = PlayerData::Gems();
  if (balance < cost && CurrencyShort) CurrencyShort("gem", sink, cost, balance);
}

}  // namespace orv::monetisation
