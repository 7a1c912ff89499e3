/*
 * Keeps a list of weapons, each with its shape and its own set of lines, and redraws them every
 * frame from the state the weapons expose. Add sorts a weapon into a shape; Sync drops the weapons
 * that have expired and passes the rest to the drawing method for their shape. Each drawing method
 * takes line slots from zero upwards for what is live this frame and then hides the slots it did
 * not reach, so a slot belongs to no particular arm, comet or star.
 */
#include "game/events/solar/scene/solar_weapon_fx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "game/weapons/attack_math.h"

namespace orv::events {
namespace {

namespace wmath = weapons::wmath;

Vec3 V3(Vec2 p) { return {p.x, p.y, 0.f}; }

// The frame's points of one line, handed over at once.
template <std::size_t N>
void SetPoints(LineRenderer* line, const std::array<Vec2, N>& points) {
  std::array<Vec3, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = V3(points[i]);
  line->SetPositions(std::span<const Vec3>(out));
}

void SetTwo(LineRenderer* line, Vec2 a, Vec2 b) {
  line->SetPosition(0, V3(a));
  line->SetPosition(1, V3(b));
}

constexpr int kCrescentPoints = 9;

}  // namespace

bool SolarWeaponFx::Draws(const weapons::Attack* weapon) { return ShapeOf(weapon) != Shape::None; }

// The answer is stored in the entry and later decides which static_cast Sync makes, so the two
// must name the same class for each shape. A null weapon fails every dynamic_cast and comes out as
// None, which is why Draws and Add accept null.
SolarWeaponFx::Shape SolarWeaponFx::ShapeOf(const weapons::Attack* w) {
  if (dynamic_cast<const SolarTendrilsAttack*>(w)) return Shape::Tendrils;
  if (dynamic_cast<const CometDrillAttack*>(w)) return Shape::Comet;
  if (dynamic_cast<const FlareLashAttack*>(w)) return Shape::Lash;
  if (dynamic_cast<const ConstellationAttack*>(w)) return Shape::Constellation;
  if (dynamic_cast<const CrescentBoomerangAttack*>(w)) return Shape::Crescent;
  return Shape::None;
}

bool SolarWeaponFx::Add(const std::shared_ptr<weapons::Attack>& weapon) {
  const Shape shape = ShapeOf(weapon.get());
  if (shape == Shape::None) return false;
  // A second entry for the same weapon would draw it twice from a second set of lines, so the
  // address is checked first.
  for (const Entry& e : entries_)
    if (e.key == weapon.get()) return false;
  Entry e;
  e.weapon = weapon;
  e.key = weapon.get();
  e.shape = shape;
  entries_.push_back(std::move(e));
  return true;
}

int SolarWeaponFx::VisibleLines(const weapons::Attack* weapon) const {
  for (const Entry& e : entries_)
    if (e.key == weapon) return e.lines.Visible();
  // An unknown weapon gives the same 0 as a known one with nothing showing.
  return 0;
}

LineRenderer* SolarWeaponFx::LineAt(Entry& e, std::size_t slot, const Color& start, const Color& end, float width,
                                    int points, bool loop) {
  return e.lines.At(transform(), "SolarWeaponLine", slot, start, end, width, points, loop, true);
}

void SolarWeaponFx::SyncTendrils(Entry& e, const SolarTendrilsAttack& a) {
  std::size_t slot = 0;
  // Without a running effect no slot is taken, so the HideFrom call below starts at 0 and clears
  // the whole weapon.
  if (const auto& fx = a.Effect()) {
    const Color core = wmath::WithAlpha(a.CoreColor, fx->Fade * a.CoreColor.a);
    const Color edge = wmath::WithAlpha(a.EdgeColor, fx->Fade * a.EdgeColor.a);
    for (const auto& points : fx->Lines) {
      LineRenderer* line = LineAt(e, slot++, core, edge, a.Width, SolarTendrilsEffect::kPoints);
      line->SetWidth(1.f, 0.25f);
      SetPoints(line, points);
    }
    // The seed takes the slot after the last arm, so its slot moves if the number of arms changes;
    // points, colours and widths are therefore set again each frame.
    LineRenderer* seed = LineAt(e, slot++, core, core, a.Width * 1.6f * fx->SeedWidth, 2);
    SetTwo(seed, fx->SeedFrom, fx->SeedTo);
  }
  e.lines.HideFrom(slot);
}

void SolarWeaponFx::SyncComet(Entry& e, const CometDrillAttack& a) {
  std::size_t slot = 0;
  for (const CometFlight& c : a.Comets()) {
    if (!c.Flying) continue;
    const Vec2 dir{std::cos(c.AngleRad), std::sin(c.AngleRad)};
    // The tail trails a third of the flight, never behind the launch point.
    const float tail = std::min(c.Travelled, 0.35f * c.Length);
    LineRenderer* line = LineAt(e, slot++, a.HeadColor, wmath::WithAlpha(a.TailColor, 0), a.HeadSize, 2);
    line->SetWidth(1.f, 0.2f);
    SetTwo(line, c.Position, c.Position - dir * tail);
  }
  // The record of impacts already seen sits in the entry, so it lasts from frame to frame and is
  // separate for each weapon.
  weapons::ShowNewImpacts(a.Impacts(), e.seen_marks);
  e.lines.HideFrom(slot);
}

void SolarWeaponFx::SyncLash(Entry& e, const FlareLashAttack& a) {
  std::size_t slot = 0;
  for (const FlareLashWhip& w : a.Whips()) {
    // Written as a negated comparison, the test skips a NaN strength as well as zero and negative
    // ones.
    if (!w.Visible() || !(w.Strength > 0)) continue;
    const Color core = wmath::WithAlpha(a.CoreColor, w.Strength * a.CoreColor.a);
    const Color edge = wmath::WithAlpha(a.EdgeColor, w.Strength * a.EdgeColor.a);
    LineRenderer* line = LineAt(e, slot++, core, edge, a.Width, FlareLashWhip::kPoints);
    line->SetWidth(1.f, 0.35f);
    SetPoints(line, w.Points);
  }
  e.lines.HideFrom(slot);
}

void SolarWeaponFx::SyncConstellation(Entry& e, const ConstellationAttack& a) {
  std::size_t slot = 0;
  for (const ConstellationAttack::Line& l : a.Lines()) {
    if (!l.Live || !(l.Alpha > 0)) continue;
    const Color c = wmath::WithAlpha(a.LineColor, l.Alpha * a.LineColor.a);
    SetTwo(LineAt(e, slot++, c, c, a.LineWidth, 2), l.From, l.To);
  }
  // A star is two crossed strokes, turned by its spin.
  for (const ConstellationAttack::Star& s : a.Stars()) {
    if (!s.Live || !(s.Alpha > 0) || !(s.Scale > 0)) continue;
    const Color c = wmath::WithAlpha(a.StarColor, s.Alpha * a.StarColor.a);
    const float half = 0.5f * s.Size * s.Scale;
    for (int k = 0; k < 2; ++k) {
      // For Spin 30 the strokes lie at 30 and 120 degrees. With Size 2 and Scale 0.5, half is 0.5,
      // so each stroke is 1 long and 0.25 wide.
      const Vec2 d = wmath::FromAngleDeg(s.Spin + 90.0f * static_cast<float>(k)) * half;
      LineRenderer* stroke = LineAt(e, slot++, c, c, 0.25f * s.Size * s.Scale, 2);
      SetTwo(stroke, s.World - d, s.World + d);
    }
  }
  e.lines.HideFrom(slot);
}

void SolarWeaponFx::SyncCrescent(Entry& e, const CrescentBoomerangAttack& a) {
  std::size_t slot = 0;
  const float r = 0.5f * a.Tuning.ShurikenSize;
  for (const BoomerangFlight& f : a.Flights()) {
    if (!f.InFlight) continue;
    // A crescent: a half circle about the blade's centre, turned by its spin.
    std::array<Vec2, kCrescentPoints> points;
    for (int i = 0; i < kCrescentPoints; ++i) {
      // Nine points span eight steps of 22.5 degrees. With Spin 90 the arc starts at 90, passes
      // 180 at its middle point and ends at 270.
      const float deg = f.Spin + 180.0f * static_cast<float>(i) / (kCrescentPoints - 1);
      points[static_cast<std::size_t>(i)] = f.Pos + wmath::FromAngleDeg(deg) * r;
    }
    // Each flight in the air takes two slots in a row, the wider glow and then the narrower blade,
    // both along the same points.
    LineRenderer* glow = LineAt(e, slot++, a.GlowColor, a.GlowColor, 0.5f * a.Tuning.ShurikenSize, kCrescentPoints);
    glow->SetWidth(0.4f, 0.4f);
    SetPoints(glow, points);
    LineRenderer* blade = LineAt(e, slot++, a.BoomerangColor, a.BoomerangColor, 0.3f * a.Tuning.ShurikenSize, kCrescentPoints);
    blade->SetWidth(0.2f, 0.2f);
    SetPoints(blade, points);
  }
  weapons::ShowNewImpacts(a.Impacts(), e.seen_marks);
  e.lines.HideFrom(slot);
}

void SolarWeaponFx::Sync() {
  // A weapon gone with its run takes its lines along.
  for (Entry& e : entries_)
    if (e.weapon.expired()) e.lines.DestroyAll();
  // The lines had to be destroyed before this: erasing an entry drops the line set through which
  // they are reached.
  std::erase_if(entries_, [](const Entry& e) { return e.weapon.expired(); });
  for (Entry& e : entries_) {
    // The lock keeps the weapon alive until its drawing is done, since the drawing methods work on
    // plain references into it.
    const std::shared_ptr<weapons::Attack> w = e.weapon.lock();
    if (!w) continue;
    e.lines.Prefetch();
    switch (e.shape) {
      case Shape::Tendrils: SyncTendrils(e, static_cast<const SolarTendrilsAttack&>(*w)); break;
      case Shape::Comet: SyncComet(e, static_cast<const CometDrillAttack&>(*w)); break;
      case Shape::Lash: SyncLash(e, static_cast<const FlareLashAttack&>(*w)); break;
      case Shape::Constellation: SyncConstellation(e, static_cast<const ConstellationAttack&>(*w)); break;
      case Shape::Crescent: SyncCrescent(e, static_cast<const CrescentBoomerangAttack&>(*w)); break;
      case Shape::None: break;
    }
  }
}

}  // namespace orv::events
