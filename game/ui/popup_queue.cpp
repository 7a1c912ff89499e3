/*
 * Holds popup opens until they may run. Enqueue stamps each with a ready time and a sequence
 * number. Pump hands the chosen one to `run`, unless the main screen is covered or the last close
 * is too recent.
 */
#include "game/ui/popup_queue.h"

#include <algorithm>

namespace orv::gameui {

bool PopupQueue::Enqueue(Action show, double now, float delay, int priority, std::optional<std::string> key) {
  if (!show) return false;
  if (key && std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.key == key; })) {
    return false;
  }
  pending_.push_back({std::move(show), now + std::max(0.0f, delay), priority, std::move(key), next_seq_++});
  return true;
}

void PopupQueue::Pump(double now, bool main_screen_covered, const std::function<bool()>& screen_free,
                      const std::function<void(Action)>& run) {
  if (main_screen_covered) {
    main_screen_was_covered_ = true;
    return;
  }
  if (main_screen_was_covered_) {
    main_screen_was_covered_ = false;
    last_closed_at_ = now;  // the gap restarts when the cover lifts
  }
  while (!pending_.empty() && screen_free()) {
    if (now - last_closed_at_ < kInterPopupGapSeconds) return;
    auto best = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->readyAt > now) continue;
      // The lower number wins: priority 0 opens before 5, and equals go in the order they were
      // queued.
      if (best == pending_.end() || it->priority < best->priority ||
          (it->priority == best->priority && it->seq < best->seq)) {
        best = it;
      }
    }
    if (best == pending_.end()) return;
    Action show = std::move(best->show);
    // Erased before `run`, which may enqueue again: that could move the vector's storage under
    // `best`, and the key is free by then.
    pending_.erase(best);
    run(std::move(show));
  }
}

}  // namespace orv::gameui
