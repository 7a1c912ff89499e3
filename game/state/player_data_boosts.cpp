// Timed credit boosts, bought-product flags, ad ladders, offers shown and the no-ads pricing records.
#include <algorithm>
#include <limits>

#include "engine/platform/clock.h"
#include "game/core/server_clock.h"
#include "game/seams/event_run_boosts.h"
#include "game/state/player_data_state.h"

namespace orv {

using detail::PD;

namespace {

// The pointer aims into the vector, so it holds only until an entry is added or erased. The first
// match is enough because both grant methods update a source's existing entry and append only when
// there is none.
TimedCreditBoost* FindBoost(std::vector<TimedCreditBoost>& list, const std::string& source) {
  for (auto& b : list)
    if (b.Source == source) return &b;
  return nullptr;
}

// Seconds become milliseconds with saturating steps, so 60 seconds add 60000 and a huge duration
// stops at the integer limit instead of wrapping into the past.
std::int64_t AddMs(std::int64_t base, std::int64_t seconds) { return SaturatingAdd(base, SaturatingMul(seconds, 1000)); }

}  // namespace

std::int64_t PlayerData::NowUnixMs() { return ServerClock::NowUnixMs(); }

void PlayerData::GrantTimedCreditBoost(float multiplier, std::int32_t seconds, const std::string& source) {
  auto& d = D();
  // The negated comparison also rejects NaN, which a plain "multiplier <= 1" test would let
  // through.
  if (!(multiplier > 1.0f) || seconds < 1) return;
  const std::int64_t expiry = AddMs(NowUnixMs(), seconds);
  if (auto* b = FindBoost(d.TimedCreditBoosts, source)) {
    b->Multiplier = multiplier;
    // A repeated grant never shortens the boost: with 100 s left, a 60 s grant keeps the 100 s.
    // The multiplier is replaced either way, even by a lower one.
    b->ExpiryUnixMs = std::max(b->ExpiryUnixMs, expiry);
  } else {
    // The zero credit multiplier matters for the "ad" source: TimedCreditBoostMultiplier skips an
    // "ad" entry whose credit multiplier is not above 1, so such a boost counts for speed but not
    // for credits.
    d.TimedCreditBoosts.push_back(TimedCreditBoost{multiplier, expiry, source, 0.0f});
  }
  Save();
  BoostChanged.Emit();
}

void PlayerData::GrantTimedCreditBoostStacking(float multiplier, std::int32_t seconds_to_add, std::int32_t cap_seconds,
                                               const std::string& source, float credit_multiplier) {
  auto& d = D();
  if (!(multiplier > 1.0f) || seconds_to_add < 1) return;
  const std::int64_t now = NowUnixMs();
  auto* b = FindBoost(d.TimedCreditBoosts, source);
  // Time is added to the old expiry only while the boost still runs. An expired entry that has not
  // been pruned yet starts again from now, so the gap does not eat into the new time.
  const std::int64_t base = (b && b->ExpiryUnixMs > now) ? b->ExpiryUnixMs : now;
  std::int64_t expiry = AddMs(base, seconds_to_add);
  // The cap counts from now, not from the old expiry: 500 s left plus 300 s under a 600 s cap
  // gives 600 s. A boost already longer than the cap is cut to it, and a cap of 0 or less means no
  // limit.
  if (cap_seconds > 0) expiry = std::min(expiry, AddMs(now, cap_seconds));
  if (b) {
    b->Multiplier = multiplier;
    b->ExpiryUnixMs = expiry;
    b->CreditMultiplier = credit_multiplier;
  } else {
    d.TimedCreditBoosts.push_back(TimedCreditBoost{multiplier, expiry, source, credit_multiplier});
  }
  Save();
  BoostChanged.Emit();
}

void PlayerData::EndTimedBoost(const std::string& source) {
  auto& d = D();
  const auto removed = std::erase_if(d.TimedCreditBoosts, [&](const TimedCreditBoost& b) { return b.Source == source; });
  if (removed == 0) return;
  Save();
  BoostChanged.Emit();
}

// Saves but raises no event. The caller must emit BoostChanged when this returns true, as
// TickBoosts does.
bool PlayerData::PruneExpiredBoosts(std::int64_t now_unix_ms) {
  auto& list = D().TimedCreditBoosts;
  bool removed = false;
  // Walking backwards keeps the index valid, since an erase shifts only entries that were already
  // checked.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i].ExpiryUnixMs <= now_unix_ms) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  if (removed) Save();
  return removed;
}

void PlayerData::TickBoosts() {
  auto& d = D();
  if (!d.TimedCreditBoosts.empty() && PruneExpiredBoosts(NowUnixMs())) BoostChanged.Emit();
}

// Hands out a copy, so the result outlives later changes to the list. Expiry is tested here as
// well, so an entry waiting to be pruned already counts as ended.
std::optional<TimedCreditBoost> PlayerData::RunningBoost(const std::string& source) {
  const std::int64_t now = NowUnixMs();
  for (const auto& b : D().TimedCreditBoosts)
    if (b.Source == source && now < b.ExpiryUnixMs) return b;
  return std::nullopt;
}

float PlayerData::BoostSecondsRemainingFor(const std::string& source) {
  const std::int64_t now = NowUnixMs();
  for (const auto& b : D().TimedCreditBoosts)
    if (b.Source == source && now < b.ExpiryUnixMs) return static_cast<float>(b.ExpiryUnixMs - now) / 1000.0f;
  return 0.0f;
}

// Multiplies the running boosts together. An "ad" entry with a credit multiplier of 1.5 beside
// another source at 3 gives 4.5; with nothing running the result is 1.
float PlayerData::TimedCreditBoostMultiplier() {
  const std::int64_t now = NowUnixMs();
  float m = 1.0f;
  for (const auto& b : D().TimedCreditBoosts) {
    // Event run sources are left out here because EventAdCreditBoostMultiplier reads them
    // separately.
    if (now >= b.ExpiryUnixMs || EventRunBoostSources::Has(b.Source)) continue;
    if (b.Source == "ad") {
      if (b.CreditMultiplier > 1.0f) m *= b.CreditMultiplier;
    } else {
      m *= b.Multiplier;
    }
  }
  return m;
}

float PlayerData::LifetimeCreditBoostMultiplier() { return D().HasLifetimeCreditBoost ? 2.0f : 1.0f; }

float PlayerData::CreditBoostMultiplier() { return LifetimeCreditBoostMultiplier() * TimedCreditBoostMultiplier(); }

// Event boosts do not multiply each other: the first running source in the order of All() with a
// credit multiplier above 1 decides.
float PlayerData::EventAdCreditBoostMultiplier() {
  for (const std::string& source : EventRunBoostSources::All())
    if (const auto b = RunningBoost(source); b && b->CreditMultiplier > 1.0f) return b->CreditMultiplier;
  return 1.0f;
}

// Inside the event economy only the event run sources count, so neither no-ads nor the "ad" boost
// has an effect there. Outside it, no-ads gives a fixed 2 before the list is read, so it replaces
// a running "ad" boost and does not stack with it.
float PlayerData::AdSpeedBoostMultiplier() {
  EnsureLoaded();
  if (InEventEconomy()) {
    for (const std::string& source : EventRunBoostSources::All())
      if (const auto b = RunningBoost(source); b && b->Multiplier > 1.0f) return b->Multiplier;
    return 1.0f;
  }
  if (D().HasNoAds) return 2.0f;
  const std::int64_t now = NowUnixMs();
  for (const auto& b : D().TimedCreditBoosts)
    if (b.Source == "ad" && now < b.ExpiryUnixMs && b.Multiplier > 1.0f) return b.Multiplier;
  return 1.0f;
}

// ---- Product flags

bool PlayerData::HasLifetimeCreditBoost() { return D().HasLifetimeCreditBoost; }
bool PlayerData::HasNoAds() { return D().HasNoAds; }
bool PlayerData::HasDroneMiningOffer() { return D().HasDroneMiningOffer; }
bool PlayerData::HasLargeDroneMiningOffer() { return D().HasLargeDroneMiningOffer; }
bool PlayerData::HasSatelliteOffer() { return D().HasSatelliteOffer; }
bool PlayerData::HasLargeSatelliteOffer() { return D().HasLargeSatelliteOffer; }
bool PlayerData::HasPrestigeBoost2() { return D().HasPrestigeBoost2; }
bool PlayerData::HasPrestigeBoost3() { return D().HasPrestigeBoost3; }

namespace {
// Reads the record directly instead of through D(), so every caller has to run EnsureLoaded first.
// A flag that is already set returns false with no save and no event, which lets callers tell a
// first grant from a repeat.
bool GrantFlag(bool PlayerDataDto::*flag) {
  auto& d = *PD().data;
  if (d.*flag) return false;
  d.*flag = true;
  PlayerData::Save();
  PlayerData::BoostChanged.Emit();
  return true;
}
}  // namespace

void PlayerData::GrantLifetimeCreditBoost() {
  EnsureLoaded();
  GrantFlag(&PlayerDataDto::HasLifetimeCreditBoost);
}
void PlayerData::GrantNoAds() {
  EnsureLoaded();
  GrantFlag(&PlayerDataDto::HasNoAds);
}
bool PlayerData::GrantDroneMiningOffer() {
  EnsureLoaded();
  return GrantFlag(&PlayerDataDto::HasDroneMiningOffer);
}
bool PlayerData::GrantLargeDroneMiningOffer() {
  EnsureLoaded();
  return GrantFlag(&PlayerDataDto::HasLargeDroneMiningOffer);
}
bool PlayerData::GrantSatelliteOffer() {
  EnsureLoaded();
  return GrantFlag(&PlayerDataDto::HasSatelliteOffer);
}
bool PlayerData::GrantLargeSatelliteOffer() {
  EnsureLoaded();
  return GrantFlag(&PlayerDataDto::HasLargeSatelliteOffer);
}

float PlayerData::PrestigeGainMultiplier() {
  const auto& d = D();
  // Owned boosts multiply: all three give 2 × 3 × 2 = 12, exactly the ceiling below, and prestige
  // boost 3 with no-ads gives 6.
  const float m = (d.HasPrestigeBoost2 ? 2.0f : 1.0f) * (d.HasPrestigeBoost3 ? 3.0f : 1.0f) * (d.HasNoAds ? 2.0f : 1.0f);
  return std::min(m, 12.0f);
}

// ---- Ad ladders

std::int32_t PlayerData::GetAdLadderWatches(AdLadderKind kind) {
  const auto& d = D();
  switch (kind) {
    case AdLadderKind::CreditBoost: return d.AdCreditBoostWatches;
    case AdLadderKind::Prestige: return d.AdPrestigeWatches;
    default: return 0;  // the event ladders are counted by the event modes
  }
}

void PlayerData::AddAdLadderWatch(AdLadderKind kind) {
  auto& d = D();
  std::int32_t* counter = kind == AdLadderKind::CreditBoost ? &d.AdCreditBoostWatches
                          : kind == AdLadderKind::Prestige  ? &d.AdPrestigeWatches
                                                             : nullptr;
  // Kinds without a counter in this record are ignored without a save.
  if (!counter) return;
  // The count stays at the maximum, because incrementing past it would be signed overflow.
  if (*counter < std::numeric_limits<std::int32_t>::max()) ++*counter;
  Save();
}

// ---- Offers shown today

std::int32_t PlayerData::LocalDayNumber() {
  // Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
  constexpr std::int64_t kEpochDays = 719162;
  const std::int64_t now = clock::UnixSeconds();
  // The offset is added before the division into days, so the number changes at local midnight and
  // not at midnight UTC.
  return static_cast<std::int32_t>(clock::DayNumber(now + clock::LocalOffsetSeconds(now)) + kEpochDays);
}

bool PlayerData::WasOfferShownToday(std::int32_t kind) {
  const auto& days = D().OfferShownDay;
  // A kind past the end of the list has never been marked, so it reads as not shown.
  if (kind < 0 || kind >= static_cast<std::int32_t>(days.size())) return false;
  return days[static_cast<std::size_t>(kind)] == LocalDayNumber();
}

void PlayerData::MarkOfferShownToday(std::int32_t kind) {
  auto& days = D().OfferShownDay;
  // Offer kinds are small; a value outside them would only grow the list.
  if (kind < 0 || kind > 1024) return;
  // Skipped kinds are filled with 0, a day that never equals today, so they still read as not
  // shown. Marking kind 3 in a list of one grows it to four, with 0 in slots 1 and 2.
  if (static_cast<std::int32_t>(days.size()) <= kind) days.resize(static_cast<std::size_t>(kind) + 1, 0);
  const std::int32_t today = LocalDayNumber();
  // Repeats on the same day end here and cost no further save.
  if (days[static_cast<std::size_t>(kind)] == today) return;
  days[static_cast<std::size_t>(kind)] = today;
  Save();
}

// ---- No-ads pricing

double PlayerData::NoAdsFirstEcpm() { return D().NoAdsFirstEcpm; }
NoAdsEcpmBand PlayerData::NoAdsEcpmBand() { return D().NoAdsEcpmBand; }
double PlayerData::NoAdsEcpmDivisor() { return D().NoAdsEcpmDivisor; }
bool PlayerData::NoAdsPriceLocked() { return D().NoAdsPriceLocked; }
NoAdsEcpmBand PlayerData::NoAdsPriceBand() { return D().NoAdsPriceBand; }

// Only the first known band is recorded, with its value and divisor; the stored band doubles as
// the "already recorded" mark, which is why Unknown is refused. The method NoAdsEcpmBand hides the
// type of that name inside the class, hence the ::orv:: prefix.
bool PlayerData::RecordNoAdsEcpm(double ecpm, double divisor, ::orv::NoAdsEcpmBand band) {
  auto& d = D();
  if (band == ::orv::NoAdsEcpmBand::Unknown || d.NoAdsEcpmBand != ::orv::NoAdsEcpmBand::Unknown) return false;
  d.NoAdsFirstEcpm = ecpm;
  d.NoAdsEcpmDivisor = divisor;
  d.NoAdsEcpmBand = band;
  Save();
  return true;
}

// The first lock wins: later calls leave the stored band alone, even when they bring a different
// one.
void PlayerData::LockNoAdsPrice(::orv::NoAdsEcpmBand band) {
  auto& d = D();
  if (d.NoAdsPriceLocked) return;
  d.NoAdsPriceBand = band;
  d.NoAdsPriceLocked = true;
  Save();
}

}  // namespace orv
