#pragma once
// A fresh player state with the quest system and the tracker reset, the server date fixed at
// 2026-12-18 and a small authored configuration.
#include <memory>
#include <string>

#include "game/progression/quests/quest_system.h"
#include "game/progression/quests/quest_tracker.h"
#include "tests/game/state/state_fixture.h"

namespace orv::test {

// 2026-12-18 10:00:00 UTC.
inline constexpr std::int64_t kQuestDayMs = 1797588000000LL;

inline progression::DailyQuestDef Daily(std::string id, std::string metric, double threshold, int gems) {
  progression::DailyQuestDef d;
  d.TaskId = std::move(id);
  d.MetricKey = std::move(metric);
  d.Threshold = threshold;
  d.GemReward = gems;
  return d;
}

class QuestTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    SetNowMs(kQuestDayMs);
    progression::QuestSystem::ResetForTests();
    progression::QuestTracker::ResetForTests();
  }
  void TearDown() override {
    progression::QuestTracker::ResetForTests();
    progression::QuestSystem::ResetForTests();
    StateTest::TearDown();
  }
  // login, ads_watched, a..f on "today_blocks_destroyed" thresholds 10..60.
  static std::shared_ptr<progression::QuestConfig> SixPool() {
    auto c = std::make_shared<progression::QuestConfig>();
    c->DailyQuests.push_back(Daily("login", "today_login", 1, 5));
    c->DailyQuests.push_back(Daily("ads_watched", "today_ads_watched", 1, 10));
    const char* ids[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) c->DailyQuests.push_back(Daily(ids[i], "today_blocks_destroyed", 10.0 * (i + 1), 7));
    return c;
  }
};

}  // namespace orv::test
