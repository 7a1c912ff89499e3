#pragma once
// Coalesces a change that happens every frame (a wallet earning) into notices at most once per
// spacing: Mark on each change, Flush once per frame with the current time.
namespace orv::events {

class NoticeThrottle {
 public:
  explicit NoticeThrottle(double spacing_seconds = 0.1) : spacing_(spacing_seconds) {}

  void Mark() { dirty_ = true; }
  bool Pending() const { return dirty_; }
  // True (and the mark cleared) when a change is marked and the spacing since the last notice has
  // passed; a clock that went back counts as passed, so a notice is never held for good.
  bool Flush(double now);
  void Reset();

 private:
  double spacing_;
  bool dirty_ = false;
  bool sent_ = false;
  double last_ = 0;
};

}  // namespace orv::events
