#pragma once
// What the exoplanet event's records carry beyond every mode's (EventWire): the system a member
// shows (its seat in the bucket's galaxy) and its open orbits, in rows, the player's row and the
// result; a report carries the orbits beside the points and the built planets (the mode's stage).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"

namespace orv::events {

struct ExoplanetSeatRecord {
  std::int32_t seat = -1;  // -1: no seat yet
  std::int32_t orbits = 0;
  friend bool operator==(const ExoplanetSeatRecord&, const ExoplanetSeatRecord&) = default;
};

class ExoplanetWire {
 public:
  static void PutSeat(Json& row, const ExoplanetSeatRecord& s);
  static std::optional<ExoplanetSeatRecord> ReadSeat(const Json& row, std::string* error);
  // A report's "orbits"; nullopt when it is not an integer (absent: 0).
  static std::optional<std::int64_t> ReadSubmitOrbits(const Json& body, std::string* error);
  static void PutSubmitOrbits(Json& body, std::int32_t orbits);
  // A result's open orbits at the window's end ("orbits"; 0 when absent).
  static void PutResultOrbits(Json& result, std::int32_t orbits);
  static std::optional<std::int32_t> ReadResultOrbits(const Json& result, std::string* error);
};

}  // namespace orv::events
