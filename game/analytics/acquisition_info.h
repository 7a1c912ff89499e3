#pragma once
// Where an install came from, as the attribution service reports it, and the acquisition segment
// the interstitial director, the ad-ROAS mode and analytics read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv {

struct AcquisitionInfo {
  std::string Network, Campaign, Adgroup, Creative, TrackerToken, CostType;
  bool HasCostAmount = false;
  double CostAmount = 0;
  std::string CostCurrency;

  static constexpr const char* SegmentAdRoas = "adroas";
  static constexpr const char* SegmentPaid = "paid";
  static constexpr const char* SegmentOrganic = "organic";
  static constexpr const char* SegmentUnattributed = "unattributed";
  static constexpr const char* SegmentUntrusted = "untrusted";
  static const std::vector<std::string>& AdRoasTokens();

  bool IsResolved() const { return !Network.empty() || !Campaign.empty(); }
  std::string Segment() const;
  std::string Fingerprint() const;
  // Whether a piece of `text` between runs of characters that are neither letters nor digits
  // equals one of `tokens`, ignoring case.
  static bool HasToken(std::string_view text, const std::vector<std::string>& tokens);
};
ORV_RECORD(AcquisitionInfo, Network, Campaign, Adgroup, Creative, TrackerToken, CostType, HasCostAmount, CostAmount,
           CostCurrency)

}  // namespace orv
