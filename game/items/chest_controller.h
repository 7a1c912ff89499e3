#pragma once
// How chests are opened: the next queued chest (the HUD's chest button), a chest bought in the
// shop, and the planet reward's gems and Small chest. Loot is granted here; the opening screen
// only shows it, asking the provider for each following queued chest.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/items/chest_service.h"

namespace orv::items {

// Takes the next queued chest, grants its loot and hands out type and rewards; false when the
// queue is empty.
using ChestBatchProvider = std::function<bool(ChestType&, std::vector<ChestRewardEntry>&)>;

struct ChestControllerHooks {
  // The opening screen starts with a chest's granted rewards. Unset: no screen, nothing opens.
  static inline Hook<void(ChestType, std::vector<ChestRewardEntry>, ChestBatchProvider)> BeginOpening{
      "ChestControllerHooks::BeginOpening"};
  // Onboarding holds back the first planet's chest (consumed by the ask). Unset: never.
  static inline Hook<bool()> ConsumePlanetChestSuppression{"ChestControllerHooks::ConsumePlanetChestSuppression"};
  // The chest-earned sound, the planet gems' flight. Unset: silent, no flight.
  static inline Hook<void()> PlayChestEarned{"ChestControllerHooks::PlayChestEarned"};
  static inline Hook<void(std::int64_t gems)> PlayPlanetGemFly{"ChestControllerHooks::PlayPlanetGemFly"};
};

class ChestController {
 public:
  // Raised for every chest taken from the queue and granted: type, source, loot and the gems paid
  // for it (0 for a chest that was not bought).
  static inline Signal<ChestType, const std::string&, const std::vector<ChestRewardEntry>&, std::int32_t> Opened;
  static bool TryGetNextBatch(ChestType& type, std::vector<ChestRewardEntry>& rewards);
  // Opens the oldest queued chest on the opening screen; false when nothing opened.
  static bool OpenNextChest();
  // A shop chest: rolled first, then paid and queued at the queue's front in one player-state
  // batch, then opened through the queue before the chests queued earlier (which can follow it
  // on the same screen). Refused (nothing paid) for an empty roll or gems the player lacks; the
  // chest is never lost when no screen is there to open it.
  // `sink` names the gems' spend (the source when empty).
  static bool OpenChestNow(ChestType type, const std::string& source, std::int32_t gem_cost,
                           const std::string& sink = {});
  // The reward of a planet's first clear: its gems and, unless onboarding holds it back, a
  // queued Small chest.
  static void GrantPlanetReward(std::int32_t galaxy, std::int32_t planet);
  static void GrantPlanetGems();
  static void GrantPlanetChest();
};

}  // namespace orv::items
