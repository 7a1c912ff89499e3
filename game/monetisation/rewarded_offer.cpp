/*
 * Decides what an offer pays, on which channel, and how many remain today. Modes add channels
 * through Register; the lookups by channel or by reward kind then supply placements, kinds, gem
 * ranges and saved-key prefixes, falling back to the main channel's values when no entry exists.
 * RewardedOfferState keeps each channel's daily count in the preferences. IncomeWindow holds
 * recent earnings in time order, and its sum feeds ComputeCreditReward.
 */
#include "game/monetisation/rewarded_offer.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "game/core/server_clock.h"
#include "wire/save/saved_keys.h"
#include "game/monetisation/monetisation_saved_keys.h"

namespace orv::monetisation {

namespace {
// Filled by the modes' registrations at start, before main; read after.
std::map<std::int32_t, OfferChannelEntry>& Channels() {
  // Built on first use, so a registration that runs during static initialisation finds the map
  // ready whatever the order of the source files.
  static std::map<std::int32_t, OfferChannelEntry> channels;
  return channels;
}

bool KindTaken(OfferRewardKind kind) {
  if (kind == OfferRewardKind::Gems || kind == OfferRewardKind::Credits) return true;
  return OfferChannels::OfKind(kind) != nullptr;
}
}  // namespace

// Each reward kind must belong to one channel, because OfKind and OfferReward::Channel work back
// from the kind alone. Main is refused since it is the fallback, and an empty prefix since the
// saved keys are built from it.
bool OfferChannels::Register(OfferChannelEntry entry) {
  if (entry.channel == OfferChannel::Main || Find(entry.channel) || entry.gems == entry.credits ||
      KindTaken(entry.gems) || KindTaken(entry.credits) || entry.key_prefix.empty())
    return false;
  const auto key = static_cast<std::int32_t>(entry.channel);
  return Channels().emplace(key, std::move(entry)).second;
}

// Null for Main and for unregistered channels. A returned pointer survives later registrations, as
// map insertions do not move existing entries.
const OfferChannelEntry* OfferChannels::Find(OfferChannel channel) {
  const auto& channels = Channels();
  const auto it = channels.find(static_cast<std::int32_t>(channel));
  return it == channels.end() ? nullptr : &it->second;
}

const OfferChannelEntry* OfferChannels::OfKind(OfferRewardKind kind) {
  for (const auto& [key, entry] : Channels())
    if (entry.gems == kind || entry.credits == kind) return &entry;
  return nullptr;
}

bool OfferChannels::IsGems(OfferRewardKind kind) {
  if (kind == OfferRewardKind::Gems) return true;
  const OfferChannelEntry* e = OfKind(kind);
  return e && e->gems == kind;
}

ads::RewardedType OfferChannelPlacements::For(OfferChannel channel) {
  const OfferChannelEntry* e = OfferChannels::Find(channel);
  return e ? e->placement : ads::RewardedType::RewardedAdOffer;
}

OfferChannel OfferReward::Channel() const {
  const OfferChannelEntry* e = OfferChannels::OfKind(Kind);
  return e ? e->channel : OfferChannel::Main;
}

OfferRewardKind RewardedAdOfferConfig::RollKind(OfferChannel channel, double r) const {
  const double total = std::max(0.0f, GemWeight) + std::max(0.0f, CreditWeight);
  const OfferChannelEntry* e = OfferChannels::Find(channel);
  const OfferRewardKind credit = e ? e->credits : OfferRewardKind::Credits;
  if (total <= 0) return credit;
  const OfferRewardKind gem = e ? e->gems : OfferRewardKind::Gems;
  // With weights of 1 for gems and 3 for credits, r = 0.2 gives 0.8, below 1, so gems; r = 0.25
  // gives 1 and so credits. A gem weight of zero or less never yields gems.
  return total * r < GemWeight ? gem : credit;
}

// Both ends are included and may come in either order: 5 and 3 become Range(3, 6), which yields 3,
// 4 or 5.
std::int64_t RewardedAdOfferConfig::RollBetween(std::int32_t a, std::int32_t b) {
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi == std::numeric_limits<std::int32_t>::max()) return hi;  // no room for the exclusive bound
  return EngineRandom::Range(lo, hi + 1);
}

std::int64_t RewardedAdOfferConfig::RollGems(OfferRewardKind kind) const {
  if (kind == OfferRewardKind::Gems) return RollBetween(GemRewardMin, GemRewardMax);
  const OfferChannelEntry* e = OfferChannels::OfKind(kind);
  // A credit kind or an unregistered kind rolls 0 gems.
  return e && e->gems == kind ? RollBetween(e->gem_min, e->gem_max) : 0;
}

// The flat minimum applies last: income 1000 at multiplier 0.5 pays 500, while no income with a
// minimum of 200 pays 200.
BigDouble RewardedAdOfferConfig::ComputeCreditReward(const BigDouble& recent_income) const {
  BigDouble v = recent_income * BigDouble(static_cast<double>(CreditRewardMultiplier));
  if (v < BigDouble(0)) v = BigDouble(0);
  if (v < BigDouble(CreditRewardMinFlat)) v = BigDouble(CreditRewardMinFlat);
  return v;
}

// ---- daily count

std::string RewardedOfferState::CountKeyOf(OfferChannel channel) {
  const OfferChannelEntry* e = OfferChannels::Find(channel);
  return e ? e->key_prefix + ".dailycount" : MonetisationSavedKeys::kRewardedOfferCount;
}

std::string RewardedOfferState::DateKeyOf(OfferChannel channel) {
  const OfferChannelEntry* e = OfferChannels::Find(channel);
  return e ? e->key_prefix + ".dailydate" : MonetisationSavedKeys::kRewardedOfferDate;
}

std::int32_t RewardedOfferState::GetDailyCount(OfferChannel channel) {
  // A count stored under another date reads as 0, so the daily reset needs no write.
  if (Prefs().GetString(DateKeyOf(channel)) != ServerClock::UtcDateKey()) return 0;
  return std::max(0, Prefs().GetInt(CountKeyOf(channel), 0));
}

void RewardedOfferState::IncrementDailyCount(OfferChannel channel) {
  // The count must be read before the date is written; otherwise yesterday's 5 would pass for
  // today's and become 6 instead of 1.
  const std::int32_t count = GetDailyCount(channel);
  Prefs().SetString(DateKeyOf(channel), ServerClock::UtcDateKey());
  Prefs().SetInt(CountKeyOf(channel), count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count);
  Prefs().Save();
}

std::int32_t RewardedOfferState::Remaining(OfferChannel channel, std::int32_t limit) {
  // A limit below 1 means unlimited.
  if (limit < 1) return std::numeric_limits<std::int32_t>::max();
  return std::max(0, limit - GetDailyCount(channel));
}

std::int64_t RewardedOfferState::SecondsUntilDailyReset() {
  const std::int64_t now = ServerClock::UnixSeconds();
  // The next UTC midnight: now = 100000 gives 172800, so 72800 seconds remain. Exactly at midnight
  // the answer is a full day.
  const std::int64_t next = (now / 86400 + 1) * 86400;
  return std::max<std::int64_t>(0, next - now);
}

// ---- income window

void IncomeWindow::Record(double now, const BigDouble& amount) {
  // Nothing is recorded while paying_uncounted_ is set, so such payouts do not raise later credit
  // rewards.
  if (!(amount > BigDouble(0)) || paying_uncounted_) return;
  entries_.push_back({now, amount});
  Prune(now - std::max(0.0f, RetentionSeconds));
}

// Stops at the first entry that is recent enough, so it relies on Record being called with times
// that do not go backwards. An entry exactly at the cutoff stays.
void IncomeWindow::Prune(double cutoff) {
  while (!entries_.empty() && entries_.front().time < cutoff) entries_.pop_front();
}

BigDouble IncomeWindow::SumLast(double now, float seconds) {
  // Older entries are removed for good: at now = 100 with 30 seconds, one from 65 is gone even for
  // a later call with a longer window.
  Prune(now - std::max(0.0f, seconds));
  BigDouble sum(0);
  for (const auto& e : entries_) sum += e.amount;
  return sum;
}

}  // namespace orv::monetisation
