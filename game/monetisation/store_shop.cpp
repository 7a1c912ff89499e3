/*
 * Answers the Shop page's questions from the player's saved state and the running offers, and
 * carries out booster purchases. Row visibility is worked out afresh on every call and not kept
 * here, so the page has to ask again after a purchase for a row to go.
 */
#include "game/monetisation/store_shop.h"

#include "game/monetisation/boost_ads.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/offer_popup_director.h"
#include "game/seams/product_grants.h"
#include "game/satellites/satellite_system.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

StoreShop::Buy StoreShop::BuyBooster(const ShopBooster& booster) {
  if (SecondsLeft(booster) > 0) return Buy::AlreadyRunning;
  if (PlayerData::Gems() < booster.gem_price) return Buy::NotEnoughGems;
  bool spent = false;
  // The spend and the grant share one batch, and the grant depends on the spend's result, so a
  // refused spend gives no boost. The balance check above is only an early way out.
  PlayerData::Batch([&] {
    spent = PlayerData::TrySpendGems(booster.gem_price, kBoosterSink);
    if (spent) PlayerData::GrantTimedCreditBoost(booster.multiplier, booster.seconds, booster.source);
  });
  if (!spent) return Buy::NotEnoughGems;
  // Raised after the batch has ended and only for a paid boost.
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
  // Stays on while either prestige pack is unsold: with the starter pack owned and the epic one
  // not, it is still true.
  r.multiplicative_hint = r.starter || r.epic;
  return r;
}

StoreShop::TournamentRows StoreShop::VisibleTournamentRows() {
  TournamentRows r;
  // An unset hook counts as false. Show-everything skips only the window check; the two higher
  // tiers are still asked for below.
  const bool everything = OfferHooks::ShowEverything && OfferHooks::ShowEverything();
  if (!everything && !OfferPopupDirector::IsTournamentOfferActive()) return r;
  r.offer = true;
  r.tier2 = OfferKinds::TournamentTierInStore(OfferPopupKind::TournamentOffer2);
  r.tier3 = OfferKinds::TournamentTierInStore(OfferPopupKind::TournamentOffer3);
  return r;
}

bool StoreShop::SatellitePacksVisible() { return satellites::SatelliteSystem::IsUnlocked(); }

// Lists 18 ids whatever rows are visible: 4 single products, 3 chest offers, 2 tournament tiers, 6
// gem packs and 3 satellite packs.
std::vector<std::string> StoreShop::PaidProducts() {
  std::vector<std::string> out = {ProductGrants::kLifetimeBoost, NoAdsPricing::ProductId(), ProductGrants::kStarterPack,
                                  ProductGrants::kEpicPack};
  for (const char* p : kChestOffers) out.emplace_back(p);
  out.emplace_back("brasko.tournamentoffer2");
  out.emplace_back("brasko.tournamentoffer3");
  for (const char* p : kGemPacks) out.emplace_back(p);
  for (const char* p : kSatellitePacks) out.emplace_back(p);
  return out;
}

void StoreShop::NoAdsPriceWritten(bool page_shown, bool price_available) {
  if (page_shown && price_available) NoAdsPricing::OnPriceShown();
}

void StoreShop::ReportShortfall(const std::string& sink, std::int64_t cost) {
  const std::int64_t balance = PlayerData::Gems();
  // The comparison is strict: at a cost of 100, a balance of 100 reports nothing and a balance of
  // 60 does.
  if (balance < cost && CurrencyShort) CurrencyShort("gem", sink, cost, balance);
}

}  // namespace orv::monetisation
