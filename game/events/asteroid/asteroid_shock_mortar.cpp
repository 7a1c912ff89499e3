/*
 * Runs three reusable shots, each going from idle to flying to rolling and back. Fire loads a shot
 * with the strike's budget, Land splits that budget among the waves, and Roll spends each wave's
 * share on cells as its ring grows. Animate moves the phases on, so damage falls over several
 * frames after Fire. Budget and Unspent hold what is still owed, and each is lowered or cleared as
 * it is passed on.
 */
#include "game/events/asteroid/asteroid_shock_mortar.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kRadius = 5, kFlightSeconds = 0.5f, kWaveGap = 0.3f;

}  // namespace

void AsteroidShockMortar::Build() {
  const Color t = Tint();
  // A fifth of the way from the tint to a warm, opaque tone: a green of 0.35 becomes 0.45.
  ring_color_ = {t.r + (1 - t.r) * 0.2f, t.g + (0.85f - t.g) * 0.2f, t.b + (0.6f - t.b) * 0.2f, t.a + (1 - t.a) * 0.2f};
  for (Shot& s : shots_) {
    s.Shell = NewLine("Shell", t, 0.09f, 2);
    for (Wave& w : s.Waves) {
      w.Glow = NewLine("WaveGlow", t, 0.14f, 48, true);
      w.Ring = NewLine("Wave", ring_color_, 0.05f, 48, true);
    }
  }
}

void AsteroidShockMortar::Hide(Shot& s) {
  Line(s.Shell).visible = false;
  for (Wave& w : s.Waves) Line(w.Ring).visible = Line(w.Glow).visible = false;
}

void AsteroidShockMortar::Fire() {
  const std::int32_t target = Ship().TargetCell();
  if (target < 0 || !Field()) return;
  auto free = std::find_if(shots_.begin(), shots_.end(), [](const Shot& s) { return s.Phase == Phase::Idle; });
  // With no shot free, the strike joins the shell launched last, the one with the smallest T. If
  // all three are rolling, their shares are already split, so the budget is splashed around the
  // target at once.
  if (free == shots_.end()) {
    Shot* latest = nullptr;
    for (Shot& s : shots_)
      if (s.Phase == Phase::Flying && (!latest || s.T < latest->T)) latest = &s;
    if (latest)
      latest->Budget += StrikeBudget();
    else
      Field()->SplashEven(target % Field()->Size(), target / Field()->Size(), kRadius, StrikeBudget());
    return;
  }
  Shot& s = *free;
  const std::int32_t tx = target % Field()->Size(), ty = target / Field()->Size();
  const std::int32_t rock = Field()->RockAt(tx, ty);
  const Vec2 centre = CellCenter(target);
  Vec2 v = centre - MuzzleCell();
  // A muzzle on the target's centre gives no direction, so straight up is used.
  v = v.sqrMagnitude() < 0.0001f ? Vec2{0, 1} : v.normalized();
  s.Cell = centre;
  // Moves the landing point half a cell, then a whole cell deeper along the line of fire, stopping
  // before empty space or another rock.
  for (float c : {0.5f, 1.0f}) {
    const Vec2 p = centre + v * c;
    std::int32_t x, y;
    CellOf(p, x, y);
    if (!Field()->IsSolid(x, y) || (rock >= 0 && Field()->RockAt(x, y) != rock)) break;
    s.Cell = p;
  }
  s.From = Muzzle();
  s.At = World(s.Cell);
  // The arc's height is 0.3 of the distance but at least 1.5: 10 cells give 3, and 4 cells give
  // 1.5.
  s.Arc = std::max(0.3f * (s.At - s.From).magnitude(), 1.5f);
  s.Budget = StrikeBudget();
  s.Phase = Phase::Flying;
  s.T = 0;
}

Vec2 AsteroidShockMortar::ArcPoint(const Shot& s, float t) const {
  const Vec2 p = s.From + (s.At - s.From) * std::clamp(t, 0.0f, 1.0f);
  // The added height is zero at both ends and equals Arc at t = 0.5.
  return {p.x, p.y + (1 - t) * 4 * s.Arc * t};
}

void AsteroidShockMortar::Land(Shot& s) {
  Line(s.Shell).visible = false;
  s.Phase = Phase::Rolling;
  s.T = 0;
  Flash(s.At, ring_color_, 0.35f);
  Sparks(s.At, {}, Tint(), 4);
  s.Blocks.clear();
  std::int32_t fx, fy;
  CellOf(s.Cell, fx, fy);
  // The box of five cells each way has to cover kRadius; a larger radius needs a larger box.
  for (std::int32_t dy = -5; dy <= 5; ++dy)
    for (std::int32_t dx = -5; dx <= 5; ++dx) {
      const std::int32_t x = fx + dx, y = fy + dy;
      if (!Field()->IsSolid(x, y)) continue;
      const float d = (Vec2{x + 0.5f, y + 0.5f} - s.Cell).magnitude();
      if (d <= kRadius) s.Blocks.push_back({x + y * Field()->Size(), d});
    }
  // Roll relies on this order: each wave walks the list once with its own Next index.
  std::sort(s.Blocks.begin(), s.Blocks.end(), [](const Block& a, const Block& b) { return a.Distance < b.Distance; });
  for (Wave& w : s.Waves) {
    w.Started = false;
    w.Next = 0;
    w.Each = 0;
    w.Unspent = s.Budget / 3;
  }
  s.Budget = 0;
}

// Returns true while wave k is waiting or growing. The waves start 0.3 s apart and last 0.5 s
// each.
bool AsteroidShockMortar::Roll(Shot& s, std::size_t k, float) {
  Wave& w = s.Waves[k];
  const float b = s.T - kWaveGap * static_cast<float>(k);
  if (b < 0) {
    Line(w.Ring).visible = Line(w.Glow).visible = false;
    return true;
  }
  if (!w.Started) {
    w.Started = true;
    // Counted when the wave starts, so cells broken by earlier waves take no share. A wave of 100
    // over 20 solid cells gives 5 to each.
    std::size_t solid = 0;
    for (const Block& blk : s.Blocks) solid += Field()->IsSolid(blk.Index) ? 1 : 0;
    w.Each = solid ? w.Unspent / static_cast<double>(solid) : 0;
  }
  const float e = std::clamp(2 * b, 0.0f, 1.0f), f = 1 - e;
  // The ring starts fast and slows: after 0.25 s it is at 3.75 of 5 cells.
  const float radius = (1 - f * f) * kRadius;
  while (w.Next < s.Blocks.size() && s.Blocks[w.Next].Distance <= radius) {
    const std::int32_t cell = s.Blocks[w.Next++].Index;
    // A cell broken since the count is skipped, and its share stays in Unspent for the remainder.
    if (w.Each > 0 && Field()->IsSolid(cell)) {
      Field()->Hit(cell % Field()->Size(), cell / Field()->Size(), w.Each);
      w.Unspent -= w.Each;
    }
    if (EngineRandom::Value() < 0.12f) {
      const Vec2 c = Field()->CellToWorld(cell), d = c - s.At;
      Sparks(c, d.sqrMagnitude() < 1e-10f ? Vec2{} : d.normalized() * 2.2f, {0.78f, 0.74f, 0.68f, 1}, 1);
    }
  }
  if (e >= 1) {
    if (w.Unspent > 0) DeliverRemainder(s.Cell, w.Unspent);
    w.Unspent = 0;
    Line(w.Ring).visible = Line(w.Glow).visible = false;
    return false;
  }
  SetCircle(w.Ring, s.At, radius);
  SetCircle(w.Glow, s.At, radius);
  const float a = (1 - 0.25f * static_cast<float>(k)) * 0.8f * f;
  SetAlpha(w.Ring, ring_color_, a);
  SetAlpha(w.Glow, Tint(), 0.18f * a);
  Line(w.Ring).width = 0.05f * (1.1f - 0.6f * e);
  Line(w.Glow).width = 0.14f * (1 - 0.5f * e);
  Line(w.Ring).visible = Line(w.Glow).visible = true;
  return true;
}

void AsteroidShockMortar::Animate(float dt) {
  if (!Field()) return;
  for (Shot& s : shots_) {
    switch (s.Phase) {
      case Phase::Idle: Hide(s); break;
      case Phase::Flying:
        s.T += dt;
        // T counts seconds and 2 * T is the flight's progress, so the shell lands after 0.5 s.
        if (2 * s.T >= 1) {
          Land(s);
          break;
        }
        Line(s.Shell).points = {ArcPoint(s, std::max(0.0f, 2 * s.T - 0.12f)), ArcPoint(s, 2 * s.T)};
        Line(s.Shell).visible = true;
        break;
      case Phase::Rolling: {
        s.T += dt;
        bool active = false;
        // Roll stands before the || so that it runs for every wave, even once one is known to be
        // active.
        for (std::size_t k = 0; k < s.Waves.size(); ++k) active = Roll(s, k, dt) || active;
        if (!active) s.Phase = Phase::Idle;
        break;
      }
    }
  }
}

// The stored cell indices belong to the old field, so shots end here and their unspent damage is
// dropped.
void AsteroidShockMortar::OnFieldChanged() {
  for (Shot& s : shots_) {
    s.Phase = Phase::Idle;
    s.Budget = 0;
    s.Blocks.clear();
    for (Wave& w : s.Waves) w.Unspent = 0;
    Hide(s);
  }
}

}  // namespace orv::events
