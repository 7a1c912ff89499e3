#pragma once
// The paid offers as tables (plain logic, the offer popup and the buttons draw them): each kind's
// product, ownership, title and description, the figures its texts show, the tournament tier the
// player has climbed to, and the outcome one popup reports when it closes.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/state/records.h"

namespace orv::monetisation {

inline constexpr int kOfferKindCount = 11;

// The configured numbers the drone and satellite offers show; absent without their configuration.
struct OfferFigures {
  std::optional<std::int32_t> small_ore_multiplier, large_ore_multiplier;
  std::optional<float> satellite_observatory, large_satellite_observatory;
};

// What the drone-mining offers hold, as the drones' configuration has it.
struct DroneOfferNumbers {
  std::int32_t small_ore_multiplier = 0, large_ore_multiplier = 0;
  std::int32_t small_omnium = 0, large_omnium = 0;
  std::int32_t small_gems = 0, large_gems = 0;
};

// What the offers read of systems built above this library; unset reads as "no" or "none".
struct OfferHooks {
  static inline Hook<bool()> TournamentOfferActive{"OfferHooks::TournamentOfferActive"};
  static inline Hook<bool()> OwnsEveryUltimate{"OfferHooks::OwnsEveryUltimate"};
  static inline Hook<bool()> DronesPageOpened{"OfferHooks::DronesPageOpened"};
  static inline Hook<bool()> SatellitesTabOpened{"OfferHooks::SatellitesTabOpened"};
  static inline Hook<std::int32_t()> LifetimePurchaseCount{"OfferHooks::LifetimePurchaseCount"};
  // The review mode that shows every offer tier.
  static inline Hook<bool()> ShowEverything{"OfferHooks::ShowEverything"};
  // The drones' offer numbers; none while their configuration is not loaded.
  static inline Hook<std::optional<DroneOfferNumbers>()> DroneOffers{"OfferHooks::DroneOffers"};
  // Puts the remote configuration's reward values into the rewarded offer's settings, once.
  static inline Hook<void()> ApplyRemoteOfferValues{"OfferHooks::ApplyRemoteOfferValues"};
};

class OfferKinds {
 public:
  // Raised when a popup was presented (after its Init), with its kind and trigger.
  static inline Signal<OfferPopupKind, std::string> Presented;
  // Set by the remote configuration ("show_new_noads_popup").
  static inline bool ShowNewNoAdsPopup = false;

  static bool IsValid(std::int32_t kind) { return kind >= 0 && kind < kOfferKindCount; }
  static std::string ProductIdFor(OfferPopupKind kind);
  static bool IsOwned(OfferPopupKind kind);
  static std::string TitleKey(OfferPopupKind kind);
  // Empty for the first tournament offer, which has no description.
  static std::string DescriptionKey(OfferPopupKind kind);
  static std::string DescriptionArg(OfferPopupKind kind, const OfferFigures& figures = {});
  static float MultiplierFor(OfferPopupKind kind);
  static std::string OfferId(OfferPopupKind kind);
  static const char* Name(OfferPopupKind kind);
  static bool UsesAlternateLayout(OfferPopupKind kind) { return kind == OfferPopupKind::NoAds && ShowNewNoAdsPopup; }

  // The ore multiplier a drone offer gives: a configured value below 2 counts as 1.
  static std::int32_t DroneMiningOreMult(bool large, const OfferFigures& figures);
  // The tournament offer of the player's climb: the first before any was bought, then the next.
  static OfferPopupKind TournamentTierKind();
  static std::string TournamentGuaranteeKey();
  // Installs the reads of the chests' Ultimates the guarantee line asks (held by the offers'
  // entry for the scene's life).
  [[nodiscard]] static HookHandles InstallItemReads();
  // The second tier slot: open once the first tournament offer was bought; the second offer
  // until it is bought, the third from then on.
  static std::optional<OfferPopupKind> TournamentSlot2();
  // Whether a tier kind is sold now (every tier in the show-everything mode).
  static bool TournamentTierInStore(OfferPopupKind kind);
  // Tournament chests of a tier's product (0 for a kind that is no tournament tier).
  static std::int32_t TournamentChestCount(OfferPopupKind kind);
};

// One popup's showing, from its presentation to the outcome it reports.
class OfferOutcome {
 public:
  void BuyTapped() { buy_tapped_ = true; }
  // A completed purchase: true when it closes the popup (its own product, or the kind became owned).
  bool PurchaseCompleted(bool own_product, bool now_owned);
  // A failure counts only after a tap on this popup and while nothing was bought.
  void PurchaseFailed(bool cancelled);
  bool buy_tapped() const { return buy_tapped_; }
  bool purchased() const { return purchased_; }
  // "purchased", "purchase_failed", "purchase_cancelled" or "dismissed", the first that holds.
  std::string Result() const;
  // Whole seconds on screen, rounded half to even (2.5 -> 2, 3.5 -> 4).
  static std::int32_t SecondsOnScreen(double seconds);

 private:
  bool buy_tapped_ = false, purchased_ = false, failed_ = false, cancelled_ = false;
};

}  // namespace orv::monetisation
