/*
 * Answers what each paid offer is called, sells, shows and whether it is owned, mostly by indexing
 * a constant table with the kind's value. The no-ads product comes from NoAdsPricing, and
 * ownership and the tournament climb from PlayerData, so those answers can change between calls.
 * Tournament tiers follow the climb count, which selects the offer for the main button and for the
 * second slot. OfferOutcome is separate: it gathers one popup's purchase events and reduces them
 * to a single result.
 */
#include "game/monetisation/offer_kinds.h"

#include <cmath>

#include "engine/platform/format.h"
#include "game/items/chest_service.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/seams/product_grants.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

namespace {

// Rows are found by position, so their order must match the OfferPopupKind values, and a new kind
// needs a row here, an entry in OfferId and a higher kOfferKindCount.
struct KindRow {
  const char* name;
  const char* product;  // null: the no-ads product of the player's band
  const char* title;
  const char* description;  // null: the tournament guarantee line; "" none
  float multiplier;
};

// By kind value.
constexpr KindRow kRows[kOfferKindCount] = {
    {"StarterPack", "brasko.starterpack", "Popups.Offer.StarterPack.Title", "Popups.Offer.PrestigePack.Desc", 2},
    {"EpicPack", "brasko.epicpack", "Popups.Offer.EpicPack.Title", "Popups.Offer.PrestigePack.Desc", 3},
    {"LifetimeCr", "brasko.lifetimeboost", "Popups.Offer.LifetimeCr.Title", "Popups.Offer.LifetimeCr.Desc", 2},
    {"NoAds", nullptr, "Popups.Offer.NoAds.Title", "Popups.Offer.NoAds.Desc", 2},
    {"TournamentOffer", "brasko.tournamentoffer", "Popups.Offer.TournamentOffer.Title", "", 1},
    {"DroneMiningOffer", "brasko.droneminingoffer", "Popups.Offer.DroneMiningOffer.Title",
     "Popups.Offer.DroneMiningOffer.Desc", 1},
    {"LargeDroneMiningOffer", "brasko.largedroneminingoffer", "Popups.Offer.LargeDroneMiningOffer.Title",
     "Popups.Offer.LargeDroneMiningOffer.Desc", 1},
    {"SatelliteOffer", "brasko.satelliteoffer", "Popups.Offer.SatelliteOffer.Title", "Popups.Offer.SatelliteOffer.Desc",
     1},
    {"LargeSatelliteOffer", "brasko.largesatelliteoffer", "Popups.Offer.LargeSatelliteOffer.Title",
     "Popups.Offer.LargeSatelliteOffer.Desc", 1},
    {"TournamentOffer2", "brasko.tournamentoffer2", "Popups.Offer.TournamentOffer2.Title", nullptr, 1},
    {"TournamentOffer3", "brasko.tournamentoffer3", "Popups.Offer.TournamentOffer3.Title", nullptr, 1},
};

// Null for a value outside the table; callers must test it before reading a field.
const KindRow* Row(OfferPopupKind kind) {
  const auto i = static_cast<std::int32_t>(kind);
  return OfferKinds::IsValid(i) ? &kRows[i] : nullptr;
}

std::string OneDecimal(float v) { return "x" + fmt::Format(v, "0.0"); }

}  // namespace

const char* OfferKinds::Name(OfferPopupKind kind) {
  const KindRow* r = Row(kind);
  return r ? r->name : "Unknown";
}

// For no-ads the product follows the player's current band, so the id can change until the price
// is locked. An invalid kind gives an empty string.
std::string OfferKinds::ProductIdFor(OfferPopupKind kind) {
  const KindRow* r = Row(kind);
  if (!r) return {};
  return r->product ? r->product : NoAdsPricing::ProductId();
}

bool OfferKinds::IsOwned(OfferPopupKind kind) {
  switch (kind) {
    case OfferPopupKind::StarterPack: return PlayerData::HasPrestigeBoost2();
    case OfferPopupKind::EpicPack: return PlayerData::HasPrestigeBoost3();
    case OfferPopupKind::LifetimeCr: return PlayerData::HasLifetimeCreditBoost();
    case OfferPopupKind::NoAds: return PlayerData::HasNoAds();
    case OfferPopupKind::DroneMiningOffer: return PlayerData::HasDroneMiningOffer();
    case OfferPopupKind::LargeDroneMiningOffer: return PlayerData::HasLargeDroneMiningOffer();
    case OfferPopupKind::SatelliteOffer: return PlayerData::HasSatelliteOffer();
    case OfferPopupKind::LargeSatelliteOffer: return PlayerData::HasLargeSatelliteOffer();
    // The second tier counts as owned from a climb of 2. The first and third tiers never do, so
    // ownership alone cannot hide them.
    case OfferPopupKind::TournamentOffer2: return PlayerData::TournamentOfferClimb() > 1;
    case OfferPopupKind::TournamentOffer:
    case OfferPopupKind::TournamentOffer3: return false;
  }
  return false;
}

std::string OfferKinds::TitleKey(OfferPopupKind kind) {
  const KindRow* r = Row(kind);
  return r ? r->title : "";
}

std::string OfferKinds::DescriptionKey(OfferPopupKind kind) {
  const KindRow* r = Row(kind);
  if (!r) return {};
  // Null and "" differ here: a null description falls back to the guarantee line, while the first
  // tournament offer's "" is returned as it is.
  return r->description ? r->description : TournamentGuaranteeKey();
}

float OfferKinds::MultiplierFor(OfferPopupKind kind) {
  const auto i = static_cast<std::int32_t>(kind);
  // Only the first four kinds, StarterPack to NoAds, read the table; everything else, invalid
  // values included, gets 1.
  return i >= 0 && i <= 3 ? kRows[i].multiplier : 1.0f;
}

// The large offer multiplies the small one. Configured values of 3 and 4 give 3 for the small
// offer and 12 for the large; with nothing configured they are 2 and 4.
std::int32_t OfferKinds::DroneMiningOreMult(bool large, const OfferFigures& f) {
  // Despite its name, this returns 1 for anything below 2, so zero or negative settings mean no
  // boost.
  auto at_least_two = [](std::int64_t v) { return v < 2 ? std::int64_t{1} : v; };
  const std::int64_t small = f.small_ore_multiplier ? at_least_two(*f.small_ore_multiplier) : 2;
  if (!large) return static_cast<std::int32_t>(small);
  // Without a configuration the large offer doubles the small one.
  const std::int64_t factor = f.large_ore_multiplier ? *f.large_ore_multiplier : 2;
  // Multiplied in 64 bits, where two 32-bit values cannot overflow, then capped to the 32-bit
  // range.
  const std::int64_t v = at_least_two(small * factor);
  return static_cast<std::int32_t>(std::min<std::int64_t>(v, 2147483647));
}

// Drone offers show a whole number such as "x4" and the rest one decimal, such as "x2.0" for the
// starter pack. A satellite figure that is not configured shows as "x1.0".
std::string OfferKinds::DescriptionArg(OfferPopupKind kind, const OfferFigures& f) {
  switch (kind) {
    case OfferPopupKind::DroneMiningOffer: return "x" + std::to_string(DroneMiningOreMult(false, f));
    case OfferPopupKind::LargeDroneMiningOffer: return "x" + std::to_string(DroneMiningOreMult(true, f));
    case OfferPopupKind::SatelliteOffer: return OneDecimal(f.satellite_observatory.value_or(1.0f));
    case OfferPopupKind::LargeSatelliteOffer: return OneDecimal(f.large_satellite_observatory.value_or(1.0f));
    default: return OneDecimal(MultiplierFor(kind));
  }
}

std::string OfferKinds::OfferId(OfferPopupKind kind) {
  // Indexed by kind value like kRows. These ids differ from Name: StarterPack is "prestige_pack_2"
  // here. A missing entry would be a null pointer, which std::string cannot be built from.
  static const char* const ids[kOfferKindCount] = {
      "prestige_pack_2",    "prestige_pack_3",          "lifetime_cr",     "no_ads",
      "tournament_offer",   "drone_mining_offer",       "large_drone_mining_offer",
      "satellite_offer",    "large_satellite_offer",    "tournament_offer_2", "tournament_offer_3"};
  const auto i = static_cast<std::int32_t>(kind);
  return IsValid(i) ? ids[i] : "unknown";
}

// A climb of 0 gives the first offer, 1 the second, and 2 or more the third, which then stays on
// offer.
OfferPopupKind OfferKinds::TournamentTierKind() {
  const std::int32_t climb = PlayerData::TournamentOfferClimb();
  if (climb <= 0) return OfferPopupKind::TournamentOffer;
  if (climb == 1) return OfferPopupKind::TournamentOffer2;
  return OfferPopupKind::TournamentOffer3;
}

// Differs from TournamentTierKind only before the first purchase, where this slot is empty.
std::optional<OfferPopupKind> OfferKinds::TournamentSlot2() {
  const std::int32_t climb = PlayerData::TournamentOfferClimb();
  if (climb <= 0) return std::nullopt;
  return climb < 2 ? OfferPopupKind::TournamentOffer2 : OfferPopupKind::TournamentOffer3;
}

bool OfferKinds::TournamentTierInStore(OfferPopupKind kind) {
  if (OfferHooks::ShowEverything && OfferHooks::ShowEverything()) return true;
  const auto slot = TournamentSlot2();
  return slot && *slot == kind;
}

std::string OfferKinds::TournamentGuaranteeKey() {
  // Without an installed hook the ordinary guarantee line is used.
  return OfferHooks::OwnsEveryUltimate && OfferHooks::OwnsEveryUltimate() ? "Popups.Offer.TournamentOffer.GuaranteeAny"
                                                                          : "Popups.Offer.TournamentOffer.Guarantee";
}

HookHandles OfferKinds::InstallItemReads() {
  HookHandles held;
  held += OfferHooks::OwnsEveryUltimate.Install(&items::ChestService::OwnsEveryUltimate);
  return held;
}

std::int32_t OfferKinds::TournamentChestCount(OfferPopupKind kind) {
  // The counts come from a default-built ProductAmounts, whose tournament array is indexed by tier
  // from 0.
  const ProductAmounts amounts;
  switch (kind) {
    case OfferPopupKind::TournamentOffer: return amounts.tournament[0].tournament;
    case OfferPopupKind::TournamentOffer2: return amounts.tournament[1].tournament;
    case OfferPopupKind::TournamentOffer3: return amounts.tournament[2].tournament;
    default: return 0;
  }
}

bool OfferOutcome::PurchaseCompleted(bool own_product, bool now_owned) {
  // Does not require a tap on this popup, so a purchase that completes by another route can still
  // close it, provided the kind is now owned.
  if (!own_product && !now_owned) return false;
  purchased_ = true;
  return true;
}

void OfferOutcome::PurchaseFailed(bool cancelled) {
  // Failures from purchases this popup did not start are ignored, and a late failure cannot undo a
  // completed purchase.
  if (!buy_tapped_ || purchased_) return;
  (cancelled ? cancelled_ : failed_) = true;
}

// The order of the tests sets the priority. A cancelled attempt followed by a failed one reports
// "purchase_failed", and a later success turns that into "purchased".
std::string OfferOutcome::Result() const {
  if (purchased_) return "purchased";
  if (failed_) return "purchase_failed";
  if (cancelled_) return "purchase_cancelled";
  return "dismissed";
}

std::int32_t OfferOutcome::SecondsOnScreen(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // Capped before the cast, because converting a double beyond the 32-bit range is undefined.
  return static_cast<std::int32_t>(std::min(fmt::RoundHalfEven(seconds), 2147483647.0));
}

}  // namespace orv::monetisation
