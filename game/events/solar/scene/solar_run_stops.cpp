/*
 * Copies a stop's definition field by field into the record the planet generator reads, parsing
 * the colour texts on the way. A lookup converts just the stop asked for into one shared slot and
 * hands out that slot's address.
 */
#include "game/events/solar/scene/solar_run_stops.h"

#include <string_view>

namespace orv::events {
namespace {

Color ColorOr(std::string_view text, Color fallback) {
  // The parse writes into a local, so whatever a failed one leaves there never reaches the caller.
  Color c;
  return ParseHtmlColor(text, c) ? c : fallback;
}

}  // namespace

SolarStopPlanet SolarConfigStops::ToPlanet(const SolarStopDef& def) {
  SolarStopPlanet p;
  p.Name = def.Name;
  p.Pattern = def.Pattern;
  p.RadiusCells = def.RadiusCells;
  p.TotalHp = def.TotalHp;
  p.CoreToEdgeHpRatio = def.CoreToEdgeHpRatio;
  p.GoldPercent = def.GoldPercent;
  p.ExplosivePercent = def.ExplosivePercent;
  p.Shading = def.Shading;
  p.BandCount = def.BandCount;
  p.RingRadii = {def.RingInner, def.RingOuter};
  p.RingTilt = def.RingTilt;
  p.RingGapAt = def.RingGapAt;
  p.RingGapWidth = def.RingGapWidth;
  p.Regions.reserve(def.Regions.size());
  for (const SolarRegion& r : def.Regions) {
    SolarPlanetRegion out;
    out.Name = r.Name;
    out.Body = ColorOr(r.Body, out.Body);
    out.Flash = ColorOr(r.Flash, out.Flash);
    out.GoldPercent = r.GoldPercent;
    out.ExplosivePercent = r.ExplosivePercent;
    p.Regions.push_back(std::move(out));
  }
  p.Satellites.reserve(def.Satellites.size());
  for (const SolarSatellite& s : def.Satellites)
    p.Satellites.push_back({s.DistanceCells, s.AngleDeg, s.RadiusCells, s.Region});
  return p;
}

const SolarStopPlanet* SolarConfigStops::StopDef(std::int32_t stop) const {
  const SolarStopDef* def = config_.StopDef(stop);
  if (!def) return nullptr;
  // An undefined stop has already returned, so last_ keeps the previous planet in that case.
  last_ = ToPlanet(*def);
  return &last_;
}

}  // namespace orv::events
