/*
 * Turns an ad's eCPM into a price band and the band into the no-ads product on offer. An ad load
 * reaches RecordAdLoaded, which saves the player's first band through PlayerData, or parks the
 * value until Configure has applied the settings. PriceBand then picks a forced band, the locked
 * one or the recorded one, in that order, and checks it against the store. OnPriceShown makes the
 * current answer permanent. Settings and the parked eCPM live in one static State, while the band
 * and the lock belong to PlayerData.
 */
#include "game/monetisation/no_ads_pricing.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

constexpr const char* kOwner = "NoAdsPricing";

struct State {
  NoAdsPricing::Settings settings;
  bool configured = false;
  // The first eCPM seen before Configure; 0 or less means nothing is parked.
  double pending_ecpm = -1;
  // This process's turn in the forced-band rotation; -1 until it has been read from the
  // preferences.
  std::int32_t override_launch = -1;
  bool missing_product_warned = false;
};

State& S() {
  static State s;
  return s;
}

// The casts to unsigned char matter: std::isspace is undefined for a negative char, which UTF-8
// text can hold.
std::string Trimmed(std::string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
  return std::string(t.substr(b, e - b));
}

// Reads a comma-separated list of forced bands and rotates through it by launch. With "low,high"
// and a stored counter of 3, 3 % 2 = 1 gives High, and the next process that reads 4 gets Low.
// Blank text means no override.
NoAdsEcpmBand PickOverride(std::string_view text) {
  if (Trimmed(text).empty()) return NoAdsEcpmBand::Unknown;
  std::vector<NoAdsEcpmBand> bands;
  std::size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string piece = Trimmed(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    const auto band = NoAdsPricing::BandFromName(piece);
    if (!band) {
      log::Warn(kOwner, "noads_price_override \"" + std::string(text) + "\" — \"" + piece +
                            "\" isn't low / mid / high; no override.");
      // One bad piece drops the whole list, and an empty piece counts as bad, so "low,,high" or a
      // trailing comma forces nothing. The launch counter has not moved at this point.
      return NoAdsEcpmBand::Unknown;
    }
    bands.push_back(*band);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  auto& s = S();
  // Advances the stored counter once per process, so a second Configure keeps the same turn. The
  // clamp to 0 keeps the index below from going negative, and the counter wraps to 0 at INT32_MAX
  // instead of overflowing.
  if (s.override_launch < 0) {
    s.override_launch = std::max(0, Prefs().GetInt(NoAdsPricing::kOverrideLaunchKey, 0));
    Prefs().SetInt(NoAdsPricing::kOverrideLaunchKey, s.override_launch == INT32_MAX ? 0 : s.override_launch + 1);
    Prefs().Save();
  }
  // The list holds at least one band here, since the loop pushes one before it can break, so the
  // modulo never divides by zero.
  return bands[static_cast<std::size_t>(s.override_launch) % bands.size()];
}

// The store is ready when it can say whether it sells the default product.
bool StoreReady() { return NoAdsPricing::StoreHas && NoAdsPricing::StoreHas(NoAdsPricing::kDefaultProduct).has_value(); }

}  // namespace

const NoAdsPricing::Settings& NoAdsPricing::settings() { return S().settings; }

void NoAdsPricing::ResetForTests() {
  S() = State{};
  StoreHas = nullptr;
  TrackingConsent = nullptr;
}

void NoAdsPricing::Configure(bool enabled, std::optional<double> low_max, std::optional<double> high_min,
                             bool low_price, std::optional<double> consent_divisor, std::string_view forced_bands) {
  auto& s = S();
  double lo = low_max.value_or(50), hi = high_min.value_or(300);
  // Crossed thresholds discard both values, even when just one was supplied: low_max 400 against
  // the default 300 gives 50 and 300 again. Equal thresholds pass and leave no room for Mid.
  if (lo > hi) {
    log::Warn(kOwner, "low max " + fmt::Format(lo, "0.##") + " > high min " + fmt::Format(hi, "0.##") +
                          " — keeping the default thresholds.");
    lo = 50;
    hi = 300;
  }
  s.settings.enabled = enabled;
  s.settings.low_max_ecpm = lo;
  s.settings.high_min_ecpm = hi;
  s.settings.low_price_enabled = low_price;
  // A divisor must divide: anything but a positive number keeps 1.
  const double d = consent_divisor.value_or(1);
  s.settings.att_ecpm_divisor = d > 0 && d < 1e6 ? d : 1;
  s.settings.override_band = PickOverride(forced_bands);
  // Must be set before the parked eCPM is replayed, or RecordAdLoaded would park it again.
  s.configured = true;
  if (s.pending_ecpm > 0) {
    const double pending = s.pending_ecpm;
    // Cleared before the replay, so that a later Configure does not submit the same value twice.
    s.pending_ecpm = -1;
    RecordAdLoaded(pending);
  }
  // Emitted even if the replay above has already raised it, so listeners may be called twice in
  // one Configure.
  Changed.Emit();
}

void NoAdsPricing::RecordAdLoaded(double ecpm) {
  auto& s = S();
  // Written as a negation so that NaN is rejected along with zero and negatives. A player who
  // already has a band keeps it, whatever later ads pay.
  if (!(ecpm > 0) || PlayerData::NoAdsEcpmBand() != NoAdsEcpmBand::Unknown) return;
  if (!s.configured) {
    // Keeps the earliest value, because the band is meant to come from the first ad.
    if (s.pending_ecpm <= 0) s.pending_ecpm = ecpm;
    return;
  }
  // The divisor applies only with tracking consent. An eCPM of 600 with divisor 2 is banded as
  // 300, which is High under the default thresholds; the raw 600 and the divisor are handed to the
  // save together with the band.
  const double divisor = TrackingConsent && TrackingConsent() ? s.settings.att_ecpm_divisor : 1.0;
  const NoAdsEcpmBand band = BandFor(ecpm / divisor);
  if (PlayerData::RecordNoAdsEcpm(ecpm, divisor, band)) {
    log::Info(kOwner, "first eCPM " + fmt::Format(ecpm, "0.##") + " (÷" + fmt::Format(divisor, "0.##") + ") → band " +
                          BandName(band) + ", offering " + ProductId());
    Changed.Emit();
  }
}

void NoAdsPricing::OnAdLoaded(std::string_view unit_id, std::string_view primary_rewarded_unit, double revenue) {
  // The empty check keeps an unset primary unit from matching an ad without an id. Zero or
  // negative revenue gets through here and is dropped by RecordAdLoaded.
  if (unit_id.empty() || unit_id != primary_rewarded_unit || !std::isfinite(revenue)) return;
  RecordAdLoaded(revenue * 1000.0);
}

// The band the rules give without override, lock or store check. Recording goes on while pricing
// is disabled, so enabling it later brings the saved band into effect.
NoAdsEcpmBand NoAdsPricing::RulePriceBand() {
  const auto& st = S().settings;
  if (!st.enabled) return NoAdsEcpmBand::Unknown;
  const NoAdsEcpmBand recorded = PlayerData::NoAdsEcpmBand();
  // Only the answer is raised to Mid; the record stays Low, so switching the low price back on
  // restores it.
  if (recorded == NoAdsEcpmBand::Low && !st.low_price_enabled) return NoAdsEcpmBand::Mid;
  return recorded;
}

// The band in force now. Unknown means no custom price, and ProductIdOf turns it into the default
// product. A band whose product the store lacks also comes back as Unknown, even when it was
// forced or locked.
NoAdsEcpmBand NoAdsPricing::PriceBand() {
  const auto& st = S().settings;
  NoAdsEcpmBand candidate = st.override_band != NoAdsEcpmBand::Unknown ? st.override_band
                            : PlayerData::NoAdsPriceLocked()           ? PlayerData::NoAdsPriceBand()
                                                                       : RulePriceBand();
  if (candidate == NoAdsEcpmBand::Unknown) return candidate;
  return IsInStore(ProductIdOf(candidate)) ? candidate : NoAdsEcpmBand::Unknown;
}

void NoAdsPricing::OnPriceShown() {
  // A forced band is not locked, so it cannot outlive the override. The store must be up, because
  // IsInStore accepts every product until then and the lock could fix one that is not sold.
  if (S().settings.override_band != NoAdsEcpmBand::Unknown || PlayerData::NoAdsPriceLocked() || PlayerData::HasNoAds() ||
      !StoreReady())
    return;
  const NoAdsEcpmBand band = PriceBand();
  PlayerData::LockNoAdsPrice(band);
  log::Info(kOwner, "first No-Ads price on screen → locked " + ProductIdOf(band));
}

bool NoAdsPricing::IsNoAdsProduct(std::string_view id) {
  return id == kDefaultProduct || id == kLowProduct || id == kHighProduct;
}

// Mid and Unknown share the default product, so they differ in the band reported and not in what
// is bought.
std::string NoAdsPricing::ProductIdOf(NoAdsEcpmBand band) {
  switch (band) {
    case NoAdsEcpmBand::Low: return kLowProduct;
    case NoAdsEcpmBand::High: return kHighProduct;
    default: return kDefaultProduct;
  }
}

// The low limit is exclusive and the high one inclusive: with 50 and 300, 49.9 is Low, 50 and 299
// are Mid, and 300 is High.
NoAdsEcpmBand NoAdsPricing::BandFor(double ecpm) {
  const auto& st = S().settings;
  if (ecpm < st.low_max_ecpm) return NoAdsEcpmBand::Low;
  if (ecpm >= st.high_min_ecpm) return NoAdsEcpmBand::High;
  return NoAdsEcpmBand::Mid;
}

std::string NoAdsPricing::BandName(NoAdsEcpmBand band) {
  switch (band) {
    case NoAdsEcpmBand::Low: return "low";
    case NoAdsEcpmBand::Mid: return "mid";
    case NoAdsEcpmBand::High: return "high";
    default: return "unknown";
  }
}

// Ignores case but not spaces, so callers trim first. "unknown" is not accepted, although BandName
// can return it.
std::optional<NoAdsEcpmBand> NoAdsPricing::BandFromName(std::string_view name) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (n == "low") return NoAdsEcpmBand::Low;
  if (n == "mid") return NoAdsEcpmBand::Mid;
  if (n == "high") return NoAdsEcpmBand::High;
  return std::nullopt;
}

// Doubt counts as in stock: a store that is not up, or gives no answer for this product, returns
// true. Only a definite no returns false, with one warning per process whichever product is
// missing.
bool NoAdsPricing::IsInStore(const std::string& product) {
  if (product == kDefaultProduct) return true;
  if (!StoreReady()) return true;
  const auto has = StoreHas(product);
  if (has.value_or(true)) return true;
  auto& s = S();
  if (!s.missing_product_warned) {
    s.missing_product_warned = true;
    log::Warn(kOwner, product + " isn't in the store — offering brasko.noads.");
  }
  return false;
}

}  // namespace orv
