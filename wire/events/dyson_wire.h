#pragma once
// What the Dyson event's records carry beyond every mode's (EventWire): a member's seat, drain
// anchor and column claims in its row, the column claim a report may ask for and its outcome, the
// bucket's current star, the star a result reached, and the ring and stars records of the server
// configuration. The server writes them into the answers EventWire made; the client reads them
// from the same members.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
#include "wire/events/dyson_ring.h"

namespace orv::events {

// A bucket row's and the player's own ring members (the cell count is the mode's stage, "cells").
struct DysonSeatRecord {
  std::int32_t seat = -1;  // -1: no seat yet
  double drained = 0;      // energy drained at `at`
  double rate = 0;         // energy per second from `at` on
  std::int64_t at = 0;     // Unix seconds
  std::int64_t claim_l = 0, claim_r = 0;  // gap cells claimed on each side of the seat

  // The drained energy at `time`, never past `end` when that is above 0.
  double DrainedAt(std::int64_t time, std::int64_t end) const;
  friend bool operator==(const DysonSeatRecord&, const DysonSeatRecord&) = default;
};

// A report's members beside the score and the cell count.
struct DysonSubmitFields {
  double drained = 0, rate = 0;
  std::string claim;  // "", "left" or "right"
};

// The answer to a column claim sent with a report.
struct DysonClaimOutcome {
  std::string side;
  bool granted = false, full = false, not_needed = false;
  std::int32_t planet = 1;
  friend bool operator==(const DysonClaimOutcome&, const DysonClaimOutcome&) = default;
};

// A board answer's members beside every mode's.
struct DysonBoardFields {
  std::int32_t planet = 1;  // the bucket's current star
  std::optional<DysonClaimOutcome> claim{};  // with a report that asked for a column
};

class DysonWire {
 public:
  static void PutBoard(Json& answer, const DysonBoardFields& f);
  static std::optional<DysonBoardFields> ReadBoard(const Json& answer, std::string* error);
  // A result's star reached ("planet"; 1 when absent).
  static void PutResultPlanet(Json& result, std::int32_t planet);
  static std::optional<std::int32_t> ReadResultPlanet(const Json& result, std::string* error);

  static void PutSeat(Json& row, const DysonSeatRecord& s);
  static std::optional<DysonSeatRecord> ReadSeat(const Json& row, std::string* error);

  static void PutSubmit(Json& body, const DysonSubmitFields& f);
  // Types only (numbers, a text); the server bounds the values. Absent members keep defaults.
  static std::optional<DysonSubmitFields> ReadSubmit(const Json& body, std::string* error);

  static Json ClaimJson(const DysonClaimOutcome& o);
  static std::optional<DysonClaimOutcome> ReadClaim(const Json& j, std::string* error);

  // The server configuration's "ring" and "planets"; a received "heights" list replaces the
  // default one (one entry per star).
  static Json RingJson(const DysonRingParams& r);
  static Json PlanetsJson(const DysonPlanetsParams& p);
  static std::optional<DysonRingParams> ReadRing(const Json& j, std::string* error);
  static std::optional<DysonPlanetsParams> ReadPlanets(const Json& j, std::string* error);
};

}  // namespace orv::events
