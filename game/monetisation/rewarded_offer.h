#pragma once
// The flying rewarded-ad pickup's rules (plain logic; RewardedAdPickup flies it): its settings
// with their built-in values, how a reward is rolled, the per-channel daily count that resets at
// the server's UTC midnight, and the window of recent income that prices a credit reward.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "engine/platform/bignum.h"
#include "services/ads/rewarded_ads.h"
#include "wire/events/event_mode_id.h"

namespace orv::monetisation {

// A pickup's channel and its rewards' kinds. The numbers are kept for good: the main game's are
// here, every other channel's are its mode's, registered with OfferChannels.
enum class OfferChannel : std::int32_t { Main = 0 };
enum class OfferRewardKind : std::int32_t { Gems = 0, Credits = 1 };

// One mode's channel of the pickup: its own reward kinds, its daily count under its own keys, its
// gem range, the claim's titles and the gem glyph it shows.
struct OfferChannelEntry {
  OfferChannel channel;
  // The mode whose HUD the channel's copy plays in on the main run (a mode played on it).
  events::EventModeId mode;
  OfferRewardKind gems, credits;
  // Its daily count and date are saved under "<key_prefix>.dailycount" and "<key_prefix>.dailydate".
  std::string key_prefix;
  std::int32_t gem_min = 10, gem_max = 25;
  std::string gem_title_key{}, credit_title_key{};
  int gem_glyph = -1;  // the main game's gem when absent
  ads::RewardedType placement = ads::RewardedType::RewardedAdOffer;
  // Its credits are the main run's, paid only inside the event economy the mode runs on it; false:
  // the mode pays both rewards itself (RewardedAdOfferPopup::EventRewardGranted).
  bool credits_on_main_run = false;
};

// The registered channels, filled by the modes' registrations at start and read after.
class OfferChannels {
 public:
  // False (and nothing changes) for the main channel, a taken channel, or a kind already used.
  static bool Register(OfferChannelEntry entry);
  // Null for the main channel and for one nobody registered.
  static const OfferChannelEntry* Find(OfferChannel channel);
  static const OfferChannelEntry* OfKind(OfferRewardKind kind);
  static bool IsGems(OfferRewardKind kind);
};

struct OfferChannelRegistration {
  explicit OfferChannelRegistration(OfferChannelEntry entry) { OfferChannels::Register(std::move(entry)); }
};

// The placement a channel's ad plays under: its entry's; an unregistered channel's plays under
// the main one's.
class OfferChannelPlacements {
 public:
  static ads::RewardedType For(OfferChannel channel);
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

  // `r` is a uniform draw in [0, 1] (the engine's generator when absent). A mode's channel rolls
  // its own kinds; an event gem kind rolls in its channel's range.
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
