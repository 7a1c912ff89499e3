/*
 * Closes open popups and keeps their follow-up work in order. CloseActive, CloseAll and
 * ExecuteShow lead to CloseEntry, which holds closing_ up until the popup reports that it is
 * hidden. Generic closes asked for meanwhile wait in deferred_, and DrainDeferred runs them in the
 * order they came. Close on a particular popup does not wait: it goes ahead inside the running
 * close.
 */
#include "game/ui/popup_stack.h"

#include <algorithm>

namespace orv::gameui {

namespace {
// Runs `fn` at most once, however often the returned action is called.
Action Once(Action fn) {
  // Shared, because copies of the returned action would otherwise each carry their own `fn` and
  // could each run it.
  auto pending = std::make_shared<Action>(std::move(fn));
  return [pending] {
    if (!*pending) return;
    // Emptied before the run, so a call back into the same action from inside `fn` finds nothing
    // left.
    Action run = std::move(*pending);
    *pending = nullptr;
    run();
  };
}
}  // namespace

StackedPopup* PopupStack::Active() const {
  if (stack_.empty() || !stack_.back()->Alive()) return nullptr;
  return stack_.back().get();
}

int PopupStack::AliveCount() const {
  return static_cast<int>(std::count_if(stack_.begin(), stack_.end(), [](const StackedPtr& p) { return p->Alive(); }));
}

bool PopupStack::IsShowing() const { return closing_ || AliveCount() > 0; }

void PopupStack::Prune() {
  for (std::size_t i = stack_.size(); i-- > 0;) {
    if (!stack_[i]->Alive()) stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool PopupStack::OnlyInstanceOnlyLeft() const {
  // A dead entry makes this false, so CloseAll goes through CloseActive once more and has it
  // pruned.
  return std::all_of(stack_.begin(), stack_.end(),
                     [](const StackedPtr& p) { return p->Alive() && p->ClosesOnlyByInstance(); });
}

void PopupStack::CloseEntry(std::size_t index, bool close_dark, Action on_complete) {
  StackedPtr popup = stack_[index];
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
  closing_ = true;
  popup->Hide(Once([this, close_dark, on_complete = std::move(on_complete)] {
    // Lowered before the completion, so a close requested there starts at once instead of being
    // deferred. The backdrop check comes after it, so a popup the completion opens keeps the
    // backdrop.
    closing_ = false;
    last_closed_at_ = Now();
    if (hooks_.closed) hooks_.closed(last_closed_at_);
    if (on_complete) on_complete();
    if (hooks_.reorder) hooks_.reorder();
    if (close_dark && AliveCount() == 0 && hooks_.hide_dark) hooks_.hide_dark();
    DrainDeferred();
  }));
}

void PopupStack::DrainDeferred() {
  if (draining_) return;  // the outer drain goes on once this close returns
  draining_ = true;
  // A close that finishes inside Hide lets the loop take the next one; one that finishes later
  // leaves closing_ set, which ends the loop, and its own completion drains the rest.
  while (!closing_ && !deferred_.empty()) {
    DeferredClose next = std::move(deferred_.front());
    deferred_.pop_front();
    CloseActive(next.close_dark, std::move(next.on_complete));
  }
  draining_ = false;
}

void PopupStack::CloseActive(bool close_dark, Action on_complete) {
  if (closing_) {
    Log("close requested while another popup closes; it follows that close");
    deferred_.push_back({close_dark, std::move(on_complete)});
    return;
  }
  Prune();
  for (std::size_t i = stack_.size(); i-- > 0;) {
    if (!stack_[i]->ClosesOnlyByInstance()) {
      CloseEntry(i, close_dark, std::move(on_complete));
      return;
    }
  }
  if (on_complete) on_complete();
  if (close_dark && AliveCount() == 0 && hooks_.hide_dark) hooks_.hide_dark();
}

void PopupStack::Close(const StackedPopup* popup, Action on_complete) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [popup](const StackedPtr& p) { return p.get() == popup; });
  if (!popup || it == stack_.end()) {
    if (on_complete) on_complete();
    return;
  }
  if (!closing_) {
    CloseEntry(static_cast<std::size_t>(it - stack_.begin()), true, std::move(on_complete));
    return;
  }
  // Inside another close: this popup goes too, leaving that close's flag and gap timer alone.
  StackedPtr held = *it;
  stack_.erase(it);
  held->Hide(Once([this, on_complete = std::move(on_complete)] {
    if (on_complete) on_complete();
    if (AliveCount() == 0 && hooks_.hide_dark) hooks_.hide_dark();
  }));
}

void PopupStack::CloseAll(Action on_complete) {
  if (!stack_.empty() && !OnlyInstanceOnlyLeft()) {
    // With an instance-only popup under B and C, this closes C, comes back here for B, then runs
    // the completion with the first still open.
    CloseActive(true, [this, on_complete = std::move(on_complete)]() mutable { CloseAll(std::move(on_complete)); });
    return;
  }
  if (on_complete) on_complete();
}

void PopupStack::ExecuteShow(Action open, bool close_existing) {
  if (!open) return;
  if (!close_existing) {
    open();
    return;
  }
  if (closing_) Log("show with close of the open popup asked for during a close; it opens after that close");
  CloseActive(false, std::move(open));
}

void PopupStack::DiscardAbove(std::size_t count) {
  while (stack_.size() > count) {
    StackedPtr top = stack_.back();
    stack_.pop_back();
    top->Kill();
  }
}

void PopupStack::Remove(const StackedPopup* popup) {
  std::erase_if(stack_, [popup](const StackedPtr& p) { return p.get() == popup; });
}

void PopupStack::Reset() {
  deferred_.clear();
  std::vector<StackedPtr> old;
  // Swapped out first, so a Kill that calls back into the stack cannot disturb this loop.
  old.swap(stack_);
  for (std::size_t i = old.size(); i-- > 0;) old[i]->Kill();
  closing_ = false;
}

}  // namespace orv::gameui
