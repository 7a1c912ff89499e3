#include "services/ads/rewarded_ads.h"

#include <map>
#include <utility>

namespace orv::ads {

namespace {
std::unique_ptr<RewardedAdService>& Slot() {
  static std::unique_ptr<RewardedAdService> service = std::make_unique<StandInRewardedAds>();
  return service;
}
RewardedAdService*& Borrowed() {
  static RewardedAdService* borrowed = nullptr;
  return borrowed;
}
// Filled by registrations at start, before main; read after.
std::map<std::int32_t, std::string>& Registered() {
  static std::map<std::int32_t, std::string> placements;
  return placements;
}
const char* OwnName(RewardedType type) {
  switch (type) {
    case RewardedType::OfflineEarning: return "offline_earning";
    case RewardedType::RewardedChest: return "rewarded_chest";
    case RewardedType::MiningPickaxe:
    case RewardedType::MiningDrill:
    case RewardedType::MiningGoldenPickaxe: return "drone_mining";
    case RewardedType::CreditBoost: return "speed_boost_ad";
    case RewardedType::Prestige2x: return "prestige_ad";
    case RewardedType::RewardedAdOffer: return "rewarded_offer";
    case RewardedType::AttackReroll: return "attack_reroll";
    case RewardedType::AdRoasCreditBoost: return "cr_boost_ad";
    case RewardedType::None: return "unknown";
    default: return nullptr;
  }
}
}  // namespace

const char* RewardedTypeName(RewardedType type) {
  if (const char* own = OwnName(type)) return own;
  if (const char* registered = RewardedPlacements::Find(type)) return registered;
  return "unknown";
}

// The first name wins: emplace leaves an existing entry alone, so a second call for number 20
// returns false. Numbers that OwnName answers for, 0 included, are refused.
bool RewardedPlacements::Register(RewardedType type, std::string name) {
  if (name.empty() || OwnName(type)) return false;
  return Registered().emplace(static_cast<std::int32_t>(type), std::move(name)).second;
}

// The pointer stays valid because map nodes do not move and entries are never erased or renamed.
const char* RewardedPlacements::Find(RewardedType type) {
  const auto& placements = Registered();
  const auto it = placements.find(static_cast<std::int32_t>(type));
  return it == placements.end() ? nullptr : it->second.c_str();
}

bool StandInRewardedAds::ShowRewarded(RewardedType, std::function<void(bool)> done) {
  if (!loaded || playing_) return false;
  ++shows;
  if (hold) {
    playing_ = std::move(done);
    return true;
  }
  if (done) done(reward);
  return true;
}

bool StandInRewardedAds::Finish() {
  if (!playing_) return false;
  // Emptied before the call, so the callback may start another held show. `reward` is read now,
  // not when the show began.
  auto done = std::exchange(playing_, {});
  done(reward);
  return true;
}

void StandInRewardedAds::SetLoaded(bool on) {
  const bool was = loaded;
  loaded = on;
  // Emitted only on the change from false to true, after `loaded` is set, so a listener that asks
  // at once sees the ad.
  if (on && !was) RewardedAds::OnRewardedAdLoaded.Emit();
}

RewardedAdService& RewardedAds::Service() { return Borrowed() ? *Borrowed() : *Slot(); }

void RewardedAds::Install(std::unique_ptr<RewardedAdService> service) {
  Borrowed() = nullptr;
  Slot() = service ? std::move(service) : std::make_unique<StandInRewardedAds>();
}

void RewardedAds::Use(RewardedAdService* borrowed) { Borrowed() = borrowed; }

// Releasing a service that is no longer the borrowed one changes nothing, so a late release cannot
// unseat its successor.
void RewardedAds::Release(RewardedAdService* borrowed) {
  if (Borrowed() == borrowed) Borrowed() = nullptr;
}

StandInRewardedAds* RewardedAds::StandIn() {
  return Borrowed() ? nullptr : dynamic_cast<StandInRewardedAds*>(Slot().get());
}

bool RewardedAdFlow::TryStart(std::function<void()> on_reward, std::function<void()> on_give_up) {
  if (Pending()) return false;
  if (!RewardedAds::IsRewardedVideoLoaded()) return false;
  auto state = std::make_shared<State>();
  state->pending = true;
  state_ = state;
  // Weak, so a callback the service keeps does not hold the state alive after the flow is gone.
  std::weak_ptr<State> weak = state;
  const RewardedType type = type_;
  const bool started = RewardedAds::Service().ShowRewarded(
      type_, [weak, type, on_reward = std::move(on_reward), on_give_up = std::move(on_give_up)](bool rewarded) {
        auto s = weak.lock();
        if (!s || s->disposed || !s->pending) return;
        // Cleared before the callbacks run, so they may call TryStart again and a second answer is
        // ignored.
        s->pending = false;
        if (rewarded) {
          RewardedAds::Rewarded.Emit(type);
          if (on_reward) on_reward();
        } else if (on_give_up) {
          on_give_up();
        }
      });
  if (!started) {
    state_.reset();
    return false;
  }
  return true;
}

void RewardedAdFlow::Dispose() {
  if (!state_) return;
  state_->disposed = true;
  state_->pending = false;
  state_.reset();
}

}  // namespace orv::ads
