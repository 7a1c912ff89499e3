/*
 * Mirrors weapon state into line renderers, one entry per weapon. Add stores the weapon's shape
 * and marks its past shots as seen; each LateUpdate then runs Sync, which drops dead weapons and
 * sends the others to the function for their shape. Chain, scatter and tree keep lasting beam
 * objects that are triggered when a Shot number changes and fade by themselves. The other shapes
 * are redrawn from scratch each frame, taking line slots from 0 upwards and hiding the slots left
 * over. The point buffers are static and shared by all entries, so a filled buffer has to be
 * handed to its line before the next one is asked for.
 */
#include "game/weapons/fx/area_weapon_fx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/math.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

namespace {

Vec3 V3(Vec2 p) { return {p.x, p.y, 0.f}; }

// Must name the same classes as ShapeOf: a weapon accepted here but unknown there would get
// Shape::None and never be drawn.
bool Drawn(const Attack* a) {
  return dynamic_cast<const ChainArcAttack*>(a) || dynamic_cast<const ScatterBurstAttack*>(a) ||
         dynamic_cast<const TreeLightningAttack*>(a) || dynamic_cast<const MortarAttack*>(a) ||
         dynamic_cast<const ShockwaveNovaAttack*>(a) || dynamic_cast<const RotatingAoeAttack*>(a) ||
         dynamic_cast<const OrbitingSawAttack*>(a) || dynamic_cast<const ShurikenAttack*>(a);
}

// The frame's points of one line, handed over at once.
std::vector<Vec3>& PointBuffer(std::size_t n) {
  // One buffer serves every line, and the next call overwrites it. Shrinking keeps the capacity,
  // so rings of different counts do not allocate each frame.
  static std::vector<Vec3> points;
  points.resize(n);
  return points;
}

// The unit circle of `points` points, worked out once per count (a frame draws a few dozen rings
// of two or three counts: each point's sine and cosine every frame was most of their cost).
std::span<const Vec2> UnitCircle(int points) {
  struct Table {
    int points;
    std::vector<Vec2> unit;
  };
  static std::vector<Table> tables;
  for (const Table& t : tables)
    if (t.points == points) return t.unit;
  Table t{points, std::vector<Vec2>(static_cast<std::size_t>(std::max(points, 0)))};
  for (int k = 0; k < points; ++k) {
    // Four points give angles 0, 90, 180 and 270 degrees. The first point is not repeated at the
    // end, so a closed ring needs a looping line.
    const float a = 2 * wmath::kPi * static_cast<float>(k) / static_cast<float>(points);
    t.unit[static_cast<std::size_t>(k)] = Vec2{wmath::Cos(a), wmath::Sin(a)};
  }
  // Growing the list moves the tables but not the heap storage of their points, so spans returned
  // earlier stay valid.
  tables.push_back(std::move(t));
  return tables.back().unit;
}

// A bolt's nodes in the plane, in a buffer kept between shows.
std::span<const Vec3> NodesOf(const std::vector<Vec2>& nodes) {
  // The returned span is good only until the next call, which refills the same vector.
  static std::vector<Vec3> out;
  out.clear();
  for (Vec2 n : nodes) out.push_back(V3(n));
  return out;
}

// Callers pass the same point count here as to LineAt, so the line has exactly as many points as
// are set.
void Circle(LineRenderer* line, Vec2 centre, float radius, int points) {
  if (points <= 0) return;
  const std::span<const Vec2> unit = UnitCircle(points);
  std::vector<Vec3>& out = PointBuffer(unit.size());
  for (std::size_t k = 0; k < unit.size(); ++k) out[k] = V3(centre + unit[k] * radius);
  line->SetPositions(out);
}

// A shuriken blade's curl at its seven points, for the two tips it draws: how far each point has
// swept back (degrees) and its share of the radius. The same every frame: the power behind the
// sweep was a few percent of the view.
struct SicklePoint {
  float bend, reach;
};
std::array<SicklePoint, 7> SickleCurl(float tip) {
  std::array<SicklePoint, 7> out{};
  for (int j = 0; j < 7; ++j) {
    // The tip factor stops the curl short of the full blade. With tip 1 the middle point has s =
    // 0.5, a bend of about 42 degrees and a reach of 0.65; with tip 0.92 the last point reaches
    // 0.944.
    const float s = static_cast<float>(j) / 6 * tip;
    out[static_cast<std::size_t>(j)] = {110.0f * wmath::Pow(s, 1.4f), 0.3f + 0.7f * std::clamp(s, 0.0f, 1.0f)};
  }
  return out;
}
const std::array<SicklePoint, 7> kSickleInner = SickleCurl(0.92f);
const std::array<SicklePoint, 7> kSickleFull = SickleCurl(1.0f);

}  // namespace

bool AreaWeaponFx::Add(const std::shared_ptr<Attack>& weapon) {
  if (!weapon || !Drawn(weapon.get())) return false;
  // A new weapon can be given the address of a dead one, so a matching key counts as a duplicate
  // only while the old entry's weapon is alive.
  for (const Entry& e : entries_)
    if (e.key == weapon.get() && !e.weapon.expired()) return false;
  Entry e;
  e.weapon = weapon;
  e.key = weapon.get();
  e.shape = ShapeOf(weapon.get());
  // What the weapon did before the view existed is not shown late.
  if (auto* c = dynamic_cast<const ChainArcAttack*>(weapon.get())) {
    // Taking over the current Shot numbers makes the first Sync see no change, so only later shots
    // light up.
    for (const auto& b : c->Bolts()) e.seen_shots.push_back(b.Shot);
    e.seen_marks = c->Impacts().Made();
  } else if (auto* s = dynamic_cast<const ScatterBurstAttack*>(weapon.get())) {
    for (const auto& b : s->Beams()) e.seen_shots.push_back(b.Shot);
  } else if (auto* t = dynamic_cast<const TreeLightningAttack*>(weapon.get())) {
    for (const auto& b : t->Beams()) e.seen_shots.push_back(b.Shot);
    e.seen_marks = t->Impacts().Made();
  }
  entries_.push_back(std::move(e));
  return true;
}

void AreaWeaponFx::Remove(const Attack* weapon) {
  // The key is only compared, never dereferenced, so this also works for a weapon that is already
  // gone. Slot lines are destroyed here by hand; beams and bolts destroy theirs in their
  // destructors when the entry is erased.
  for (Entry& e : entries_)
    if (e.key == weapon) e.lines.DestroyAll();
  std::erase_if(entries_, [weapon](const Entry& e) { return e.key == weapon; });
}

LineRenderer* AreaWeaponFx::LineAt(Entry& e, std::size_t slot, const Color& colour, float width, int points, bool loop,
                                   bool smooth) {
  return e.lines.At(transform(), "WeaponLine", slot, colour, colour, width, points, loop, smooth);
}

// Slots are handed out without gaps, so everything from this one on was not used this frame. If a
// frame needs 3 lines after one that needed 5, slots 3 and 4 go dark.
void AreaWeaponFx::HideFrom(Entry& e, std::size_t slot) { e.lines.HideFrom(slot); }

void AreaWeaponFx::SyncImpacts(Entry& e, const ImpactMarks& marks) { ShowNewImpacts(marks, e.seen_marks); }

// Only Show switches a bolt's or beam's line on, and a hidden one's tick does nothing.
void AreaWeaponFx::TickBolt(PolyBeamFx& bolt, std::uint8_t& on) {
  if (!on) return;
  // Passing 0 does not freeze the fade, because the tick ignores its argument and reads
  // RuntimeFx::Now().
  bolt.Tick(0.f);
  on = bolt.Visible();
}

void AreaWeaponFx::TickBeam(BeamFx& beam, std::uint8_t& on) {
  if (!on) return;
  beam.Tick(0.f);
  on = beam.Visible();
}

void AreaWeaponFx::SyncChain(Entry& e, const ChainArcAttack& a) {
  const auto& bolts = a.Bolts();
  // Added slots start at 0, so a bolt that appears later is shown as soon as its Shot number is
  // something else.
  if (e.seen_shots.size() < bolts.size()) e.seen_shots.resize(bolts.size());
  for (std::size_t i = 0; i < bolts.size(); ++i) {
    const BeamLook& look = a.Tuning.Beam;
    // Beam objects are made the first time an index is needed and kept. The tint, width and
    // duration are read at that moment only.
    while (e.bolts.size() <= i) {
      e.bolts.push_back(std::make_unique<PolyBeamFx>(transform(), "ChainArcBeam" + std::to_string(e.bolts.size()),
                                                     look.Tint, look.Width, look.Duration, a.Tuning.Jitter, true, false));
      // Starts as on so that the first tick asks the new line whether it is visible.
      e.bolts_on.push_back(1);
    }
    // A bolt with a single node has no segment to draw. Its number is still recorded below, so the
    // same shot is not looked at again.
    if (bolts[i].Shot != e.seen_shots[i] && bolts[i].Nodes.size() >= 2) {
      e.bolts[i]->Show(NodesOf(bolts[i].Nodes));
      e.bolts_on[i] = 1;
    }
    e.seen_shots[i] = bolts[i].Shot;
    TickBolt(*e.bolts[i], e.bolts_on[i]);
  }
  SyncImpacts(e, a.Impacts());
}

void AreaWeaponFx::SyncScatter(Entry& e, const ScatterBurstAttack& a) {
  const auto& beams = a.Beams();
  if (e.seen_shots.size() < beams.size()) e.seen_shots.resize(beams.size());
  for (std::size_t i = 0; i < beams.size(); ++i) {
    while (e.beams.size() <= i) {
      e.beams.push_back(std::make_unique<BeamFx>(transform(), "ScatterPellet" + std::to_string(e.beams.size()),
                                                 a.Tuning.Beam.Tint, a.Tuning.Beam.Width,
                                                 a.Tuning.Beam.Duration));
      e.beams_on.push_back(1);
    }
    // Unlike a bolt, a pellet has both ends given directly, so the changed number alone decides.
    if (beams[i].Shot != e.seen_shots[i]) {
      e.beams[i]->Show(V3(beams[i].From), V3(beams[i].To));
      e.beams_on[i] = 1;
    }
    e.seen_shots[i] = beams[i].Shot;
    TickBeam(*e.beams[i], e.beams_on[i]);
  }
}

void AreaWeaponFx::SyncTree(Entry& e, const TreeLightningAttack& a) {
  const auto& beams = a.Beams();
  if (e.seen_shots.size() < beams.size()) e.seen_shots.resize(beams.size());
  for (std::size_t i = 0; i < beams.size(); ++i) {
    const BeamLook& look = a.Tuning.Bolt;
    while (e.bolts.size() <= i) {
      // The last two flags turn the tree the other way round from the chain arc: the main line
      // follows the nodes without added jags, and a thinner, paler jagged line is wrapped around
      // it.
      e.bolts.push_back(std::make_unique<PolyBeamFx>(transform(), "TreeLightningBeam" + std::to_string(e.bolts.size()),
                                                     look.Tint, look.Width, look.Duration, a.Tuning.Jitter, false, true));
      e.bolts_on.push_back(1);
    }
    if (beams[i].Shot != e.seen_shots[i] && beams[i].Nodes.size() >= 2) {
      e.bolts[i]->Show(NodesOf(beams[i].Nodes));
      e.bolts_on[i] = 1;
    }
    e.seen_shots[i] = beams[i].Shot;
    TickBolt(*e.bolts[i], e.bolts_on[i]);
  }
  SyncImpacts(e, a.Impacts());
}

void AreaWeaponFx::SyncMortar(Entry& e, const MortarAttack& a) {
  // Shells share one slot sequence, so a slot may be a two-point streak in one frame and a looping
  // ring in the next. That is why LineAt is given the full look each time.
  std::size_t slot = 0;
  for (const MortarShell& s : a.Shells()) {
    if (!s.Live) continue;
    if (!s.Exploded) {
      LineRenderer* streak = LineAt(e, slot++, s.ShellColor, a.Tuning.ShellSize, 2);
      streak->SetPosition(0, V3(s.StreakTail()));
      streak->SetPosition(1, V3(s.StreakHead()));
      continue;
    }
    // An exploded shell draws up to two rings around the same point, the blast ring twice as wide
    // as the pressure ring. An invisible ring takes no slot.
    for (const auto& [ring, width] : {std::pair{s.BlastRing(), 0.09f}, std::pair{s.PressureRing(), 0.045f}}) {
      if (!ring.Visible) continue;
      Circle(LineAt(e, slot++, ring.Tint, width, MortarShell::kRingSegments, true, true), s.BlastAt, ring.Radius,
             MortarShell::kRingSegments);
    }
  }
  HideFrom(e, slot);
  SyncImpacts(e, a.Impacts());
}

void AreaWeaponFx::SyncNova(Entry& e, const ShockwaveNovaAttack& a) {
  std::size_t slot = 0;
  for (const NovaRing& r : a.Rings()) {
    // A ring without a positive previous radius is left out, so nothing is drawn at the centre
    // point itself.
    if (!r.Live || r.PrevRadiusCells <= 0) continue;
    const float f = r.Fade();
    Circle(LineAt(e, slot++, wmath::WithAlpha(r.Tint, f * r.Tint.a), r.Width, NovaRing::kRingSegments, true, true),
           r.CentreWorld, r.RadiusWorld(), NovaRing::kRingSegments);
    LineRenderer* crackle = LineAt(e, slot++, wmath::WithAlpha(wmath::Toward(r.Tint, Color::white(), 0.55f), 0.85f * f),
                                   0.5f * r.Width, NovaRing::kRingSegments, true);
    std::array<Vec2, NovaRing::kRingSegments> points;
    r.CracklePoints(points);
    // Circle has already handed its points to the ring line, so the shared buffer can be filled
    // again for the crackle.
    std::vector<Vec3>& out = PointBuffer(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) out[k] = V3(points[k]);
    crackle->SetPositions(out);
  }
  HideFrom(e, slot);
  SyncImpacts(e, a.Impacts());
}

void AreaWeaponFx::SyncStar(Entry& e, const RotatingAoeAttack& a) {
  std::size_t slot = 0;
  // Without a star no slot is taken, and HideFrom(0) below clears the arms of the last one.
  if (const auto& star = a.Star()) {
    const float f = star->Fade();
    const Color cut = wmath::Toward(star->Tint, Color::white(), 0.3f);
    for (std::size_t j = 0; j < star->Arms.size(); ++j) {
      const RotatingStar::Arm& arm = star->Arms[j];
      LineRenderer* line = LineAt(e, slot++, wmath::WithAlpha(star->Tint, f * star->Tint.a), star->ArmWidth, 2);
      line->SetWidth(1.f, 0.45f);
      line->SetPosition(0, V3(arm.From));
      line->SetPosition(1, V3(arm.To));
      // A cutting arm takes two slots and an idle one takes one, so the slot of a given arm
      // changes as its neighbours start and stop cutting.
      if (!arm.Cutting) continue;
      const Vec2 u = (arm.To - arm.From).normalized();
      // Each arm samples the noise 3.1 further along, which keeps the glows from flickering in
      // step.
      const float noise = math::PerlinNoise(RuntimeFx::Now() * 3, static_cast<float>(j) * 3.1f);
      LineRenderer* glow = LineAt(e, slot++, wmath::WithAlpha(cut, f * (0.8f + 0.2f * noise)), 0.5f * star->ArmWidth, 2);
      glow->SetSortingOrder(5);
      // The cut range is measured in cells from the arm's start: CutT0 = 2 with a cell size of 0.5
      // starts the glow one world unit along the arm.
      glow->SetPosition(0, V3(arm.From + u * (arm.CutT0 * star->CellSize)));
      glow->SetPosition(1, V3(arm.From + u * (arm.CutT1 * star->CellSize)));
    }
  }
  HideFrom(e, slot);
}

void AreaWeaponFx::SyncSaw(Entry& e, const OrbitingSawAttack& a) {
  std::size_t slot = 0;
  const float half = a.Tuning.BladeSize / 2;
  for (const SawBlade& b : a.Blades()) {
    for (int k = 0; k < 3; ++k) {
      // Each line is a full diameter, so three of them 60 degrees apart make six spokes: 0, 60 and
      // 120 degrees plus their opposites.
      const Vec2 d = wmath::FromAngleDeg(60.0f * static_cast<float>(k) + b.DiscAngleDeg) * half;
      LineRenderer* spoke = LineAt(e, slot++, a.Tuning.BladeColor, 0.18f * a.Tuning.BladeSize, 2);
      spoke->SetPosition(0, V3(b.Position - d));
      spoke->SetPosition(1, V3(b.Position + d));
    }
    // One flash per blade however many cells it hit. The count is not consumed here, so a second
    // Sync in the same frame would flash again.
    if (b.HitsThisFrame > 0) ImpactFx::Flash(V3(b.LastHitPoint), a.Tuning.BladeColor, 0.4f);
  }
  HideFrom(e, slot);
}

void AreaWeaponFx::SyncShuriken(Entry& e, const ShurikenAttack& a) {
  std::size_t slot = 0;
  const float r = a.Tuning.ShurikenSize / 2;
  const Color deep = wmath::Toward(a.Tuning.ShurikenColor, Color::black(), 0.55f);
  for (const ShurikenBlade& b : a.Blades()) {
    if (!b.InFlight) continue;
    Circle(LineAt(e, slot++, a.Tuning.ShurikenColor, 0.075f * a.Tuning.ShurikenSize, 14, true), b.Pos, 0.3f * r, 14);
    // Three curled blades that start near the hub and sweep back as they reach out.
    for (int blade = 0; blade < 3; ++blade) {
      // Every blade is drawn twice: a dark, wider and shorter stroke turned 7 degrees ahead, and
      // the full stroke in the weapon's colour. With the hub this makes 1 + 3 * 2 = 7 slots per
      // shuriken.
      for (const auto& [colour, width, radius, base, curl] :
           {std::tuple{deep, 0.2f, 0.86f * r, 120.0f * static_cast<float>(blade) + 7, kSickleInner.data()},
            std::tuple{a.Tuning.ShurikenColor, 0.11f, r, 120.0f * static_cast<float>(blade), kSickleFull.data()}}) {
        LineRenderer* sickle = LineAt(e, slot++, colour, width * a.Tuning.ShurikenSize, 7);
        sickle->SetWidth(1.f, 0.35f);
        sickle->SetSortingOrder(6);
        for (int j = 0; j < 7; ++j) {
          // At zero spin the full stroke of blade 1 starts at 120 degrees and 0.3 r, right on the
          // hub circle, and ends at 120 - 110 = 10 degrees and r.
          const float angle = base - curl[j].bend - b.SpinDeg;
          const float dist = curl[j].reach * radius;
          sickle->SetPosition(j, V3(b.Pos + wmath::FromAngleDeg(angle) * dist));
        }
      }
    }
  }
  HideFrom(e, slot);
  SyncImpacts(e, a.Impacts());
}

void AreaWeaponFx::Sync() {
  // A weapon gone with its run takes its lines along.
  for (Entry& e : entries_)
    if (e.weapon.expired()) e.lines.DestroyAll();
  std::erase_if(entries_, [](const Entry& e) { return e.weapon.expired(); });
  for (Entry& e : entries_) {
    // The lock keeps the weapon alive while it is being drawn.
    const std::shared_ptr<Attack> w = e.weapon.lock();
    if (!w) continue;
    e.lines.Prefetch();
    // The static casts rely on the shape, which Add found by dynamic cast on this same object; it
    // must not be set in any other way.
    switch (e.shape) {
      case Shape::Chain: SyncChain(e, static_cast<const ChainArcAttack&>(*w)); break;
      case Shape::Scatter: SyncScatter(e, static_cast<const ScatterBurstAttack&>(*w)); break;
      case Shape::Tree: SyncTree(e, static_cast<const TreeLightningAttack&>(*w)); break;
      case Shape::Mortar: SyncMortar(e, static_cast<const MortarAttack&>(*w)); break;
      case Shape::Nova: SyncNova(e, static_cast<const ShockwaveNovaAttack&>(*w)); break;
      case Shape::Star: SyncStar(e, static_cast<const RotatingAoeAttack&>(*w)); break;
      case Shape::Saw: SyncSaw(e, static_cast<const OrbitingSawAttack&>(*w)); break;
      case Shape::Shuriken: SyncShuriken(e, static_cast<const ShurikenAttack&>(*w)); break;
      case Shape::None: break;
    }
  }
}

// In the order the frame used to ask, so a class deriving from two of them is drawn as before.
AreaWeaponFx::Shape AreaWeaponFx::ShapeOf(const Attack* w) {
  if (dynamic_cast<const ChainArcAttack*>(w)) return Shape::Chain;
  if (dynamic_cast<const ScatterBurstAttack*>(w)) return Shape::Scatter;
  if (dynamic_cast<const TreeLightningAttack*>(w)) return Shape::Tree;
  if (dynamic_cast<const MortarAttack*>(w)) return Shape::Mortar;
  if (dynamic_cast<const ShockwaveNovaAttack*>(w)) return Shape::Nova;
  if (dynamic_cast<const RotatingAoeAttack*>(w)) return Shape::Star;
  if (dynamic_cast<const OrbitingSawAttack*>(w)) return Shape::Saw;
  if (dynamic_cast<const ShurikenAttack*>(w)) return Shape::Shuriken;
  return Shape::None;
}

int AreaWeaponFx::VisibleLines(const Attack* weapon) const {
  int n = 0;
  for (const Entry& e : entries_) {
    if (e.key != weapon) continue;
    n += e.lines.Visible();
    // A bolt counts once even when it has a wrap line, since its Visible asks the main line only.
    for (const auto& b : e.beams) n += b->Visible();
    for (const auto& b : e.bolts) n += b->Visible();
  }
  return n;
}

}  // namespace orv::weapons
