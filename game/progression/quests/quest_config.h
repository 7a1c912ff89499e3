#pragma once
// The authored daily task pool and the tiered achievements, with the built-in defaults of the
// fixed daily tasks and the complete-all bonus. Loaded once from assets/progression/quests.json.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv::progression {

// Carried by the authored data for grouping; nothing reads it.
enum class QuestCategory : std::int32_t {
  Engagement = 0, Mining = 1, Economy = 2, Weapons = 3, Skills = 4, Progression = 5,
  Items = 6, Prestige = 7, Gems = 8, Ads = 9, Energy = 10, Combo = 11,
};

// Every threshold is "at least"; the field is carried for the data's sake.
enum class MetricComparison : std::int32_t { GreaterOrEqual = 0 };

struct DailyQuestDef {
  std::string TaskId;
  std::string Name;
  QuestCategory Category = QuestCategory::Engagement;
  std::string Description;
  std::string MetricKey;
  MetricComparison Comparison = MetricComparison::GreaterOrEqual;
  double Threshold = 0;
  std::int32_t GemReward = 0;
  std::int32_t Sort = 0;
};
ORV_RECORD(DailyQuestDef, TaskId, Name, Category, Description, MetricKey, Comparison, Threshold, GemReward, Sort)

struct AchievementTierDef {
  std::int32_t Tier = 0;
  std::string Name;
  std::string Description;
  double Threshold = 0;
  std::int32_t GemReward = 0;
};
ORV_RECORD(AchievementTierDef, Tier, Name, Description, Threshold, GemReward)

struct AchievementDef {
  std::string GroupId;
  QuestCategory Category = QuestCategory::Engagement;
  std::string MetricKey;
  MetricComparison Comparison = MetricComparison::GreaterOrEqual;
  bool Hidden = false;
  std::int32_t Sort = 0;
  // Claimed in list order; the tier number is only shown.
  std::vector<AchievementTierDef> Tiers;
};
ORV_RECORD(AchievementDef, GroupId, Category, MetricKey, Comparison, Hidden, Sort, Tiers)

struct QuestConfig {
  std::vector<std::string> FixedDailyTaskIds{"login", "ads_watched"};
  std::int32_t ExtraDailyQuestCount = 3;
  bool CompleteAllDailyEnabled = true;
  std::int32_t CompleteAllDailyGemReward = 25;
  std::vector<DailyQuestDef> DailyQuests;
  std::vector<AchievementDef> Achievements;

  const DailyQuestDef* FindDaily(std::string_view task_id) const;
  const AchievementDef* FindAchievement(std::string_view group_id) const;
  // The definitions that are not fixed tasks, in authored order (duplicates kept).
  std::vector<const DailyQuestDef*> DailyPool() const;
};
ORV_RECORD(QuestConfig, FixedDailyTaskIds, ExtraDailyQuestCount, CompleteAllDailyEnabled, CompleteAllDailyGemReward,
           DailyQuests, Achievements)

// The shipped catalogue under `assets_dir` (progression/quests.json); none when the file is
// missing or unreadable (logged), which leaves the quests switched off.
std::shared_ptr<const QuestConfig> LoadQuestConfig(const std::string& assets_dir);

}  // namespace orv::progression
