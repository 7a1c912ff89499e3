/*
 * Keeps a list of drone agents matched to the equipped drones and, on a tick, steers, moves and
 * tilts them around the ship and lets them strike rock. Agents read the ship, planet, settings and
 * their neighbours through a raw pointer to the fleet, so the fleet must stay at one address while
 * it has agents. Steering yields a velocity, the resulting move is tested against the rock, and
 * then the fire timer may start a strike. A strike is planned into a list of delayed hits, which
 * is drained over this and later ticks.
 */
#include "game/drones/drone_fleet.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/drones/drone_system.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::drones {

namespace {
constexpr float kPi = 3.14159265358979f;

Vec2 RandomDirection() {
  const Vec2 v = EngineRandom::InsideUnitCircle();
  // A sample too close to the origin has no usable direction, so straight up stands in for it.
  return v.sqrMagnitude() > 1e-8f ? v.normalized() : Vec2{0, 1};
}
float Clamp01(float v) { return math::Clamp01(v); }
// Zero counts as positive, so a normal built from this has length one.
float SignOf(float v) { return v >= 0 ? 1.0f : -1.0f; }
}  // namespace

// Hits must already be filled, because an empty list leaves the strike not playing.
void DroneStrike::Begin(const DroneWeapon* weapon, double damage_per_hit) {
  Weapon = weapon;
  DamagePerHit = damage_per_hit;
  elapsed_ = 0;
  next_ = 0;
  IsPlaying = !Hits.empty();
}

// Hits are released in list order: one that is not due holds back those behind it, so the list has
// to be sorted by delay. Taking the last hit clears IsPlaying, but Hits stays filled and the
// returned index remains usable.
bool DroneStrike::TryTakeDue(std::size_t& index) {
  if (!IsPlaying || next_ >= Hits.size() || Hits[next_].Delay > elapsed_) return false;
  index = next_++;
  if (next_ >= Hits.size()) IsPlaying = false;
  return true;
}

void DroneStrike::Advance(float dt) {
  if (IsPlaying) elapsed_ += dt;
}

DroneFleet::DroneFleet(const DroneConfig* config, const run::PlanetFrame* planet, FleetShip ship)
    : config_(config), planet_(planet), ship_(std::move(ship)) {}

// Without settings or a planet the wanted list stays empty and existing agents are removed, which
// is why agent code can use Config() unchecked. A drone equipped in two slots gets one agent,
// since the spawn loop also sees agents it has just added.
void DroneFleet::RebuildAgents(float now) {
  desired_.clear();
  if (config_ && planet_) {
    for (std::int32_t s = 0, n = DroneSystem::UnlockedSlotCount(); s < n; ++s)
      if (const DroneDefinition* d = DroneSystem::GetEquippedDefinition(s)) desired_.push_back(d);
  }
  // Walking backwards keeps the indexes still to be visited valid after an erase.
  for (std::size_t i = agents_.size(); i-- > 0;) {
    DroneAgent* a = agents_[i].get();
    if (a && std::find(desired_.begin(), desired_.end(), a->Definition) != desired_.end()) continue;
    if (a && on_remove) on_remove(*a);
    agents_.erase(agents_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (const DroneDefinition* d : desired_) {
    // The lambda can dereference entries unchecked because the loop above has dropped null ones.
    if (std::any_of(agents_.begin(), agents_.end(), [d](const auto& a) { return a->Definition == d; })) continue;
    auto agent = std::make_unique<DroneAgent>();
    DroneAgent& a = *agent;
    // Must be set before Weapon() and ResampleOffsetGoal() below, which both go through the fleet.
    a.fleet_ = this;
    a.Definition = d;
    a.Position = ShipPosition() + RandomDirection() * 0.4f;
    a.Scale = 0;
    a.max_speed_factor_ = EngineRandom::Range(0.9f, 1.1f);
    a.accel_ = EngineRandom::Range(2.2f, 3.5f);
    a.drag_ = EngineRandom::Range(0.6f, 1.0f);
    a.turn_bias_ = EngineRandom::Range(0.85f, 1.2f);
    a.wander_freq_ = EngineRandom::Range(0.5f, 0.9f);
    a.wander_phase_ = EngineRandom::Range(0.0f, 100.0f);
    a.spawn_time_ = now;
    // The random share keeps drones spawned together from firing in unison: an interval of 2 s
    // gives a first shot after 0.6 to 2.4 s.
    a.FireTimer = a.Weapon().FireInterval * EngineRandom::Range(0.3f, 1.2f);
    a.Offset = RandomDirection() * std::max(config_->OrbitRadiusMin, 0.5f);
    agents_.push_back(std::move(agent));
    a.ResampleOffsetGoal();
    if (on_spawn) on_spawn(a);
  }
}

void DroneFleet::Tick(float dt, float now, bool paused) {
  // Written as a negation so that a NaN dt is turned away too.
  if (paused || !(dt > 0)) return;
  for (const auto& a : agents_)
    if (a) a->Tick(dt, now);
}

// Damage per hit is worked out once from the DPS at this moment and the number of planned hits, so
// a DPS change during the strike does not alter it. This overwrites the agent's hit list, so call
// it when no strike is playing.
bool DroneFleet::TryBeginStrike(DroneAgent& agent) {
  if (!planet_ || !planet_->Grid() || !config_) return false;
  const DroneWeapon& weapon = agent.Weapon();
  agent.Strike.Hits.clear();
  if (!weapon.Plan(*planet_, agent.Position, config_->FireRangeCells, agent.Strike.Hits)) return false;
  const double dps = DroneSystem::GetDroneDps(agent.Definition, ShipDps());
  agent.Strike.Begin(&weapon, weapon.GetDamagePerHit(dps, agent.Strike.Hits.size()));
  return true;
}

const DroneWeapon& DroneAgent::Weapon() const { return fleet_->Config()->GetWeapon(Definition->Weapon); }

// Tries ten random points in the orbit ring and keeps the best one clear of rock. The score
// rewards distance from the other drones' goals, capped at 3, and charges 0.15 per unit of travel:
// a goal 2 from its nearest neighbour and 4 from the current offset scores 2 - 0.6 = 1.4.
void DroneAgent::ResampleOffsetGoal() {
  const DroneConfig& cfg = *fleet_->Config();
  const Vec2 s = fleet_->ShipPosition();
  bool found = false;
  float best = 0;
  Vec2 goal;
  for (int i = 0; i < 10; ++i) {
    const float angle = EngineRandom::Value() * 2 * kPi;
    const float radius = EngineRandom::Range(cfg.OrbitRadiusMin, cfg.OrbitRadiusMax);
    const Vec2 c = Vec2{std::cos(angle), std::sin(angle)} * radius;
    if (!IsClearOfRock(s + c, cfg.RockClearanceCells)) continue;
    float nearest = -1;
    for (const auto& other : fleet_->Agents()) {
      if (!other || other.get() == this) continue;
      const float d = Vec2::Distance(c, other->OffsetGoal);
      nearest = nearest < 0 ? d : std::min(nearest, d);
    }
    const float score = (nearest < 0 ? 0.0f : std::min(nearest, 3.0f)) - 0.15f * Vec2::Distance(c, Offset);
    if (!found || score > best) {
      found = true;
      best = score;
      goal = c;
    }
  }
  // With all tries blocked, the goal goes to the side of the ship facing away from the planet's
  // centre, shifted sideways at random. This point is not tested for rock.
  if (!found) {
    const Vec2 centre = fleet_->Planet() ? fleet_->Planet()->WorldCenter() : Vec2{};
    Vec2 out = (s - centre).normalized();
    if (out.sqrMagnitude() < 1e-8f) out = {0, 1};
    const float h = std::max(cfg.OrbitRadiusMin, 0.8f);
    const float side = EngineRandom::Range(-0.8f, 0.8f);
    goal = out * h + Vec2{-out.y, out.x} * side;
  }
  OffsetGoal = goal;
  dwell_ = cfg.RetargetDwellSeconds * EngineRandom::Range(0.7f, 1.4f);
}

// Measures to cell centres, not edges. A clearance of 1.5 scans two cells either way and rejects a
// solid centre within 1.5 cell sizes. Without a grid everything counts as clear.
bool DroneAgent::IsClearOfRock(Vec2 world, float clearance_cells) const {
  const run::PlanetFrame* p = fleet_->Planet();
  const run::MiningGrid* g = p ? p->Grid() : nullptr;
  if (!g) return true;
  const int k = static_cast<int>(std::ceil(clearance_cells));
  const Vec2 c = p->WorldToCell(world);
  const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
  const float limit = p->CellSize() * clearance_cells;
  for (int y = cy - k; y <= cy + k; ++y)
    for (int x = cx - k; x <= cx + k; ++x)
      if (g->IsSolid(x, y) && Vec2::Distance(p->CellCenterToWorld(x, y), world) <= limit) return false;
  return true;
}

// Sums a push away from nearby solid cells. Subtracting 1/r² brings the push to zero at the
// radius, so it does not jump as a cell comes into range: with r = 2, a cell at distance 1 gives 1
// - 0.25 = 0.75.
Vec2 DroneAgent::RockRepel(Vec2 pos) const {
  const run::PlanetFrame* p = fleet_->Planet();
  const run::MiningGrid* g = p ? p->Grid() : nullptr;
  if (!g) return {};
  const float radius_cells = fleet_->Config()->RockRepelRadiusCells;
  const int k = static_cast<int>(std::ceil(radius_cells));
  const float r = std::max(p->CellSize() * radius_cells, 0.5f);
  const Vec2 c = p->WorldToCell(pos);
  const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
  Vec2 sum;
  for (int y = cy - k; y <= cy + k; ++y)
    for (int x = cx - k; x <= cx + k; ++x) {
      if (!g->IsSolid(x, y)) continue;
      const Vec2 d = pos - p->CellCenterToWorld(x, y);
      const float g2 = d.sqrMagnitude();
      if (g2 < 1e-6f || g2 > r * r) continue;
      sum += d / std::sqrt(g2) * (1 / g2 - 1 / (r * r));
    }
  return sum;
}

bool DroneAgent::WouldHitSolid(Vec2 world) const {
  const run::PlanetFrame* p = fleet_->Planet();
  const run::MiningGrid* g = p ? p->Grid() : nullptr;
  if (!g) return false;
  const Vec2 c = p->WorldToCell(world);
  // Flooring sends -0.5 to cell -1, where a plain cast would give 0.
  return g->IsSolid(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)));
}

// Returns a displacement, not a position. The face is guessed from the axis on which the start
// lies farther from the hit cell's centre; the part of dir going into it is removed and the rest
// stretched back to full distance. With dir (0.8, -0.6) over a floor, push is 0.6 and the result
// is (distance, 0). A head-on hit leaves nothing and returns zero, which CommitMove treats as
// blocked.
Vec2 DroneAgent::SlideAlongObstacle(Vec2 from, Vec2 dir, float distance) const {
  const run::PlanetFrame* p = fleet_->Planet();
  const run::MiningGrid* g = p ? p->Grid() : nullptr;
  if (!g) return dir * distance;
  const Vec2 a = p->WorldToCell(from), b = p->WorldToCell(from + dir * distance);
  const Vec2 m = b - a;
  if (m.sqrMagnitude() < 1e-8f) return {};
  const auto hit = g->Raycast(a, m.normalized(), m.magnitude() + 1);
  if (!hit) return dir * distance;
  const Vec2 c = p->CellCenterToWorld(*hit);
  const Vec2 n = std::fabs(from.x - c.x) >= std::fabs(from.y - c.y) ? Vec2{SignOf(from.x - c.x), 0}
                                                                   : Vec2{0, SignOf(from.y - c.y)};
  const float push = -Vec2::Dot(dir, n);
  if (push <= 0) return dir * distance;
  const Vec2 s = dir + n * push;
  if (s.magnitude() < 1e-4f) return {};
  return s / s.magnitude() * distance;
}

Vec2 DroneAgent::CommitMove(Vec2 pos, Vec2 delta) {
  const float len = delta.magnitude();
  if (len < 1e-6f) return pos;
  const run::PlanetFrame* p = fleet_->Planet();
  const float cell = p ? p->CellSize() : 1.0f;
  // Steps of at most 0.4 cell keep a fast drone from jumping over a solid cell: a move of 1 with
  // cell size 1 becomes three steps. The cap of 64 bounds the work, so very long moves use longer
  // steps.
  const int n = std::clamp(static_cast<int>(std::ceil(len / std::max(cell * 0.4f, 0.01f))), 1, 64);
  const float d = len / static_cast<float>(n);
  Vec2 dir = delta / len;
  Vec2 current = pos;
  for (int i = 0; i < n; ++i) {
    Vec2 candidate = current + dir * d;
    if (WouldHitSolid(candidate)) {
      const Vec2 s = SlideAlongObstacle(current, dir, d);
      // With no way to slide, the drone stays at its last free point and loses three quarters of
      // its speed.
      if (s.sqrMagnitude() <= 1e-8f || WouldHitSolid(current + s)) {
        Velocity *= 0.25f;
        return current;
      }
      candidate = current + s;
      dir = s.normalized();
      Velocity = dir * (Velocity.magnitude() * 0.9f);
    }
    current = candidate;
  }
  return current;
}

void DroneAgent::PlayStrike(float) {
  const run::PlanetFrame* p = fleet_->Planet();
  run::MiningGrid* g = p ? p->Grid() : nullptr;
  if (!g || !Strike.Weapon) return;
  std::size_t index = 0;
  // A loop, because a long frame can make several hits due at once.
  while (Strike.TryTakeDue(index)) {
    const run::Cell cell = Strike.Hits[index].Cell;
    // The cell may have been broken since planning; the hit is then used up without damage or a
    // drawing.
    if (!g->IsSolid(cell.x, cell.y)) continue;
    {
      // The scope has to enclose the stamp, so that the damage is credited to the drones.
      weapons::AttributionScope scope(weapons::FleetSource::Drones);
      g->StampPoint(cell.x, cell.y, Strike.DamagePerHit);
    }
    if (Fx) Strike.Weapon->DrawHit(*Fx, *p, Strike.Hits, index);
  }
}

void DroneAgent::Tick(float dt, float now) {
  const run::PlanetFrame* p = fleet_->Planet();
  if (!p || !p->Grid()) return;
  const DroneConfig& cfg = *fleet_->Config();
  const Vec2 s = fleet_->ShipPosition();
  float grow = 1;
  if (cfg.SpawnScaleInSeconds > 0) {
    const float u = Clamp01((now - spawn_time_) / cfg.SpawnScaleInSeconds);
    // Smoothstep eases the growth at both ends: a quarter of the time gives about 0.16 of full
    // size.
    grow = 3 * u * u - 2 * u * u * u;
  }
  Scale = cfg.DroneWorldScale * grow;

  dwell_ -= dt;
  // The check uses 0.66 of the clearance a new goal needs, so a goal that barely passed is not
  // dropped again at the slightest movement.
  if (dwell_ <= 0 || !IsClearOfRock(s + Offset, cfg.RockClearanceCells * 0.66f) ||
      !IsClearOfRock(s + OffsetGoal, cfg.RockClearanceCells * 0.66f))
    ResampleOffsetGoal();
  const Vec2 to_goal = OffsetGoal - Offset;
  const float step = cfg.OffsetDriftSpeed * dt;
  Offset = to_goal.magnitude() <= step ? OffsetGoal : Offset + to_goal.normalized() * step;

  const float wx = math::PerlinNoise(now * wander_freq_, wander_phase_) - 0.5f;
  const float wy = math::PerlinNoise(wander_phase_, now * wander_freq_) - 0.5f;
  const Vec2 target = s + Offset + Vec2{wx, wy} * (2 * cfg.WanderAmplitude);
  const Vec2 delta = target - Position;
  const float dist = delta.magnitude();
  // The floor of 0.5 lets drones keep moving while the ship stands still.
  float max_speed = cfg.MaxSpeedFactor * std::max(fleet_->ShipSpeed(), 0.5f) * max_speed_factor_;
  if (dist > cfg.CatchUpDistance) max_speed *= cfg.CatchUpBoost;
  // Aims to close the gap within FollowSmoothTime, up to the speed limit: a gap of 1 with 0.25 s
  // asks for speed 4.
  Vec2 desired = dist > 0.0001f ? delta / dist * std::min(max_speed, dist / std::max(cfg.FollowSmoothTime, 0.05f)) : Vec2{};
  for (const auto& other : fleet_->Agents()) {
    if (!other || other.get() == this) continue;
    const Vec2 away = Position - other->Position;
    const float e = away.magnitude();
    if (e > 0.0001f && e < cfg.SeparationRadius) desired += away / e * (cfg.SeparationRadius - e) * 4;
  }
  const Vec2 off_ship = Position - s;
  const float e = off_ship.magnitude();
  if (e < cfg.ShipClearRadius) desired += (e > 0.0001f ? off_ship / e : Vec2{0, 1}) * (cfg.ShipClearRadius - e) * 6;
  desired += RockRepel(Position) * cfg.RockRepelStrength;

  Vec2 dv = desired - Velocity;
  const float dv_max = std::max(max_speed * 0.6f, 1.0f) * accel_ * dt;
  if (dv.magnitude() > dv_max) dv = dv.normalized() * dv_max;
  // Dividing by the drag term slows without ever reversing the velocity, even for a long dt.
  Velocity = (Velocity + dv) / (1 + drag_ * dt);
  if (Velocity.magnitude() > max_speed) Velocity = Velocity.normalized() * max_speed;
  // CommitMove can also change Velocity, so the tilt below follows the motion after any collision.
  Position = CommitMove(Position, Velocity * dt);

  vel_smooth_ += (Velocity - vel_smooth_) * Clamp01(1 - std::exp(-6 * dt));
  const float vs = vel_smooth_.magnitude();
  const float f = Clamp01(vs / std::max(max_speed * 0.7f, 0.3f));
  const float lateral = vel_smooth_.sqrMagnitude() > 1e-6f ? vel_smooth_.x / vs : 0.0f;
  const float sway = cfg.BankSwayDegrees * (math::PerlinNoise(now * cfg.BankSwayFrequency, wander_phase_ + 7) - 0.5f) * 2;
  const float goal_angle = sway - cfg.MaxBankDegrees * lateral * f;
  // Takes the short way round: from -170 to 170 gives fmod(880, 360) - 180 = -20, not 340.
  float diff = std::fmod(goal_angle - AngleDeg + 540.0f, 360.0f) - 180.0f;
  if (!std::isfinite(diff)) diff = 0;
  AngleDeg += diff * Clamp01(1 - std::exp(-cfg.TurnRateIdle * turn_bias_ * dt));

  FireTimer -= dt;
  if (FireTimer <= 0 && !Strike.IsPlaying) {
    // A failed start retries after a quarter second, which avoids planning again on each tick
    // while no target is found.
    if (fleet_->TryBeginStrike(*this)) FireTimer = Weapon().FireInterval * EngineRandom::Range(0.9f, 1.1f);
    else FireTimer = 0.25f;
  }
  // Played before the clock advances, so a hit with zero delay lands in the tick that starts the
  // strike.
  PlayStrike(dt);
  Strike.Advance(dt);
}

}  // namespace orv::drones
