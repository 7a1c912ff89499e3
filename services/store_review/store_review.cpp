/*
 * Scripts the two-step review flow and holds the process-wide service. A request issues an id, a
 * launch must bring back the latest one, and each answer runs at once or waits in a single slot
 * until Complete. With answers held, complete one step before starting the next, since a new
 * answer replaces the waiting one.
 */
#include "services/store_review/store_review.h"

#include <utility>

namespace orv::store_review {

std::string_view ErrorName(ReviewError error) {
  switch (error) {
    case ReviewError::None: return "None";
    case ReviewError::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewError::NoActivity: return "NoActivity";
    case ReviewError::Cancelled: return "Cancelled";
    case ReviewError::Internal: return "Internal";
  }
  // Reached by a value outside the enum, such as one cast from a platform's integer code.
  return "Unknown";
}

void RecordingStoreReview::RequestReviewFlow(std::function<void(ReviewError, ReviewInfo)> done) {
  ++requests_;
  ReviewInfo info;
  if (request_error == ReviewError::None) info.Id = last_issued_ = next_id_++;
  // The error is copied now, so changing the script later does not alter an answer already held.
  auto answer = [done = std::move(done), error = request_error, info] {
    if (done) done(error, info);
  };
  if (answer_at_once) answer();
  else held_ = std::move(answer);
}

void RecordingStoreReview::LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> done) {
  ++launches_;
  // A launch needs the information of an issued request, as the store's own flow does.
  ReviewError error = launch_error;
  // Ids start at 1, so 0 marks a request that failed. After ids 1 and 2 are issued, launching with
  // 1 gives Internal.
  if (error == ReviewError::None && (info.Id == 0 || info.Id != last_issued_)) error = ReviewError::Internal;
  if (error == ReviewError::None) ++sheets_shown_;
  auto answer = [done = std::move(done), error] {
    if (done) done(error);
  };
  if (answer_at_once) answer();
  else held_ = std::move(answer);
}

bool RecordingStoreReview::Complete() {
  if (!held_) return false;
  // The slot is emptied before the call, so an answer that starts the next step can have its own
  // answer held there.
  auto answer = std::exchange(held_, nullptr);
  answer();
  return true;
}

namespace {
std::unique_ptr<ReviewService>& Slot() {
  static std::unique_ptr<ReviewService> service = std::make_unique<RecordingStoreReview>();
  return service;
}
}  // namespace

ReviewService& Service() { return *Slot(); }

void SetService(std::unique_ptr<ReviewService> service) {
  // Null brings back a fresh recorder, so Service always has an object to return. The old service
  // is destroyed here; do not keep a reference from Service across this call.
  Slot() = service ? std::move(service) : std::make_unique<RecordingStoreReview>();
}

}  // namespace orv::store_review
