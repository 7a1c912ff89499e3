// Stored records (the game's, the event modes' and the signed-in session): the first byte picks a
// record, the rest is its stored text. Each record is read
// as its owner reads it (the owner's loader, or a record with the owner's key and hooks). Loading
// never throws; a record its owner normalises holds values play can reach; saving it and loading
// that again gives the same text (normalising is stable).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/http.h"
#include "engine/platform/random.h"
#include "engine/platform/stored_text.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_record_rounds.h"
#include "fuzz/fuzz_quiet_log.h"
#include "game/drones/drone_mining_save.h"
#include "game/events/asteroid/asteroid_state.h"
#include "game/events/dyson/dyson_state.h"
#include "game/events/tournament/tournament.h"
#include "game/monetisation/purchase_controller.h"
#include "game/online/user_service.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/quests/quest_system.h"
#include "game/mining/mining_grid.h"
#include "game/mining/owed_completion.h"
#include "game/mining/planet_generator.h"
#include "game/mining/run_state.h"
#include "game/satellites/satellite_save.h"
#include "wire/save/saved_keys.h"
#include "game/shell/settings_record.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "game/state/stored_record.h"
#include "services/analytics/queued_analytics.h"
#include "services/auth/auth_service.h"
#include "services/store/stand_in_store.h"
#include "game/shell/shell_saved_keys.h"
#include "game/satellites/satellite_saved_keys.h"
#include "game/mining/run_saved_keys.h"
#include "game/progression/quests/quest_saved_keys.h"
#include "game/progression/offline_saved_keys.h"
#include "game/progression/battle_pass/battle_pass_saved_keys.h"
#include "game/online/online_saved_keys.h"
#include "game/monetisation/monetisation_saved_keys.h"
#include "game/events/tournament/tournament_saved_keys.h"
#include "game/drones/drone_saved_keys.h"

namespace {

using namespace orv;

void CheckPlayerData(const PlayerDataDto& d) {
  for (const BigDouble* v : {&d.Credits, &d.CreditsThisPrestige}) {
    ORV_FUZZ_CHECK(v->Sign() >= 0);
    ORV_FUZZ_CHECK(v->exponent() <= 1000000);
  }
  ORV_FUZZ_CHECK(d.Gems >= 0 && d.Energy >= 0 && d.Prestige >= 0 && d.DarkMatter >= 0);
  for (const auto& a : d.AttackStates) ORV_FUZZ_CHECK(a.Level >= 0 && a.Level <= PlayerData::kMaxAttackLevel);
  for (auto* list : {&d.PrestigeUpgradeLevels, &d.SupernovaUpgradeLevels})
    for (std::int32_t v : *list) ORV_FUZZ_CHECK(v >= 0 && v <= PlayerData::kMaxAttackLevel);
  ORV_FUZZ_CHECK(d.EquippedSkills.size() <= static_cast<std::size_t>(PlayerData::kMaxEquippedSkills));
}

// Loads the stored texts afresh, checks them and saves them; returns what was written.
std::string PlayerDataRound() {
  PlayerData::DropCache();
  CheckPlayerData(PlayerData::Record());
  PlayerData::Save();
  PlayerData::SaveInventory();
  return Prefs().GetString(SavedKeys::kPlayerData) + '\x1f' + Prefs().GetString(SavedKeys::kInventory);
}

// A record whose owner keeps it with no hooks of its own: the same record built here reads it as
// the owner does.
template <typename T>
std::string PlainRound(const char* key, const char* owner) {
  StoredRecord<T> record{key, owner};
  record.Load();
  return record.Write();
}

void CheckEvent(const events::EventRecord& r) {
  ORV_FUZZ_CHECK(r.LeagueIndex >= 1 && r.PendingAttempts >= 0);
  ORV_FUZZ_CHECK(std::isfinite(r.BestSm) && std::isfinite(r.PendingSm));
}

std::string OfflineRound() {
  OfflineEarnings::DropCache();
  const auto& pending = OfflineEarnings::Pending();
  if (!pending) return "none";
  const OfflineGrant& g = *pending;
  ORV_FUZZ_CHECK(g.SecondsAway >= 0 && g.EffectiveSeconds >= 0 && g.EffectiveSeconds <= g.SecondsAway);
  ORV_FUZZ_CHECK(std::isfinite(g.CapHours) && g.CapHours >= 0);
  ORV_FUZZ_CHECK(std::isfinite(g.AdMultiplier) && g.AdMultiplier >= 1);
  ORV_FUZZ_CHECK(g.Amount.Sign() > 0 && g.Amount.exponent() <= 1000000);
  ORV_FUZZ_CHECK(g.DurationUpgradeLevel >= 0 && g.IncomeUpgradeLevel >= 0 && g.ComputedAtUnix >= 0);
  // The owner writes a pending grant back when it resolves a return; switched off, that adds no
  // time and writes the grant as it stands. A grant an earlier run left waits, kept, for a long
  // enough absence: either way it is still stored.
  OfflineEarnings::Enabled = false;
  OfflineGrant out;
  (void)OfflineEarnings::TryResolve(1'700'000'000, out);
  ORV_FUZZ_CHECK(Prefs().HasKey(OfflineSavedKeys::kPending));
  return Prefs().GetString(OfflineSavedKeys::kPending);
}

// The user record is kept with its hash: the input is taken as hashed, so the fuzzer reaches the
// record's reading rather than the hash check.
std::string UserRound() {
  using online::UserService;
  if (!Prefs().HasKey(UserService::kHashKey))
    Prefs().SetString(UserService::kHashKey, UserService::HashOf(Prefs().GetString(UserService::kUserKey)));
  const auto r = UserService::LoadStored("", "");
  if (!r) return "none";
  for (std::int32_t v : {r->SessionCount, r->TotalActivePlayTimeSec, r->Gem, r->LifetimeAdsWatched,
                         r->LifetimePurchaseCount, r->RateUsShowCount})
    ORV_FUZZ_CHECK(v >= 0);
  ORV_FUZZ_CHECK(r->TotalGemSpent >= 0 && r->RegisterTime >= -1);
  for (double v : {r->AdRevenue, r->TotalRevenue, r->IAPRevenue}) ORV_FUZZ_CHECK(std::isfinite(v) && v >= 0);
  ORV_FUZZ_CHECK(r->OpenedPopups.size() <= UserService::kMaxOpenedPopups);
  const std::string text = ToJsonText(*r);
  Prefs().SetString(UserService::kUserKey, text);
  Prefs().SetString(UserService::kHashKey, UserService::HashOf(text));
  return text;
}

std::string SettingsRound() {
  const Settings s = LoadStoredSettings();
  ORV_FUZZ_CHECK(s.AudioVolume >= 0 && s.AudioVolume <= 1 && s.MusicVolume >= 0 && s.MusicVolume <= 1);
  Prefs().SetString(ShellSavedKeys::kSettings, ToJsonText(s));
  return Prefs().GetString(ShellSavedKeys::kSettings);
}

std::string LedgerRound() {
  store::StandInLedger ledger;
  if (!ledger.FromText(Prefs().GetString(ShellSavedKeys::kStandInStoreLedger))) return "unreadable";
  Prefs().SetString(ShellSavedKeys::kStandInStoreLedger, ledger.ToText());
  return ledger.ToText();
}

std::string AnalyticsQueueRound() {
  analytics::QueuedAnalytics queue(&Prefs(), ShellSavedKeys::kAnalyticsQueue);
  ORV_FUZZ_CHECK(queue.size() <= analytics::QueuedAnalytics::kDefaultCapacity);
  for (const analytics::Event& e : queue.queue()) {
    ORV_FUZZ_CHECK(!e.name.empty() && e.name.size() <= 64 && e.ts_ms >= 0);
    for (const auto& p : e.params)
      if (const auto* d = std::get_if<double>(&p.value)) ORV_FUZZ_CHECK(std::isfinite(*d));
  }
  queue.Persist(false);
  return Prefs().GetString(ShellSavedKeys::kAnalyticsQueue);
}

// Longer than any configuration's lists: what the event records cap theirs at.
constexpr std::size_t kEventListCap = 64;

std::string AsteroidRound() {
  events::AsteroidState state;
  CheckEvent(state.Layer());
  const events::AsteroidRunRecord& r = state.Run();
  for (const auto* v : {&r.WeaponLevels, &r.WeaponStep, &r.WeaponStarsPaid, &r.ShipSlots, &r.UpgradeLevels}) {
    ORV_FUZZ_CHECK(v->size() <= kEventListCap);
    for (std::int32_t x : *v) ORV_FUZZ_CHECK(x >= 0);
  }
  ORV_FUZZ_CHECK(r.WeaponShip.size() <= kEventListCap && r.WeaponDamage.size() <= kEventListCap &&
                 r.WeaponBestHit.size() <= kEventListCap && r.WeaponBlocks.size() <= kEventListCap);
  for (const BigDouble* b : {&r.Wallet, &r.Earned, &r.FieldStartScore}) ORV_FUZZ_CHECK(b->Sign() >= 0);
  ORV_FUZZ_CHECK(r.Field >= 1 && r.AsteroidGems >= 0 && r.AsteroidGemFraction >= 0 && r.AsteroidGemFraction <= 1);
  for (float f : {r.FieldSeconds, r.BoostX2Seconds, r.BoostX5Seconds, r.AdBoostAcrMult})
    ORV_FUZZ_CHECK(std::isfinite(f) && f >= 0);
  ORV_FUZZ_CHECK(std::isfinite(r.CollectorStored) && r.CollectorStored >= 0);
  ORV_FUZZ_CHECK(state.CarriedGrantCount() >= 0);
  return state.Stored().Write();
}

// The field in play: its damaged cells laid over a generated grid keep every cell within its
// own hit points, however the stored lists disagree.
std::string AsteroidFieldRound() {
  events::AsteroidState state;
  const events::AsteroidFieldSnapshot s = state.FieldSnapshot();
  constexpr int kSize = 16;
  run::MiningGrid grid(kSize);
  const std::vector<double> hp(kSize * kSize, 10.0);
  SubtractiveRandom rng(1);
  grid.Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  grid.ApplyOverrides(&s.CellIdx, &s.CellHp, &s.CellKind);
  ORV_FUZZ_CHECK(grid.SolidCount() >= 0 && grid.SolidCount() <= kSize * kSize);
  for (int i = 0; i < kSize * kSize; ++i) ORV_FUZZ_CHECK(grid.Hp(i) >= 0 && grid.Hp(i) <= grid.MaxHp(i));
  state.StoreField(s.Field, s.CellIdx, s.CellHp, s.CellKind);
  return Prefs().GetString(AsteroidSavedKeys::kField);
}

std::string DysonRound() {
  events::DysonEventState state;
  CheckEvent(state.Layer());
  const events::DysonRunRecord& r = state.Run();
  ORV_FUZZ_CHECK(r.Seat >= -1 && r.ClaimL >= 0 && r.ClaimR >= 0 && r.JoinedAt >= 0);
  for (const auto* v : {&r.GeneratorLevels, &r.UpgradeLevels}) {
    ORV_FUZZ_CHECK(v->size() <= kEventListCap);
    for (std::int32_t x : *v) ORV_FUZZ_CHECK(x >= 0);
  }
  ORV_FUZZ_CHECK(r.GeneratorEarned.size() <= kEventListCap && r.GeneratorCycles.size() <= kEventListCap);
  for (const BigDouble* b : {&r.Dcr, &r.DcrThisRun, &r.DcrTotal, &r.PrestigeDpClaimed, &r.PrestigeDpPaid, &r.Dp,
                             &r.StorageStored, &r.StorageRate})
    ORV_FUZZ_CHECK(b->Sign() >= 0);
  for (double d : {r.ReportedRate, r.ReportedPoints, r.GeneratorClock, r.DrainedAnchor})
    ORV_FUZZ_CHECK(std::isfinite(d) && d >= 0);
  for (float f : {r.BoostX2Seconds, r.BoostX5Seconds}) ORV_FUZZ_CHECK(std::isfinite(f) && f >= 0);
  ORV_FUZZ_CHECK(state.PlanetSeen() >= 1 && state.CarriedGrantCount() >= 0);
  return state.Stored().Write();
}

// The signed-in session: a user that is restored has an id; one that cannot be read is kept
// aside and its refresh token is kept, so the next sign-in gets the same account back; restoring
// again gives the same user.
std::string AuthSessionRound() {
  using auth::ServerAuthService;
  const std::string text = Prefs().GetString(ServerAuthService::kUserKey);
  if (Prefs().HasKey(ServerAuthService::kUserKey)) Prefs().SetString(ServerAuthService::kRefreshTokenKey, "refresh");
  static HttpClient http;
  const ServerAuthService service({.base_url = "http://127.0.0.1:9"}, http, Prefs());
  const auto& user = service.CurrentUser();
  if (!user) {
    if (!text.empty())
      ORV_FUZZ_CHECK(!Prefs().HasKey(ServerAuthService::kUserKey) &&
                     Prefs().GetString(ServerAuthService::kRefreshTokenKey) == "refresh" &&
                     Prefs().GetString(UnreadableKey(ServerAuthService::kUserKey)) == text);
    return "none";
  }
  ORV_FUZZ_CHECK(!user->uid.empty());
  return user->uid + '\x1f' + user->email + '\x1f' + (user->is_anonymous ? "a" : "") + (user->disabled ? "d" : "") +
         std::to_string(user->provider_ids.size());
}

const std::vector<orv::fuzz::RecordRound>& Entries() {
  static const std::vector<orv::fuzz::RecordRound> entries = {
      {SavedKeys::kPlayerData, PlayerDataRound},
      {SavedKeys::kInventory, PlayerDataRound},
      {RunSavedKeys::kRunState,
       [] {
         run::RunState::DropCache();
         (void)run::RunState::Record();
         run::RunState::Write();
         return Prefs().GetString(RunSavedKeys::kRunState);
       }},
      {SavedKeys::kMetrics, [] { return PlainRound<MetricsDto>(SavedKeys::kMetrics, "Metrics"); }},
      {QuestSavedKeys::kRecord, [] { return PlainRound<progression::QuestRecord>(QuestSavedKeys::kRecord, "Quests"); }},
      {BattlePassSavedKeys::kRecord,
       [] { return PlainRound<progression::BattlePassSystem::Dto>(BattlePassSavedKeys::kRecord, "BattlePass"); }},
      {DroneSavedKeys::kMining,
       [] {
         drones::DroneMiningSave::DropCache();
         (void)drones::DroneMiningSave::Get();
         drones::DroneMiningSave::ForceSave();
         return Prefs().GetString(DroneSavedKeys::kMining);
       }},
      {SatelliteSavedKeys::kRecord,
       [] {
         satellites::SatelliteSave::DropCache();
         const satellites::SatelliteData& d = satellites::SatelliteSave::Get();
         (void)d;
         satellites::SatelliteSave::ForceSave();
         return Prefs().GetString(SatelliteSavedKeys::kRecord);
       }},
      {RunSavedKeys::kOwedCompletion,
       [] {
         const auto owed = run::OwedCompletion::Pending();
         if (!owed) return std::string("none");
         ORV_FUZZ_CHECK(owed->Galaxy >= 1 && owed->Planet >= 1);
         run::OwedCompletion::Owe(owed->Galaxy, owed->Planet, owed->FirstClear);
         return Prefs().GetString(RunSavedKeys::kOwedCompletion);
       }},
      {TournamentSavedKeys::kRecord,
       [] {
         events::TournamentState state(TournamentSavedKeys::kRecord, "Tournament");
         CheckEvent(state.Record().Event);
         return state.Stored().Write();
       }},
      {OfflineSavedKeys::kPending, OfflineRound},
      {MonetisationSavedKeys::kStoreGranted,
       [] {
         StoredRecord<GrantedTransactions> record{MonetisationSavedKeys::kStoreGranted, "PurchaseController",
                                                  {.normalise = GrantedTransactions::Bound}};
         record.Load();
         ORV_FUZZ_CHECK(record->Granted.size() <= GrantedTransactions::kMaxKept &&
                        record->FinishOwed.size() <= GrantedTransactions::kMaxKept);
         return record.Write();
       }},
      {ShellSavedKeys::kStandInStoreLedger, LedgerRound},
      {ShellSavedKeys::kAnalyticsQueue, AnalyticsQueueRound},
      {OnlineSavedKeys::kUser, UserRound},
      {ShellSavedKeys::kSettings, SettingsRound},
      {AsteroidSavedKeys::kRecord, AsteroidRound},
      {AsteroidSavedKeys::kField, AsteroidFieldRound},
      {DysonSavedKeys::kRecord, DysonRound},
      {auth::ServerAuthService::kUserKey, AuthSessionRound},
  };
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orv::fuzz::RunRecordRound(Entries(), data, size);
}
