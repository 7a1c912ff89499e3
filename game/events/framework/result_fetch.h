#pragma once
// The final result of a finished window, fetched by the result popup when it opens without one:
// it first waits until the server can have settled the window (the popup may be left meanwhile),
// then asks for the board without rows until it answers settled (up to 10 unsettled answers, 2 s
// apart) or fails for good (disabled, or a sixth failure after waits of 2, 4, 6, 8 and 10 s, each
// plus up to 1 s). The event system applies every answer first. Plain logic, stepped by its owner
// on real time; an answer that arrives after the fetch is gone only reaches the event system.
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "game/events/framework/event_system.h"

namespace orv::events {

class ResultFetch {
 public:
  enum class Outcome { Pending, Result, NoResult, Failed };
  static constexpr int kMaxSettleRetries = 10;
  static constexpr double kSettleRetrySeconds = 2.0;
  static constexpr std::array<double, 5> kFetchRetrySeconds = {2, 4, 6, 8, 10};

  // `realtime`: seconds on a clock the game's time scale does not touch; `jitter`: in [0, 1)
  // (absent: 0).
  ResultFetch(EventSystem& system, std::function<double()> realtime, std::function<double()> jitter = {});

  void Start();
  // Each frame: ends the settlement wait and sends the next ask when its time has come.
  void Step();

  Outcome outcome() const { return outcome_; }
  bool done() const { return outcome_ != Outcome::Pending; }
  // The popup may be left (a settlement wait ran, or an ask failed).
  bool leavable() const { return leavable_; }
  const std::optional<ResultRecord>& result() const { return result_; }
  int asks() const { return asks_; }
  bool waiting() const { return waiting_settle_; }

 private:
  void Ask();
  void Answered(const BoardReply& reply);

  EventSystem& system_;
  std::function<double()> realtime_, jitter_;
  Outcome outcome_ = Outcome::Pending;
  std::optional<ResultRecord> result_;
  bool started_ = false, waiting_settle_ = false, in_flight_ = false, leavable_ = false;
  double next_ask_ = 0;
  int unsettled_ = 0, failures_ = 0, asks_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::events
