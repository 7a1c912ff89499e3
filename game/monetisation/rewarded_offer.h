#pragma once
// The flying rewarded-ad pickup's rules (plain logic; RewardedAdPickup flies it): its settings
// with their built-in values, how a reward is rolled, the per-channel daily count that resets at
// the server's UTC midnight, and the window of recent income that prices a credit reward.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/platform/bignum.h"
#include "services/ads/rewarded_ads.h"

namespace orv::monetisation {

enum class OfferChannel : std::int32_t { Main = 0, Solar = 1, Asteroid = 2 };
enum class OfferRewardKind : std::int32_t {
  Gems = 0, Credits = 1, SolarGems = 2, SolarCredits = 3, AsteroidGems = 4, AsteroidCredits = 5
};

// The placement a channel's ad plays under, registered by the channel's owner; an unregistered
// channel's plays under the main one's.
class OfferChannelPlacements {
 public:
  // False (and nothing changes) for the main channel or one already registered.
  static bool Register(OfferChannel channel, ads::RewardedType placement);
  static ads::RewardedType For(OfferChannel channel);
};

struct OfferChannelPlacementRegistration {
  OfferChannelPlacementRegistration(OfferChannel channel, ads::RewardedType placement) {
    OfferChannelPlacements::Register(channel, placement);
  }
};

struct OfferReward {
  OfferRewardKind Kind = OfferRewardKind::Credits;
  std::int64_t Gems = 0;
  BigDouble Credits{0};
  OfferChannel Channel() const;
};

struct RewardedAdOfferConfig {
  bool Enabled = true;
  float InitialDelay = 90, Cooldown = 60, SpawnChancePerBreak = 1;
  std::int32_t DailyLimit = 50;
  // The flight on screen: seconds, layout units and degrees.
  float SpawnScaleInDuration = 0.35f, IdleDuration = 1.5f, FollowDuration = 8, FollowDistance = 150;
  float FollowTurnSmoothTime = 0.6f, FollowSmoothTime = 0.45f, FollowMaxSpeed = 1600;
  float BobAmplitude = 16, BobPeriod = 0.8f, ExitDuration = 2, FollowScale = 1.7f, FollowScaleDuration = 0.4f;
  float RotationSway = 7, RotationSwayPeriod = 1.6f;
  bool SelfRotation = false;
  float SelfRotationSpeed = 130, SelfRotationSpeedVariation = 90, SelfRotationVariationPeriod = 2.6f;
  float GemWeight = 30, CreditWeight = 70;
  std::int32_t GemRewardMin = 5, GemRewardMax = 12;
  float CreditRewardWindowSeconds = 30, CreditRewardMultiplier = 14;
  double CreditRewardMinFlat = 0;
  std::int32_t SolarGemRewardMin = 10, SolarGemRewardMax = 25;
  std::int32_t AsteroidGemRewardMin = 10, AsteroidGemRewardMax = 25;

  // `r` is a uniform draw in [0, 1] (the engine's generator when absent).
  OfferRewardKind RollKind(OfferChannel channel, double r) const;
  std::int64_t RollGems(OfferRewardKind kind) const;
  BigDouble ComputeCreditReward(const BigDouble& recent_income) const;
  // A uniform whole number between the bounds, both included, in either order.
  static std::int64_t RollBetween(std::int32_t a, std::int32_t b);
};

// The settings the pickups start from: the built-in ones until the remote configuration or a
// scenario replaces them.
inline RewardedAdOfferConfig& ActiveRewardedAdOfferConfig() {
  static RewardedAdOfferConfig config;
  return config;
}

class RewardedOfferState {
 public:
  static std::string CountKeyOf(OfferChannel channel);
  static std::string DateKeyOf(OfferChannel channel);
  static std::int32_t GetDailyCount(OfferChannel channel);
  static void IncrementDailyCount(OfferChannel channel);
  // Claims left today: unlimited (a large number) when `limit` is below 1.
  static std::int32_t Remaining(OfferChannel channel, std::int32_t limit);
  static std::int64_t SecondsUntilDailyReset();
};

// Income of the last seconds, kept first in first out and pruned on every record and sum. A
// payout that must not count as income (the pickup's own, offline earnings) runs inside
// PayUncounted: only what is awarded during that call is left out, so a payout that never
// happens cannot swallow the next real income.
class IncomeWindow {
 public:
  float RetentionSeconds = 60;
  void Record(double now, const BigDouble& amount);
  BigDouble SumLast(double now, float seconds);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }
  template <typename F>
  static void PayUncounted(F&& pay) {
    struct Scope {
      bool before = paying_uncounted_;
      Scope() { paying_uncounted_ = true; }
      ~Scope() { paying_uncounted_ = before; }
    } scope;
    pay();
  }

 private:
  void Prune(double cutoff);
  struct Entry {
    double time;
    BigDouble amount;
  };
  std::deque<Entry> entries_;
  static inline bool paying_uncounted_ = false;
};

}  // namespace orv::monetisation
