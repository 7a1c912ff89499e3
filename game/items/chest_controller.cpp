/*
 * Carries chests from the player's queue to the opening screen and hands out planet rewards.
 * Bought chests take the same path as earned ones: they enter the queue at the front and leave it
 * through TryGetNextBatch, which grants the loot before the screen sees it. That method is also
 * handed to the screen, which calls it for each further chest.
 */
#include "game/items/chest_controller.h"

#include <algorithm>

#include "game/progression/quests/quest_tracker.h"
#include "game/state/player_data.h"

namespace orv::items {

bool ChestController::TryGetNextBatch(ChestType& type, std::vector<ChestRewardEntry>& rewards) {
  std::string source;
  std::vector<std::string> ids;
  std::int32_t paid = 0;
  rewards.clear();
  bool dequeued = false;
  // The chest leaves the queue in the same flush as its loot arrives, so a stop in between never
  // loses it.
  PlayerData::Batch([&] {
    if (!PlayerData::TryDequeueChest(type, source, ids, &paid)) return;
    dequeued = true;
    // Loot rolled when the chest was queued is granted as it was; if there was none, or none of
    // its ids could be granted, the chest is rolled now.
    if (!ids.empty()) rewards = ChestService::GrantItemIds(ids);
    if (rewards.empty()) rewards = ChestService::OpenChest(type);
  });
  // Reporting waits until after the batch, so quests and listeners run with the chest already
  // taken and its loot granted.
  if (!dequeued) return false;
  progression::QuestTracker::ReportChestOpened(static_cast<std::int32_t>(type));
  Opened.Emit(type, source, rewards, paid);
  return true;
}

bool ChestController::OpenNextChest() {
  // Checked before anything is dequeued, since otherwise a chest would leave the queue and be
  // granted with no screen to show it.
  if (!ChestControllerHooks::BeginOpening) return false;
  ChestType type = ChestType::Small;
  std::vector<ChestRewardEntry> rewards;
  if (!TryGetNextBatch(type, rewards)) return false;
  ChestControllerHooks::BeginOpening(type, std::move(rewards), &ChestController::TryGetNextBatch);
  return true;
}

bool ChestController::OpenChestNow(ChestType type, const std::string& source, std::int32_t gem_cost,
                                   const std::string& sink) {
  const auto roll = ChestService::RollChest(type);
  if (roll.empty()) return false;
  const auto ids = ChestService::ItemIds(roll);
  bool paid = false;
  PlayerData::Batch([&] {
    // This return leaves only the lambda, so `paid` stays false and no chest is queued. A cost of
    // zero or below skips the spending and is recorded as 0.
    if (gem_cost > 0 && !PlayerData::TrySpendGems(gem_cost, sink.empty() ? source : sink)) return;
    PlayerData::GrantChestFirst(type, source, &ids, std::max(gem_cost, 0));
    paid = true;
  });
  if (!paid) return false;
  // The result is ignored on purpose of the contract: true means bought and queued, even when no
  // screen opened it.
  OpenNextChest();
  return true;
}

void ChestController::GrantPlanetGems() {
  const std::int64_t amount = PlayerData::GemsPerPlanetComplete;
  if (amount <= 0) return;
  PlayerData::AwardGems(amount, "planet_complete");
  if (ChestControllerHooks::PlayPlanetGemFly) ChestControllerHooks::PlayPlanetGemFly(amount);
}

void ChestController::GrantPlanetChest() {
  if (ChestControllerHooks::ConsumePlanetChestSuppression && ChestControllerHooks::ConsumePlanetChestSuppression()) return;
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  if (ChestControllerHooks::PlayChestEarned) ChestControllerHooks::PlayChestEarned();
}

// The reward does not depend on the galaxy or planet, and nothing here tells a first clear from a
// repeat; the caller must.
void ChestController::GrantPlanetReward(std::int32_t, std::int32_t) {
  PlayerData::Batch([] {
    GrantPlanetGems();
    GrantPlanetChest();
  });
}

}  // namespace orv::items
