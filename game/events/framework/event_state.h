#pragma once
// The framework layer of an event mode's saved record: which window the player joined, the best
// the server confirmed, the league, an owed result, the last result granted on this device, the
// badge's seen key, one unsent score and the cached server configuration. Each mode's record holds
// this layer as its `Event` member beside its own run fields; `StoredEventState<R>` keeps the
// record through the stored-record loader, so an unreadable one is kept aside and the defaults hold.
// Beside `Event` a mode's record may keep the fields of `ModeLayerFields` (the owed-result check
// stamp, the bucket's shape, carried store grants), which this layer also works on.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/events/framework/carried_grants.h"
#include "game/state/stored_record.h"
#include "wire/events/event_score.h"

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

// The fields beside `Event` that the framework works on, where the mode's record keeps them: each
// mode's save has always had them at its own place in its member order (a bucket's shape inside
// the run, or beside it), and a save's bytes must not move, so the record points at them with a
// `ModeLayerFields ModeFields()` member. A null field is one the mode does not keep.
struct ModeLayerFields {
  std::string* result_checked = nullptr;  // the owed-result check stamp
  std::int32_t* member_count = nullptr;   // the bucket's shape
  std::int32_t* last_rank = nullptr;
  CarriedGrantCounts* carried = nullptr;  // store grants carried to the next entry
  std::vector<std::string>* carried_list = nullptr;  // their older form, one id per purchase
};

// Stored values are outside input: the shape is never negative, the carried counts are bounded
// and the older list is folded into them.
void NormaliseModeLayer(const ModeLayerFields& f);

// The operations of the framework layer; every change is written and flushed at once.
class EventState {
 public:
  virtual ~EventState() = default;
  virtual EventRecord& Layer() = 0;
  virtual void Save() = 0;
  // Forgets the held copy (after a cloud save replaced the local save).
  virtual void DropCache() = 0;
  // A per-frame change, written with the save scheduler's next flush; a state without one writes now.
  virtual void MarkDirty() { Save(); }
  // The mode's fields beside the layer; none unless the mode keeps them.
  virtual ModeLayerFields ModeFields() { return {}; }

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

  // The owed-result check stamp (empty where the mode keeps none).
  const std::string& ResultCheckedFor();
  void MarkResultChecked(const std::string& stamp);
  // The bucket's shape from the last board answer; deferred.
  std::int32_t MemberCount();
  std::int32_t LastRank();
  void SetBucketShape(std::int32_t members, std::int32_t rank);

  // One more purchase of `product` kept for the next entry (saved at once); false when nothing
  // could be kept (an empty or overlong id, a save already full of distinct products, or a mode
  // that keeps no carried grants).
  bool CarryGrant(const std::string& product);
  // The carried counts, emptied in the state (and saved) when there were any.
  CarriedGrantCounts TakeCarriedGrants();
  std::int64_t CarriedGrantCount();
};

// A mode's record R with an `EventRecord Event` member, under its saved key; R may point at its
// fields beside the layer with `ModeLayerFields ModeFields()`.
template <typename R>
class StoredEventState : public EventState {
  static constexpr bool kHasModeFields = requires(R& r) {
    { r.ModeFields() } -> std::same_as<ModeLayerFields>;
  };

 public:
  // `normalise` bounds the mode's own fields after the layer's; `writer_slot` is the mode's
  // save-scheduler position for its deferred writes (0: none).
  StoredEventState(std::string key, std::string owner, std::function<void(R&)> normalise = nullptr,
                   int writer_slot = 0)
      : record_(std::move(key), std::move(owner),
                {.normalise =
                     [normalise = std::move(normalise)](R& r) {
                       NormaliseEventRecord(r.Event);
                       if constexpr (kHasModeFields) NormaliseModeLayer(r.ModeFields());
                       if (normalise) normalise(r);
                     },
                 .writer_slot = writer_slot}) {}
  EventRecord& Layer() override { return record_.Get().Event; }
  void Save() override { record_.Save(); }
  void DropCache() override { record_.reset(); }
  void MarkDirty() override { record_.MarkDirty(); }
  ModeLayerFields ModeFields() override {
    if constexpr (kHasModeFields) return record_.Get().ModeFields();
    else return {};
  }
  R& Record() { return record_.Get(); }
  StoredRecord<R>& Stored() { return record_; }

  // For a record whose `Run` holds its window's `RunKey`: a fresh run for a new key, all kept
  // beside the run (the layer, the cached configuration, carried grants) staying; false when the
  // key is empty or the run already belongs to it.
  bool EnsureRunFor(const std::string& key)
    requires requires(R& r, const std::string& k) { r.Run.RunKey = k; }
  {
    if (key.empty() || key == Record().Run.RunKey) return false;
    Record().Run = {};
    Record().Run.RunKey = key;
    Save();
    return true;
  }

 private:
  StoredRecord<R> record_;
};

}  // namespace orv::events
