#pragma once
// The pending queue of the popup stack: opens that wait until the screen is free. Plain logic on
// a caller-given clock (unscaled seconds), so its timelines test headless.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::gameui {

class PopupQueue {
 public:
  using Action = std::function<void()>;
  // Minimum time between a close (or the end of a cover) and the next queued open.
  static constexpr double kInterPopupGapSeconds = 0.5;

  struct Pending {
    Action show;
    double readyAt = 0;
    int priority = 0;
    std::optional<std::string> key;
    int seq = 0;
  };

  // False when the action is missing or an entry with the same key is already waiting (that
  // entry keeps its own time and priority).
  bool Enqueue(Action show, double now, float delay, int priority, std::optional<std::string> key = {});

  // One frame of the pump. `screen_free` tells whether no popup is open or closing; `run` opens
  // the chosen entry (it may open nothing, so the next ready entry can follow in the same frame).
  void Pump(double now, bool main_screen_covered, const std::function<bool()>& screen_free,
            const std::function<void(Action)>& run);

  // A stack close completed.
  void NoteClosed(double now) { last_closed_at_ = now; }
  void Clear() { pending_.clear(); }

  bool empty() const { return pending_.empty(); }
  std::size_t size() const { return pending_.size(); }
  const std::vector<Pending>& pending() const { return pending_; }
  double lastClosedAt() const { return last_closed_at_; }
  int nextSeq() const { return next_seq_; }

 private:
  std::vector<Pending> pending_;
  int next_seq_ = 0;
  double last_closed_at_ = -1e300;  // the first entry needs no wait
  bool main_screen_was_covered_ = false;
};

}  // namespace orv::gameui
