#pragma once
// What the satellite screens write, as plain values: percentages, the observatory's rows, the
// satellite's stat lines and which offer comes next. Keys are returned with their arguments, so
// the views only look them up; tested headless.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/satellites/satellite_config.h"
#include "game/state/records.h"

namespace orv::satellites {

struct KeyText {
  std::string key;
  std::vector<std::string> args;
  friend bool operator==(const KeyText&, const KeyText&) = default;
};

struct SatelliteTexts {
  // "0.#" and "0.##" in the invariant culture.
  static std::string Percent(double v);
  static std::string Percent2(double v);
  // The observatory's interval: seconds (rounded up) below a minute, else minutes "0.#".
  static KeyText Interval(double seconds);
  // An offer multiplier row: "Common.Disabled" within 0.0001 of 1, else "x1.50".
  static KeyText OfferMultiplier(double value);
  // The info popup's stat lines (damage, credit multiplier, the flavour's own line).
  static std::vector<KeyText> Stats(const SatelliteDefinition& s);
  // The next satellite offer the player does not own: 7, then 8, then none.
  static std::optional<OfferPopupKind> NextOffer(bool owns_small, bool owns_large);
};

}  // namespace orv::satellites
