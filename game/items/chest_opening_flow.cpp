/*
 * Tracks what the opening screen shows as a small state machine and plans the summary's scroll.
 * Begin clears the session, Start resets the state of one chest while the shown rewards and chest
 * count keep growing, and Tap and OpenAll advance it. Further chests come from the provider, so
 * asking it for one also takes that chest from its queue.
 */
#include "game/items/chest_opening_flow.h"

#include <algorithm>
#include <cmath>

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
  // The whole chest is added before any card is revealed, so OpenAll needs to append only the
  // chests that follow.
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
  // With three rewards the taps give OpenedChest, RevealedCard, RevealedCard, then Gridded; the
  // fifth goes to Finish.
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
  // The provider is asked first even from a summary, so a chest queued meanwhile still opens. With
  // none left, a single chest closes without a summary, and a summary already shown closes.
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

SummaryScroll SummaryScroll::Plan(int cards, int columns, float row_height, float content_height, float view_height,
                                  float stagger, float pop_duration) {
  SummaryScroll s;
  s.scrollable = content_height - view_height > 1;
  s.bottom = std::max(0.0f, content_height - view_height);
  if (cards < 1 || !s.scrollable) return s;
  const int cols = std::max(1, columns);
  // The extra unit absorbs rounding in the layout; without a row height the start falls on the
  // last card. Example: a view of 400, rows of 100 and 5 columns give 4 rows and start card 15.
  // With 40 cards, a stagger of 0.05 and a pop of 0.3, the delay is 0.75 and the duration 2.25 -
  // 0.75 = 1.5.
  const int visible_rows = row_height > 0 ? static_cast<int>(std::floor((view_height + 1) / row_height)) : cards;
  const int start = std::clamp(cols * (visible_rows - 1), 0, cards - 1);
  s.delay = stagger * static_cast<float>(start);
  s.duration = std::max(kOpenAllScrollDuration * 0.25f, stagger * static_cast<float>(cards - 1) + pop_duration - s.delay);
  s.animate = true;
  return s;
}

}  // namespace orv::items
