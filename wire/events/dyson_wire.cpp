/*
 * Translates the Dyson records to and from JSON, with a writer and a reader for each, so a key
 * changed in one half has to change in the other. The readers share one pattern: the record starts
 * at its defaults, a WireReader fills it member by member, and its ok flag is tested at the end,
 * so a failed read yields nullopt instead of a half-filled record. A board answer nests a claim,
 * which ReadBoard passes to ReadClaim with the same error string.
 */
#include "wire/events/dyson_wire.h"

#include <algorithm>
#include <cmath>

#include "wire/events/wire_reader.h"

namespace orv::events {

// Extends the drain in a straight line from the anchor. With 100 drained at second 1000 and a rate
// of 5, second 1010 gives 150, or 120 when `end` is 1004. A time before the anchor counts as no
// time passed and gives 100.
double DysonSeatRecord::DrainedAt(std::int64_t time, std::int64_t end) const {
  if (end > 0) time = std::min(time, end);
  return drained + rate * static_cast<double>(std::max<std::int64_t>(0, time - at));
}

void DysonWire::PutBoard(Json& answer, const DysonBoardFields& f) {
  answer["planet"] = f.planet;
  // Left out when no claim was asked for, which the reader can then tell from a claim that was
  // refused.
  if (f.claim) answer["claim"] = ClaimJson(*f.claim);
}

std::optional<DysonBoardFields> DysonWire::ReadBoard(const Json& answer, std::string* error) {
  WireReader in{error};
  DysonBoardFields f;
  in.Int(answer, "planet", f.planet);
  if (const Json* c = in.Find(answer, "claim")) {
    // The comma records the error first and then returns the nullopt on its right.
    if (!c->is_object()) return in.Bad("claim"), std::nullopt;
    f.claim = ReadClaim(*c, error);
    // ReadClaim works with a reader of its own, so its failure doesn't show in this `in.ok` and is
    // passed on here.
    if (!f.claim) return std::nullopt;
  }
  if (!in.ok) return std::nullopt;
  return f;
}

void DysonWire::PutResultPlanet(Json& result, std::int32_t planet) { result["planet"] = planet; }

std::optional<std::int32_t> DysonWire::ReadResultPlanet(const Json& result, std::string* error) {
  WireReader in{error};
  std::int32_t planet = 1;
  in.Int(result, "planet", planet);
  if (!in.ok) return std::nullopt;
  return planet;
}

void DysonWire::PutSeat(Json& row, const DysonSeatRecord& s) {
  row["seat"] = s.seat;
  // DrainedAt needs these three together: the amount and the rate mean nothing without the second
  // they were taken at.
  row["drained"] = s.drained;
  row["rate"] = s.rate;
  row["at"] = s.at;
  row["claimL"] = s.claim_l;
  row["claimR"] = s.claim_r;
}

std::optional<DysonSeatRecord> DysonWire::ReadSeat(const Json& row, std::string* error) {
  WireReader in{error};
  DysonSeatRecord s;
  in.Int(row, "seat", s.seat);
  in.Real(row, "drained", s.drained);
  in.Real(row, "rate", s.rate);
  in.Int(row, "at", s.at);
  in.Int(row, "claimL", s.claim_l);
  in.Int(row, "claimR", s.claim_r);
  if (!in.ok) return std::nullopt;
  return s;
}

void DysonWire::PutSubmit(Json& body, const DysonSubmitFields& f) {
  body["drained"] = f.drained;
  body["rate"] = f.rate;
  body["claim"] = f.claim;
}

std::optional<DysonSubmitFields> DysonWire::ReadSubmit(const Json& body, std::string* error) {
  WireReader in{error};
  DysonSubmitFields f;
  in.Real(body, "drained", f.drained);
  in.Real(body, "rate", f.rate);
  in.Text(body, "claim", f.claim);
  if (!in.ok) return std::nullopt;
  return f;
}

Json DysonWire::ClaimJson(const DysonClaimOutcome& o) {
  return {{"side", o.side}, {"granted", o.granted}, {"full", o.full}, {"notNeeded", o.not_needed}, {"planet", o.planet}};
}

std::optional<DysonClaimOutcome> DysonWire::ReadClaim(const Json& j, std::string* error) {
  WireReader in{error};
  DysonClaimOutcome o;
  in.Text(j, "side", o.side);
  in.Flag(j, "granted", o.granted);
  in.Flag(j, "full", o.full);
  in.Flag(j, "notNeeded", o.not_needed);
  in.Int(j, "planet", o.planet);
  if (!in.ok) return std::nullopt;
  return o;
}

Json DysonWire::RingJson(const DysonRingParams& r) {
  return {{"homeColumns", r.home_columns},
          {"gapColumns", r.gap_columns},
          {"homePerPlanet", r.home_per_planet},
          {"gapPerPlanet", r.gap_per_planet}};
}

Json DysonWire::PlanetsJson(const DysonPlanetsParams& p) {
  return {{"firstEnergy", p.first_energy},
          {"energyExponent", p.energy_exponent},
          {"heights", p.heights},
          {"heightStepAfter", p.height_step_after}};
}

std::optional<DysonRingParams> DysonWire::ReadRing(const Json& j, std::string* error) {
  WireReader in{error};
  DysonRingParams r;
  if (!j.is_object()) return in.Bad("ring"), std::nullopt;
  in.Int(j, "homeColumns", r.home_columns);
  in.Int(j, "gapColumns", r.gap_columns);
  in.Real(j, "homePerPlanet", r.home_per_planet);
  in.Real(j, "gapPerPlanet", r.gap_per_planet);
  if (!in.ok) return std::nullopt;
  return r;
}

std::optional<DysonPlanetsParams> DysonWire::ReadPlanets(const Json& j, std::string* error) {
  WireReader in{error};
  DysonPlanetsParams p;
  if (!j.is_object()) return in.Bad("planets"), std::nullopt;
  in.Real(j, "firstEnergy", p.first_energy);
  in.Real(j, "energyExponent", p.energy_exponent);
  if (const Json* h = in.Find(j, "heights")) {
    if (!h->is_array()) return in.Bad("heights"), std::nullopt;
    // Collected apart from `p.heights`, which already holds the default entry and would otherwise
    // keep it in front.
    std::vector<std::int32_t> heights;
    for (const Json& v : *h) {
      // The type is tested before the value is fetched, and the range is tested in 64 bits:
      // 4294967297 is refused here, where narrowing first would turn it into 1.
      if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 1'000'000)
        return in.Bad("heights"), std::nullopt;
      heights.push_back(static_cast<std::int32_t>(v.get<std::int64_t>()));
    }
    // An empty list leaves the default {4}, so a record returned from here has at least one
    // height.
    if (!heights.empty()) p.heights = std::move(heights);
  }
  in.Int(j, "heightStepAfter", p.height_step_after);
  if (!in.ok) return std::nullopt;
  return p;
}

}  // namespace orv::events
