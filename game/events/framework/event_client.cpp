/*
 * Posts a mode's requests and turns whatever comes back into one reply for the caller's callback.
 * Open, Join and Submit go through SendBoard and ReadBoard, while Claim posts for itself and ends
 * in ReadClaim. Both readers share ReadReply for the failure cases and then bound the rewards of a
 * result. Without a functions client the callback runs before the call returns, so callers must be
 * ready for it at once.
 */
#include "game/events/framework/event_client.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "game/events/framework/event_mode.h"
#include "wire/events/events_config.h"

namespace orv::events {
namespace {

// Answers beyond this are not an event record (the board of a full bucket is a few tens of kB).
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Sorts an outcome into three: no body is a failed connection, a body that `read` rejects is
// unreadable, and the rest is the parsed answer. `keep` is written in the last case only.
template <typename Reply, typename Reader>
Reply ReadReply(const ModeDescriptor& mode, bool ok, const std::optional<std::string>& body, Reader read,
                Json* keep = nullptr) {
  Reply out;
  // An empty body counts as a failed connection even when `ok` is true.
  if (!body || body->empty()) {
    out.connection_failed = true;
    out.answer.message = kConnectionFailed;
    return out;
  }
  std::optional<Json> j;
  // The size is checked before parsing, so an oversized body costs no parse; `j` stays empty and
  // the answer ends as unreadable.
  if (body->size() <= kMaxAnswerBytes) j = ParseJson(*body);
  std::string error;
  auto answer = j && j->is_object() ? read(mode, *j, &error) : std::nullopt;
  if (!answer) {
    out.unreadable = true;
    out.answer.message = kConnectionFailed;
    log::Warn(LogOwnerOf(mode), "unreadable answer" + (error.empty() ? std::string() : ": " + error));
    return out;
  }
  out.answer = std::move(*answer);
  // Moved only now, because `read` worked on the same object.
  if (keep) *keep = std::move(*j);
  // Only a 200 is a success, whatever its body says.
  if (!ok) out.answer.success = false;
  return out;
}

}  // namespace

void EventClient::BoundRewards(std::vector<Reward>& rewards) {
  // A band of the schedule file holds at most this many entries of at most this amount: a result
  // is never worth more, whatever an answer says.
  if (rewards.size() > kMaxRewardsPerBand) rewards.resize(kMaxRewardsPerBand);
  // A negative amount becomes 0, so a reward can't take anything away.
  for (Reward& r : rewards) r.amount = std::clamp(r.amount, 0, kMaxRewardAmount);
}

BoardReply EventClient::ReadBoard(const ModeDescriptor& mode, bool ok, const std::optional<std::string>& body) {
  Json kept;
  BoardReply r = ReadReply<BoardReply>(mode, ok, body, EventWire::ReadBoard, &kept);
  r.body = std::move(kept);
  // The wait is held between 0 and one hour, whatever the answer asks for.
  r.answer.retry_after_ms = std::clamp<std::int64_t>(r.answer.retry_after_ms, 0, 3'600'000);
  if (r.answer.pending_result) BoundRewards(r.answer.pending_result->rewards);
  if (r.answer.last_result) BoundRewards(r.answer.last_result->rewards);
  return r;
}

ClaimReply EventClient::ReadClaim(const ModeDescriptor& mode, bool ok, const std::optional<std::string>& body) {
  ClaimReply r = ReadReply<ClaimReply>(mode, ok, body, EventWire::ReadClaim);
  if (r.answer.result) BoundRewards(r.answer.result->rewards);
  return r;
}

BoardReply EventClient::NotReadyBoard() {
  BoardReply r;
  r.answer.message = kNotReady;
  return r;
}

ClaimReply EventClient::NotReadyClaim() {
  ClaimReply r;
  r.answer.message = kNotReady;
  return r;
}

void EventClient::SendBoard(const char* function, const Json& body, BoardDone done) const {
  if (!functions_) return done(NotReadyBoard());
  // The callback captures the descriptor and not `this`, so the client may be gone when the answer
  // arrives; the descriptor must still exist then.
  const ModeDescriptor* mode = mode_;
  functions_->SendAuthedPost(function, body.dump(), [mode, done = std::move(done)](bool ok, std::optional<std::string> text) {
    done(ReadBoard(*mode, ok, text));
  });
}

void EventClient::Open(const OpenRequest& r, BoardDone done) const {
  SendBoard(mode_->functions.open, EventWire::WriteOpen(*mode_, r, false), std::move(done));
}

void EventClient::Join(const OpenRequest& r, BoardDone done) const {
  SendBoard(mode_->functions.join, EventWire::WriteOpen(*mode_, r, true), std::move(done));
}

void EventClient::Submit(const SubmitRequest& r, BoardDone done, const Json& members) const {
  Json body = EventWire::WriteSubmit(*mode_, r);
  // The default `members` is null and adds nothing. A key that WriteSubmit already wrote keeps its
  // value, so a mode's extras can't replace the score of the report.
  if (members.is_object())
    for (auto it = members.begin(); it != members.end(); ++it)
      if (!body.contains(it.key())) body[it.key()] = it.value();
  SendBoard(mode_->functions.submit, body, std::move(done));
}

void EventClient::Claim(ClaimDone done) const {
  if (!functions_) return done(NotReadyClaim());
  const ModeDescriptor* mode = mode_;
  // The claim names no window or result: its body is an empty object.
  functions_->SendAuthedPost(mode_->functions.claim, std::string("{}"),
                             [mode, done = std::move(done)](bool ok, std::optional<std::string> text) {
                               done(ReadClaim(*mode, ok, text));
                             });
}

}  // namespace orv::events
