/*
 * Sends out mites that each carry a fifth of a strike's budget to a surface cell and gnaw at it.
 * Fire picks the landing cells and claims idle mites; Animate then flies each one, lets it bite
 * once landed and sends it on through NextCell when its cell is gone. Retire delivers whatever a
 * mite still holds, but a field change drops it.
 */
#include "game/events/asteroid/asteroid_swarm_mites.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr int kPool = 12, kPerShot = 5;
constexpr float kLife = 3.2f, kBite = 0.2f, kSpeed = 20;

}  // namespace

void AsteroidSwarmMites::Build() {
  mites_.resize(kPool);
  for (Mite& m : mites_) m.Dot = NewLine("Mite", Tint(), 0.12f, 2);
}

void AsteroidSwarmMites::Fire() {
  landing_.clear();
  const std::int32_t target = Ship().TargetCell();
  if (target < 0 || !Field()) return;
  const std::int32_t tx = target % Field()->Size(), ty = target / Field()->Size();
  for (std::int32_t dy = -6; dy <= 6; ++dy)
    for (std::int32_t dx = -6; dx <= 6; ++dx)
      if (dx * dx + dy * dy <= 36 && Field()->IsSurface(tx + dx, ty + dy))
        landing_.push_back(tx + dx + (ty + dy) * Field()->Size());
  // Shuffles the candidates so that the cells used vary from shot to shot. The draw must exclude n
  // itself, or the swap would reach past the end.
  for (std::size_t n = landing_.size(); n >= 2;) {
    const auto i = static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(n)));
    --n;
    std::swap(landing_[i], landing_[n]);
  }
  if (landing_.empty()) return;
  const double budget = StrikeBudget();
  for (int k = 0; k < kPerShot; ++k) {
    // Too few cells are shared: with 3 of them the five mites take 0, 1, 2, 0, 1.
    const std::int32_t cell = landing_[static_cast<std::size_t>(k) % landing_.size()];
    auto free = std::find_if(mites_.begin(), mites_.end(), [](const Mite& m) { return !m.Alive; });
    // With the pool used up, the shares not yet launched are delivered at once. Two shots can
    // leave 10 of the 12 mites busy, so a third launches 2 and delivers 3/5 of its budget here.
    if (free == mites_.end()) {
      DeliverRemainder(CellCenter(cell), budget * (kPerShot - k) / kPerShot);
      return;
    }
    Mite& m = *free;
    m.Alive = true;
    m.Landed = false;
    m.Pos = Muzzle() + InsideUnitCircle() * 0.3f;
    m.Cell = cell;
    m.Life = kLife;
    m.Bite = EngineRandom::Range(0.0f, kBite);
    m.Budget = budget / kPerShot;
  }
}

// Prefers a surface cell up to two cells away, even over a nearer buried one, then a solid cell in
// that square, then the nearest solid one found within 6. The result -1 means nothing is in reach.
std::int32_t AsteroidSwarmMites::NextCell(std::int32_t cell) const {
  const std::int32_t x0 = cell % Field()->Size(), y0 = cell / Field()->Size();
  std::int32_t remembered = -1;
  for (std::int32_t r : {1, 2})
    for (std::int32_t dy = -r; dy <= r; ++dy)
      for (std::int32_t dx = -r; dx <= r; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const std::int32_t x = x0 + dx, y = y0 + dy;
        if (!Field()->IsSolid(x, y)) continue;
        if (Field()->IsSurface(x, y)) return x + y * Field()->Size();
        if (remembered < 0) remembered = x + y * Field()->Size();
      }
  if (remembered >= 0) return remembered;
  const auto n = Field()->Grid().FindNearestSolid({x0 + 0.5f, y0 + 0.5f}, 6);
  return n ? n->x + n->y * Field()->Size() : -1;
}

void AsteroidSwarmMites::Retire(Mite& m) {
  DeliverRemainder(m.Cell >= 0 ? CellCenter(m.Cell) : Field()->WorldToCell(m.Pos), m.Budget);
  m.Budget = 0;
  m.Alive = false;
  Line(m.Dot).visible = false;
}

void AsteroidSwarmMites::Animate(float dt) {
  clock_ += dt;
  if (!Field()) return;
  for (std::size_t i = 0; i < mites_.size(); ++i) {
    Mite& m = mites_[i];
    if (!m.Alive) {
      Line(m.Dot).visible = false;
      continue;
    }
    m.Life -= dt;
    if (m.Life <= 0) {
      Retire(m);
      continue;
    }
    if (!Field()->IsSolid(m.Cell)) {
      m.Cell = NextCell(m.Cell);
      m.Landed = false;
      if (m.Cell < 0) {
        Retire(m);
        continue;
      }
    }
    const Vec2 target = Field()->CellToWorld(m.Cell);
    if (m.Landed) {
      m.Bite -= dt;
      while (m.Bite <= 0 && Field()->IsSolid(m.Cell) && m.Budget > 0) {
        m.Bite += kBite;
        // With 0.9 s left, 0.9 / 0.2 floors to 4, so five bites remain and this one takes a fifth.
        // In the last 0.2 s a bite takes all the rest.
        const double bites = std::max(1.0, std::floor(static_cast<double>(m.Life) / kBite) + 1);
        const double damage = m.Budget / bites;
        m.Budget -= damage;
        Field()->Hit(m.Cell % Field()->Size(), m.Cell / Field()->Size(), damage);
        Sparks(target, {}, Tint(), 1);
      }
      // The loop can stop early when the cell breaks; forgetting the time owed keeps the mite from
      // biting several times at once on its next cell.
      if (m.Bite < 0) m.Bite = 0;
      const float fi = static_cast<float>(i);
      m.Pos = target + Vec2{std::sin(23 * clock_ + fi), std::cos(2 * fi + 19 * clock_)} * 0.15f;
    } else {
      const Vec2 d = target - m.Pos;
      const float step = kSpeed * dt;
      m.Pos = d.magnitude() <= step ? target : m.Pos + d.normalized() * step;
      if ((target - m.Pos).sqrMagnitude() < 0.04f) m.Landed = true;
    }
    Line(m.Dot).points = {m.Pos, m.Pos + Vec2{0.05f, 0.02f}};
    Line(m.Dot).visible = true;
  }
}

// The mites' cell numbers belong to the old field, so they are stopped without delivering their
// budget.
void AsteroidSwarmMites::OnFieldChanged() {
  for (Mite& m : mites_) {
    m.Alive = false;
    m.Budget = 0;
    Line(m.Dot).visible = false;
  }
}

}  // namespace orv::events
