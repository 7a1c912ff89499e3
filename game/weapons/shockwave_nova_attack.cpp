/*
 * Grows circular damage fronts over a mining grid, one ring per accepted shot. Firing copies the
 * weapon's damage, size and colours into a ring, and later ticks read that copy, so a level change
 * leaves running rings as they are. A finished ring is only marked as not live, and a later shot
 * overwrites its slot. Each step hands the stretch between the previous and the new front to the
 * annulus stamp, which picks the cells. The serial of the newest ring decides whether the weapon
 * counts as acting.
 */
#include "game/weapons/shockwave_nova_attack.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/platform/random.h"
#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
std::int32_t RandomSeed() { return EngineRandom::Range(INT_MIN, INT_MAX); }
}  // namespace

// A duration of zero or less counts as finished and gives 0. With 0.6 s, an elapsed 0.5 s gives (1
// - 0.833) / 0.35, about 0.48.
float NovaRing::Fade() const {
  const float t = Duration > 0 ? Elapsed / Duration : 1.0f;
  return std::clamp((1 - t) / kFadeFrac, 0.0f, 1.0f);
}

std::vector<Vec2> NovaRing::CracklePoints() const {
  std::vector<Vec2> out(kRingSegments);
  CracklePoints(std::span<Vec2, kRingSegments>(out.data(), kRingSegments));
  return out;
}

void NovaRing::CracklePoints(std::span<Vec2, kRingSegments> out) const {
  static const std::array<Vec2, kRingSegments> kUnit = [] {
    std::array<Vec2, kRingSegments> u{};
    for (int k = 0; k < kRingSegments; ++k) {
      const float theta = 2 * wmath::kPi * static_cast<float>(k) / kRingSegments;
      u[static_cast<std::size_t>(k)] = {wmath::Cos(theta), wmath::Sin(theta)};
    }
    return u;
  }();
  // The flag covers the first draw: the cached seed starts at 0, which a ring may also carry, so
  // comparing seeds alone could leave the jitter at zero.
  if (!crackle_jitter_drawn_ || crackle_jitter_seed_ != CrackleSeed) {
    SubtractiveRandom rng(CrackleSeed);
    for (float& j : crackle_jitter_) j = 2 * static_cast<float>(rng.NextDouble()) - 1;
    crackle_jitter_seed_ = CrackleSeed;
    crackle_jitter_drawn_ = true;
  }
  const float r = RadiusWorld();
  for (int k = 0; k < kRingSegments; ++k) {
    const float h = r + kCrackleAmp * CellSize * crackle_jitter_[static_cast<std::size_t>(k)];
    out[static_cast<std::size_t>(k)] = CentreWorld + kUnit[static_cast<std::size_t>(k)] * h;
  }
}


float ShockwaveNovaAttack::ComputeEffectiveTargetsPerSecond() const {
  return wmath::DiscTargetsPerSecond(RefShotsPerSecond(), MaxRadiusCells, Tuning.AreaFillFactor);
}

void ShockwaveNovaAttack::ApplyStarSpec() {
  const ShockwaveNovaLevel* spec = wmath::SpecFor(LevelSpecs, Stars());
  if (!spec) return;
  MaxRadiusCells = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::Radius, spec->MaxRadiusCells);
  MinIslandSize = spec->MinIslandSize;
}

// Older rings may still be growing and dealing damage; they do not count here.
bool ShockwaveNovaAttack::HasLiveAction() const {
  if (latest_ == 0) return false;
  return std::any_of(rings_.begin(), rings_.end(), [this](const NovaRing& r) { return r.Live && r.Serial == latest_; });
}

void ShockwaveNovaAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                               CreditEconomy* credit) {
  (void)index;
  (void)ship;
  (void)credit;
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const auto target = grid->FindNearestSolid(planet.WorldToCell(origin.Position), -1);
  if (!target) return;
  const Vec2 centre = planet.CellCenterToWorld(*target);
  const float d = Vec2::Distance(centre, origin.Position);
  if (d > origin.Range) return;

  auto slot = std::find_if(rings_.begin(), rings_.end(), [](const NovaRing& r) { return !r.Live; });
  // The insert may move the vector's storage, so no reference to a ring may be held across it.
  if (slot == rings_.end()) slot = rings_.insert(rings_.end(), NovaRing{});
  NovaRing& r = *slot;
  // Clears the front, the clock and the cached jitter left by the slot's previous ring.
  r = NovaRing{};
  r.Live = true;
  r.Serial = next_serial_++;
  r.Grid = grid;
  r.CentreCellF = wmath::CellCentre(*target);
  r.CentreWorld = centre;
  r.MaxRadiusCells = std::max(MaxRadiusCells, 1);
  // The lower bound keeps the division by the duration in AdvanceRings finite.
  r.Duration = std::max(Tuning.Duration, 0.05f);
  r.Damage = std::max(1.0, Damage());
  r.Kind = Kind;
  r.MinIslandSize = MinIslandSize;
  r.Tint = Tuning.RingColor;
  r.Width = Tuning.RingWidth;
  r.CellSize = planet.CellSize();
  r.CrackleSeed = RandomSeed();
  latest_ = r.Serial;
  framing_radius_ = d + planet.CellSize() * static_cast<float>(MaxRadiusCells);
  impacts_.Burst(centre, Tuning.RingColor, 1.2f, 8);
  AddSpawnPoint(centre, {});
}

void ShockwaveNovaAttack::DamageAnnulus(run::MiningGrid& grid, const NovaRing& ring, float inner, float outer) {
  // Written as a negation so that a NaN radius also ends here.
  if (!(inner < outer)) return;
  const float cx = ring.CentreCellF.x, cy = ring.CentreCellF.y;
  const int bx = wmath::FloorToInt(cx), by = wmath::FloorToInt(cy);
  const int n = wmath::ClampToInt(std::ceil(outer), 0, 1 << 20) + 1;
  const float in2 = inner * inner, out2 = outer * outer;
  // A frame's annulus is a thin ring: each row visits only the cells a cell's width around its
  // two spans, and the exact test below still decides, so the cells and their order are those
  // of the whole square.
  const auto span_floor = [](float v) {
    return std::isnan(v) ? 0 : static_cast<int>(std::floor(std::clamp(v, -1e9f, 1e9f)));
  };
  for (int i = -n; i <= n; ++i) {
    const int y = by + i;
    if (y < 0 || y >= grid.Size()) continue;
    const float dy = static_cast<float>(y) + 0.5f - cy;
    const float dy2 = dy * dy;
    if (!(dy2 < out2)) continue;  // adding dx * dx cannot bring the row under the outer edge
    const float reach = std::sqrt(out2 - dy2), hole = in2 > dy2 ? std::sqrt(in2 - dy2) : 0.0f;
    const int x0 = std::max({bx - n, 0, span_floor(cx - 0.5f - reach) - 1});
    const int x1 = std::min({bx + n, grid.Size() - 1, span_floor(cx - 0.5f + reach) + 2});
    // Every cell strictly inside this range lies a cell's width inside the inner edge.
    const int skip0 = span_floor(cx - 0.5f - hole) + 2, skip1 = span_floor(cx - 0.5f + hole) - 1;
    for (int x = x0; x <= x1; ++x) {
      // Jumps over the hole. On a wide enough grid with the centre at x 10.5, inner 3 and outer 4,
      // the row through the centre has x0 = 5, x1 = 15 and a skip from 9 to 12, so it tests 5 to 8
      // and 13 to 15 and stamps 7 and 13. If the range starts past skip0, no jump happens and the
      // exact test rejects the inner cells.
      if (x == skip0 && skip0 <= skip1) x = skip1 + 1;
      if (x > x1) break;
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float d2 = dx * dx + dy2;
      // The inner edge is included and the outer is not, so a cell exactly on the border of two
      // successive steps is stamped by the later one alone.
      if (d2 >= in2 && d2 < out2) grid.StampPoint(x, y, ring.Damage);
    }
  }
}

void ShockwaveNovaAttack::AdvanceRings(float dt, const PlanetFrame& planet) {
  for (auto& r : rings_) {
    if (!r.Live) continue;
    run::MiningGrid* grid = planet.Grid();
    // The pointers are only compared: a ring whose grid was replaced ends without its remaining
    // damage.
    if (!grid || grid != r.Grid) {
      r.Live = false;
      continue;
    }
    r.Elapsed += dt;
    const float t = r.Elapsed / r.Duration;
    // The last step stops at the final radius however long the frame was: with 0.6 s and 10 cells,
    // an elapsed 0.63 s would otherwise reach 10.5 cells. The island sweep follows the stamp, so
    // it also sees pieces this step cut loose.
    if (t >= 1) {
      AttributionScope scope(r.Kind);
      DamageAnnulus(*grid, r, r.PrevRadiusCells, static_cast<float>(r.MaxRadiusCells));
      if (r.MinIslandSize > 1) grid->RemoveSmallIslands(r.MinIslandSize);
      r.Live = false;
      continue;
    }
    const float outer = t * static_cast<float>(r.MaxRadiusCells);
    {
      AttributionScope scope(r.Kind);
      DamageAnnulus(*grid, r, r.PrevRadiusCells, outer);
    }
    r.PrevRadiusCells = outer;
    r.CrackleRerollIn -= dt;
    if (r.CrackleRerollIn <= 0) {
      r.CrackleSeed = RandomSeed();
      r.CrackleRerollIn = NovaRing::kCrackleRerollSeconds;
    }
  }
}

void ShockwaveNovaAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  // Rings advance first, so one started by the base cycle below begins to grow on the next tick.
  AdvanceRings(dt, planet);
  Attack::Tick(dt, ship, planet, credit);
}

}  // namespace orv::weapons
