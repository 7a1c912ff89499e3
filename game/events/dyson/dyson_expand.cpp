/*
 * Decides how one ring cell is bought. TryExpand buys directly while the seat has room; otherwise
 * it picks a side, sends a claim through the ports and finishes in OnAnswer, which buys the cell
 * or tries the other side once. in_flight_ spans the whole claim and keeps a second purchase from
 * starting meanwhile.
 */
#include "game/events/dyson/dyson_expand.h"

#include <algorithm>
#include <utility>

namespace orv::events {
namespace {

void Answer(const DysonExpander::Done& done, DysonExpandOutcome outcome) {
  if (done) done(outcome);
}

}  // namespace

// Negative gaps count as no room. With height 4, claims of 2 left and 4 right, and gaps of 3 and
// 10, the right column is complete and the left one is half done, so left wins despite its smaller
// gap, and the right remains as the second try. If both columns are started, right goes first
// while it has room.
std::optional<DysonClaimSide> ChooseClaimSide(std::int64_t claim_l, std::int64_t claim_r, std::int64_t left_free,
                                              std::int64_t right_free, std::int32_t height) {
  left_free = std::max<std::int64_t>(0, left_free);
  right_free = std::max<std::int64_t>(0, right_free);
  if (left_free == 0 && right_free == 0) return std::nullopt;
  // A height of zero or less would break the remainder below, so it counts as 1.
  const std::int64_t h = std::max(1, height);
  bool right;
  if (right_free > 0 && claim_r % h != 0) {
    right = true;  // finish the column already started
  } else {
    right = !((claim_l % h != 0 && left_free > 0) || right_free < left_free);
  }
  return DysonClaimSide{right, (right ? left_free : right_free) > 0};
}

DysonExpander::DysonExpander(DysonExpandPorts ports) : ports_(std::move(ports)) {}

DysonExpander::~DysonExpander() { *alive_ = false; }

bool DysonExpander::BuyWithinCapacity() {
  if (ports_.cells() >= ports_.capacity() || !ports_.buy_expand()) return false;
  ports_.state_changed();
  return true;
}

void DysonExpander::TryExpand(Done done) {
  if (!ports_.in_event()) return Answer(done, DysonExpandOutcome::NotInEvent);
  if (!ports_.can_afford()) return Answer(done, DysonExpandOutcome::NotEnoughPoints);
  // Skipped while a claim is out, even with room in the seat, so that this buy cannot use up the
  // capacity the claim's own buy is about to need.
  if (!in_flight_ && ports_.cells() < ports_.capacity()) {
    // Room in the seat: no claim is needed.
    return Answer(done, BuyWithinCapacity() ? DysonExpandOutcome::Done : DysonExpandOutcome::Failed);
  }
  if (in_flight_ || ports_.report_in_flight()) return Answer(done, DysonExpandOutcome::Busy);
  const auto side = ChooseClaimSide(ports_.claim_l(), ports_.claim_r(), ports_.gap_free(false), ports_.gap_free(true),
                                    ports_.height());
  if (!side) return Answer(done, DysonExpandOutcome::NoRoom);
  ClaimCell(side->right, side->can_try_other, std::move(done));
}

void DysonExpander::ClaimCell(bool right, bool can_try_other, Done done) {
  in_flight_ = true;
  ports_.state_changed();
  std::weak_ptr<bool> alive = alive_;
  ports_.send_claim(right, [this, alive, right, can_try_other, done = std::move(done)](
                               std::optional<DysonClaimOutcome> answer) mutable {
    const auto live = alive.lock();
    // The expander may be gone by the time the answer comes; the weak pointer shows that without
    // touching this, and the caller still hears Failed.
    if (!live || !*live) return Answer(done, DysonExpandOutcome::Failed);
    OnAnswer(right, can_try_other, answer, std::move(done));
  });
}

void DysonExpander::OnAnswer(bool right, bool can_try_other, const std::optional<DysonClaimOutcome>& answer,
                             Done done) {
  // Lowered before anything else, so a callback may start the next purchase at once; a second try
  // raises it again in ClaimCell.
  in_flight_ = false;
  if (!answer) {
    ports_.state_changed();
    return Answer(done, DysonExpandOutcome::Failed);
  }
  if (answer->planet > ports_.planet_seen()) ports_.check_planet(answer->planet);
  if (answer->granted) ports_.granted(*answer);
  // The room is checked again against the stored claims. If the buy still fails, the code falls
  // through to the closing answer below.
  if (answer->granted || answer->not_needed) {
    if (BuyWithinCapacity()) return Answer(done, DysonExpandOutcome::Done);
  } else if (answer->full && can_try_other) {
    // Passing false for the second try ends the chain: a full answer there is reported as NoRoom.
    return ClaimCell(!right, false, std::move(done));  // the other side, once
  }
  ports_.state_changed();
  Answer(done, answer->full ? DysonExpandOutcome::NoRoom : DysonExpandOutcome::Failed);
}

}  // namespace orv::events
