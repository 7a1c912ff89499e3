#pragma once
// The Shop tab's rules (plain logic, the page draws them): the gem-priced credit boosters, which
// paid rows still show, the products whose prices the page reads, the shortfall reports of taps
// on disabled buy buttons, and when the no-ads price counts as seen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/hook.h"

namespace orv::monetisation {

struct ShopBooster {
  const char* source;
  std::int64_t gem_price;
  float multiplier;
  std::int32_t seconds;
};

class StoreShop {
 public:
  static constexpr ShopBooster Boost2{"gem_boost_2", 100, 2.0f, 1200};
  static constexpr ShopBooster Boost5{"gem_boost_5", 250, 5.0f, 300};
  static constexpr const char* kBoosterSink = "store_boost";

  enum class Buy { Bought, NotEnoughGems, AlreadyRunning };
  // Spends the gems and grants the timed boost (it does not add up with a running one of its
  // source, so a running booster is not bought again).
  static Buy BuyBooster(const ShopBooster& booster);
  static float SecondsLeft(const ShopBooster& booster);

  struct Rows {
    bool lifetime = true, no_ads = true, starter = true, epic = true, multiplicative_hint = true;
  };
  static Rows VisibleRows();

  // The tournament's rows: its chest offer while the tournament's window is open (or in the
  // show-everything mode), the second and third tiers as the climb sells them.
  struct TournamentRows {
    bool offer = false, tier2 = false, tier3 = false;
  };
  static TournamentRows VisibleTournamentRows();
  // The satellite currency packs show once the satellites are unlocked.
  static bool SatellitePacksVisible();
  static constexpr const char* kSatellitePacks[3] = {"brasko.satellitepacksmall", "brasko.satellitepackmedium",
                                                     "brasko.satellitepacklarge"};

  // The paid products of the page in their order (the no-ads one of the player's price band).
  static std::vector<std::string> PaidProducts();
  static constexpr const char* kGemPacks[6] = {"brasko.gem1", "brasko.gem2", "brasko.gem3",
                                                "brasko.gem4", "brasko.gem5", "brasko.gem6"};
  static constexpr const char* kChestOffers[3] = {"brasko.smallchestoffer", "brasko.largechestoffer",
                                                   "brasko.tournamentoffer"};

  // The no-ads price was written while the page is on screen: the player's band is locked only
  // when a price was there to see.
  static void NoAdsPriceWritten(bool page_shown, bool price_available);

  // A tap on a disabled buy button: reported as a shortfall while the balance is below the cost.
  static inline Hook<void(const std::string& currency, const std::string& sink, std::int64_t cost, std::int64_t balance)> CurrencyShort{"StoreShop::CurrencyShort"};
  static void ReportShortfall(const std::string& sink, std::int64_t cost);
};

}  // namespace orv::monetisation
