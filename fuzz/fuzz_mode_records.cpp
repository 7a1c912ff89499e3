// Stored texts of the event modes and the shell that the stored-records target leaves out: the
// exoplanet, solar, terraform and gates records, the server configuration each mode caches in its
// record (rank bands, league rewards, the Dyson ring and stars), the cached attribution record and
// the daily chest's claimed day. The first byte picks the text, the rest is what is stored. Each
// is read as its owner reads it; reading never throws, what it lets through holds the bounds play
// relies on, and writing it and reading that again gives the same text (normalising is stable).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/json_record.h"
#include "engine/platform/prefs.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_record_rounds.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/analytics/tracking_controller.h"
#include "game/core/server_clock.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/carried_grants.h"
#include "game/events/framework/idle_event_system.h"
#include "game/events/gates/gates_state.h"
#include "wire/events/dyson_ring.h"
#include "wire/events/dyson_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/rank_bands.h"
#include "game/events/solar/solar_state.h"
#include "game/events/terraform/terraform_state.h"
#include "game/events/tournament/tournament.h"
#include "game/items/daily_free_chest.h"
#include "game/items/item_saved_keys.h"
#include "game/state/save_scheduler.h"

namespace {

using namespace orv;
using namespace orv::events;

// Longer than any configuration's lists: what the mode records cap theirs at.
constexpr std::size_t kListCap = 64;
constexpr std::int32_t kLevelCap = 1'000'000;

// Where the input waits for the cached configuration's round, which stores it in a record.
constexpr const char* kCachedConfigKey = "fuzz.cachedconfig";

bool Finite0(double v) { return std::isfinite(v) && v >= 0; }

void CheckLayer(EventState& state) {
  const EventRecord& r = state.Layer();
  ORV_FUZZ_CHECK(r.LeagueIndex >= 1 && r.PendingAttempts >= 0);
  ORV_FUZZ_CHECK(std::isfinite(r.BestSm) && std::isfinite(r.PendingSm));
  ORV_FUZZ_CHECK(state.MemberCount() >= 0 && state.LastRank() >= 0);
  const std::int64_t carried = state.CarriedGrantCount();
  ORV_FUZZ_CHECK(carried >= 0 &&
                 carried <= CarriedGrants::kMaxCount * static_cast<std::int64_t>(CarriedGrants::kMaxProducts));
}

void CheckLevels(const std::vector<std::int32_t>& v) {
  ORV_FUZZ_CHECK(v.size() <= kListCap);
  for (std::int32_t x : v) ORV_FUZZ_CHECK(x >= 0 && x <= kLevelCap);
}

void CheckIdleRun(const IdleRunFields& f) {
  ORV_FUZZ_CHECK(*f.seat >= -1 && *f.joined_at >= 0 && *f.storage_anchor >= 0);
  ORV_FUZZ_CHECK(Finite0(*f.reported_points) && Finite0(*f.generator_clock));
  for (const std::int32_t* v : {f.prestige_count, f.free_boost_x2, f.free_boost_x5, f.purchase_count, f.entries})
    ORV_FUZZ_CHECK(*v >= 0);
  for (const BigDouble* b : {f.credits, f.credits_this_run, f.credits_total, f.prestige_claimed, f.prestige_paid,
                             f.points, f.storage_stored, f.storage_rate})
    ORV_FUZZ_CHECK(b->Sign() >= 0);
  CheckLevels(*f.generator_levels);
  CheckLevels(*f.upgrade_levels);
  ORV_FUZZ_CHECK(f.generator_earned->size() <= kListCap && f.generator_cycles->size() <= kListCap);
  for (const BigDouble& b : *f.generator_earned) ORV_FUZZ_CHECK(b.Sign() >= 0);
  for (double c : *f.generator_cycles) ORV_FUZZ_CHECK(Finite0(c));
  ORV_FUZZ_CHECK(Finite0(*f.boost_x2_seconds) && Finite0(*f.boost_x5_seconds));
  ORV_FUZZ_CHECK(*f.storage_started || !*f.away);
}

std::string ExoplanetRound() {
  ExoplanetEventState state;
  CheckLayer(state);
  CheckIdleRun(state.RunFields());
  ORV_FUZZ_CHECK(state.Run().ReportedOrbits >= 0 && state.Run().ReportedPlanets >= 0);
  return state.Stored().Write();
}

std::string SolarRound() {
  SolarEventState state;
  CheckLayer(state);
  const SolarRunRecord& r = state.Run();
  ORV_FUZZ_CHECK(r.Stop >= 1 && r.Stop <= kLevelCap && state.Stop() >= 1);
  ORV_FUZZ_CHECK(r.MilestonesPaidThrough >= 0 && r.MilestonesPaidThrough <= kLevelCap);
  for (const BigDouble* b : {&r.Economy.Credits, &r.Economy.Earned, &r.StopStartScore, &r.Eaten})
    ORV_FUZZ_CHECK(b->Sign() >= 0);
  ORV_FUZZ_CHECK(r.Economy.GlobalUnlockCount >= 0 && r.Economy.AttackStates.size() <= kListCap &&
                 r.Economy.PendingUnlockPicks.size() <= kListCap);
  ORV_FUZZ_CHECK(r.WeaponDamage.size() <= kListCap && r.WeaponBestHit.size() <= kListCap &&
                 r.WeaponBlocks.size() <= kListCap);
  for (const auto* v : {&r.WeaponDamage, &r.WeaponBestHit})
    for (const BigDouble& b : *v) ORV_FUZZ_CHECK(b.Sign() >= 0);
  for (std::int64_t b : r.WeaponBlocks) ORV_FUZZ_CHECK(b >= 0);
  // The planet snapshot the stop is rebuilt from: lists of one length, cells at real places.
  ORV_FUZZ_CHECK(r.CellIdx.size() == r.CellHp.size() && r.CellIdx.size() == r.CellKind.size() &&
                 r.CellIdx.size() <= SolarEventState::kMaxSnapshotCells);
  ORV_FUZZ_CHECK(r.HasPlanet || (r.CellIdx.empty() && !r.HasShip));
  for (std::int32_t i : r.CellIdx) ORV_FUZZ_CHECK(i >= 0);
  for (double hp : r.CellHp) ORV_FUZZ_CHECK(Finite0(hp));
  for (float f : {r.ShipX, r.ShipY, r.HeadingX, r.HeadingY}) ORV_FUZZ_CHECK(std::isfinite(f));
  ORV_FUZZ_CHECK(Finite0(r.BoostX2Seconds) && Finite0(r.BoostX5Seconds));
  for (std::int32_t v : {r.PurchaseCount, r.AdBoostWatches, r.CollectCount, r.Entries}) ORV_FUZZ_CHECK(v >= 0);
  ORV_FUZZ_CHECK(r.SolarGems >= 0 && Finite0(r.SolarGemFraction) && r.SolarGemFraction < 1);
  CheckLevels(r.UpgradeLevels);
  ORV_FUZZ_CHECK(Finite0(r.CollectorStored) && r.CollectorAnchor >= 0);
  return state.Stored().Write();
}

std::string TerraformRound() {
  TerraformEventState state;
  CheckLayer(state);
  const TerraformRunRecord& r = state.Run();
  ORV_FUZZ_CHECK(r.Planet >= 1 && r.Planet <= kTerraformMaxPlanet && state.Planet() >= 1);
  ORV_FUZZ_CHECK(r.PlanetsRewarded >= 0 && r.PlanetsRewarded <= kTerraformMaxPlanet);
  for (const BigDouble* b : {&r.Wallet, &r.Earned, &r.PlanetStartScore}) ORV_FUZZ_CHECK(b->Sign() >= 0);
  ORV_FUZZ_CHECK(Finite0(r.PlanetSeconds) && Finite0(r.BoostX2Seconds) && Finite0(r.BoostX5Seconds));
  CheckLevels(r.Levels);
  CheckLevels(r.UpgradeLevels);
  for (std::int32_t v : {r.PurchaseCount, r.AdBoostWatches, r.CollectCount, r.Entries, r.MemberCount, r.LastRank})
    ORV_FUZZ_CHECK(v >= 0);
  ORV_FUZZ_CHECK(r.AdBoostExpiryMs >= 0 && Finite0(r.AdBoostPopMult));
  ORV_FUZZ_CHECK(r.TerraGems >= 0 && Finite0(r.TerraGemFraction) && r.TerraGemFraction < 1);
  ORV_FUZZ_CHECK(Finite0(r.CollectorStored) && r.CollectorAnchor >= 0);
  return state.Stored().Write();
}

std::string GatesRound() {
  GatesEventState state;
  CheckLayer(state);
  const GatesRunRecord& r = state.Run();
  for (std::int32_t v : {r.Cleared, r.Reported, r.RunInFlightLevel})
    ORV_FUZZ_CHECK(v >= 0 && v <= GatesEventState::kMaxLevel);
  ORV_FUZZ_CHECK(r.Tokens.Tokens >= 0 && r.Tokens.AdCount >= 0);
  ORV_FUZZ_CHECK(r.Runs >= 0 && r.Losses >= 0 && r.GateGems >= 0);
  for (int v : {r.Upgrades.StartingDrones, r.Upgrades.Damage, r.Upgrades.FireRate, r.Upgrades.Armor})
    ORV_FUZZ_CHECK(v >= 0);
  const std::int32_t best = state.BestLevel();
  ORV_FUZZ_CHECK(best >= 0 && best <= GatesEventState::kMaxLevel);
  return state.Stored().Write();
}

// A mode's record whose cached server configuration is the input, each part of it read as its
// mode reads it: the idle modes' rank bands, the tournament's league rewards, the Dyson event's
// ring and stars.
std::string CachedConfigRound() {
  ExoplanetEventState state;
  state.SetConfig("fuzz", Prefs().GetString(kCachedConfigKey));
  const std::string& cached = state.ConfigJson();
  std::string seen;
  if (const auto j = ParseJson(cached); j && j->is_object()) {
    const std::vector<RankBand> bands = RankBandsOfConfig(*j);
    ORV_FUZZ_CHECK(bands.size() <= 32);
    for (const RankBand& b : bands) {
      ORV_FUZZ_CHECK(b.rank >= 0 && b.rank <= 1'000'000 && b.to_percent >= 0 && b.to_percent <= 100);
      ORV_FUZZ_CHECK(b.rewards.size() <= kMaxRewardsPerBand);
      for (const Reward& w : b.rewards) ORV_FUZZ_CHECK(w.amount >= 0 && w.amount <= kMaxRewardAmount);
    }
    for (std::int32_t members : {1, 7, 100}) {
      for (const RankRange& range : RankBands::Ranges(bands, members))
        ORV_FUZZ_CHECK(range.band && range.min_rank >= 1 && range.min_rank <= range.max_rank &&
                       range.max_rank <= std::max(members, range.band->rank));
      (void)RankBands::RewardsFor(bands, members, 1);
    }
    seen += std::to_string(bands.size());
    std::string error;
    if (auto r = j->find("ring"); r != j->end())
      if (const auto ring = DysonWire::ReadRing(*r, &error))
        for (std::int32_t planet : {1, 2, 50, 1'000'000}) {
          const DysonRingLayout layout = DysonRingLayout::At(*ring, 100, planet);
          ORV_FUZZ_CHECK(layout.home_columns >= 1 && layout.gap_columns >= 0 && layout.TotalColumns() >= 1);
          seen += ',' + std::to_string(layout.TotalColumns());
        }
    if (auto p = j->find("planets"); p != j->end())
      if (const auto planets = DysonWire::ReadPlanets(*p, &error)) {
        ORV_FUZZ_CHECK(std::isfinite(planets->first_energy) && std::isfinite(planets->energy_exponent));
        seen += ',' + std::to_string(planets->heights.size());
      }
  }
  if (const auto leagues = Tournament::ReadLeagueRewards(cached)) {
    for (const auto& [league, ranges] : *leagues) {
      ORV_FUZZ_CHECK(league >= 1 && league <= 64 && ranges.size() <= 64);
      for (const RewardRange& range : ranges) {
        ORV_FUZZ_CHECK(range.min_rank >= 0 && range.max_rank >= 0 && range.rewards.size() <= 16);
        for (const Reward& w : range.rewards) ORV_FUZZ_CHECK(w.amount >= 0);
      }
    }
    seen += ';' + std::to_string(leagues->size());
  }
  // The cached text is kept as it came: the next start reads the same configuration.
  state.DropCache();
  ORV_FUZZ_CHECK(state.ConfigJson() == cached);
  return seen;
}

// The attribution record as the service's reports are cut: texts of at most 256 bytes and a
// finite cost; the segment is one of the known ones.
std::string AttributionRound() {
  const TrackingController tracking(Prefs());
  const AcquisitionInfo& a = tracking.Acquisition();
  for (const std::string* s :
       {&a.Network, &a.Campaign, &a.Adgroup, &a.Creative, &a.TrackerToken, &a.CostType, &a.CostCurrency})
    ORV_FUZZ_CHECK(s->size() <= 256);
  ORV_FUZZ_CHECK(std::isfinite(a.CostAmount));
  const std::string segment = a.Segment();
  ORV_FUZZ_CHECK(segment == AcquisitionInfo::SegmentAdRoas || segment == AcquisitionInfo::SegmentPaid ||
                 segment == AcquisitionInfo::SegmentOrganic || segment == AcquisitionInfo::SegmentUnattributed ||
                 segment == AcquisitionInfo::SegmentUntrusted);
  (void)a.Fingerprint();
  const std::string text = ToJsonText(a);
  Prefs().SetString(TrackingController::kRecordKey, text);
  return text;
}

// The claimed day: only today's or tomorrow's date (a clock a day ahead at the claim) holds
// today's chest back; any other text leaves it free.
std::string DailyChestRound() {
  ServerClock::SetOffsetMs(0);
  const std::string stored = Prefs().GetString(ItemSavedKeys::kFreeChestDate);
  const std::int64_t now = ServerClock::NowUnixSeconds();
  const bool held = stored == clock::CompactDate(now) || stored == clock::CompactDate(now + 86'400);
  ORV_FUZZ_CHECK(items::DailyFreeChest::IsAvailable() == !held);
  return held ? "held" : "free";
}

const std::vector<orv::fuzz::RecordRound>& Entries() {
  static const std::vector<orv::fuzz::RecordRound> entries = {
      {ExoplanetSavedKeys::kRecord, ExoplanetRound},
      {SolarSavedKeys::kRecord, SolarRound},
      {TerraformSavedKeys::kRecord, TerraformRound},
      {GatesSavedKeys::kRecord, GatesRound},
      {kCachedConfigKey, CachedConfigRound},
      {TrackingController::kRecordKey, AttributionRound},
      {ItemSavedKeys::kFreeChestDate, DailyChestRound},
  };
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orv::fuzz::RunRecordRound(Entries(), data, size);
}
