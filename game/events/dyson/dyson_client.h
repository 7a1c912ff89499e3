#pragma once
// The Dyson event's members of the server's answers and reports, beside every mode's records
// (EventWire through the framework's client): the player's and each member's seat and drain
// anchor, the bucket's star, a column claim's outcome and the ring and stars of the server
// configuration. Outside input: each member is type-checked and bounded, and an answer whose
// Dyson members are not well formed is taken without them (the framework's part still applies).
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
#include "wire/events/dyson_wire.h"

namespace orv::events {

struct DysonAnswerExtras {
  std::optional<DysonSeatRecord> player_seat;
  std::int32_t player_cells = 0;                  // the cells the server holds for the player
  std::map<std::string, DysonSeatRecord> seats;   // the bucket's rows by user id
  bool rows = false;                              // the answer carried the bucket's rows
  std::int32_t planet = 1;                        // the bucket's current star
  std::optional<DysonClaimOutcome> claim;
  std::optional<DysonRingParams> ring;            // of the answer's "config"
  std::optional<DysonPlanetsParams> planets;
};

class DysonClient {
 public:
  // Values beyond these are not the server's: seats past a full bucket, a drain that no bucket
  // reaches, claims past any ring.
  static constexpr std::int32_t kMaxSeats = 1000;
  static constexpr double kMaxEnergy = 1e18;
  static constexpr std::int64_t kMaxClaim = 1'000'000;

  // nullopt (with the member's name in `error`) when a Dyson member is not well formed.
  static std::optional<DysonAnswerExtras> Read(const Json& answer, std::string* error);
  // The report's own members: drained energy, rate and the claim ("", "left" or "right").
  static Json ReportMembers(double drained, double rate, const std::string& claim);
};

}  // namespace orv::events
