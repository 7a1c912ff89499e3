/*
 * Keeps one agent per equipped satellite and drives its orbit and strikes from Tick. RebuildAgents
 * matches agents_ to the equipment held by SatelliteSystem and sets the spacing; Tick then turns
 * the shared phase_deg_, glides the offsets, places the agents and counts down their fire timers.
 * A due timer leads to TryBeginStrike, which plans the hits and fixes their damage, and PlayStrike
 * stamps them on the grid as the strike clock reaches each delay. SetDiskRadiusCells must be given
 * the real disc size, since the constructor only assumes a radius of 0.
 */
#include "game/satellites/satellite_fleet.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/weapon_damage_attribution.h"
#include "game/satellites/satellite_system.h"

namespace orv::satellites {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

SatelliteFleet::SatelliteFleet(Inputs inputs) : in_(std::move(inputs)), rng_(in_.seed) {
  if (in_.planet && in_.config) SetDiskRadiusCells(0);
}

void SatelliteFleet::SetDiskRadiusCells(int disk_radius) {
  const float gap = in_.config ? in_.config->Data().OrbitGap : 12.0f;
  orbit_radius_ = (static_cast<float>(disk_radius) + 1 + gap) * (in_.planet ? in_.planet->CellSize() : 0.0f);
}

// The floor makes negatives wrap upwards, so -30 gives 330. Rounding can still yield exactly 360
// for a tiny negative angle, so the range is 0 to 360 inclusive.
float SatelliteFleet::WrapDegrees(float a) { return std::clamp(a - std::floor(a / 360) * 360, 0.0f, 360.0f); }

bool SatelliteFleet::HasAgentFor(int slot) const {
  return std::ranges::any_of(agents_, [slot](const SatelliteAgent& a) { return a.Slot == slot; });
}

void SatelliteFleet::RebuildAgents() {
  const int count = SatelliteSystem::IsUnlocked() ? SatelliteSystem::UnlockedSlotCount() : 0;
  // An emptied slot gives a null definition, which also differs from the agent's, so unequipping,
  // swapping and locking all remove the agent here, and the loop below adds any replacement as
  // new.
  std::erase_if(agents_, [count](const SatelliteAgent& a) {
    return a.Slot >= count || a.Definition != SatelliteSystem::GetEquippedDefinition(a.Slot);
  });
  std::vector<int> fresh;
  for (int slot = 0; slot < count; ++slot) {
    const SatelliteDefinition* def = SatelliteSystem::GetEquippedDefinition(slot);
    if (!def || HasAgentFor(slot)) continue;
    SatelliteAgent a;
    a.Definition = def;
    a.Slot = slot;
    a.SpawnTime = time_;
    const float interval = in_.config ? FireIntervalOf(in_.config->Data(), def->Weapon) : 1.0f;
    a.FireTimer = interval * Uniform(0.3f, 1.1f);  // satellites don't fire together
    agents_.push_back(std::move(a));
    fresh.push_back(slot);
  }
  std::ranges::sort(agents_, {}, &SatelliteAgent::Slot);
  const float n = static_cast<float>(agents_.size());
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    SatelliteAgent& a = agents_[i];
    // Three agents get 0, 120 and 240 degrees. Only new ones jump there; the others keep their
    // offset and Tick glides them over.
    a.TargetOffsetDeg = static_cast<float>(i) * 360.0f / n;
    if (std::ranges::find(fresh, a.Slot) != fresh.end()) {
      a.OffsetDeg = a.TargetOffsetDeg;
      Place(a);
    }
  }
  if (listener.agents_changed) listener.agents_changed();
}

void SatelliteFleet::Place(SatelliteAgent& a) const {
  const float deg = phase_deg_ + a.OffsetDeg;
  const Vec2 c = in_.planet ? in_.planet->WorldCenter() : Vec2{};
  a.Position = {c.x + orbit_radius_ * std::cos(deg * kDegToRad), c.y + orbit_radius_ * std::sin(deg * kDegToRad)};
  a.RotationDeg = deg - 90;
}

void SatelliteFleet::Tick(float dt) {
  if (!(dt > 0) || !in_.planet || !in_.config) return;
  time_ += dt;
  const SatelliteConfigData& cfg = in_.config->Data();
  phase_deg_ = WrapDegrees(phase_deg_ + dt * cfg.OrbitSpeed);
  for (SatelliteAgent& a : agents_) {
    float grow = 1;
    if (cfg.SpawnScaleInSeconds > 0) {
      const float v = std::clamp((time_ - a.SpawnTime) / cfg.SpawnScaleInSeconds, 0.0f, 1.0f);
      grow = 3 * v * v - 2 * v * v * v;
    }
    a.Scale = cfg.SatelliteWorldScale * grow;
    // exp(-4.6) is about 0.01, so some 99% of the gap closes in OrbitRespaceSeconds whatever the
    // frame length.
    const float k = std::exp(-4.6f * dt / std::max(1e-3f, cfg.OrbitRespaceSeconds));
    // Takes the shorter way round: from 0 to 240 the difference is 240, which becomes -120.
    float d = WrapDegrees(a.TargetOffsetDeg - a.OffsetDeg);
    if (d > 180) d -= 360;
    a.OffsetDeg += d * std::clamp(1 - k, 0.0f, 1.0f);
    Place(a);
    a.FireTimer -= dt;
    // The timer keeps running during a strike, but a new one waits until the last hit has been
    // played, because TryBeginStrike overwrites the hit list.
    if (a.FireTimer <= 0 && !a.Playing()) {
      if (TryBeginStrike(a)) {
        a.FireTimer = FireIntervalOf(cfg, a.Definition->Weapon) * Uniform(0.9f, 1.1f);
        if (listener.launched && (!in_.in_view || in_.in_view(a.Position))) listener.launched(a);
      } else {
        a.FireTimer = 0.5f;  // nothing solid on the line: retry shortly
      }
    }
    PlayStrike(a, dt);
  }
}

bool SatelliteFleet::TryBeginStrike(SatelliteAgent& a) {
  const run::MiningGrid* grid = in_.planet->Grid();
  if (!grid) return false;
  const Vec2 o = in_.planet->WorldToCell(a.Position);
  const Vec2 c = in_.planet->WorldToCell(in_.planet->WorldCenter());
  const Vec2 dir{c.x - o.x, c.y - o.y};
  const auto first = grid->Raycast(o, dir, std::sqrt(dir.x * dir.x + dir.y * dir.y) + 2);
  if (!first) return false;
  a.Hits.clear();
  a.NextHit = 0;
  a.StrikeClock = 0;
  PlanStrike(in_.config->Data(), a.Definition->Weapon, *in_.planet, *first, o, a.Hits);
  const double dps = SatelliteSystem::GetSatelliteDps(a.Definition, in_.ship_dps ? in_.ship_dps() : 0.0);
  a.DamagePerHit = DamagePerHit(FireIntervalOf(in_.config->Data(), a.Definition->Weapon), dps,
                                static_cast<int>(a.Hits.size()));
  return true;
}

void SatelliteFleet::PlayStrike(SatelliteAgent& a, float dt) {
  run::MiningGrid* grid = in_.planet->Grid();
  // The clock moves only after this loop, so hits with zero delay land in the launch tick. With
  // ticks of 0.05 s, a delay of 0.08 s lands on the third, when the clock reads 0.10; after a long
  // tick several hits can land together.
  while (grid && a.Playing() && a.Hits[a.NextHit].Delay <= a.StrikeClock) {
    const std::size_t i = a.NextHit++;
    const run::Cell cell = a.Hits[i].Cell;
    if (!grid->IsSolid(cell.x, cell.y)) continue;  // broken meanwhile: nothing dealt, nothing drawn
    {
      // Credited to the satellites' own source, as the drones' hits are to theirs.
      weapons::AttributionScope scope(weapons::FleetSource::Satellites);
      grid->StampPoint(cell.x, cell.y, a.DamagePerHit);
    }
    if (listener.hit && (!in_.in_view || in_.in_view(in_.planet->CellCenterToWorld(cell)) || in_.in_view(a.Position)))
      listener.hit(a, i);
  }
  if (a.Playing()) a.StrikeClock += dt;
}

}  // namespace orv::satellites
