/*
 * Reads the quest catalogue from JSON and shares it as a constant object, over which the lookups
 * run as linear scans in authored order. The lookups and the pool hand out pointers into the
 * catalogue's own vectors, so a caller must keep the QuestConfig alive for as long as it uses
 * them.
 */
#include "game/progression/quests/quest_config.h"

#include <algorithm>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv::progression {

const DailyQuestDef* QuestConfig::FindDaily(std::string_view task_id) const {
  // When two entries share an id, the first one authored wins; the later one cannot be reached
  // from here.
  for (const auto& d : DailyQuests)
    if (d.TaskId == task_id) return &d;
  return nullptr;
}

const AchievementDef* QuestConfig::FindAchievement(std::string_view group_id) const {
  for (const auto& a : Achievements)
    if (a.GroupId == group_id) return &a;
  return nullptr;
}

std::vector<const DailyQuestDef*> QuestConfig::DailyPool() const {
  std::vector<const DailyQuestDef*> pool;
  for (const auto& d : DailyQuests) {
    if (std::find(FixedDailyTaskIds.begin(), FixedDailyTaskIds.end(), d.TaskId) == FixedDailyTaskIds.end())
      pool.push_back(&d);
  }
  return pool;
}

std::shared_ptr<const QuestConfig> LoadQuestConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/progression/quests.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("Quests", "No quest catalogue at " + path + "; quests stay off.");
    return nullptr;
  }
  auto cfg = FromJsonText<QuestConfig>(*text);
  if (!cfg) {
    log::Warn("Quests", "The quest catalogue at " + path + " cannot be read; quests stay off.");
    return nullptr;
  }
  return std::make_shared<const QuestConfig>(std::move(*cfg));
}

}  // namespace orv::progression
