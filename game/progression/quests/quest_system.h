#pragma once
// The player's daily quests and tiered achievements. Each server UTC day rolls a set: the fixed
// tasks first, then draws from the rest of the pool by a generator seeded from the date, so every
// device of the player sees the same set. Tasks and tiers are met when a metric reaches its
// threshold and are claimed for gems. Saved under "orvantis.quests". Static, main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "game/progression/quests/quest_config.h"
#include "wire/save/saved_keys.h"
#include "game/state/stored_record.h"
#include "game/progression/quests/quest_saved_keys.h"

namespace orv::progression {

struct DailyView {
  std::optional<DailyQuestDef> Def;  // none without a definition
  double Current = 0;
  double Target = 0;
  bool Complete = false;
  bool Claimed = false;
  bool Claimable = false;
};

struct AchievementView {
  const AchievementDef* Def = nullptr;
  std::int32_t TiersCount = 0;
  std::int32_t ClaimedTier = 0;
  std::int32_t ActiveTierIndex = -1;
  const AchievementTierDef* ActiveTier = nullptr;
  double Current = 0;
  double Target = 0;
  bool Complete = false;
  bool Claimable = false;
  bool FullyComplete = false;
  bool Visible = false;
};

struct QuestRecord {
  std::string DailyDateUtc;
  std::vector<std::string> DailyTaskIds;
  std::vector<std::string> DailyClaimed;
  std::vector<std::string> AchGroupIds;
  std::vector<std::int32_t> AchClaimedTier;
  std::string LastPlayedDateUtc;
  std::string PerfectDayCountedDate;
  std::string CompleteAllClaimedDate;
};
ORV_RECORD(QuestRecord, DailyDateUtc, DailyTaskIds, DailyClaimed, AchGroupIds, AchClaimedTier, LastPlayedDateUtc,
           PerfectDayCountedDate, CompleteAllClaimedDate)

class QuestSystem {
 public:
  using Dto = QuestRecord;
  static constexpr const char* kKey = QuestSavedKeys::kRecord;
  static constexpr const char* kCompleteAllId = "complete_all_dailies";

  // Analytics seams; absent handlers drop the report.
  struct Tracking {
    Hook<void(const std::string& task_id, std::int32_t claimed_count)> daily_quest_claimed;
    Hook<void(const std::string& feature)> feature_used;
  };
  static inline Tracking Track;

  static inline Signal<> DailyChanged;
  static inline Signal<> AchievementsChanged;
  // Set by remote configuration ("achievements_enabled"); off until it says otherwise.
  static inline bool AchievementsEnabled = false;

  // Keeps the configuration, loads the record, follows the metric store's day change and makes
  // sure today's set exists. A null configuration switches quests off.
  static void Configure(std::shared_ptr<const QuestConfig> config);
  static void EnsureLoaded();
  static void EnsureDailyForToday();
  static void NotePlayed();
  static const std::vector<std::string>& TodayDailyTaskIds();

  static DailyView GetDailyView(std::string_view task_id);
  static bool IsMet(std::string_view metric_key, double threshold);
  static bool NoAdsAutoComplete(std::string_view metric_key);
  // Refuses a task outside today's set, one already claimed and one not yet met.
  static bool ClaimDaily(std::string_view task_id);
  static bool ClaimCompleteAll();
  static std::int32_t GetClaimedTier(std::string_view group_id);
  static AchievementView GetAchievementView(const AchievementDef* def);
  static bool ClaimAchievement(std::string_view group_id);
  static bool AnyDailyClaimable();
  static bool AnyAchievementClaimable();
  static bool AnyClaimable() { return AnyDailyClaimable() || AnyAchievementClaimable(); }
  static bool CompleteAllEnabled();
  static const QuestConfig* Config() { return config_.get(); }
  static void Save();
  static void DropCache();
  // The record to store when a cloud save is applied: today's claims made on this device survive.
  static std::string MergeTodayClaims(const std::string& incoming, const std::string& local, const std::string& today);

  // The day's set for a date: fixed tasks, then the first draws of the date-seeded shuffle.
  static std::vector<std::string> RollDailySet(const QuestConfig& config, const std::string& date);
  static std::int32_t DateSeed(std::string_view date);
  static const Dto& Record();

  // Takes "achievements_enabled" from remote configuration's answer when it carries it.
  static void ApplyRemoteConfig(const Json& answer);
  // Installs the cloud-restore merge and the cache dropper into the state library's hooks.
  static void InstallHooks();
  // Forgets everything, configuration and subscriptions included (tests).
  static void ResetForTests();

 private:
  static void OnDailyRolledOver();
  static void CheckPerfectDay();
  // Writes the record into the store without a flush (the caller flushes).
  static void WriteRecord();
  static DailyView CompleteAllView();

  static inline std::shared_ptr<const QuestConfig> config_;
  static inline StoredRecord<Dto> record_{QuestSavedKeys::kRecord, "Quests"};
  static inline Connection rollover_;
};

}  // namespace orv::progression
