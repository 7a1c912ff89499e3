/*
 * Holds the fixed table of ad slots and looks entries up by code.
 */
#include "game/monetisation/ad_unit_catalog.h"

namespace orv::monetisation {

// The table is built on the first call and lives until the process ends, so slots can keep plain
// pointers to their definitions. Each row gives code, format, tier, Android id, iOS id, then the
// shortest and longest retry delay in seconds. A new row needs kCount raised with it: too many
// rows do not compile, and too few leave blank definitions at the end.
const std::array<AdSlotDef, AdUnitCatalog::kCount>& AdUnitCatalog::Slots() {
  using K = AdFormatKind;
  using T = AdSlotTier;
  // The house network's units; a phone build's operator account replaces them by remote override.
  static const std::array<AdSlotDef, kCount> slots = {{
      {"rv_opt_a", K::Rewarded, T::Optimised, "a1c3e5f7091b2d4f", "b1c3e5f7091b2d4f", 0, 0},
      {"rv_opt_b", K::Rewarded, T::Optimised, "a2c4e6f8092b3d5f", "b2c4e6f8092b3d5f", 0, 0},
      {"in_opt_a", K::Interstitial, T::Optimised, "a3c5e7f9093b4d6f", "b3c5e7f9093b4d6f", 0, 0},
      {"in_opt_b", K::Interstitial, T::Optimised, "a4c6e8fa094b5d7f", "b4c6e8fa094b5d7f", 0, 0},
      {"rv_postbid", K::Rewarded, T::PostBid, "a5c7e9fb095b6d8f", "b5c7e9fb095b6d8f", 0, 0},
      {"rv_high", K::Rewarded, T::Floor, "a6c8eafc096b7d9f", "b6c8eafc096b7d9f", 30, 120},
      {"rv_mid", K::Rewarded, T::Floor, "a7c9ebfd097b8daf", "b7c9ebfd097b8daf", 15, 90},
      {"rv_default", K::Rewarded, T::Base, "a8caecfe098b9dbf", "b8caecfe098b9dbf", 3, 3},
      {"in_postbid", K::Interstitial, T::PostBid, "a9cbedff099badcf", "b9cbedff099badcf", 0, 0},
      {"in_high", K::Interstitial, T::Floor, "aaccee00a9abbddf", "baccee00a9abbddf", 30, 120},
      {"in_default", K::Interstitial, T::Base, "abcdef01aaabcdef", "bbcdef01aaabcdef", 5, 60},
  }};
  return slots;
}

// The match is exact and case-sensitive, and an unknown code gives null, so callers must check.
const AdSlotDef* AdUnitCatalog::Find(const std::string& code) {
  for (const AdSlotDef& d : Slots())
    if (d.Code == code) return &d;
  return nullptr;
}

}  // namespace orv::monetisation
