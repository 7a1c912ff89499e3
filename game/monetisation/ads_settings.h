#pragma once
// Every remote-tuned value of the ads layer, with its built-in default: the rewarded/interstitial
// swap, optional slots, post-bid steps, disabled slots and unit-id overrides, interstitial pacing,
// the ad-ROAS switch and the floor-optimisation test. Reconfigured as a whole on each remote
// apply (an absent value is its default again), and the unit-id overrides and test settings of
// the previous run are in force until then.
#include <cstdint>
#include <optional>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "engine/core/signal.h"

namespace orv::monetisation {

// The ads keys of the remote configuration, each absent when the server sent nothing valid.
struct AdsRemoteConfig {
  std::optional<bool> SwapEnabled, SwapInterFallback;
  std::optional<double> SwapInterMargin;
  std::optional<bool> MultiUnitEnabled, PostBidEnabled;
  std::optional<std::string> PostBidUplifts, DisabledSlots, UnitIds;
  std::optional<bool> InterEnabled;
  std::optional<std::string> InterSegments;
  std::optional<std::int32_t> InterMinInstallDay;
  std::optional<double> InterSessionStartDelaySeconds, InterCooldownSeconds, InterBreakCooldownSeconds,
      InterIdleTriggerSeconds;
  std::optional<std::int32_t> InterMaxPerSession;
  std::optional<bool> InterExcludePayers;
  std::optional<double> AdBreakSeconds;
  std::optional<bool> AdRoasNewAdsEnabled, TestEnabled;
  std::optional<std::int32_t> TestOptimisedPct;
};

enum class AdTestArm { None = 0, Control = 1, Optimised = 2 };

class AdsSettings {
 public:
  static constexpr const char* kUnitIdsKey = "ads_unit_ids";
  static constexpr const char* kTestConfigKey = "ad_test_config";
  static constexpr const char* kDefaultUplifts = "0.3,0.2,0.1,0.05";

  static inline bool SwapEnabled = false;
  static inline bool SwapInterFallback = true;
  static inline double SwapInterMargin = 0;
  static inline bool MultiUnitEnabled = false;
  static inline bool PostBidEnabled = false;
  static inline bool InterEnabled = false;
  static inline std::int32_t InterMinInstallDay = 2;
  static inline float InterSessionStartDelaySeconds = 60;
  static inline float InterCooldownSeconds = 120;
  static inline float InterBreakCooldownSeconds = 60;
  static inline float InterIdleTriggerSeconds = 120;
  static inline std::int32_t InterMaxPerSession = 0;
  static inline bool InterExcludePayers = true;
  static inline float AdBreakSeconds = 2;
  static inline bool AdRoasNewAdsEnabled = false;
  static inline bool TestEnabled = false;
  static inline std::int32_t TestOptimisedPct = 50;
  static inline Signal<> Changed;

  static void LoadPersisted();
  static void Configure(const AdsRemoteConfig& config);
  static const std::vector<double>& PostBidUplifts() { return post_bid_uplifts_; }
  static bool IsSlotDisabled(const std::string& code) { return disabled_slots_.count(code) > 0; }
  static std::optional<std::string> UnitIdOverride(const std::string& code);
  static std::size_t UnitIdOverrideCount() { return unit_ids_.size(); }
  static bool IsInterSegment(const std::optional<std::string>& segment);
  static AdTestArm TestArm();
  static std::string Describe();
  // Back to the built-in defaults of a fresh process (tests).
  static void ResetToDefaults();

  static std::optional<std::vector<double>> ParseUplifts(const std::string& text);
  static std::set<std::string> ParseSet(const std::optional<std::string>& text);
  static std::map<std::string, std::string> ParseUnitIds(const std::optional<std::string>& text);
  static std::string FormatTestConfig(bool enabled, std::int32_t percent);
  static void ApplyTestConfig(const std::string& text);

 private:
  static inline std::vector<double> post_bid_uplifts_ = {0.3, 0.2, 0.1, 0.05};
  static inline std::set<std::string> inter_segments_ = {"adroas"};
  static inline std::set<std::string> disabled_slots_;
  static inline std::map<std::string, std::string> unit_ids_;
};

// The install's stable bucket 0..99 and the arm it gives under the test settings.
class AdTestGroup {
 public:
  static constexpr const char* kBucketKey = "ad_test_bucket";
  static int Bucket();
  static AdTestArm Resolve(bool enabled, std::int32_t percent);
  static const char* Name(AdTestArm arm);
  static constexpr bool HasOptimiserAppId = true;
  // Forgets the process's cached bucket (tests).
  static void ResetCache() { bucket_ = -1; }

 private:
  static inline int bucket_ = -1;
};

}  // namespace orv::monetisation
