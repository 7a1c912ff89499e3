#include "game/items/chest_opening_flow.h"

#include "game/state/player_data.h"

namespace orv::items {

void ChestOpeningFlow::Begin(ChestType type, std::vector<ChestRewardEntry> rewards, ChestBatchProvider next) {
  next_ = std::move(next);
  shown_.clear();
  chests_ = 0;
  active_ = true;
  Start(type, std::move(rewards));
}

void ChestOpeningFlow::Start(ChestType type, std::vector<ChestRewardEntry> rewards) {
  type_ = type;
  rewards_ = std::move(rewards);
  shown_.insert(shown_.end(), rewards_.begin(), rewards_.end());
  revealed_ = 0;
  ++chests_;
  gridded_ = false;
  opened_all_ = false;
}

ChestOpeningFlow::Step ChestOpeningFlow::Tap(bool animating) {
  if (!active_) return Step::None;
  if (opened_all_ && animating) return Step::SkippedAnimation;
  if (gridded_) return Finish();
  if (revealed_ < static_cast<std::int32_t>(rewards_.size())) {
    const bool first = revealed_ == 0;
    ++revealed_;
    return first ? Step::OpenedChest : Step::RevealedCard;
  }
  gridded_ = true;
  return Step::Gridded;
}

ChestOpeningFlow::Step ChestOpeningFlow::Finish() {
  ChestType type = ChestType::Small;
  std::vector<ChestRewardEntry> rewards;
  if (next_ && next_(type, rewards)) {
    Start(type, std::move(rewards));
    return Step::NextChest;
  }
  if (opened_all_ || chests_ < 2) {
    active_ = false;
    return Step::Closed;
  }
  gridded_ = opened_all_ = true;
  return Step::Summary;
}

ChestOpeningFlow::Step ChestOpeningFlow::OpenAll() {
  if (!active_ || opened_all_) return Step::None;
  if (next_) {
    PlayerData::Batch([&] {
      ChestType type = ChestType::Small;
      std::vector<ChestRewardEntry> rewards;
      while (next_(type, rewards)) {
        shown_.insert(shown_.end(), rewards.begin(), rewards.end());
        ++chests_;
      }
    });
  }
  gridded_ = opened_all_ = true;
  return Step::Summary;
}

}  // namespace orv::items
