#pragma once
// Analytics events on their way to the game server: a bounded queue that keeps the newest
// events (the oldest go when it is full), kept in the preference store so that it survives a
// restart, and sent in batches of at most kBatch events to POST /analytics. A batch the server
// refuses as out of form (400, 413) is dropped, since it would never be taken; no answer, a busy
// server or the rate limit hold the batch and wait longer each time. Main thread only; LogEvent
// does no I/O (the queue is written every few seconds, reaching the disk with the game's next
// flush, and flushed when the app pauses). An event is made to fit the server's limits as it is
// logged (AnalyticsLimits): one bad value is trimmed or dropped, never the batch it would travel in.
#include <deque>
#include <functional>

#include "engine/platform/prefs.h"
#include "services/analytics/analytics_service.h"

namespace orv::analytics {

class QueuedAnalytics final : public AnalyticsService {
 public:
  static constexpr std::size_t kBatch = 50;
  static constexpr std::size_t kDefaultCapacity = 2000;
  static constexpr std::int64_t kSendEveryMs = 10'000;
  static constexpr std::int64_t kPersistEveryMs = 5'000;
  static constexpr std::int64_t kMaxBackoffMs = 300'000;

  // Sends one batch body; `done` gets the status (0: no answer) on the main thread.
  using Sender = std::function<void(std::string body, std::function<void(long status)> done)>;

  QueuedAnalytics(PreferenceStore* store, std::string key, std::size_t capacity = kDefaultCapacity);

  void SetSender(Sender s) { sender_ = std::move(s); }

  void LogEvent(Event event) override;
  void SetUserId(const std::string& uid) override { user_id_ = uid; }
  void SetUserProperty(const std::string& name, const std::optional<std::string>& value) override;

  // Sends when due and writes the queue when it changed; call each frame.
  void Tick(std::int64_t now_ms);
  // Writes the queue now; `flush` also commits the store (pause, quit).
  void Persist(bool flush = true);

  std::size_t size() const { return queue_.size(); }
  std::size_t dropped() const { return dropped_; }
  const std::deque<Event>& queue() const { return queue_; }
  bool sending() const { return in_flight_ > 0; }

  static std::string BatchBody(const std::deque<Event>& events, std::size_t count);
  // How many of the first events (at most kBatch) make a body within AnalyticsLimits::kMaxBodyBytes;
  // at least one, which a fitted event always is.
  static std::size_t BatchCount(const std::deque<Event>& events);
  // The event as the server takes it: text made valid UTF-8 and cut at a character to the byte
  // limit; parameters without a wire name, non-finite numbers and those past the count limit
  // dropped; a negative time made 0. False when the event's own name is not a wire name.
  static bool Conform(Event& event);

 private:
  void Load();
  void Answered(long status, std::int64_t sent_at);

  PreferenceStore* store_;
  std::string key_;
  std::size_t capacity_;
  std::deque<Event> queue_;
  Sender sender_;
  std::string user_id_;
  std::size_t dropped_ = 0;
  std::size_t in_flight_ = 0;  // events at the front that a batch in flight carries
  bool dirty_ = false;
  std::int64_t now_ms_ = 0;
  std::int64_t next_send_ms_ = 0;
  std::int64_t next_persist_ms_ = 0;
  std::int64_t backoff_ms_ = 0;
};

}  // namespace orv::analytics
