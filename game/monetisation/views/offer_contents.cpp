/*
 * Turns the drone and satellite offers' numbers into the figures and text lines the offer popup
 * asks for. Both sources are read anew on every call, so a change in either shows the next time a
 * popup opens. A source that has no answer leaves the figures at their defaults and the contents
 * empty. OfferPopup reaches this code only through its two hooks, and only while the installed
 * handles are held.
 */
#include "game/monetisation/views/offer_contents.h"

#include <string>
#include <vector>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/views/offer_popup.h"
#include "game/satellites/satellite_system.h"

namespace orv::monetisation {

namespace {

namespace kit = ui::kit;

std::string Amount(int glyph, std::int64_t n, const char* prefix = "") {
  return kit::SpriteTag(glyph) + " " + prefix + fmt::Format(n, "N0");
}

// An uninstalled hook and a hook that answers with nothing look the same to the callers.
std::optional<DroneOfferNumbers> DroneNumbers() {
  return OfferHooks::DroneOffers ? OfferHooks::DroneOffers() : std::nullopt;
}

// The two sources are independent: if only the drones answer, the ore multipliers are set and the
// observatory ones keep the defaults of OfferFigures.
OfferFigures ConfiguredFigures() {
  OfferFigures f;
  if (const std::optional<DroneOfferNumbers> m = DroneNumbers()) {
    f.small_ore_multiplier = m->small_ore_multiplier;
    f.large_ore_multiplier = m->large_ore_multiplier;
  }
  if (const satellites::SatelliteConfig* s = satellites::SatelliteSystem::Config()) {
    f.satellite_observatory = s->Data().SatelliteOffer.ObservatoryMultiplier;
    f.large_satellite_observatory = s->Data().LargeSatelliteOffer.ObservatoryMultiplier;
  }
  return f;
}

// What the drone and satellite offers hold, one line each (an empty line hides).
std::vector<std::string> ConfiguredContents(OfferPopupKind kind) {
  // One flag covers both families; the branch below decides which one it applies to.
  const bool large = kind == OfferPopupKind::LargeDroneMiningOffer || kind == OfferPopupKind::LargeSatelliteOffer;
  std::vector<std::string> out;
  if (kind == OfferPopupKind::DroneMiningOffer || kind == OfferPopupKind::LargeDroneMiningOffer) {
    const std::optional<DroneOfferNumbers> m = DroneNumbers();
    // Without numbers there are no lines at all, rather than lines showing zeros.
    if (!m) return out;
    const OfferFigures f = ConfiguredFigures();
    out.push_back(Loc::Get("Popups.Offer.Omnium", fmt::Format(std::int64_t{large ? m->large_omnium : m->small_omnium}, "N0")));
    out.push_back(Loc::Get("Popups.Offer.OreMultiplier", "x" + std::to_string(OfferKinds::DroneMiningOreMult(large, f))));
    const std::int64_t gems = large ? m->large_gems : m->small_gems;
    // Fewer than one gem adds an empty string, so the list still has three entries and the popup
    // hides the last.
    out.push_back(gems >= 1 ? Amount(kIconGem, gems) : std::string());
  } else if (kind == OfferPopupKind::SatelliteOffer || kind == OfferPopupKind::LargeSatelliteOffer) {
    const satellites::SatelliteConfig* s = satellites::SatelliteSystem::Config();
    if (!s) return out;
    const auto& d = large ? s->Data().LargeSatelliteOffer : s->Data().SatelliteOffer;
    // The format drops needless decimals: 1.5 reads "x1.5" and 2 reads "x2".
    out.push_back(Loc::Get("Popups.Offer.ObservatoryMultiplier", "x" + fmt::Format(d.ObservatoryMultiplier, "0.##")));
    out.push_back(Amount(kIconSatelliteCurrency, d.Currency));
    // The small offer never shows gems.
    out.push_back(large && d.Gems >= 1 ? Amount(kIconGem, d.Gems) : std::string());
  }
  return out;
}

}  // namespace

void InstallOfferContents(HookHandles& held) {
  held += OfferPopup::Figures.Install(&ConfiguredFigures);
  held += OfferPopup::Contents.Install(&ConfiguredContents);
}

}  // namespace orv::monetisation
