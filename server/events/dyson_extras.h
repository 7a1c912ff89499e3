#pragma once
// The Dyson event's part of the engine's functions. The bucket's members sit on one ring: a seat
// (given at the join), a drain anchor (drained energy at a time, and a rate), and claims of cells
// in the gaps beside the seat. The drain is the server's: a report's figure is taken up to what its
// rate drains from the last anchor on (refused well beyond it), its cells are bounded by the seat's
// capacity and by what the points bound since the join buys on the cell price curve, and its rate
// by its cells; a claim ("left" or "right") is granted only to a seat whose bounded cells fill its
// capacity, so every column waits for the points of the cells before it, and takes the next column
// of that gap while the gap has room the neighbour has not taken, decided under the bucket's lock;
// such a claim within the claim spacing of the seat's last granted one is answered THROTTLED with
// the wait (claims have their own clock, since they are answered within the reports' spacing).
// When the bucket's drained total passes the star's energy the ring moves to the next star
// (once), and its gaps grow with it.
#include "server/events/mode_extras.h"
#include "wire/events/dyson_ring.h"
#include "wire/events/event_score.h"

namespace orv::server {

class DysonExtras : public ModeExtras {
 public:
  DysonExtras(EventSeatStore& seats, const events::EventsConfig& config);

  // A claim is answered within the spacing (its points then not counted) and flushed.
  bool Unthrottled(const Json& body) const override;
  bool Durable(const Json& body) const override { return Unthrottled(body); }
  void OnJoin(const EventMember& member) override;
  std::optional<ExtrasRefusal> Check(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage,
                                     std::int64_t now_ms, ExtrasSeen& seen) override;
  void Apply(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage, std::int64_t now_ms,
             ExtrasSeen& seen, Json& answer) override;
  void Decorate(Json& answer, const std::optional<EventMember>& member, const std::string& uid, std::int64_t now_ms,
                const ExtrasSeen* seen = nullptr) override;
  bool Members(const events::BoardAnswer& a, const std::optional<EventMember>& member, std::int64_t now_ms,
               const ExtrasSeen* seen, const std::vector<std::optional<EventSeat>>* rows, const Json& extra,
               events::BoardMembers& out) override;
  // Each result keeps the star its bucket reached.
  void KeepWithResults(SqlTx& tx, std::int64_t bucket_id, std::vector<EventResult>& results) override;

  // How far the client's clock may run ahead of the server's before its drain is refused (what it
  // drained beyond the server's own figure is not stored).
  static constexpr std::int64_t kClockSlackSeconds = 30;

 private:
  std::int32_t Seats() const;
  // The most cells the member's play since its bound's start could have bought: the cell prices
  // against the points bound of the mode's growth.
  std::int64_t CellsBound(const EventMember& member, const ExtrasSeen& seen, std::int64_t now_ms) const;
  // The star of a bucket: the stored one, or the one its drained total has reached.
  std::int32_t PlanetAt(double drained_total, std::int32_t stored) const;
  // The bucket's star at `time` (never past its window's end) as stored and drained.
  std::int32_t PlanetOf(std::int64_t bucket_id, std::int64_t time);
  std::int32_t PlanetIn(SqlTx& tx, std::int64_t bucket_id, std::int64_t time) const;

  EventSeatStore& seats_;
  const events::EventsConfig& config_;
  events::DysonCellPrices prices_;
};

}  // namespace orv::server
