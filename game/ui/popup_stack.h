#pragma once
// The stack of open popups as plain logic: closes, their completions and re-entrancy. The popup
// controller adapts its popup components to `StackedPopup` and draws the backdrop through the
// hooks; tests drive it with scripted entries.
//
// A close runs the popup's clean-up and then its completion; completions and clean-ups may call
// back into the stack. A generic close asked for while another close is under way (from a
// popup's clean-up) waits and runs once that close has finished, so no completion is lost: every
// completion handed to a close runs exactly once, unless a reset drops the whole stack.
#include <deque>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace orv::gameui {

using Action = std::function<void()>;

// What the stack needs of an open popup.
class StackedPopup {
 public:
  virtual ~StackedPopup() = default;
  // The popup's object still exists (destroyed ones are pruned lazily and count as absent).
  virtual bool Alive() const = 0;
  // Generic closes (top, all, backdrop) leave it; only a close of this very popup removes it.
  virtual bool ClosesOnlyByInstance() const = 0;
  // Hides it: its clean-up, then `done` (exactly once), then the popup goes.
  virtual void Hide(Action done) = 0;
  // Removes it without clean-up or completion.
  virtual void Kill() = 0;
};
using StackedPtr = std::shared_ptr<StackedPopup>;

class PopupStack {
 public:
  struct Hooks {
    std::function<double()> now;        // unscaled seconds
    std::function<void()> reorder;      // backdrop under the top popup (after a prune)
    std::function<void()> hide_dark;    // backdrop off
    std::function<void(double)> closed; // a stack close completed at this time (the queue's gap)
    std::function<void(const std::string&)> log;
  };
  explicit PopupStack(Hooks hooks) : hooks_(std::move(hooks)) {}

  void Push(StackedPtr popup) { stack_.push_back(std::move(popup)); }
  // The top entry when it is alive, else null.
  StackedPopup* Active() const;
  // An open popup or a close under way.
  bool IsShowing() const;
  bool closing() const { return closing_; }
  int AliveCount() const;
  const std::vector<StackedPtr>& entries() const { return stack_; }
  std::size_t size() const { return stack_.size(); }
  double lastClosedAt() const { return last_closed_at_; }
  std::size_t deferredCloses() const { return deferred_.size(); }

  // Closes the topmost popup that generic closes may close; with none, runs the completion at
  // once (and hides the backdrop with close_dark when nothing is open). Asked for during another
  // close, it waits for that close.
  void CloseActive(bool close_dark, Action on_complete);
  // Closes this popup wherever it is; a popup not on the stack only runs the completion.
  void Close(const StackedPopup* popup, Action on_complete);
  // Closes popups one after another until only self-closing ones remain, then runs the completion.
  void CloseAll(Action on_complete);
  bool OnlyInstanceOnlyLeft() const;
  // Runs `open` now, or with close_existing after closing the top closable popup.
  void ExecuteShow(Action open, bool close_existing);

  // Removes destroyed entries.
  void Prune();
  // Removes and kills every entry above `count`, top first (a failed open).
  void DiscardAbove(std::size_t count);
  // Removes this entry without hiding it (its object is going anyway).
  void Remove(const StackedPopup* popup);
  // Kills every entry top first, drops waiting closes; no clean-up or completion runs.
  void Reset();
  // Drops every entry and waiting close without touching the popups (their canvas is going).
  void Forget() {
    stack_.clear();
    deferred_.clear();
    closing_ = false;
  }

 private:
  void CloseEntry(std::size_t index, bool close_dark, Action on_complete);
  void DrainDeferred();
  void Log(const std::string& line) const {
    if (hooks_.log) hooks_.log(line);
  }
  double Now() const { return hooks_.now ? hooks_.now() : 0.0; }

  Hooks hooks_;
  std::vector<StackedPtr> stack_;
  bool closing_ = false;
  bool draining_ = false;
  double last_closed_at_ = -1e300;
  struct DeferredClose {
    bool close_dark;
    Action on_complete;
  };
  std::deque<DeferredClose> deferred_;
};

}  // namespace orv::gameui
