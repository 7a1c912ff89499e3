#include "game/events/framework/event_state.h"

#include <cmath>

namespace orv::events {
namespace {

void ReadScore(double& sm, std::int64_t& se) {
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
  if (r.PendingKey.empty()) {
    r.PendingSm = 0;
    r.PendingSe = 0;
    r.PendingStage = 0;
    r.PendingAttempts = 0;
  }
}

EventScore EventState::Best() { return ScoreOf(Layer().BestSm, Layer().BestSe); }
EventScore EventState::PendingScore() { return ScoreOf(Layer().PendingSm, Layer().PendingSe); }

void EventState::ApplyServerState(const std::string& key, bool joined, std::int32_t league, const EventScore& best) {
  EventRecord& r = Layer();
  if (joined && !key.empty()) {
    r.JoinedKey = key;
    r.LastJoinedKey = key;
  } else {
    r.JoinedKey.clear();
  }
  if (league != 0) r.LeagueIndex = league < 1 ? 1 : league;
  r.BestSm = best.HasScore() ? best.sm : 0;
  r.BestSe = best.HasScore() ? best.se : 0;
  Save();
}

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

void EventState::StagePendingSubmit(const std::string& key, const EventScore& score, std::int32_t stage) {
  if (key.empty()) return;
  EventRecord& r = Layer();
  const bool same = r.PendingKey == key;
  if (same && EventScore::Compare(score, PendingScore()) <= 0) return;
  r.PendingKey = key;
  r.PendingSm = score.HasScore() ? score.sm : 0;
  r.PendingSe = score.HasScore() ? score.se : 0;
  r.PendingStage = stage;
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

}  // namespace orv::events
