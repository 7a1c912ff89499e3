#pragma once
// The framework layer of an event mode's saved record: which window the player joined, the best
// the server confirmed, the league, an owed result, the last result granted on this device, the
// badge's seen key, one unsent score and the cached server configuration. Each mode's record holds
// this layer as its `Event` member beside its own run fields; `StoredEventState<R>` keeps the
// record through the stored-record loader, so an unreadable one is kept aside and the defaults hold.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/json_record.h"
#include "game/events/shared/event_score.h"
#include "game/state/stored_record.h"

namespace orv::events {

struct EventRecord {
  std::string JoinedKey;      // the joined window that has not been seen to end
  std::string LastJoinedKey;  // kept after the window ends (its final report and its result)
  std::int32_t LeagueIndex = 1;
  double BestSm = 0;
  std::int64_t BestSe = 0;
  bool RewardPending = false;
  std::string GrantedResultKey;
  std::string NotifySeenKey;
  std::string PendingKey;
  double PendingSm = 0;
  std::int64_t PendingSe = 0;
  std::int32_t PendingStage = 0;
  std::int32_t PendingAttempts = 0;
  std::string ConfigVersion;
  std::string ConfigJson;
};
ORV_RECORD(EventRecord, JoinedKey, LastJoinedKey, LeagueIndex, BestSm, BestSe, RewardPending, GrantedResultKey,
           NotifySeenKey, PendingKey, PendingSm, PendingSe, PendingStage, PendingAttempts, ConfigVersion, ConfigJson)

// Stored values are outside input: a league below 1 reads as 1, a score that is not well formed
// (non-finite, mantissa 0 or less) as none, a negative attempt count as 0.
void NormaliseEventRecord(EventRecord& r);

// The operations of the framework layer; every change is written and flushed at once.
class EventState {
 public:
  virtual ~EventState() = default;
  virtual EventRecord& Layer() = 0;
  virtual void Save() = 0;
  // Forgets the held copy (after a cloud save replaced the local save).
  virtual void DropCache() = 0;

  const std::string& JoinedKey() { return Layer().JoinedKey; }
  const std::string& LastJoinedKey() { return Layer().LastJoinedKey; }
  bool IsJoined(const std::string& key) { return !key.empty() && key == Layer().JoinedKey; }
  std::int32_t LeagueIndex() { return Layer().LeagueIndex < 1 ? 1 : Layer().LeagueIndex; }
  EventScore Best();
  // Joined: the key becomes the joined and the last joined key; else the joined key is cleared.
  // league 0 keeps the stored league (modes without leagues).
  void ApplyServerState(const std::string& key, bool joined, std::int32_t league, const EventScore& best);
  // The joined window ended: its best is cleared and a result may be owed. False when none joined.
  bool MarkEnded();
  bool RewardPending() { return Layer().RewardPending; }
  void SetRewardPending(bool pending);
  const std::string& GrantedResultKey() { return Layer().GrantedResultKey; }
  void MarkResultGranted(const std::string& key);
  bool ShouldNotifyFor(const std::string& key) { return !key.empty() && key != Layer().NotifySeenKey; }
  void MarkNotifySeen(const std::string& key);

  bool HasPendingSubmit() { return !Layer().PendingKey.empty(); }
  const std::string& PendingKey() { return Layer().PendingKey; }
  std::int32_t PendingAttempts() { return Layer().PendingAttempts; }
  std::int32_t PendingStage() { return Layer().PendingStage; }
  EventScore PendingScore();
  // Within one window the unsent score only rises; the attempt count belongs to the window.
  void StagePendingSubmit(const std::string& key, const EventScore& score, std::int32_t stage);
  void MarkPendingSubmitFailed();
  void ClearPendingSubmit();

  const std::string& ConfigVersion() { return Layer().ConfigVersion; }
  const std::string& ConfigJson() { return Layer().ConfigJson; }
  void SetConfig(const std::string& version, const std::string& json);
};

// A mode's record R with an `EventRecord Event` member, under its saved key.
template <typename R>
class StoredEventState : public EventState {
 public:
  // `normalise` bounds the mode's own fields after the layer's; `writer_slot` is the mode's
  // save-scheduler position for its deferred writes (0: none).
  StoredEventState(std::string key, std::string owner, std::function<void(R&)> normalise = nullptr,
                   int writer_slot = 0)
      : record_(std::move(key), std::move(owner),
                {.normalise =
                     [normalise = std::move(normalise)](R& r) {
                       NormaliseEventRecord(r.Event);
                       if (normalise) normalise(r);
                     },
                 .writer_slot = writer_slot}) {}
  EventRecord& Layer() override { return record_.Get().Event; }
  void Save() override { record_.Save(); }
  void DropCache() override { record_.reset(); }
  R& Record() { return record_.Get(); }
  StoredRecord<R>& Stored() { return record_; }

 private:
  StoredRecord<R> record_;
};

}  // namespace orv::events
