/*
 * Polls the board until outcome_ leaves Pending. Start either begins the settlement wait or asks,
 * Step sends later asks when they are due, and Answered ends the fetch or sets next_ask_. One
 * request is out at a time, which in_flight_ ensures.
 */
#include "game/events/framework/result_fetch.h"

#include <algorithm>

namespace orv::events {

ResultFetch::ResultFetch(EventSystem& system, std::function<double()> realtime, std::function<double()> jitter)
    : system_(system), realtime_(std::move(realtime)), jitter_(std::move(jitter)) {}

void ResultFetch::Start() {
  if (started_) return;
  started_ = true;
  // Results already due skip the wait and keep the popup unleavable.
  if (system_.SecondsUntilResults() >= 1) {
    leavable_ = true;
    waiting_settle_ = true;
    return;
  }
  Ask();
}

void ResultFetch::Step() {
  if (!started_ || done() || in_flight_) return;
  if (waiting_settle_) {
    if (system_.SecondsUntilResults() >= 1) return;
    waiting_settle_ = false;
    unsettled_ = failures_ = 0;
    Ask();
    return;
  }
  if (realtime_() >= next_ask_) Ask();
}

void ResultFetch::Ask() {
  // Set before OpenBoard, so that a reply delivered inside the call can clear it.
  in_flight_ = true;
  ++asks_;
  // The callback may outlive this object. alive_ is destroyed with it, so lock() then fails and
  // the captured this is not used.
  std::weak_ptr<int> alive = alive_;
  system_.OpenBoard(
      [this, alive](const BoardReply& reply) {
        if (alive.lock()) Answered(reply);
      },
      false);
}

void ResultFetch::Answered(const BoardReply& reply) {
  in_flight_ = false;
  const BoardAnswer& a = reply.answer;
  if (a.success && !a.unsettled) {
    result_ = system_.PendingResult();
    outcome_ = result_ ? Outcome::Result : Outcome::NoResult;
    return;
  }
  if (a.success) {
    // Ten retries are allowed, so the eleventh unsettled answer fails.
    if (unsettled_ >= kMaxSettleRetries) {
      outcome_ = Outcome::Failed;
      return;
    }
    ++unsettled_;
    next_ask_ = realtime_() + kSettleRetrySeconds;
    return;
  }
  // Tested before the array is indexed: failures_ from 0 to 4 picks a wait, and 5 ends the fetch.
  if (a.disabled || failures_ >= static_cast<int>(kFetchRetrySeconds.size())) {
    outcome_ = Outcome::Failed;
    return;
  }
  leavable_ = true;
  const double jitter = jitter_ ? std::clamp(jitter_(), 0.0, 1.0) : 0.0;
  next_ask_ = realtime_() + kFetchRetrySeconds[static_cast<std::size_t>(failures_)] + jitter;
  ++failures_;
}

}  // namespace orv::events
