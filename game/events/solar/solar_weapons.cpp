/*
 * Runs the five solar attacks against the mining grid of the current planet. Tendrils, comets,
 * whips and crescents first advance what is already active and only then let a new shot start;
 * their hits go through StampPoint inside an AttributionScope, which ties the damage to the
 * weapon's Kind. The constellation leaves targeting and damage to TreeLightningAttack and keeps
 * only fading lines and stars. Active shots refer to cells of one particular grid, so the first
 * four compare the grid pointer and drop their shots when it changes. Tendrils and crescents also
 * estimate the cells they hit per second by sampling their own shapes.
 */
#include "game/events/solar/solar_weapons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/random.h"
#include "game/localization/localization.h"
#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::events {

using run::PlanetFrame;
using run::PlayerShip;
using weapons::Attack;
using weapons::AttackOrigin;

namespace {

namespace wmath = weapons::wmath;
using weapons::AttributionScope;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dist3(Vec2 a, Vec2 b) { return Len(a - b); }  // the run is planar: z is 0 on both

// Builds the localization key from the kind, so "DrillLance" looks up
// "Content.Solar.Weapon.DrillLance.Name".
std::string SolarName(const char* kind) { return Loc::Get(std::string("Content.Solar.Weapon.") + kind + ".Name"); }

// Distinct consecutive cells entered by the points a sampler gives for i = 0..count-1, averaged
// over `turns` rotations of the shape (the sampler takes the rotation in degrees).
template <class F>
float MeanCellsEntered(int turns, int count, F&& point_at) {
  long total = 0;
  for (int r = 0; r < turns; ++r) {
    // Spreads the rotations evenly over the circle, which averages out how the shape happens to
    // lie on the square cells; 48 turns are 7.5 degrees apart.
    const float deg = 360.0f * static_cast<float>(r) / static_cast<float>(turns);
    bool have_prev = false;
    run::Cell prev;
    for (int i = 0; i < count; ++i) {
      const std::optional<Vec2> p = point_at(deg, i);
      if (!p) {  // a break in the path: the next sample counts anew
        have_prev = false;
        continue;
      }
      const run::Cell c = wmath::CellUnder(*p);
      // Only the previous cell is compared, so a path through A, A, B, A counts three entries:
      // coming back to a cell counts again.
      if (have_prev && c == prev) continue;
      have_prev = true;
      prev = c;
      ++total;
    }
  }
  return static_cast<float>(total) / static_cast<float>(std::max(turns, 1));
}

constexpr int kEstimateTurns = 48;

}  // namespace

// ---- Solar tendrils ----

float SolarTendrilsAttack::CellsPerTendril() const {
  // The sampling is repeated only when the length or the curl differs from the cached pair.
  // Anything else that is made to influence the sampled shape must join that comparison, or a
  // stale count is returned. The sway of TendrilDirection is left out of the estimate.
  const int length = std::max(1, ArmLengthCells);
  if (length == cells_for_length_ && CurlDegrees == cells_for_curl_) return cells_per_tendril_;
  cells_for_length_ = length;
  cells_for_curl_ = CurlDegrees;
  const Vec2 hub{0.5f, 0.5f};
  return cells_per_tendril_ = MeanCellsEntered(kEstimateTurns, 2 * length + 1, [&](float deg, int j) -> std::optional<Vec2> {
    // Samples lie half a cell apart from the hub to the tip: a length of 4 gives 9 samples, at 0,
    // 0.5 and so on up to 4.
    const float d = 0.5f * static_cast<float>(j);
    const float s = d / static_cast<float>(length);
    return hub + wmath::FromAngleDeg(deg - CurlDegrees * s) * d;
  });
}

float SolarTendrilsAttack::ComputeEffectiveTargetsPerSecond() const {
  const float s = RefShotsPerSecond();
  const float d = std::max(0.1f, Tuning.Duration);
  // The share of time a star is alive, with its duration and one full shot period taking turns. A
  // duration of 4 s at 0.5 shots per second gives 4 / (4 + 2), about 0.67. The floors keep both
  // divisions away from zero.
  const float alive = d / std::max(d + 1 / std::max(s, 0.0001f), 0.0001f);
  return alive * static_cast<float>(StarArmCount()) * CellsPerTendril();
}

SolarTendrilsAttack::SolarTendrilsAttack() { Name = SolarName("RotatingStar"); }

// The direction at fraction `s` of tendril `k`, 0 at the hub and 1 at the tip. The curl grows with
// `s`: at 55 degrees the middle trails by 27.5 and the tip by 55. The sway is scaled by `s` too,
// so the root stays steady, and `k` shifts its phase so the arms don't sway together. Drawing and
// damage both use this function, which keeps them on the same curve.
Vec2 SolarTendrilsAttack::TendrilDirection(int k, float base_deg, float s, float elapsed) const {
  const float deg = base_deg - CurlDegrees * s +
                    WrithDegrees * wmath::Sin(1.9f * static_cast<float>(k) + 6 * elapsed - 4 * s) * s;
  return wmath::FromAngleDeg(deg);
}

// A running effect keeps its own length, arm count and line buffers from the moment it was fired,
// so a new shape can't be applied to it in place.
void SolarTendrilsAttack::ApplyStarSpec() {
  // The next seed takes the new shape after a full cooldown.
  if (TakeLevelShape()) effect_.reset();
}

// Advancing first means that an expired effect is already cleared when the cycle runs, and that a
// seed fired by the cycle takes its first step in the next tick.
void SolarTendrilsAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  AdvanceEffect(dt, planet);
  StepCycle(dt, ship, planet, credit);
}

void SolarTendrilsAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                               CreditEconomy* credit) {
  (void)ship;
  (void)credit;
  const run::MiningGrid* grid = planet.Grid();
  // One star at a time: further indices of a volley are ignored, as is a shot while the last
  // effect still burns.
  if (index > 0 || effect_ || !grid) return;
  // The seed burns in where the star would embed.
  const std::optional<run::Cell> anchor = EmbedAnchor(origin, planet);
  if (!anchor) return;
  SolarTendrilsEffect e;
  e.Grid = grid;
  e.Anchor = *anchor;
  e.Length = std::max(1, ArmLengthCells);
  e.SpinDegPerSec = Tuning.RotateDegPerSec;
  e.Duration = std::max(0.1f, Tuning.Duration);
  e.MinIsland = MinIslandSize;
  e.Count = std::max(2, ArmCount);
  // AdvanceEffect indexes the lines by arm number, so there must be exactly Count of them.
  e.Lines.resize(static_cast<std::size_t>(e.Count));
  effect_ = std::move(e);
}

void SolarTendrilsAttack::AdvanceEffect(float dt, const PlanetFrame& planet) {
  if (!effect_) return;
  run::MiningGrid* grid = planet.Grid();
  // The anchor is a cell of the grid the seed was fired at; on another grid it would point at an
  // unrelated place.
  if (!grid || grid != effect_->Grid) {
    effect_.reset();
    return;
  }
  SolarTendrilsEffect& e = *effect_;
  e.Elapsed += dt;
  // Expiry is tested before any damage, so the frame that crosses the duration deals none.
  if (e.Elapsed >= e.Duration) {
    effect_.reset();
    return;
  }
  e.Angle += dt * e.SpinDegPerSec;
  const Vec2 c = planet.CellCenterToWorld(e.Anchor);
  const float cs = planet.CellSize();
  e.Fade = Clamp01((e.Duration - e.Elapsed) / SolarTendrilsEffect::kFadeSeconds);
  const float grow = Clamp01(e.Elapsed / SolarTendrilsEffect::kGrowSeconds);
  e.SeedFrom = c - Vec2{0.15f * cs, 0};
  e.SeedTo = c + Vec2{0.15f * cs, 0};
  // The seed's width pulses between 0.8 and 1.0 before the fade is applied.
  e.SeedWidth = e.Fade * (0.9f + 0.1f * wmath::Sin(10 * e.Elapsed));
  origins_.clear();
  const Vec2 hub = wmath::CellCentre(e.Anchor);
  // Damage() is taken as a rate per second here; multiplying by the frame time keeps the total
  // independent of the frame rate.
  const double damage = Damage() * static_cast<double>(dt);
  const float length = static_cast<float>(e.Length);
  {
    // The enclosing block ends this scope before CullIslands runs, so cells lost to the island
    // clean-up are not booked on the weapon.
    AttributionScope scope(Kind);
    for (int k = 0; k < e.Count; ++k) {
      // Arms are spaced evenly and turned by the current spin: three arms start at 0, 120 and 240
      // degrees plus Angle.
      const float b = static_cast<float>(k) * 360.0f / static_cast<float>(e.Count) + e.Angle;
      auto& pts = e.Lines[static_cast<std::size_t>(k)];
      for (int i = 0; i < SolarTendrilsEffect::kPoints; ++i) {
        const float s = static_cast<float>(i) / (SolarTendrilsEffect::kPoints - 1);
        pts[static_cast<std::size_t>(i)] = c + TendrilDirection(k, b, s, e.Elapsed) * (grow * cs * s * length);
      }
      origins_.push_back(AttackOrigin::AtPoint(pts.back(), TendrilDirection(k, b, 1, e.Elapsed)));
      // Damage follows the whole length from the first frame; only the drawing grows in.
      bool have_prev = false;
      run::Cell prev;
      // Walks the arm in half-cell steps and stamps a cell once for each run of samples inside it.
      // Step 0 lies at the hub for every arm, so a solid anchor cell takes the damage once per
      // arm.
      for (int j = 0; j <= 2 * e.Length; ++j) {
        const float d = 0.5f * static_cast<float>(j);
        const run::Cell cell = wmath::CellUnder(hub + TendrilDirection(k, b, d / length, e.Elapsed) * d);
        if (have_prev && cell == prev) continue;
        have_prev = true;
        prev = cell;
        if (!grid->IsSolid(cell.x, cell.y)) continue;
        // A stamp that answers true adds a spark; otherwise about 3 in 100 do.
        if (grid->StampPoint(cell.x, cell.y, damage)) ++sparks_;
        else if (EngineRandom::Value() < 0.03f) ++sparks_;
        // `e` and `pts` refer into the effect, so after a reset nothing below may touch them; the
        // island clean-up is skipped as well.
        if (!effect_) return;  // a level change inside a damage listener ended the effect
      }
    }
  }
  CullIslands(*grid, e.MinIsland, dt, e.CullTimer);
}

void SolarTendrilsAttack::TickVisuals(float dt) {
  (void)dt;
  const bool live = effect_.has_value();
  // The loop sound is switched only when the state changes, not in every frame.
  if (live != loop_on_) {
    loop_on_ = live;
    weapons::WeaponFeedback::Loop(Kind, live);
  }
  points_.clear();
  // `origins_` keeps its last values once an effect has ended, so it is copied only while one is
  // live.
  if (live) points_ = origins_;
}

// ---- Comet drill ----

CometDrillAttack::CometDrillAttack() { Name = SolarName("DrillLance"); }

// Comets in flight move before Attack::Tick, so one launched during this tick starts moving in the
// next.
void CometDrillAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  run::MiningGrid* grid = planet.Grid();
  if (grid != grid_) {
    // A rebuilt run: the comets of the old planet are gone with it.
    comets_.clear();
    grid_ = grid;
  }
  if (grid && dt > 0)
    for (CometFlight& c : comets_)
      if (c.Flying) Advance(c, dt, planet);
  Attack::Tick(dt, ship, planet, credit);
}

// Chooses the cells at launch and stores with each the distance along the flight at which it is
// due; Advance does the hitting. The comet flies to the last chosen cell.
void CometDrillAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                            CreditEconomy* credit) {
  (void)index;
  (void)ship;
  (void)credit;
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  if (grid != grid_) {
    comets_.clear();
    grid_ = grid;
  }
  Vec2 q;
  const std::optional<Vec2> dir = weapons::LineDirection(origin, planet, q);
  if (!dir || dir->sqrMagnitude() < 1e-6f) return;
  const Vec2 d = *dir;
  // The cells the comet will hit, chosen now: the drill's line walk, empty cells passed through.
  cells_.clear();
  const std::size_t want = static_cast<std::size_t>(std::max(1, PierceCount));
  const float fx = std::floor(q.x), fy = std::floor(q.y);
  // Written as negated comparisons so that NaN is rejected too. Converting such a value, or one
  // beyond the int range, to int would be undefined.
  if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) return;
  int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
  const float inf = math::kInfinity;
  // `dx` and `dy` are the distances along the ray between two cell borders, `mx` and `my` the
  // distances to the next one. With q.x = 2.25 and d.x = 0.5, dx is 2 and mx is (3 - 2.25) * 2 =
  // 1.5. A ray parallel to an axis gets infinity there, so that axis is not stepped.
  const float dx = d.x != 0 ? 1.0f / std::fabs(d.x) : inf, dy = d.y != 0 ? 1.0f / std::fabs(d.y) : inf;
  float mx = d.x > 0 ? (fx + 1 - q.x) * dx : d.x < 0 ? (q.x - fx) * dx : inf;
  float my = d.y > 0 ? (fy + 1 - q.y) * dy : d.y < 0 ? (q.y - fy) * dy : inf;
  // The walk ends when enough solid cells are found, when it leaves the grid, or after three grid
  // sizes of steps at the latest.
  for (int steps = 3 * grid->Size(); steps > 0 && cells_.size() < want; --steps) {
    if (grid->IsSolid(cx, cy)) cells_.push_back({cx, cy});
    if (cells_.size() >= want) break;
    // Steps over whichever border comes first; a tie goes to y.
    if (mx < my) {
      cx += d.x >= 0 ? 1 : -1;
      mx += dx;
    } else {
      cy += d.y >= 0 ? 1 : -1;
      my += dy;
    }
    if (!grid->IsInBounds(cx, cy)) break;
  }
  // With nothing solid on the line the comet still flies, PierceCount cells far, and hits nothing.
  const Vec2 to = cells_.empty() ? origin.Position + d * (planet.CellSize() * static_cast<float>(want))
                                 : planet.CellCenterToWorld(cells_.back());
  // Landed comets are reused.
  CometFlight* c = nullptr;
  for (CometFlight& f : comets_)
    if (!f.Flying) {
      c = &f;
      break;
    }
  if (!c) c = &comets_.emplace_back();
  c->From = origin.Position;
  c->To = to;
  // The floor matters because Length is a divisor below and in Advance.
  c->Length = std::max(0.01f, Len(to - origin.Position));
  c->Travelled = 0;
  c->Next = 0;
  c->DestroyedAny = false;
  c->Flying = true;
  c->Position = c->From;
  c->AngleRad = wmath::Atan2(to.y - c->From.y, to.x - c->From.x);
  c->Cells = cells_;
  c->CellAt.clear();
  const Vec2 line = to - c->From;
  for (const run::Cell& cell : cells_) {
    const Vec2 w = planet.CellCenterToWorld(cell) - c->From;
    // Projects the cell centre onto the flight line. For a flight from (0, 0) to (4, 0), a centre
    // at (2, 0.3) gives 2 * 4 / 4 = 2, so the cell is hit once the comet has travelled 2 units.
    c->CellAt.push_back((w.x * line.x + w.y * line.y) / c->Length);
  }
  AddSpawnPoint(to, d);
}

void CometDrillAttack::Advance(CometFlight& c, float dt, const PlanetFrame& planet) {
  run::MiningGrid& grid = *planet.Grid();
  // CellsPerSecond is scaled to world units: 38 cells per second at 60 frames per second is about
  // 0.63 cells a frame. The clamp makes the last step end exactly at the target.
  c.Travelled = std::min(c.Length, c.Travelled + dt * CellsPerSecond * planet.CellSize());
  const float f = Clamp01(c.Travelled / c.Length);
  c.Position = c.From + (c.To - c.From) * f;
  // A long frame may pass several cells, hence the loop. Next moves on before the solid test, so a
  // cell is tried once and never revisited.
  while (c.Next < c.Cells.size() && c.CellAt[c.Next] <= c.Travelled) {
    const run::Cell cell = c.Cells[c.Next++];
    if (!grid.IsSolid(cell.x, cell.y)) continue;  // another weapon broke it first
    bool broke;
    {
      AttributionScope scope(Kind);
      broke = grid.StampPoint(cell.x, cell.y, Damage());
    }
    if (broke) c.DestroyedAny = true;
    impacts_.Flash(planet.CellCenterToWorld(cell), HeadColor, 0.5f);
  }
  // Landing comes after the hits, so DestroyedAny already covers the last cell.
  if (c.Travelled >= c.Length) Land(c, grid);
}

// Island removal waits for the end of the flight, so it runs at most once per comet, and only if
// the comet broke something. The record then becomes free for Fire to reuse.
void CometDrillAttack::Land(CometFlight& c, run::MiningGrid& grid) {
  impacts_.Burst(c.To, TailColor, 0.9f, 10);
  // Outside any attribution scope: the clean-up is not the weapon's damage.
  if (c.DestroyedAny && MinIslandSize > 1) grid.RemoveSmallIslands(MinIslandSize);
  c.Flying = false;
}

// ---- Flare lash ----

FlareLashAttack::FlareLashAttack() { Name = SolarName("OrbitingSaw"); }

// The rest shrinks as the live hit rate rises above the configured one: a 1.2 s rest at 1.5 times
// the rate becomes 0.8 s. The floors stop the result from reaching zero or the division from
// failing.
float FlareLashAttack::LiveRestSeconds() const {
  const float m = Tuning.HitsPerSec > 0 ? LiveHitsPerSec() / Tuning.HitsPerSec : 1.0f;
  return std::max(RestSeconds, 0.05f) / std::max(m, 0.05f);
}

// Packs the hits due over a whole cycle into the lash phase, the only phase that does damage. If
// rest, lash, appear and fade added up to 3.6 s with a lash of 1.8 s, then 10 hits per second at a
// duty cycle of 0.5 would give 3.6 * 10 * 0.5 / 1.8 = 10 per second while lashing.
float FlareLashAttack::LashHitsPerSec() const {
  const float l = std::max(LashSeconds, 0.1f);
  return (LiveRestSeconds() + l + kAppearSeconds + kFadeSeconds) * LiveHitsPerSec() * Clamp01(Tuning.DutyCycle) / l;
}

void FlareLashAttack::ApplyStarSpec() {
  const auto* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  const std::int32_t blades =
      PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::BladeCount, spec->BladeCount);
  const bool changed = blades != BladeCount;
  BladeCount = blades;
  OrbitRadius = spec->OrbitRadius;
  // Fire creates whips only when there are none, so a new count takes effect by dropping the
  // present ones. A change of radius alone leaves them alive.
  if (changed && !whips_.empty()) Despawn();
}

void FlareLashAttack::Despawn() {
  whips_.clear();
  tips_.clear();
}

bool FlareLashAttack::HasLiveAction() const {
  for (const auto& w : whips_)
    if (w.Visible()) return true;
  return false;
}

// Follows the first whip only: with 0.5 s left of a 2 s period it answers 0.75. After a failed
// target search the short retry wait is measured against the old period.
float FlareLashAttack::CooldownProgress01() const {
  if (whips_.empty()) return OrbitingSawAttack::CooldownProgress01();
  const FlareLashWhip& w = whips_.front();
  if (w.Visible()) return 1;
  const float r = w.Cooldown / std::max(w.CooldownPeriod, 0.01f);
  return r < 0 ? 1.0f : 1 - Clamp01(r);
}

void FlareLashAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  if (!planet.Grid() || planet.Grid() != grid_) {
    // The whips belong to the planet they were spawned over.
    if (!whips_.empty()) Despawn();
    grid_ = planet.Grid();
  }
  if (grid_ && dt > 0)
    for (int i = 0; i < static_cast<int>(whips_.size()); ++i) AdvanceWhip(i, dt, ship, planet);
  // Goes straight to Attack::Tick, past OrbitingSawAttack, since the whips replace its blades.
  Attack::Tick(dt, ship, planet, credit);
}

void FlareLashAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                           CreditEconomy* credit) {
  (void)origin;
  (void)index;
  (void)ship;
  (void)credit;
  // The whips stay and cycle by themselves in AdvanceWhip, so later shots do nothing until Despawn
  // has emptied the list.
  if (!whips_.empty() || !planet.Grid()) return;
  const int n = std::max(1, BladeCount);
  whips_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    FlareLashWhip& w = whips_[static_cast<std::size_t>(i)];
    // Staggers the first lashes over one rest: three whips with a 1.2 s rest wait 0.1, 0.5 and 0.9
    // s.
    w.Cooldown = w.CooldownPeriod =
        std::max(0.05f, LiveRestSeconds() * static_cast<float>(i) / static_cast<float>(n) + 0.1f);
  }
  grid_ = planet.Grid();
}

// The separation is a square, not a circle: with 4, a visible whip aimed at cell (10, 10) blocks
// cells 6 to 14 on both axes. Hidden whips block nothing, and 0 blocks just the same cell.
bool FlareLashAttack::TakenByOther(int whip, run::Cell cell) const {
  const int sep = std::max(0, MinSeparationCells);
  for (int i = 0; i < static_cast<int>(whips_.size()); ++i) {
    if (i == whip) continue;
    const FlareLashWhip& w = whips_[static_cast<std::size_t>(i)];
    if (w.Visible() && std::abs(w.Target.x - cell.x) <= sep && std::abs(w.Target.y - cell.y) <= sep) return true;
  }
  return false;
}

// Casts 17 rays across 150 degrees around the direction to the planet's centre, 9.375 degrees
// apart with up to 3 degrees of jitter, and takes the closest hit that is in range and not taken.
// If no ray qualifies, the nearest solid cell is tried under the same conditions. `out` is written
// only on success.
bool FlareLashAttack::PickTarget(int whip, const PlayerShip& ship, const PlanetFrame& planet, run::Cell& out) const {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return false;
  const AttackOrigin from = AttackOrigin::FromShip(ship);
  const Vec2 p = from.Position;
  const Vec2 q = planet.WorldToCell(p);
  Vec2 toward = planet.WorldToCell(planet.WorldCenter()) - q;
  // At the very centre there is no direction to fan around.
  if (toward.sqrMagnitude() < 1e-6f) return false;
  toward = toward.normalized();
  bool found = false;
  float best = 0;
  for (int i = 0; i <= 16; ++i) {
    const float angle = static_cast<float>(i) * 150.0f / 16.0f - 75 + EngineRandom::Range(-3.0f, 3.0f);
    const auto hit = grid->Raycast(q, wmath::RotateDeg(toward, angle), 2.0f * static_cast<float>(grid->Size()));
    if (!hit || TakenByOther(whip, *hit)) continue;
    const float d = Dist3(p, planet.CellCenterToWorld(*hit));
    if (d > from.Range || (found && d >= best)) continue;
    found = true;
    best = d;
    out = *hit;
  }
  if (found) return true;
  const auto nearest = grid->FindNearestSolid(q, -1);
  if (!nearest || TakenByOther(whip, *nearest) || Dist3(p, planet.CellCenterToWorld(*nearest)) > from.Range)
    return false;
  out = *nearest;
  return true;
}

// Steps one whip through Hidden, Appear, Lash, Fade and back. PhaseTime is the fraction of the
// current visible phase, while LashTime counts seconds across all three and drives the swing
// without a jump between them. At most one change of phase happens per call.
void FlareLashAttack::AdvanceWhip(int index, float dt, PlayerShip& ship, const PlanetFrame& planet) {
  FlareLashWhip& w = whips_[static_cast<std::size_t>(index)];
  const Vec2 p = ship.MuzzlePosition();
  const float cs = planet.CellSize();
  using P = FlareLashWhip::Phase;
  switch (w.Stage) {
    case P::Hidden: {
      w.Cooldown -= dt;
      if (w.Cooldown > 0) return;
      run::Cell target;
      if (!PickTarget(index, ship, planet, target)) {
        w.Cooldown = FlareLashWhip::kRetrySeconds;
        return;
      }
      w.Target = target;
      w.TargetWorld = planet.CellCenterToWorld(target);
      w.LashTime = 0;
      // Starting at zero lets the first lash frame that touches rock hit at once.
      w.HitCooldown = 0;
      // A random phase keeps the whips from swinging in step.
      w.PhaseOffset = EngineRandom::Range(0.0f, 2 * wmath::kPi);
      w.Stage = P::Appear;
      w.PhaseTime = 0;
      ship.NotifyAttackActivity();
      PlayFireSfx();
      return;
    }
    case P::Appear: {
      w.PhaseTime += dt / kAppearSeconds;
      w.LashTime += dt;
      const float r = Clamp01(w.PhaseTime);
      Draw(w, p, cs, r, r);
      if (r >= 1) {
        w.Stage = P::Lash;
        w.PhaseTime = 0;
      }
      return;
    }
    case P::Lash:
      w.PhaseTime += dt / std::max(LashSeconds, 0.01f);
      w.LashTime += dt;
      Draw(w, p, cs, 1, 1);
      // Sear reads the points that Draw has just placed, so the order matters.
      Sear(w, dt, planet);
      if (Clamp01(w.PhaseTime) >= 1) {
        w.Stage = P::Fade;
        w.PhaseTime = 0;
      }
      return;
    case P::Fade: {
      w.PhaseTime += dt / kFadeSeconds;
      w.LashTime += dt;
      const float a = Clamp01(w.PhaseTime);
      Draw(w, p, cs, 1, 1 - a);
      if (a >= 1) {
        w.Cooldown = w.CooldownPeriod = LiveRestSeconds();
        w.Stage = P::Hidden;
        w.Strength = 0;
      }
      return;
    }
  }
}

// The target stays fixed while `p` follows the ship, so the whip keeps turning towards its cell as
// the ship moves. It reaches a little past the target.
void FlareLashAttack::Draw(FlareLashWhip& w, Vec2 p, float cs, float reach, float strength) const {
  const Vec2 to = w.TargetWorld - p;
  const float base = wmath::Atan2(to.y, to.x) * wmath::kRadToDeg;
  const float length = (Len(to) + FlareLashWhip::kOvershootCells * cs) * reach;
  // One full swing per 360 degrees of live spin: 360 degrees per second is one swing a second,
  // reaching SweepDegrees to either side. Points further out lag, by 0.9 radians at the tip, which
  // bends the whip.
  const float omega = w.PhaseOffset + w.LashTime * (LiveSpinDegPerSec() / 360.0f) * 2 * wmath::kPi;
  for (int i = 0; i < FlareLashWhip::kPoints; ++i) {
    const float s = static_cast<float>(i) / (FlareLashWhip::kPoints - 1);
    const float swing = wmath::Sin(omega - 0.9f * s);
    const float ripple = wmath::Sin(w.PhaseOffset + 7 * s + 23 * w.LashTime);
    const float theta = base + swing * SweepDegrees;
    w.Points[static_cast<std::size_t>(i)] = p + wmath::FromAngleDeg(theta) * (length * s * (1 + 0.04f * ripple));
  }
  w.Strength = Clamp01(strength);
}

// A hit is worth Damage() in total, shared by weight among the cells touched, so covering more
// cells thins the damage instead of multiplying it.
void FlareLashAttack::Sear(FlareLashWhip& w, float dt, const PlanetFrame& planet) {
  run::MiningGrid& grid = *planet.Grid();
  // The solid cells under the whip, each once; the tip cell weighs three.
  w.Touched.clear();
  w.Weights.clear();
  const float step = 0.5f * planet.CellSize();
  bool have_prev = false;
  run::Cell prev;
  for (int i = 0; i + 1 < FlareLashWhip::kPoints; ++i) {
    const Vec2 a = w.Points[static_cast<std::size_t>(i)], b = w.Points[static_cast<std::size_t>(i + 1)];
    const int k = std::max(1, static_cast<int>(std::ceil(Len(b - a) / step)));
    for (int j = 0; j < k; ++j) {
      const run::Cell c = wmath::CellUnder(planet.WorldToCell(a + (b - a) * (static_cast<float>(j) / static_cast<float>(k))));
      if (have_prev && c == prev) continue;
      have_prev = true;
      prev = c;
      if (grid.IsSolid(c.x, c.y) && std::find(w.Touched.begin(), w.Touched.end(), c) == w.Touched.end()) {
        w.Touched.push_back(c);
        w.Weights.push_back(1);
      }
    }
  }
  const run::Cell tip = wmath::CellUnder(planet.WorldToCell(w.Points.back()));
  for (std::size_t i = 0; i < w.Touched.size(); ++i)
    if (w.Touched[i] == tip) w.Weights[i] = FlareLashWhip::kTipWeight;
  if (w.Touched.empty()) {
    // Off the rock the timer runs down to zero but not below, so no hits are saved up for the next
    // contact.
    w.HitCooldown = std::max(0.0f, w.HitCooldown - dt);
    return;
  }
  const float rate = LashHitsPerSec();
  const float interval = rate > 0 ? 1 / rate : 0.15f;
  w.HitCooldown -= dt;
  int hits = 0;
  // Works off the hits due in this frame: from 0, a 0.05 s frame with an interval of 0.02 s gives
  // three and leaves 0.01, cap permitting.
  while (w.HitCooldown <= 0 && hits < FlareLashWhip::kMaxHitsPerFrame) {
    w.HitCooldown += interval;
    ++hits;
  }
  if (w.HitCooldown < 0) w.HitCooldown = 0;  // hits past the frame's cap are dropped
  if (hits == 0) return;
  float total = 0;
  for (float x : w.Weights) total += x;
  // With three ordinary cells and a tip weighing 3, the total is 6: a hit of 60 puts 10 on each
  // cell and 30 on the tip.
  const double per = Damage() * static_cast<double>(hits) / static_cast<double>(total);
  AttributionScope scope(Kind);
  for (std::size_t i = 0; i < w.Touched.size(); ++i) {
    const run::Cell c = w.Touched[i];
    // Stamping an earlier cell may have changed the grid since the list was made.
    if (!grid.IsSolid(c.x, c.y)) continue;
    grid.StampPoint(c.x, c.y, per * static_cast<double>(w.Weights[i]));
  }
}

void FlareLashAttack::TickVisuals(float dt) {
  (void)dt;
  tips_.clear();
  bool any = false;
  for (const auto& w : whips_) {
    if (!w.Visible()) continue;
    any = true;
    tips_.push_back(AttackOrigin::AtPoint(w.Points.back(), {}));
  }
  if (any != loop_on_) {
    loop_on_ = any;
    weapons::WeaponFeedback::Loop(Kind, any);
  }
}

// ---- Constellation ----

ConstellationAttack::ConstellationAttack() {
  Name = SolarName("TreeLightning");
  Tuning.Bolt.Tint = LineColor;
}

void ConstellationAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  // The clock for line and star ages. It moves before the base tick so that branches drawn there
  // are stamped with the current time.
  now_ += std::max(0.0f, dt);
  TreeLightningAttack::Tick(dt, ship, planet, credit);
}

// Keeps only the ends of the branch, which turns the jagged bolt into a straight line. Every
// redraw resets the alpha and LastDrawn, so fading starts only when the calls for this index stop.
void ConstellationAttack::DrawBranch(int index, const Vec2* points, int count, int depth) {
  if (count < 2 || index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (lines_.size() <= i) lines_.resize(i + 1);
  Line& l = lines_[i];
  l.From = points[0];
  l.To = points[count - 1];
  l.Alpha = 1;
  l.LastDrawn = now_;
  l.Live = true;
  // The root star sits on the first target once per tree, from the first frame of the root line.
  if (depth < 0 && root_starred_.insert(index).second) SpawnStar(points[count - 1], 1.25f);
}

// Star sizes fall with depth: 1.25 at the root, 1 at depth 0 and 0.75 beyond.
void ConstellationAttack::OnBranchTip(Vec2 at, int depth) { SpawnStar(at, depth == 0 ? 1.0f : 0.75f); }

void ConstellationAttack::SpawnStar(Vec2 at, float scale) {
  Star* s = nullptr;
  for (Star& x : stars_)
    if (!x.Live) {
      s = &x;
      break;
    }
  if (!s) s = &stars_.emplace_back();
  s->World = at;
  s->Size = StarSize * scale;
  s->Scale = 0;
  s->Born = now_;
  s->Live = true;
}

void ConstellationAttack::TickVisuals(float dt) {
  (void)dt;
  for (Line& l : lines_) {
    if (!l.Live) continue;
    // A line holds full strength for HoldSeconds after its last drawing and then fades linearly;
    // halfway through FadeSeconds its alpha is 0.5.
    const float age = now_ - l.LastDrawn - HoldSeconds;
    if (age <= 0) continue;
    const float f = 1 - age / std::max(FadeSeconds, 0.01f);
    if (f > 0) {
      l.Alpha = f;
    } else {
      l.Alpha = 0;
      l.Live = false;
    }
  }
  for (std::size_t i = 0; i < stars_.size(); ++i) {
    Star& s = stars_[i];
    if (!s.Live) continue;
    const float t = (now_ - s.Born) / std::max(StarSeconds, 0.05f);
    if (t >= 1) {
      s.Live = false;
      continue;
    }
    float pop;
    // The star swells smoothly to 1.2 times its size in the first 15% of its life and settles to 1
    // by 25%.
    if (t < 0.15f) {
      const float u = Clamp01(t / 0.15f);
      pop = 1.2f * (3 * u * u - 2 * u * u * u);
    } else {
      pop = 1.2f - 0.2f * Clamp01((t - 0.15f) / 0.1f);
    }
    const float twinkle = wmath::Sin(static_cast<float>(i) + 26 * now_);
    s.Scale = (1 + 0.18f * twinkle) * pop * s.Size;
    s.Spin = 45 * t;
    // Opaque for the first 60% of its life, then a linear fade: at 80% the alpha is 0.5.
    s.Alpha = t < 0.6f ? 1.0f : 1 - (t - 0.6f) / 0.4f;
  }
}

// ---- Crescent boomerang ----

CrescentBoomerangAttack::CrescentBoomerangAttack() { Name = SolarName("Shuriken"); }

float CrescentBoomerangAttack::CellsPerFlight() const {
  // One loop from a ship that stays put, sampled as a flight of 40 frames grinds it: half-cell
  // steps along each frame's chord, the last cell forgotten at the turn.
  constexpr int kFrames = 40, kSub = 8;
  const std::int32_t distance = std::max(1, DistanceCells);
  if (distance == cells_for_distance_ && LoopWidth == cells_for_width_) return cells_per_flight_;
  cells_for_distance_ = distance;
  cells_for_width_ = LoopWidth;
  BoomerangFlight f;
  f.Reach = static_cast<float>(std::max(1, DistanceCells));
  f.Width = std::max(0.05f, LoopWidth) * f.Reach;
  f.Origin = {0.37f, 0.61f};
  constexpr int kHalf = kFrames * kSub / 2;
  return cells_per_flight_ = MeanCellsEntered(kEstimateTurns, kFrames * kSub + 3, [&](float deg, int i) -> std::optional<Vec2> {
    f.Dir = wmath::FromAngleDeg(deg);
    f.Side = {-f.Dir.y, f.Dir.x};
    if (i == kHalf + 1) return std::nullopt;  // the turn: the cell there may be hit again
    // The break takes index 161 and the turning point is sampled on both sides of it: 160 and 162
    // both map to step 160, and the last index, 322, maps to step 320, the end of the loop.
    const int j = i > kHalf + 1 ? i - 2 : i;
    return PathAt(f, static_cast<float>(j) / static_cast<float>(kFrames * kSub), f.Origin);
  }) - 1;  // the ship's own cell is not entered
}

float CrescentBoomerangAttack::ComputeEffectiveTargetsPerSecond() const {
  // For example, a coverage of 0.5, 2 shots per second, 3 crescents and 10 cells per flight make
  // 30.
  return std::clamp(Tuning.HitCoverageFactor, 0.0f, 1.0f) * RefShotsPerSecond() *
         static_cast<float>(std::max(ShurikenCount, 1)) * CellsPerFlight();
}

bool CrescentBoomerangAttack::HasLiveAction() const {
  for (const auto& f : flights_)
    if (f.InFlight) return true;
  return false;
}

// The forward sine runs out and back once while the side sine changes sign halfway, which opens
// the loop. At t = 0.25 the crescent is at 0.71 of its reach and full width to one side, at 0.5 at
// full reach on the axis, at 0.75 on the other side. The base slides from the launch point to the
// ship's present position, so the loop closes at a moving ship.
Vec2 CrescentBoomerangAttack::PathAt(const BoomerangFlight& f, float t, Vec2 ship) {
  const float e = Clamp01(t * t * (3 - 2 * t));
  const Vec2 home = f.Origin + (ship - f.Origin) * e;
  return home + f.Dir * (f.Reach * wmath::Sin(wmath::kPi * t)) + f.Side * (f.Width * wmath::Sin(2 * wmath::kPi * t));
}

void CrescentBoomerangAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  (void)credit;
  run::MiningGrid* grid = planet.Grid();
  if (grid != grid_) {
    for (auto& f : flights_) f.InFlight = false;  // the crescents of a rebuilt run are gone
    grid_ = grid;
  }
  if (!grid) return;
  SetCooldown(std::max(0.0f, CooldownRemaining() - dt), CooldownPeriod());
  if (dt > 0) {
    const Vec2 home = ship.MuzzlePosition();
    for (auto& f : flights_)
      if (f.InFlight) Advance(f, dt, home, planet);
  }
  // A new volley waits for both the cooldown and the return of the last crescent.
  if (HasLiveAction() || CooldownRemaining() > 0) return;
  retry_timer_ -= dt;
  if (retry_timer_ > 0) return;
  const float rate = LiveFireRate(&ship);
  // Also catches NaN, and keeps the division below away from zero.
  if (!(rate > 0)) return;
  ClearSpawnPoints();
  const float period = 1 / rate;
  ThrowVolley(AttackOrigin::FromShip(ship), ship, planet, period);
  // ThrowVolley adds a spawn point per crescent thrown, so none means nothing was thrown. Only a
  // short retry wait follows then, and the cooldown is not spent.
  if (spawn_points_.empty()) {
    retry_timer_ = kEmptyRetrySeconds;
    return;
  }
  SetCooldown(period, period);
  ship.NotifyAttackActivity();
  PlayFireSfx();
}

void CrescentBoomerangAttack::ThrowVolley(const AttackOrigin& origin, PlayerShip& ship, const PlanetFrame& planet,
                                          float period) {
  (void)ship;
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const Vec2 q = planet.WorldToCell(origin.Position);
  const auto nearest = grid->FindNearestSolid(q, -1);
  if (!nearest || Dist3(planet.CellCenterToWorld(*nearest), origin.Position) > origin.Range) return;
  Vec2 aim = wmath::CellCentre(*nearest) - q;
  // A ship at the centre of the nearest solid cell has no direction to it, so the planet's centre
  // is used.
  if (aim.sqrMagnitude() < 1e-6f) aim = planet.WorldToCell(planet.WorldCenter()) - q;
  if (aim.sqrMagnitude() < 1e-6f) return;
  aim = aim.normalized();
  const int n = std::max(1, ShurikenCount);
  const float base_reach = planet.CellSize() * static_cast<float>(std::max(1, DistanceCells));
  float max_reach = 0;
  std::size_t free_slot = 0;
  for (int i = 0; i < n; ++i) {
    // Tries the candidate angles in turn and throws along the first that hits rock within twice
    // the range. A crescent without such an angle is left out of the volley.
    for (float angle : TryAngles(i, n, Tuning.FanDegrees)) {
      const Vec2 dir = wmath::RotateDeg(aim, angle);
      const auto hit = grid->Raycast(q, dir, 2.0f * static_cast<float>(grid->Size()));
      if (!hit) continue;
      const Vec2 at = planet.CellCenterToWorld(*hit);
      const float h = Dist3(at, origin.Position);
      if (h > 2 * origin.Range) continue;
      while (free_slot < flights_.size() && flights_[free_slot].InFlight) ++free_slot;
      // The reference below is taken after the list may have grown, so it can't be left dangling.
      // The slot is marked InFlight further down, which makes the next search pass over it.
      if (free_slot == flights_.size()) flights_.emplace_back();
      BoomerangFlight& f = flights_[free_slot];
      // DistanceCells counts from the rock that was hit, not from the ship: with cells of size 1,
      // a distance of 6 and a hit 10 away, the reach is 16.
      const float reach = base_reach + h;
      const float spin = f.Spin;  // the blade keeps the angle of its last flight
      f = BoomerangFlight{};
      f.Spin = spin;
      f.Origin = origin.Position;
      f.Dir = Len(dir) < 1e-5f ? Vec2{} : dir.normalized();
      // Alternate crescents loop to opposite sides.
      const float side = i % 2 == 0 ? 1.0f : -1.0f;
      f.Side = Vec2{-f.Dir.y, f.Dir.x} * side;
      f.Reach = reach;
      f.Width = std::max(0.05f, LoopWidth) * reach;
      f.Duration = std::max(BoomerangFlight::kMinSeconds, period / BoomerangFlight::kPacePad);
      f.Pos = origin.Position;
      f.InFlight = true;
      AddSpawnPoint(at, dir);
      max_reach = std::max(max_reach, reach);
      break;
    }
  }
  // A reach of 16 with a loop width of 0.34 gives 16 * 1.27 = 20.32. If nothing was thrown, the
  // last radius stays.
  if (max_reach > 0) framing_radius_ = max_reach * (0.5f * LoopWidth + 1.1f);
}

void CrescentBoomerangAttack::Advance(BoomerangFlight& f, float dt, Vec2 ship, const PlanetFrame& planet) {
  f.T = std::min(1.0f, f.T + dt / f.Duration);
  if (!f.Returning && f.T >= 0.5f) {
    // The way back may hit the cell where the way out turned.
    f.Returning = true;
    f.LastX = f.LastY = INT_MIN;
  }
  const Vec2 to = PathAt(f, f.T, ship);
  // Grinds the chord from the old position, so Pos may be updated only afterwards.
  Grind(f, f.Pos, to, planet);
  const float l = Len(to - f.Pos);
  if (l >= 1e-5f) {
    // A higher density shortens the spacing: 2 halves it. EmberCarry keeps the remainder, so the
    // trail doesn't depend on the frame length.
    const float spacing = BoomerangFlight::kEmberSpacing / std::max(Tuning.TrailDensity, 0.25f);
    f.EmberCarry += l;
    while (f.EmberCarry >= spacing) {
      f.EmberCarry -= spacing;
      ++f.Embers;
    }
  }
  f.Pos = to;
  f.Spin = std::fmod(f.Spin + dt * 0.8f * LiveSpinDegPerSec(), 360.0f);
  // std::fmod keeps the sign, so a negative spin of -10 becomes 350.
  if (f.Spin < 0) f.Spin += 360;
  if (f.T >= 1) f.InFlight = false;
}

// Samples the chord finely enough to strike the cells along it. LastX and LastY carry over between
// frames, so a slow crescent staying in one cell hits it once rather than every frame.
void CrescentBoomerangAttack::Grind(BoomerangFlight& f, Vec2 from, Vec2 to, const PlanetFrame& planet) {
  run::MiningGrid& grid = *planet.Grid();
  const float half = BoomerangFlight::kSubstepCells * planet.CellSize();
  const int k = std::max(1, static_cast<int>(std::ceil(Len(to - from) / half)));
  for (int i = 1; i <= k; ++i) {
    const Vec2 p = from + (to - from) * Clamp01(static_cast<float>(i) / static_cast<float>(k));
    const run::Cell c = wmath::CellUnder(planet.WorldToCell(p));
    if (c.x == f.LastX && c.y == f.LastY) continue;
    // Empty cells are remembered too, so leaving a solid cell and entering it again counts as a
    // new hit.
    f.LastX = c.x;
    f.LastY = c.y;
    if (!grid.IsSolid(c.x, c.y)) continue;
    {
      AttributionScope scope(Kind);
      grid.StampPoint(c.x, c.y, Damage());
    }
    impacts_.Flash(planet.CellCenterToWorld(c), BoomerangColor, 0.8f);
  }
}

}  // namespace orv::events
