#include "game/state/local_save.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/task.h"
#include "engine/platform/utf.h"
#include "game/core/server_clock.h"
#include "game/seams/online_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/seams/saved_keys.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"

namespace orv {
namespace {

constexpr const char* kQuestsKey = SavedKeys::kQuests;
constexpr const char* kFreeChestKey = SavedKeys::kFreeChestDate;
constexpr const char* kOfferDateKey = SavedKeys::kRewardedOfferDate;
constexpr const char* kOfferCountKey = SavedKeys::kRewardedOfferCount;

std::array<std::function<void()>, 30>& Droppers() {
  static std::array<std::function<void()>, 30> droppers;
  return droppers;
}

void RunDropper(int slot) {
  if (auto& fn = Droppers()[static_cast<std::size_t>(slot)]) fn();
}

bool InList(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// The registry fixes which keys hold texts and which hold integers; an entry of the other type
// would leave the key unreadable for its owner, so it is not written.
bool TypeMatchesRegistry(const LocalSaveEntry& e) {
  if (InList(SaveKeyRegistry::StringKeys(), e.Key)) return !e.IsInt;
  return e.IsInt;  // integer keys and galaxy records
}

std::int32_t ToInt(double v) {
  if (!(v > 0)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(v);
}

std::int32_t HighestGalaxyOf(const PreferenceReader& prefs) {
  const std::int32_t highest = std::max(SavedInts::kHighestGalaxy.Get(prefs), SavedInts::kGalaxy.Get(prefs));
  return std::min(highest, SaveKeyRegistry::kMaxGalaxyNumber);
}

// The registry's keys present in `prefs`, in key order; the nickname is left to the caller.
LocalSaveSnapshot ReadEntries(const PreferenceReader& prefs) {
  LocalSaveSnapshot snapshot;
  for (const auto& key : SaveKeyRegistry::StringKeys())
    if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::String(key, prefs.GetString(key)));
  for (const auto& key : SaveKeyRegistry::IntKeys())
    if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::Int(key, prefs.GetInt(key)));
  // One key buffer and, for the galaxies that hold a record, one lookup: a save can hold thousands.
  std::string key(SaveKeyRegistry::kGalaxyRecordPrefix);
  const std::size_t prefix = key.size();
  constexpr std::int32_t kAbsent = std::numeric_limits<std::int32_t>::min();
  const std::int32_t last = std::max(2, std::min(HighestGalaxyOf(prefs), SaveKeyRegistry::kMaxGalaxyNumber - 1) + 1);
  for (std::int32_t g = 2; g <= last; ++g) {
    key.resize(prefix);
    key += std::to_string(g);
    const std::int32_t value = prefs.GetInt(key, kAbsent);
    if (value != kAbsent) snapshot.Entries.push_back(LocalSaveEntry::Int(key, value));
    else if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::Int(key, prefs.GetInt(key)));
  }
  LocalSave::SortEntries(snapshot);
  return snapshot;
}

}  // namespace

void LocalSave::RegisterCacheDropper(CacheSlot slot, std::function<void()> drop) {
  if (slot < 1 || slot > kOnboardingCache) return;
  Droppers()[static_cast<std::size_t>(slot)] = std::move(drop);
}

void LocalSave::UnregisterCacheDropper(CacheSlot slot) {
  if (slot < 1 || slot > kOnboardingCache) return;
  Droppers()[static_cast<std::size_t>(slot)] = nullptr;
}

std::int32_t LocalSave::LocalHighestGalaxy() { return HighestGalaxyOf(Prefs()); }

LocalSaveSnapshot LocalSave::Capture(bool capture_live_run) { return Read(Freeze(capture_live_run)); }

LocalSave::Frozen LocalSave::Freeze(bool capture_live_run) {
  if (capture_live_run && LiveRunHooks::CaptureRunStateHandler) LiveRunHooks::CaptureRunStateHandler();
  SaveScheduler::Flush();
  Frozen frozen;
  frozen.values = Prefs().Snapshot();
  if (UserController::IsUserLoaded()) frozen.nickname = UserController::GetNickname();
  return frozen;
}

LocalSaveSnapshot LocalSave::Read(const Frozen& frozen) {
  LocalSaveSnapshot snapshot = frozen.values ? ReadEntries(*frozen.values) : LocalSaveSnapshot{};
  snapshot.Nickname = frozen.nickname;
  return snapshot;
}

void LocalSave::SortEntries(LocalSaveSnapshot& snapshot) {
  std::stable_sort(snapshot.Entries.begin(), snapshot.Entries.end(), [](const LocalSaveEntry& a, const LocalSaveEntry& b) {
    return utf::CompareOrdinal(a.Key, b.Key) < 0;
  });
}

void LocalSave::PrepareAsync(Frozen frozen, std::string unchanged_if, std::function<void(Prepared)> done) {
  RunWorker<Prepared>(
      [frozen = std::move(frozen), unchanged_if = std::move(unchanged_if)]() {
        const LocalSaveSnapshot snapshot = Read(frozen);
        Prepared out;
        out.hash = Hash(snapshot);
        out.unchanged = !unchanged_if.empty() && out.hash == unchanged_if;
        // A save that fails to encode keeps its hash: the caller tells the failure by the payload.
        if (!out.unchanged) {
          try {
            out.payload = SavePayload::Encode(snapshot);
          } catch (const std::exception& e) {
            log::Error("CloudSave", std::string("Encoding the save failed: ") + e.what());
          }
        }
        return out;
      },
      [done = std::move(done)](std::optional<Prepared> prepared, std::string error) {
        if (!prepared) log::Error("CloudSave", "Preparing the save failed: " + error);
        if (done) done(prepared ? std::move(*prepared) : Prepared{});
      });
}

void LocalSave::HashAsync(Frozen frozen, std::function<void(std::string)> done) {
  RunWorker<std::string>([frozen = std::move(frozen)]() { return Hash(Read(frozen)); },
                         [done = std::move(done)](std::optional<std::string> hash, std::string error) {
                           if (!hash) log::Error("CloudSave", "Hashing the save failed: " + error);
                           if (done) done(hash ? std::move(*hash) : std::string());
                         });
}

void LocalSave::DeleteEntries(std::int32_t highest) {
  auto& prefs = Prefs();
  for (const auto& key : KnownKeys()) prefs.DeleteKey(key);
  for (const auto& key : GalaxyRecordKeys(highest)) prefs.DeleteKey(key);
}

void LocalSave::SetNickname(const std::string& nickname) {
  if (!UserController::IsUserLoaded()) return;
  if (UserController::GetNickname() != nickname) UserController::SetNickname(nickname);
}

void LocalSave::Apply(const LocalSaveSnapshot& incoming) {
  auto& prefs = Prefs();
  const std::string quest_day = ServerClock::UtcDate();
  const std::string today_key = ServerClock::UtcDateKey();

  const std::int64_t last_seen = PlayerData::OfflineLastSeenUnix();
  const std::string local_quests = prefs.GetString(kQuestsKey, "");
  const std::string local_free_chest = prefs.GetString(kFreeChestKey, "");
  const std::string local_offer_date = prefs.GetString(kOfferDateKey, "");
  const std::int32_t local_offer_count = SavedInts::kRewardedOfferCount.Get(prefs);

  DeleteEntries(std::max(LocalHighestGalaxy(), HighestGalaxyIn(incoming)));

  std::int32_t incoming_offer_count = 0;
  std::string incoming_offer_date;
  for (const auto& e : incoming.Entries) {
    if (!IsProgressKey(e.Key) || !TypeMatchesRegistry(e)) continue;
    if (e.IsInt) {
      const std::int32_t value = SaveKeyRegistry::Bounded(e.Key, e.IntValue);
      prefs.SetInt(e.Key, value);
      if (e.Key == kOfferCountKey) incoming_offer_count = value;
      continue;
    }
    if (e.Key == kQuestsKey) {
      prefs.SetString(e.Key, QuestMergeHooks::MergeTodayClaims(e.StringValue, local_quests, quest_day));
      continue;
    }
    prefs.SetString(e.Key, e.StringValue);
    if (e.Key == kOfferDateKey) incoming_offer_date = e.StringValue;
  }
  if (!prefs.HasKey(kQuestsKey) && !local_quests.empty()) {
    const std::string merged = QuestMergeHooks::MergeTodayClaims("", local_quests, quest_day);
    if (!merged.empty()) prefs.SetString(kQuestsKey, merged);
  }
  if (local_free_chest == today_key) prefs.SetString(kFreeChestKey, local_free_chest);
  if (local_offer_date == today_key) {
    prefs.SetString(kOfferDateKey, today_key);
    const std::int32_t cloud_count = incoming_offer_date == today_key ? incoming_offer_count : 0;
    SavedInts::kRewardedOfferCount.Set(prefs, std::max(local_offer_count, cloud_count));
  }
  SetNickname(incoming.Nickname);
  prefs.Save();
  DropCaches();
  if (last_seen > 0) PlayerData::StampOfflineLastSeen(last_seen, true);
  Replaced.Emit();
}

void LocalSave::Wipe() {
  DeleteEntries(LocalHighestGalaxy());
  SetNickname("");
  Prefs().Save();
  DropCaches();
  Replaced.Emit();
}

void LocalSave::DropCaches() {
  SaveScheduler::Discard();
  PlayerData::DropCache();
  RunDropper(kRunSaveCache);
  RunDropper(kSectorProgressCache);
  Metrics::DropCache();
  for (int slot = kQuestsCache; slot <= kTerraformEventStateCache; ++slot) RunDropper(slot);
  PrestigeEffects::Invalidate();
  PrestigeWeaponEffects::Invalidate();
  SupernovaEffectHooks::Invalidate();
  ExoticHooks::NotifyChanged();
  for (int slot = kSolarShipUpgradesCache; slot <= kOnboardingCache; ++slot) RunDropper(slot);
}

CloudSaveSummary LocalSave::CurrentSummary() {
  CloudSaveSummary s;
  s.galaxy = SectorProgressHooks::Galaxy();
  s.planet = SectorProgressHooks::CurrentPlanet();
  s.highestGalaxy = SectorProgressHooks::HighestGalaxy();
  std::int64_t cleared = 0;
  const std::int32_t last = std::min(s.highestGalaxy, SaveKeyRegistry::kMaxGalaxyNumber);
  for (std::int32_t g = 1; g <= last; ++g) cleared += std::max(0, SectorProgressHooks::BestSector(g));
  s.planetsCleared = static_cast<std::int32_t>(std::min<std::int64_t>(cleared, 2147483647));
  s.lifetimePlanets = ToInt(Metrics::Get("lifetime_planets_completed"));
  s.prestiges = ToInt(Metrics::Get("lifetime_prestige_count"));
  const double playtime = Metrics::Get("lifetime_playtime_sec");
  s.playtimeSec = playtime > 0 ? (playtime >= 9.2e18 ? 9200000000000000000LL : static_cast<std::int64_t>(playtime)) : 0;
  s.gems = std::max<std::int64_t>(0, PlayerData::Gems());
  s.hasPurchases = Metrics::Get("lifetime_iap_count") > 0;
  if (UserController::IsUserLoaded()) s.nickname = UserController::GetNickname();
  return s;
}

bool LocalSave::IsDefinitelyFresh() {
  const CloudSaveSummary s = CurrentSummary();
  return s.planetsCleared == 0 && s.lifetimePlanets == 0 && s.highestGalaxy <= 1 && s.prestiges == 0 &&
         !s.hasPurchases && s.planet <= 1 && PlayerData::Prestige() < 1;
}

}  // namespace orv
