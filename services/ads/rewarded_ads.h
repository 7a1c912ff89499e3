#pragma once
// Rewarded video ads. A phone build installs the ad network's facility as the service; until
// then the stand-in reports an ad loaded and rewards each show at once, so every screen that
// offers an ad can be played through. A screen holds one RewardedAdFlow per offer: it starts at
// most one ad at a time and answers exactly once, rewarded or given up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"

namespace orv::ads {

// What a rewarded ad is for; each has its placement name. The older names stay as aliases. The
// numbers above the ones named here belong to the features and modes that register them with
// their names (RewardedPlacements), each number for good: it reaches the network and analytics.
enum class RewardedType : std::int32_t {
  None = 0,
  OfflineEarning = 2,
  RewardedChest = 6,
  MiningPickaxe = 8,
  MiningDrill = 9,
  MiningGoldenPickaxe = 10,
  CreditBoost = 13,
  Prestige2x = 14,
  RewardedAdOffer = 15,
  AttackReroll = 16,
  AdRoasCreditBoost = 17,
  WeaponReroll = AttackReroll,
  PrestigeBoost = Prestige2x,
  Other = None,
};
// The placement name given to the network and to analytics ("unknown" for unrequested values).
const char* RewardedTypeName(RewardedType type);

// The placements a feature or mode brings, by number and name.
class RewardedPlacements {
 public:
  // False (and nothing changes) when the number is one named above, already registered, or the
  // name is empty: a number keeps the one name it is sent under.
  static bool Register(RewardedType type, std::string name);
  // The registered name; null when the number is not registered.
  static const char* Find(RewardedType type);
};

// Registers one placement at start, from the registering folder's registration file.
struct RewardedPlacementRegistration {
  RewardedPlacementRegistration(std::int32_t number, const char* name) {
    RewardedPlacements::Register(static_cast<RewardedType>(number), name ? name : "");
  }
};

class RewardedAdService {
 public:
  virtual ~RewardedAdService() = default;
  virtual bool IsRewardedVideoLoaded() const = 0;
  // Shows the loaded ad; `done` gets true when the player earned the reward. False when no ad
  // could be shown (then `done` is never called).
  virtual bool ShowRewarded(RewardedType type, std::function<void(bool rewarded)> done) = 0;
};

// Loaded from the start; every show rewards at once unless told otherwise.
class StandInRewardedAds final : public RewardedAdService {
 public:
  bool loaded = true;
  bool reward = true;
  // Holds the answer until Finish, as a real ad's playing time would.
  bool hold = false;
  int shows = 0;

  bool IsRewardedVideoLoaded() const override { return loaded; }
  bool ShowRewarded(RewardedType type, std::function<void(bool)> done) override;
  // Ends a held ad; false when none is playing.
  bool Finish();
  // Makes an ad available and tells the listeners.
  void SetLoaded(bool on);

 private:
  std::function<void(bool)> playing_;
};

class RewardedAds {
 public:
  // Raised when the service reports a newly loaded ad.
  static inline Signal<> OnRewardedAdLoaded;
  // Raised once per ad the player earned, whichever screen started it (goals count ads watched).
  static inline Signal<RewardedType> Rewarded;
  // The installed service; the stand-in when none was installed.
  static RewardedAdService& Service();
  static void Install(std::unique_ptr<RewardedAdService> service);
  // Uses a service the caller owns until it calls Release with it (then the stand-in returns).
  static void Use(RewardedAdService* borrowed);
  static void Release(RewardedAdService* borrowed);
  static StandInRewardedAds* StandIn();  // null when a real service is installed
  static bool IsRewardedVideoLoaded() { return Service().IsRewardedVideoLoaded(); }
};

// One screen's ad attempt. Dispose cuts the answer off (the screen went away).
class RewardedAdFlow {
 public:
  explicit RewardedAdFlow(RewardedType type) : type_(type) {}
  ~RewardedAdFlow() { Dispose(); }
  RewardedAdFlow(const RewardedAdFlow&) = delete;
  RewardedAdFlow& operator=(const RewardedAdFlow&) = delete;

  // Starts an ad when none is pending and one is loaded; exactly one of the two callbacks runs,
  // unless the flow is disposed first.
  bool TryStart(std::function<void()> on_reward, std::function<void()> on_give_up);
  bool Pending() const { return state_ && state_->pending; }
  void Dispose();

 private:
  struct State {
    bool pending = false;
    bool disposed = false;
  };
  RewardedType type_;
  std::shared_ptr<State> state_;
};

}  // namespace orv::ads
