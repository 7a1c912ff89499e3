#pragma once
// The eleven ad slots: one mediation unit each, with a format, the strategy that drives it (its
// tier) and a retry back-off. The order is the order slots are ticked, listed and break revenue
// ties in.
#include <array>
#include <string>

#include "services/ads/ad_network.h"

namespace orv::monetisation {

using AdFormatKind = ads::AdFormat;

enum class AdSlotTier {
  Base = 0,       // the primary slot of its format
  Floor = 1,      // an extra unit of the format, loaded with multi-unit loading on
  PostBid = 2,    // loaded only by a post-bid cascade; never retries on its own
  Optimised = 3,  // driven by the floor-optimisation service's tracks
};

struct AdSlotDef {
  std::string Code;
  AdFormatKind Kind;
  AdSlotTier Tier;
  std::string AndroidUnitId, IosUnitId;
  float RetryMinSeconds, RetryMaxSeconds;

  // This build targets the Android unit ids.
  const std::string& BuildUnitId() const { return AndroidUnitId; }
};

class AdUnitCatalog {
 public:
  static constexpr std::size_t kCount = 11;
  static const std::array<AdSlotDef, kCount>& Slots();
  static const AdSlotDef* Find(const std::string& code);
};

}  // namespace orv::monetisation
