#include "game/weapons/fx/supernova_weapon_fx.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/weapons/attack_math.h"
#include "game/weapons/fx/beam_fx.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

namespace {

Vec3 V3(Vec2 p) { return {p.x, p.y, 0.f}; }
Color A(Color c, float a) { return wmath::WithAlpha(c, a); }

bool Drawn(const Attack* a) {
  return dynamic_cast<const BlackHoleAttack*>(a) || dynamic_cast<const NebulaAttack*>(a) ||
         dynamic_cast<const QuasarAttack*>(a) || dynamic_cast<const StarfallAttack*>(a) ||
         dynamic_cast<const VoidSeekersAttack*>(a) || dynamic_cast<const PhotonCascadeAttack*>(a) ||
         dynamic_cast<const IonCageAttack*>(a) || dynamic_cast<const PrismLatticeAttack*>(a) ||
         dynamic_cast<const GravityClawAttack*>(a) || dynamic_cast<const SolarScytheAttack*>(a);
}

const ImpactMarks* ImpactsOf(const Attack* a) {
  if (auto* b = dynamic_cast<const BlackHoleAttack*>(a)) return &b->Impacts();
  if (auto* q = dynamic_cast<const QuasarAttack*>(a)) return &q->Impacts();
  if (auto* s = dynamic_cast<const StarfallAttack*>(a)) return &s->Impacts();
  if (auto* v = dynamic_cast<const VoidSeekersAttack*>(a)) return &v->Impacts();
  if (auto* p = dynamic_cast<const PhotonCascadeAttack*>(a)) return &p->Impacts();
  if (auto* c = dynamic_cast<const IonCageAttack*>(a)) return &c->Impacts();
  if (auto* g = dynamic_cast<const GravityClawAttack*>(a)) return &g->Impacts();
  return nullptr;
}

// An ellipse around `centre` with its first axis along `along`, slightly wobbled by `phase`.
void Ellipse(LineRenderer* line, Vec2 centre, Vec2 along, float half_length, float half_width, float phase, int points) {
  const Vec2 across{-along.y, along.x};
  for (int k = 0; k < points; ++k) {
    const float t = 2 * wmath::kPi * static_cast<float>(k) / static_cast<float>(points);
    const float wobble = 1 + 0.08f * wmath::Sin(3 * t + phase);
    line->SetPosition(k, V3(centre + along * (wmath::Cos(t) * half_length * wobble) +
                            across * (wmath::Sin(t) * half_width * wobble)));
  }
}

}  // namespace

LineRenderer* SupernovaWeaponFx::Pen::Line(const Color& start, const Color& end, float width, int points, bool loop,
                                           bool smooth) {
  LineRenderer* line = e.lines.At(fx.transform(), "SupernovaLine", slot++, start, end, width, points, loop, smooth);
  line->SetWidth(width, width);
  return line;
}

void SupernovaWeaponFx::Pen::Done() { e.lines.HideFrom(slot); }

bool SupernovaWeaponFx::Add(const std::shared_ptr<Attack>& weapon) {
  if (!weapon || !Drawn(weapon.get())) return false;
  for (const Entry& e : entries_)
    if (e.key == weapon.get() && !e.weapon.expired()) return false;
  Entry e;
  e.weapon = weapon;
  e.key = weapon.get();
  if (const ImpactMarks* marks = ImpactsOf(weapon.get())) e.seen_marks = marks->Made();
  entries_.push_back(std::move(e));
  return true;
}

void SupernovaWeaponFx::Remove(const Attack* weapon) {
  for (Entry& e : entries_)
    if (e.key == weapon) {
      e.lines.DestroyAll();
      e.quad.Destroy();
    }
  std::erase_if(entries_, [weapon](const Entry& e) { return e.key == weapon; });
}

void SupernovaWeaponFx::SyncImpacts(Entry& e, const ImpactMarks& marks) { ShowNewImpacts(marks, e.seen_marks); }

void SupernovaWeaponFx::SyncBlackHole(Pen& pen, const BlackHoleAttack& a) {
  const BlackHoleFx& f = a.Effect();
  if (f.Parked || f.DiscRadius <= 0) {
    pen.e.quad.Hide();
    return;
  }
  const auto& t = a.Tuning;
  const float r = f.DiscRadius;
  // The disc: swirl, hot inner edge and black core drawn by its shader; the core is a fraction of
  // the full extent, so it opens and closes with the disc.
  pen.e.quad.At(transform(), "BlackHoleDisc", SupernovaDiscShaders::BlackHoleMaterial(), 3);
  pen.e.quad.Place(f.CentreWorld, {2 * r, 2 * r}, 0);
  MaterialPropertyBlock& block = pen.e.quad.Values();
  block.SetColor("_ColHot", t.CoreColor);
  block.SetColor("_ColMid", t.SwirlColor);
  block.SetColor("_ColRim", t.RimColor);
  block.SetFloat("_Core", BlackHoleFx::kCoreCells * f.CellSize / std::max(f.Extent, 0.0001f));
  block.SetFloat("_Feed", f.Feed);
  block.SetFloat("_Flare", f.Flare);
  block.SetFloat("_Fade", 1);
  block.SetFloat("_Spin", f.Spin);
  block.SetFloat("_Flow", f.Flow);
  pen.e.quad.Feed();
  // The event horizon's glow line on the shared material, so it blooms with the other weapons.
  constexpr int kRing = 48;
  LineRenderer* rim = pen.Line(A(t.RimColor, 0.8f), A(t.RimColor, 0.8f), 0.06f + 0.1f * f.Flare, kRing, true, true);
  Ellipse(rim, f.CentreWorld, {1, 0}, r * 0.92f, r * 0.92f, f.Flow * 6, kRing);
}

void SupernovaWeaponFx::SyncNebula(Pen& pen, const NebulaAttack& a) {
  const NebulaFx& f = a.Effect();
  if (f.Parked || f.Fade <= 0.001f) {
    pen.e.quad.Hide();
    return;
  }
  const auto& t = a.Tuning;
  const Vec2 along = f.Heading;
  // The wave's cloud by its shader, its up axis along the drift; it reaches back for the tail.
  const float degrees = std::atan2(along.y, along.x) * 180 / wmath::kPi - 90;
  pen.e.quad.At(transform(), "NebulaWave", SupernovaDiscShaders::NebulaMaterial(), 4);
  pen.e.quad.Place(f.DrawCentre - along * (0.2f * f.HalfLength), {2.2f * f.HalfWidth, 2.6f * f.HalfLength}, degrees);
  MaterialPropertyBlock& block = pen.e.quad.Values();
  block.SetColor("_Color", t.WaveColor);
  block.SetColor("_ColDeep", t.TailColor);
  block.SetFloat("_Flow", f.Flow);
  block.SetFloat("_Fade", f.Fade);
  pen.e.quad.Feed();
  // Its bright leading front as a glow line.
  constexpr int kPoints = 40;
  const Color front = wmath::Toward(t.WaveColor, SupernovaFxKit::Hot, 0.4f);
  LineRenderer* line = pen.Line(A(front, 0.9f * f.Fade), A(front, 0.9f * f.Fade), 0.06f, kPoints, true, true);
  Ellipse(line, f.DrawCentre + along * (0.1f * f.HalfLength), along, f.HalfLength * 0.55f, f.HalfWidth * 0.55f, f.Flow,
          kPoints);
}

void SupernovaWeaponFx::SyncQuasar(Pen& pen, const QuasarAttack& a) {
  const QuasarFx& f = a.Effect();
  if (f.Parked || f.EndedAt >= 0) return;
  const auto& t = a.Tuning;
  if (f.FeedShown) {
    LineRenderer* feed = pen.Line(A(t.RayColorMid, 0.6f * f.FeedAlpha), A(t.RayColorMid, 0.6f * f.FeedAlpha), 0.14f, 2);
    feed->SetPosition(0, V3(f.FeedFrom));
    feed->SetPosition(1, V3(f.CoreWorld));
    LineRenderer* core = pen.Line(A(Color::white(), f.FeedAlpha), A(Color::white(), f.FeedAlpha), 0.05f, 2);
    core->SetPosition(0, V3(f.FeedFrom));
    core->SetPosition(1, V3(f.CoreWorld));
  }
  for (int i = 0; i < f.Count; ++i) {
    const QuasarRay& ray = f.Rays[static_cast<std::size_t>(i)];
    if (ray.Brightness <= 0.001f) continue;
    LineRenderer* glow = pen.Line(A(ray.Tint, 0.3f * ray.Brightness), A(ray.Tint, 0.3f * ray.Brightness), 0.15f, 2);
    glow->SetPosition(0, V3(f.CoreWorld));
    glow->SetPosition(1, V3(ray.End));
    LineRenderer* line = pen.Line(A(ray.Tint, ray.Brightness), A(ray.Tint, ray.Brightness), 0.05f, 2);
    line->SetPosition(0, V3(f.CoreWorld));
    line->SetPosition(1, V3(ray.End));
  }
  if (f.PrismAlpha > 0.001f && f.PrismScale > 0) {
    LineRenderer* prism = pen.Line(A(Color::white(), f.PrismAlpha), A(Color::white(), f.PrismAlpha), 0.05f, 4, true);
    const float spin = 3 * f.T;
    const float d = 0.42f * f.CellSize * f.PrismScale;
    for (int k = 0; k < 4; ++k) {
      const float angle = spin + static_cast<float>(k) * 0.5f * wmath::kPi;
      const float dist = d * (k % 2 == 0 ? 1.4f : 1.0f);
      prism->SetPosition(k, V3(f.CoreWorld + Vec2{wmath::Cos(angle), wmath::Sin(angle)} * dist));
    }
  }
}

void SupernovaWeaponFx::SyncStarfall(Pen& pen, const StarfallAttack& a) {
  const auto& t = a.Tuning;
  for (const StarfallVolley& v : a.Volleys()) {
    if (!v.Alive) continue;
    for (const Comet& c : v.Comets) {
      if (!c.Shown || c.Length <= 0) continue;
      const Vec2 dir = (c.To - c.From).normalized();
      // Straight, with width and colour running linearly from head to tail: the two ends draw it
      // as points between them would.
      LineRenderer* line = pen.Line(wmath::Toward(t.HeadColor, Color::white(), 0.4f), A(t.TailColor, 0), 0.17f, 2);
      line->SetWidth(0.17f, 0.02f);
      line->SetPosition(0, V3(c.Head));
      line->SetPosition(1, V3(c.Head - dir * c.Length));
    }
  }
}

void SupernovaWeaponFx::SyncSeekers(Pen& pen, const VoidSeekersAttack& a) {
  const auto& t = a.Tuning;
  for (const VoidSeekerFx& s : a.Seekers()) {
    if (s.Parked || s.Trail.size() < 2) continue;
    const int n = static_cast<int>(s.Trail.size());
    LineRenderer* line = pen.Line(A(t.TrailColor, 0), t.HeadColor, 0.3f, n);
    line->SetWidth(0.03f, 0.3f);
    for (int k = 0; k < n; ++k) line->SetPosition(k, V3(s.Trail[static_cast<std::size_t>(k)]));
    if (s.BurstAt < 0) {
      LineRenderer* head = pen.Line(t.HeadColor, t.HeadColor, 0.22f, 2);
      head->SetPosition(0, V3(s.Position - s.Direction * (0.4f * s.CellSize)));
      head->SetPosition(1, V3(s.Position));
    }
  }
}

void SupernovaWeaponFx::Sync() {
  for (Entry& e : entries_)
    if (e.weapon.expired()) {
      e.lines.DestroyAll();
      e.quad.Destroy();
    }
  std::erase_if(entries_, [](const Entry& e) { return e.weapon.expired(); });
  for (Entry& e : entries_) {
    const std::shared_ptr<Attack> w = e.weapon.lock();
    Pen pen{*this, e};
    if (auto* b = dynamic_cast<const BlackHoleAttack*>(w.get())) SyncBlackHole(pen, *b);
    else if (auto* n = dynamic_cast<const NebulaAttack*>(w.get())) SyncNebula(pen, *n);
    else if (auto* q = dynamic_cast<const QuasarAttack*>(w.get())) SyncQuasar(pen, *q);
    else if (auto* s = dynamic_cast<const StarfallAttack*>(w.get())) SyncStarfall(pen, *s);
    else if (auto* v = dynamic_cast<const VoidSeekersAttack*>(w.get())) SyncSeekers(pen, *v);
    else if (auto* p = dynamic_cast<const PhotonCascadeAttack*>(w.get())) SyncBeams(pen, p->Effect().Beams, 0.5f);
    else if (auto* l = dynamic_cast<const PrismLatticeAttack*>(w.get())) SyncBeams(pen, l->Effect().Beams, 0.55f);
    else if (auto* c = dynamic_cast<const IonCageAttack*>(w.get())) SyncIonCage(pen, *c);
    else if (auto* g = dynamic_cast<const GravityClawAttack*>(w.get())) SyncGravityClaw(pen, *g);
    else if (auto* sc = dynamic_cast<const SolarScytheAttack*>(w.get())) SyncSolarScythe(pen, *sc);
    pen.Done();
    if (const ImpactMarks* marks = ImpactsOf(w.get())) SyncImpacts(e, *marks);
  }
  DrainCells();
}

bool SupernovaWeaponFx::QuadShown(const Attack* weapon) const {
  for (const Entry& e : entries_)
    if (e.key == weapon) return e.quad.Shown();
  return false;
}

int SupernovaWeaponFx::VisibleLines(const Attack* weapon) const {
  int n = 0;
  for (const Entry& e : entries_) {
    if (e.key != weapon) continue;
    n += e.lines.Visible();
  }
  return n;
}

// Each beam is a wide soft glow under a thin hot core; the photon cascade and the prism lattice
// share the look.
void SupernovaWeaponFx::SyncBeams(Pen& pen, const std::vector<ExoticBeam>& beams, float glow_alpha) {
  constexpr float kGlowWidth = 0.13f, kCoreWidth = 0.045f;
  for (const ExoticBeam& b : beams) {
    LineRenderer* glow = pen.Line(A(ExoticFxKit::Lime, glow_alpha), A(ExoticFxKit::Lime, glow_alpha), kGlowWidth * b.Width, 2);
    glow->SetPosition(0, V3(b.From));
    glow->SetPosition(1, V3(b.To));
    LineRenderer* core = pen.Line(ExoticFxKit::Hot, ExoticFxKit::Hot, kCoreWidth * b.Width, 2);
    core->SetPosition(0, V3(b.From));
    core->SetPosition(1, V3(b.To));
  }
}

// The cage is drawn with glow lines in place of a shader of its own: a deep outer outline that
// grows in with the pylons, a bright inner one that brightens with the charge, the lattice lines as
// they are reached and a collapse flash shrinking into the centre; the shock is a fading outline.
void SupernovaWeaponFx::SyncIonCage(Pen& pen, const IonCageAttack& a) {
  const IonCageFx& f = a.Effect();
  if (f.Parked) return;
  const float cell = f.CellSize;
  auto world = [&](Vec2 centre, Vec2 offset) {
    const Vec2 p = centre + offset;
    return Vec2{p.x * cell, p.y * cell};
  };
  // Cell space to world: the same offset the kit uses, taken from the planet frame of the effect.
  const Vec2 origin = f.WorldOrigin;
  auto polygon = [&](Vec2 centre, Vec2 apex, float radius, Color colour, float width) {
    const int n = f.Sides;
    LineRenderer* line = pen.Line(colour, colour, width, n, true);
    for (int i = 0; i < n; ++i) {
      const Vec2 corner = Vec2{apex.x, apex.y} * radius;
      const float ang = -static_cast<float>(i) * 2 * wmath::kPi / static_cast<float>(n);
      const Vec2 c{corner.x * wmath::Cos(ang) - corner.y * wmath::Sin(ang), corner.x * wmath::Sin(ang) + corner.y * wmath::Cos(ang)};
      line->SetPosition(i, V3(origin + world(centre, c)));
    }
  };
  if (f.CageShown && f.DrawA > 0.01f) {
    const float r = f.Radius * f.CageScale;
    polygon(f.Centre, f.Apex, r, A(ExoticFxKit::Deep, 0.55f * f.DrawA), 0.16f);
    polygon(f.Centre, f.Apex, r, A(ExoticFxKit::Lime, (0.5f + 0.5f * f.ChargeA) * f.DrawA), 0.05f + 0.04f * f.ChargeA);
    if (f.LatticeA > 0 && !f.Collapsed)
      for (int k = 0; k < f.Lines; ++k) {
        const float reach = std::clamp(f.LatticeA * static_cast<float>(f.Lines) - static_cast<float>(k), 0.0f, 1.0f);
        if (reach <= 0) break;
        Vec2 p, q;
        f.LineEnds(k, p, q);
        LineRenderer* line = pen.Line(A(ExoticFxKit::Hot, 0.9f), A(ExoticFxKit::Lime, 0.6f), 0.05f, 2);
        line->SetPosition(0, V3(origin + world(f.Centre, p)));
        line->SetPosition(1, V3(origin + world(f.Centre, p + (q - p) * reach)));
      }
    if (f.FlashA > 0.01f) polygon(f.Centre, f.Apex, r * 0.6f, A(ExoticFxKit::Hot, f.FlashA), 0.12f);
  }
  if (f.ShockShown && f.ShockFade > 0.01f)
    polygon(f.ShockCentre, f.ShockApex, f.Radius * f.ShockScale, A(ExoticFxKit::Lime, 0.8f * f.ShockFade), 0.1f);
}

// The claw in glow lines: the frame as a faint wash, a deep and a bright square outline (brighter
// with its fill and the grip's flash) and a scan line; each broken cell of the chunk as a short wide
// line filling its square in the block's own colour, with edge bars where the chunk ends; the tether
// from the ship and the shards' trails in the beams' look.
void SupernovaWeaponFx::SyncGravityClaw(Pen& pen, const GravityClawAttack& a) {
  const GravityClawFx& f = a.Effect();
  if (f.Parked) return;
  const float cell = f.CellSize;
  if (f.TetherShown && f.TetherWidth > 0) {
    LineRenderer* tether = pen.Line(A(ExoticFxKit::Lime, 0.7f), A(ExoticFxKit::Lime, 0.7f), f.TetherWidth, 2);
    tether->SetWidth(0.18f * f.TetherWidth, f.TetherWidth);
    tether->SetPosition(0, V3(f.ShipAt));
    tether->SetPosition(1, V3(f.Claw));
  }
  if (f.ChunkShown) {
    const float scale = cell * f.ChunkScale;
    const float half = 0.5f * GravityClawFx::kBlockFill * scale;
    const float bar = GravityClawFx::kChunkStroke * scale;
    const Color plain = wmath::Toward(ExoticFxKit::Dark, ExoticFxKit::Lime, 0.55f);
    for (std::size_t i = 0; i < f.Taken.size(); ++i) {
      const run::Cell c = f.Taken[i];
      const Color fill = i < f.TakenColour.size() ? f.TakenColour[i] : plain;
      const Vec2 at = f.Claw + Vec2{static_cast<float>(c.x - f.Center.x), static_cast<float>(c.y - f.Center.y)} * scale;
      LineRenderer* block = pen.Line(fill, fill, 2 * half, 2);
      block->SetPosition(0, V3(at - Vec2{half, 0}));
      block->SetPosition(1, V3(at + Vec2{half, 0}));
      // The chunk's outline: a bar inside each side whose neighbour stayed in the rock.
      const std::uint8_t edges = i < f.TakenEdges.size() ? f.TakenEdges[i] : 0;
      const float in = half - 0.5f * bar;
      const struct { std::uint8_t bit; Vec2 from, to; } sides[] = {{1, {-in, -half}, {-in, half}},
                                                                   {2, {in, -half}, {in, half}},
                                                                   {4, {-half, -in}, {half, -in}},
                                                                   {8, {-half, in}, {half, in}}};
      for (const auto& side : sides) {
        if (!(edges & side.bit)) continue;
        LineRenderer* edge = pen.Line(f.EdgeColour, f.EdgeColour, bar, 2);
        edge->SetPosition(0, V3(at + side.from));
        edge->SetPosition(1, V3(at + side.to));
      }
    }
  }
  if (f.FrameShown && f.Fade > 0.01f) {
    const float h = 0.5f * f.FrameSide;
    auto square = [&](Color colour, float width) {
      LineRenderer* line = pen.Line(colour, colour, width, 4, true);
      const Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
      for (int i = 0; i < 4; ++i) line->SetPosition(i, V3(f.Claw + corners[i]));
    };
    // The fill: a faint wash over the square, stronger once gripped and in the grip's flash.
    const float wash = (0.18f * f.Fill + 0.3f * f.Flash) * f.Fade;
    if (wash > 0.01f) {
      const Color c = A(wmath::Toward(ExoticFxKit::Deep, ExoticFxKit::Hot, f.Flash), wash);
      LineRenderer* fill = pen.Line(c, c, 2 * h, 2);
      fill->SetPosition(0, V3(f.Claw - Vec2{h, 0}));
      fill->SetPosition(1, V3(f.Claw + Vec2{h, 0}));
    }
    square(A(ExoticFxKit::Deep, 0.5f * f.Fade), 0.16f);
    square(A(wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, f.Flash), (0.55f + 0.9f * f.Fill) * f.Fade),
           0.05f + 0.05f * f.Flash);
    // The scan: a bright line running across the frame from the rock side to the sky side.
    const float u = f.Scan - std::floor(f.Scan);
    const Vec2 up = f.Up.sqrMagnitude() > 1e-6f ? f.Up.normalized() : Vec2{0, 1};
    const Vec2 across{-up.y, up.x};
    // A chord of the square's inscribed circle, so the line stays inside it at any heading.
    const float offset = (2 * u - 1) * 0.9f * h;
    const float chord = std::sqrt(std::max(0.0f, h * h - offset * offset));
    const Vec2 mid = f.Claw + up * offset;
    const Color scan = A(ExoticFxKit::Hot, 0.5f * f.Fade * (1 - std::abs(2 * u - 1)));
    LineRenderer* line = pen.Line(scan, scan, 0.04f, 2);
    line->SetPosition(0, V3(mid - across * chord));
    line->SetPosition(1, V3(mid + across * chord));
  }
  SyncBeams(pen, f.Trails, 0.5f);
}

// Each blade in glow lines in place of a shader of its own: the swept part of the band (at most the
// trail behind the tip, clipped to the span) as a wide deep glow under a bright core, both fading
// toward the trail and brightest at the tip, and after the sweep the burn band's arc just outside it,
// flaring up and dying down as its rings ignite.
void SupernovaWeaponFx::SyncSolarScythe(Pen& pen, const SolarScytheAttack& a) {
  constexpr int kArc = 18;
  auto arc = [&](const SolarScytheFx& f, float from, float to, float radius, Color tail, Color head, float w_tail,
                 float w_head) {
    LineRenderer* line = pen.Line(tail, head, w_head, kArc, false, true);
    line->SetWidth(w_tail, w_head);
    for (int k = 0; k < kArc; ++k) {
      const float u = static_cast<float>(k) / static_cast<float>(kArc - 1);
      line->SetPosition(k, V3(f.WorldAt(from + (to - from) * u, radius)));
    }
  };
  for (const SolarScytheFx& f : a.Blades()) {
    if (f.Parked || !f.Shown || f.Fade <= 0.01f) continue;
    const float head = std::min(f.Tip, f.HalfSpan);
    const float tail = std::max(-f.HalfSpan, f.Tip - SolarScytheFx::kTrailRadians);
    const float band = 2 * f.HalfThickness * f.CellSize;
    if (head > tail + 0.01f) {
      arc(f, tail, head, f.Radius, A(ExoticFxKit::Deep, 0), A(ExoticFxKit::Deep, 0.8f * f.Fade), 0.6f * band, 1.8f * band);
      arc(f, tail, head, f.Radius, A(ExoticFxKit::Lime, 0.1f * f.Fade), A(ExoticFxKit::Lime, f.Fade), 0.3f * band, band);
      arc(f, tail, head, f.Radius, A(ExoticFxKit::Hot, 0), A(ExoticFxKit::Hot, f.Fade), 0.1f * band, 0.45f * band);
    }
    if (f.BurnRings > 0 && f.Burn > 0 && f.Burn < 1) {
      const float glow = wmath::Sin(wmath::kPi * f.Burn) * f.Fade;
      const float r = f.OuterEdge() + 0.5f * static_cast<float>(f.BurnRings);
      const Color c = wmath::Toward(ExoticFxKit::Deep, ExoticFxKit::Hot, 0.4f * (1 - f.Burn));
      arc(f, -f.HalfSpan, f.HalfSpan, r, A(c, 0.7f * glow), A(c, 0.7f * glow), static_cast<float>(f.BurnRings) * f.CellSize,
          static_cast<float>(f.BurnRings) * f.CellSize);
    }
  }
}

void SupernovaWeaponFx::DrainCells() {
  auto& lights = SupernovaCellFx::Lights();
  auto& chips = SupernovaCellFx::Chips();
  auto& glows = ExoticFxKit::Glows();
  if (lights.empty() && chips.empty() && glows.empty()) return;
  if (!lit_ || !chips_) {
    if (GameObject* old = root_.get()) Destroy(old);
    GameObject* root = GameObject::Create("SupernovaCellFx", RuntimeFx::SceneFxRoot());
    root_ = root;
    ParticleSystem* lit = RuntimeFx::NewSparkSystem(root->transform(), Color::white(), 1, 1, 0);
    lit->main.maxParticles = static_cast<int>(SupernovaCellFx::kCapacity);
    lit->SetSortingOrder(2);
    ParticleSystem* chip = RuntimeFx::NewSparkSystem(root->transform(), Color::white(), 1, 1, 0);
    chip->main.maxParticles = static_cast<int>(SupernovaCellFx::kCapacity);
    chip->SetSortingOrder(5);
    lit_ = lit;
    chips_ = chip;
  }
  EmitParams p;
  for (const auto& l : lights) {
    p.position = V3(l.At);
    p.velocity = Vec3{};
    p.startSize = 1.4f * l.Size;
    p.startLifetime = l.Seconds;
    p.startColor = l.Tint;
    lit_->Emit(p, 1);
  }
  // The exotic glows are soft spots like the lit cells and share their system.
  for (const auto& g : glows) {
    p.position = V3(g.At);
    p.velocity = Vec3{};
    p.startSize = g.Size;
    p.startLifetime = g.Seconds;
    p.startColor = g.Tint;
    lit_->Emit(p, 1);
  }
  for (const auto& c : chips) {
    p.position = V3(c.At);
    p.velocity = V3(c.Velocity);
    p.startSize = c.Size;
    p.startLifetime = c.Seconds;
    p.startColor = c.Tint;
    chips_->Emit(p, 1);
  }
  SupernovaCellFx::Clear();
  ExoticFxKit::Clear();
}

void SupernovaWeaponFx::ClearCells() {
  SupernovaCellFx::Clear();
  ExoticFxKit::Clear();
  if (ParticleSystem* l = lit_.get()) l->Clear();
  if (ParticleSystem* c = chips_.get()) c->Clear();
}

}  // namespace orv::weapons
