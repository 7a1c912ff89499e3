#pragma once
// Buying one ring cell: within the seat's capacity it is a plain upgrade buy; past it, a cell of a
// neighbouring gap is claimed through the server first (carried by a progress report) and bought
// when the claim is granted. The event system answers the ports; this holds only the decision.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "wire/events/dyson_wire.h"

namespace orv::events {

enum class DysonExpandOutcome : std::int32_t {
  Done = 0,             // a cell was bought
  NotEnoughPoints = 1,  // the expand upgrade cannot be afforded (or is maxed)
  NoRoom = 2,           // no gap next to the seat has room (or the side asked was full)
  Busy = 3,             // a claim or a report is out
  Failed = 4,           // the claim failed or gave no room
  NotInEvent = 5,       // not inside the scene, or the run is not scoring
};

// Which gap to claim from: the started column is finished first, then the side with more room
// (ties go right). Nothing when neither side has room.
struct DysonClaimSide {
  bool right = true;
  bool can_try_other = false;
  friend bool operator==(const DysonClaimSide&, const DysonClaimSide&) = default;
};
std::optional<DysonClaimSide> ChooseClaimSide(std::int64_t claim_l, std::int64_t claim_r, std::int64_t left_free,
                                              std::int64_t right_free, std::int32_t height);

// What the expander asks of the event system. Every port must be set.
struct DysonExpandPorts {
  std::function<bool()> in_event;    // inside the Dyson scene and scoring
  std::function<bool()> can_afford;  // the expand upgrade: not maxed and its cost affordable
  std::function<std::int64_t()> cells;
  std::function<std::int64_t()> capacity;      // of the saved claims and the current height
  std::function<bool()> buy_expand;            // spends the points and raises the level
  std::function<bool()> report_in_flight;
  std::function<std::int64_t(bool right)> gap_free;
  std::function<std::int64_t()> claim_l, claim_r;  // the saved claims
  std::function<std::int32_t()> height;
  // Sends a progress report that asks for a cell of one side, with the board. The answer is the
  // claim's outcome, or nothing when the report failed or carried none; the report's own handling
  // (storing the server's claim counts) has run before it.
  using ClaimAnswer = std::function<void(std::optional<DysonClaimOutcome>)>;
  std::function<void(bool right, ClaimAnswer)> send_claim;
  std::function<std::int32_t()> planet_seen;
  std::function<void(std::int32_t planet)> check_planet;  // the answer names a later star
  std::function<void(const DysonClaimOutcome&)> granted;  // analytics and the ring's redraw
  std::function<void()> state_changed;
};

class DysonExpander {
 public:
  using Done = std::function<void(DysonExpandOutcome)>;
  explicit DysonExpander(DysonExpandPorts ports);
  ~DysonExpander();
  DysonExpander(const DysonExpander&) = delete;
  DysonExpander& operator=(const DysonExpander&) = delete;

  // The expand upgrade's buy. `done`, when given, is called exactly once (Failed when the
  // expander is gone before the server answers).
  void TryExpand(Done done);
  bool ClaimInFlight() const { return in_flight_; }

 private:
  void ClaimCell(bool right, bool can_try_other, Done done);
  void OnAnswer(bool right, bool can_try_other, const std::optional<DysonClaimOutcome>& answer, Done done);
  bool BuyWithinCapacity();

  DysonExpandPorts ports_;
  bool in_flight_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::events
