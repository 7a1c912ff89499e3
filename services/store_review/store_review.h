#pragma once
// The store's in-app review flow: request a review flow, then launch the store's own rating sheet
// with what the request returned. Each step reports an error code (None on success); whether the
// player rated is never reported back. A phone build installs the platform's flow; here the
// recording stand-in keeps the bookkeeping a device would, so the prompt's logic is complete and
// testable.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv::store_review {

enum class ReviewError : std::int32_t {
  None = 0,
  PlayStoreNotFound = 1,
  NoActivity = 2,
  Cancelled = 3,
  Internal = 4,
};
std::string_view ErrorName(ReviewError error);

// What a successful request hands to the launch.
struct ReviewInfo {
  std::int64_t Id = 0;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual void RequestReviewFlow(std::function<void(ReviewError, ReviewInfo)> done) = 0;
  virtual void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> done) = 0;
};

// Answers at once (or holds the answers until Complete, for tests of a flow that takes time);
// errors can be scripted per step.
class RecordingStoreReview final : public ReviewService {
 public:
  ReviewError request_error = ReviewError::None;
  ReviewError launch_error = ReviewError::None;
  bool answer_at_once = true;

  void RequestReviewFlow(std::function<void(ReviewError, ReviewInfo)> done) override;
  void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> done) override;
  // Runs the answer held back while answer_at_once was off; false when none was waiting.
  bool Complete();

  int requests() const { return requests_; }
  int launches() const { return launches_; }
  // Rating sheets a device would have shown (launches with a valid request and no error).
  int sheets_shown() const { return sheets_shown_; }

 private:
  int requests_ = 0, launches_ = 0, sheets_shown_ = 0;
  std::int64_t next_id_ = 1, last_issued_ = 0;
  std::function<void()> held_;
};

// The process-wide flow; the recording stand-in until a platform installs its own.
ReviewService& Service();
void SetService(std::unique_ptr<ReviewService> service);

}  // namespace orv::store_review
