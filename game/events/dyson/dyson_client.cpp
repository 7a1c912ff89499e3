/*
 * Reads the Dyson members of a server answer into one typed record and builds the members a report
 * sends back. Read takes the board first, then the player, bucket and configuration, and returns
 * nothing at the first malformed part, so a caller gets no half-filled record. Seats from the
 * player and the bucket pass the same range check.
 */
#include "game/events/dyson/dyson_client.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

// Infinite and NaN amounts fail here, as do negative ones. Seat -1 passes, while seat 1000 fails
// because seats count from 0.
bool Sound(const DysonSeatRecord& s) {
  const auto finite = [](double v) { return std::isfinite(v) && v >= 0 && v <= DysonClient::kMaxEnergy; };
  return s.seat >= -1 && s.seat < DysonClient::kMaxSeats && finite(s.drained) && finite(s.rate) && s.at >= 0 &&
         s.claim_l >= 0 && s.claim_l <= DysonClient::kMaxClaim && s.claim_r >= 0 && s.claim_r <= DysonClient::kMaxClaim;
}

// A seat that parses but is out of range puts `what` in the error, while a parse failure leaves
// the error to ReadSeat.
std::optional<DysonSeatRecord> SeatOf(const Json& row, const char* what, std::string* error) {
  auto s = DysonWire::ReadSeat(row, error);
  if (s && !Sound(*s)) {
    if (error) *error = what;
    return std::nullopt;
  }
  return s;
}

}  // namespace

std::optional<DysonAnswerExtras> DysonClient::Read(const Json& answer, std::string* error) {
  DysonAnswerExtras x;
  if (!answer.is_object()) return std::nullopt;
  const auto board = DysonWire::ReadBoard(answer, error);
  if (!board) return std::nullopt;
  // A star number out of range is clamped rather than refused, so 0 becomes 1.
  x.planet = std::clamp(board->planet, 1, DysonRing::kMaxPlanet);
  x.claim = board->claim;
  if (x.claim) x.claim->planet = std::clamp(x.claim->planet, 1, DysonRing::kMaxPlanet);
  if (auto p = answer.find("player"); p != answer.end() && p->is_object()) {
    x.player_seat = SeatOf(*p, "player", error);
    if (!x.player_seat) return std::nullopt;
    if (auto c = p->find("cells"); c != p->end() && c->is_number_integer())
      x.player_cells = static_cast<std::int32_t>(std::clamp<std::int64_t>(c->get<std::int64_t>(), 0, kMaxClaim));
  }
  if (auto b = answer.find("bucket"); b != answer.end() && b->is_array()) {
    x.rows = answer.value("bucketIncluded", false);
    for (const Json& row : *b) {
      if (!row.is_object()) {
        if (error) *error = "bucket";
        return std::nullopt;
      }
      const auto s = SeatOf(row, "bucket", error);
      if (!s) return std::nullopt;
      auto id = row.find("userId");
      // A row without a string id is still checked but not stored, and a repeated id keeps the
      // last row.
      if (id != row.end() && id->is_string()) x.seats[id->get<std::string>()] = *s;
    }
  }
  if (auto c = answer.find("config"); c != answer.end() && c->is_object()) {
    if (auto r = c->find("ring"); r != c->end()) {
      x.ring = DysonWire::ReadRing(*r, error);
      if (!x.ring) return std::nullopt;
    }
    if (auto p = c->find("planets"); p != c->end()) {
      x.planets = DysonWire::ReadPlanets(*p, error);
      if (!x.planets) return std::nullopt;
    }
  }
  return x;
}

// Negative or non-finite amounts are sent as 0.
Json DysonClient::ReportMembers(double drained, double rate, const std::string& claim) {
  Json j = Json::object();
  DysonWire::PutSubmit(j, {std::isfinite(drained) ? std::max(0.0, drained) : 0.0,
                           std::isfinite(rate) ? std::max(0.0, rate) : 0.0, claim});
  return j;
}

}  // namespace orv::events
