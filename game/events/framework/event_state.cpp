/*
 * Keeps a mode's saved event record consistent: the joined window, the best score, a score still
 * waiting to be sent, and the grants carried over. The common record comes from Layer(), and
 * ModeFields() gives pointers to fields that a mode may lack, so each one is checked before use.
 * Changes are saved as they are made, except the bucket shape, which is only marked dirty. Several
 * setters return early when nothing changed, which spares a save.
 */
#include "game/events/framework/event_state.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

void ReadScore(double& sm, std::int64_t& se) {
  // A score that is zero, negative or not finite is stored as 0 and 0: sm = -2 with se = 7 clears
  // both.
  if (!std::isfinite(sm) || sm <= 0) {
    sm = 0;
    se = 0;
  }
}

EventScore ScoreOf(double sm, std::int64_t se) { return sm > 0 ? EventScore{sm, se} : EventScore::None(); }

}  // namespace

void NormaliseEventRecord(EventRecord& r) {
  if (r.LeagueIndex < 1) r.LeagueIndex = 1;
  ReadScore(r.BestSm, r.BestSe);
  ReadScore(r.PendingSm, r.PendingSe);
  if (r.PendingAttempts < 0) r.PendingAttempts = 0;
  // Without a key the pending score belongs to no window, so its leftovers are cleared with it.
  if (r.PendingKey.empty()) {
    r.PendingSm = 0;
    r.PendingSe = 0;
    r.PendingStage = 0;
    r.PendingAttempts = 0;
  }
}

void NormaliseModeLayer(const ModeLayerFields& f) {
  if (f.member_count) *f.member_count = std::max(0, *f.member_count);
  if (f.last_rank) *f.last_rank = std::max(0, *f.last_rank);
  if (f.carried) {
    // A mode without a list still gets its counts normalised, against an empty temporary one.
    std::vector<std::string> none;
    CarriedGrants::Normalise(*f.carried, f.carried_list ? *f.carried_list : none);
  }
}

EventScore EventState::Best() { return ScoreOf(Layer().BestSm, Layer().BestSe); }
EventScore EventState::PendingScore() { return ScoreOf(Layer().PendingSm, Layer().PendingSe); }

// Takes the given state as it is: the best score is overwritten even by a lower one or by none.
// LastJoinedKey survives when the player is no longer joined.
void EventState::ApplyServerState(const std::string& key, bool joined, std::int32_t league, const EventScore& best) {
  EventRecord& r = Layer();
  if (joined && !key.empty()) {
    r.JoinedKey = key;
    r.LastJoinedKey = key;
  } else {
    r.JoinedKey.clear();
  }
  // League 0 keeps the stored league; a negative one becomes 1.
  if (league != 0) r.LeagueIndex = league < 1 ? 1 : league;
  r.BestSm = best.HasScore() ? best.sm : 0;
  r.BestSe = best.HasScore() ? best.se : 0;
  Save();
}

// Closes the joined window once: a second call finds no key, returns false and changes nothing.
// The pending submit is left alone, so a final score can still be sent.
bool EventState::MarkEnded() {
  EventRecord& r = Layer();
  if (r.JoinedKey.empty()) return false;
  r.JoinedKey.clear();
  r.BestSm = 0;
  r.BestSe = 0;
  r.RewardPending = true;
  Save();
  return true;
}

void EventState::SetRewardPending(bool pending) {
  if (Layer().RewardPending == pending) return;
  Layer().RewardPending = pending;
  Save();
}

void EventState::MarkResultGranted(const std::string& key) {
  Layer().GrantedResultKey = key;
  Save();
}

void EventState::MarkNotifySeen(const std::string& key) {
  if (Layer().NotifySeenKey == key) return;
  Layer().NotifySeenKey = key;
  Save();
}

// Within one window only a higher score replaces the pending one; an equal score is dropped even
// with a new stage. Another window's key replaces it whatever the scores are.
void EventState::StagePendingSubmit(const std::string& key, const EventScore& score, std::int32_t stage) {
  if (key.empty()) return;
  EventRecord& r = Layer();
  const bool same = r.PendingKey == key;
  if (same && EventScore::Compare(score, PendingScore()) <= 0) return;
  r.PendingKey = key;
  r.PendingSm = score.HasScore() ? score.sm : 0;
  r.PendingSe = score.HasScore() ? score.se : 0;
  r.PendingStage = stage;
  // A better score for the same window inherits the failures: after 3 failed sends the count stays
  // 3. Only a new window starts at 0.
  if (!same) r.PendingAttempts = 0;
  Save();
}

void EventState::MarkPendingSubmitFailed() {
  if (!HasPendingSubmit()) return;
  ++Layer().PendingAttempts;
  Save();
}

void EventState::ClearPendingSubmit() {
  if (!HasPendingSubmit()) return;
  EventRecord& r = Layer();
  r.PendingKey.clear();
  r.PendingSm = 0;
  r.PendingSe = 0;
  r.PendingStage = 0;
  r.PendingAttempts = 0;
  Save();
}

void EventState::SetConfig(const std::string& version, const std::string& json) {
  Layer().ConfigVersion = version;
  Layer().ConfigJson = json;
  Save();
}

const std::string& EventState::ResultCheckedFor() {
  // The function returns a reference, so a mode without the field needs an empty string that
  // outlives the call.
  static const std::string kNone;
  const ModeLayerFields f = ModeFields();
  return f.result_checked ? *f.result_checked : kNone;
}

void EventState::MarkResultChecked(const std::string& stamp) {
  const ModeLayerFields f = ModeFields();
  // A mode without the field stores nothing, and ResultCheckedFor() keeps answering empty.
  if (!f.result_checked || *f.result_checked == stamp) return;
  *f.result_checked = stamp;
  Save();
}

std::int32_t EventState::MemberCount() {
  const ModeLayerFields f = ModeFields();
  return f.member_count ? *f.member_count : 0;
}

std::int32_t EventState::LastRank() {
  const ModeLayerFields f = ModeFields();
  return f.last_rank ? *f.last_rank : 0;
}

void EventState::SetBucketShape(std::int32_t members, std::int32_t rank) {
  const ModeLayerFields f = ModeFields();
  // Members and rank are stored as a pair: a mode that lacks either field keeps neither.
  if (!f.member_count || !f.last_rank) return;
  members = std::max(0, members);
  rank = std::max(0, rank);
  if (*f.member_count == members && *f.last_rank == rank) return;
  *f.member_count = members;
  *f.last_rank = rank;
  MarkDirty();
}

bool EventState::CarryGrant(const std::string& product) {
  const ModeLayerFields f = ModeFields();
  // Nothing is saved when the mode can't carry grants or Add refuses the product.
  if (!f.carried || !CarriedGrants::Add(*f.carried, product)) return false;
  Save();
  return true;
}

CarriedGrantCounts EventState::TakeCarriedGrants() {
  const ModeLayerFields f = ModeFields();
  CarriedGrantCounts out;
  if (!f.carried) return out;
  // The swap empties the record as it fills `out`, so each grant is handed out once; a second call
  // returns nothing.
  out.swap(*f.carried);
  if (f.carried_list) f.carried_list->clear();
  if (!out.empty()) Save();
  return out;
}

std::int64_t EventState::CarriedGrantCount() {
  const ModeLayerFields f = ModeFields();
  return f.carried ? CarriedGrants::Total(*f.carried) : 0;
}

}  // namespace orv::events
