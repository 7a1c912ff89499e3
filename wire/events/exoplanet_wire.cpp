/*
 * Writes and reads the exoplanet members of rows, reports and results, each Read method giving
 * nullopt as soon as its WireReader reports a failure.
 */
#include "wire/events/exoplanet_wire.h"

#include "wire/events/wire_reader.h"

namespace orv::events {

void ExoplanetWire::PutSeat(Json& row, const ExoplanetSeatRecord& s) {
  row["seat"] = s.seat;
  row["orbits"] = s.orbits;
}

std::optional<ExoplanetSeatRecord> ExoplanetWire::ReadSeat(const Json& row, std::string* error) {
  WireReader in{error};
  ExoplanetSeatRecord s;
  in.Int(row, "seat", s.seat);
  in.Int(row, "orbits", s.orbits);
  if (!in.ok) return std::nullopt;
  return s;
}

// The count comes back 64 bits wide and no range is applied to it in this method, so a caller has
// to bound it before storing it in a 32-bit field such as ExoplanetSeatRecord::orbits.
std::optional<std::int64_t> ExoplanetWire::ReadSubmitOrbits(const Json& body, std::string* error) {
  WireReader in{error};
  std::int64_t orbits = 0;
  in.Int(body, "orbits", orbits);
  if (!in.ok) return std::nullopt;
  return orbits;
}

void ExoplanetWire::PutSubmitOrbits(Json& body, std::int32_t orbits) { body["orbits"] = orbits; }

void ExoplanetWire::PutResultOrbits(Json& result, std::int32_t orbits) { result["orbits"] = orbits; }

std::optional<std::int32_t> ExoplanetWire::ReadResultOrbits(const Json& result, std::string* error) {
  WireReader in{error};
  std::int32_t orbits = 0;
  in.Int(result, "orbits", orbits);
  if (!in.ok) return std::nullopt;
  return orbits;
}

}  // namespace orv::events
