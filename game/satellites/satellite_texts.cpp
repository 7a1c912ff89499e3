/*
 * Turns satellite figures into display strings and text keys with their arguments, without looking
 * any key up. Stats takes the damage and credit percentages from SatelliteSystem and passes them
 * through Plus, which uses Percent2, so its rows share one number style. Interval, OfferMultiplier
 * and NextOffer work from their arguments alone.
 */
#include "game/satellites/satellite_texts.h"

#include <cmath>

#include "engine/platform/format.h"
#include "game/satellites/satellite_system.h"
#include "game/state/notation.h"

namespace orv::satellites {

std::string SatelliteTexts::Percent(double v) { return fmt::Format(v, "0.#"); }
std::string SatelliteTexts::Percent2(double v) { return fmt::Format(v, "0.##"); }

KeyText SatelliteTexts::Interval(double seconds) {
  // The test uses the unrounded value: 59.5 is rounded up to 60 and still gets the seconds key,
  // while 60 itself becomes 1 minute.
  if (seconds < 60)
    return {"Popups.Observatory.IntervalSeconds", {fmt::ToInvariant(static_cast<std::int64_t>(std::ceil(seconds)))}};
  return {"Popups.Observatory.IntervalMinutes", {fmt::Format(seconds / 60, "0.#")}};
}

KeyText SatelliteTexts::OfferMultiplier(double value) {
  if (std::fabs(value - 1) < 0.0001) return {"Common.Disabled", {}};
  return {"", {GameUtilities::FormatMultiplier(value)}};
}

namespace {
// "+12.5%" (appended piece by piece: GCC 12 misreads a chain of + on strings as overlapping copies).
std::string Plus(double percent) {
  std::string out = "+";
  out += SatelliteTexts::Percent2(percent);
  out += '%';
  return out;
}
}  // namespace

std::vector<KeyText> SatelliteTexts::Stats(const SatelliteDefinition& s) {
  std::vector<KeyText> lines = {{"Popups.Satellite.StatDamage", {Plus(SatelliteSystem::GetDamagePercent(&s))}},
                                {"Popups.Satellite.StatCreditMult", {Plus(SatelliteSystem::GetCreditMultPercent(&s))}}};
  const std::string flavour = Plus(s.FlavourValuePercent);
  // A flavour other than these two adds no row, so the list holds two or three entries.
  if (s.Flavour == SatelliteFlavour::ShipDamage) lines.push_back({"Popups.Satellite.StatShipDamage", {flavour}});
  if (s.Flavour == SatelliteFlavour::ObservatoryIncome) lines.push_back({"Popups.Satellite.StatObservatory", {flavour}});
  return lines;
}

// The small one is checked first, so a player who owns only the large one is still offered the
// small one.
std::optional<OfferPopupKind> SatelliteTexts::NextOffer(bool owns_small, bool owns_large) {
  if (!owns_small) return OfferPopupKind::SatelliteOffer;
  if (!owns_large) return OfferPopupKind::LargeSatelliteOffer;
  return std::nullopt;
}

}  // namespace orv::satellites
