/*
 * Draws a glow around the ship for each skill it carries, for as long as that skill is active.
 * Every LateUpdate, Step pairs the ship's skills with their SkillAura objects, creates missing
 * ones, ticks them and drops those whose skill has gone. A tick advances the aura's clock,
 * switches parts on or off when the skill starts or ends, then runs the drive method of its style.
 * Parts are mostly built once under a container and only restyled afterwards; the hull glow
 * attaches to the hull sprite itself. Sparks from bursts and drives go out through SkillEventFx.
 */
#include "game/skills/views/skill_aura_fx.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "game/mining/player_ship.h"
#include "game/run/views/ship_view.h"
#include "game/skills/skill.h"
#include "game/skills/views/skill_event_fx.h"
#include "game/state/player_data.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::skills {
namespace {

using weapons::RuntimeFx;
constexpr float kTwoPi = 6.28318531f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The points stop one step short of a full turn, so the line must have its loop flag set, as
// MakeRing does, or the circle shows a gap.
void WriteCircle(LineRenderer* line, float radius) {
  std::array<Vec3, kAuraRingSegments> pts;
  for (int k = 0; k < kAuraRingSegments; ++k) {
    const float a = kTwoPi * static_cast<float>(k) / kAuraRingSegments;
    pts[static_cast<std::size_t>(k)] = {radius * std::cos(a), radius * std::sin(a), 0};
  }
  line->SetPositions(pts);
}

// Accepts null, so callers can pass slots that their style never filled, and touches the renderer
// only when its state changes.
void Show(RendererComponent* r, bool on) {
  if (r && r->enabled() != on) r->setEnabled(on);
}

// Points are in the parent's space, so moving or spinning the parent carries the line along
// without rewriting its points. DriveOrbit relies on this.
LineRenderer* LocalLine(Transform* parent, const std::string& name, const Color& c, float width, int points) {
  LineRenderer* l = RuntimeFx::NewLine(parent, name, c, width, points);
  l->useWorldSpace = false;
  return l;
}

const char* KindName(SkillKind k) {
  switch (k) {
    case SkillKind::BaseDamage: return "BaseDamage";
    case SkillKind::MoveSpeed: return "MoveSpeed";
    case SkillKind::IncomeMultiplier: return "IncomeMultiplier";
    case SkillKind::SpecialBlockAmp: return "SpecialBlockAmp";
    case SkillKind::StackingDamage: return "StackingDamage";
    case SkillKind::RevenueProc: return "RevenueProc";
    case SkillKind::SystemicOverride: return "SystemicOverride";
    case SkillKind::CapitalYield: return "CapitalYield";
    case SkillKind::SpecialBlockGen: return "SpecialBlockGen";
  }
  return "Unknown";
}

}  // namespace

// The skill is held weakly, so an aura never keeps a removed skill alive. If it has already
// expired, the look's kind names the container instead. The aura starts hidden and waits for the
// clock's first On edge.
SkillAura::SkillAura(SkillAuraFx& owner, std::weak_ptr<ShipSkill> skill, int lane, const SkillFxEntry& look)
    : owner_(owner), skill_(std::move(skill)), look_(look), lane_(lane) {
  const ShipSkill* s = skill_.lock().get();
  container_ = GameObject::Create(std::string("SkillAura_") + KindName(s ? s->Kind() : look.Kind), owner_.transform());
  Build();
  SetVisible(false);
}

// Slots may be empty here, because the hull parts aren't made until DriveHullGlow first runs.
// Rings, motes, trails and scan rings are children of the container and go with it.
SkillAura::~SkillAura() {
  // The hull parts live on the hull, not under the container.
  for (auto& s : hull_sprites_)
    if (SpriteRenderer* r = s.get()) Destroy(r->gameObject());
  for (auto& b : bolts_)
    if (LineRenderer* l = b.get()) Destroy(l->gameObject());
  if (GameObject* c = container_.get()) Destroy(c);
}

Color SkillAura::Rgb(float alpha) const { return ToColor(look_.Color).WithAlpha(alpha); }

LineRenderer* SkillAura::MakeRing(float radius, float width) {
  LineRenderer* l = LocalLine(container_->transform(), "Ring", ToColor(look_.Color), width, kAuraRingSegments);
  l->SetLoop(true);
  WriteCircle(l, radius);
  return l;
}

// Creates only the parts the look's style needs and leaves the other arrays empty; the methods
// that walk those arrays skip empty slots. An unknown style is built as Ring, matching the default
// case in Tick.
void SkillAura::Build() {
  Transform* c = container_->transform();
  const Color col = ToColor(look_.Color);
  switch (look_.Style) {
    case SkillAuraStyle::Orbit:
      for (int i = 0; i < kAuraOrbitMax; ++i)
        motes_[static_cast<std::size_t>(i)] = LocalLine(c, "Mote" + std::to_string(i), col, 0.08f, 2);
      break;
    case SkillAuraStyle::Sheath:
      // DriveSheath changes only colour and width, so both radii are settled here, the inner ring
      // at 62% of the outer.
      rings_[0] = MakeRing(Radius(), 0.05f);
      rings_[1] = MakeRing(Radius() * 0.62f, 0.045f);
      break;
    case SkillAuraStyle::Trail:
      for (int i = 0; i < kAuraTrails; ++i) {
        // Trails 0 to 2 are thin lines that last longer and sort higher; the remaining ones are
        // wide glows. DriveTrail splits them by the same test, so change both together.
        const bool line = i <= 2;
        GameObject* go = GameObject::Create((line ? "TrailLine" : "TrailGlow") + std::to_string(i), c);
        auto* t = go->AddComponent<TrailRenderer>();
        t->time = line ? 0.34f : 0.26f;
        t->minVertexDistance = 0.05f;
        t->style.widthCurve = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
        t->style.numCapVertices = 4;
        t->style.textureMode = LineTextureMode::Stretch;
        t->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
        t->SetSortingOrder(line ? 4 : 3);
        // Stays off until SetVisible, so an idle skill leaves no trail.
        t->emitting = false;
        trails_[static_cast<std::size_t>(i)] = t;
      }
      break;
    case SkillAuraStyle::Scan:
      // Radius 1 is only a starting shape: DriveScan rewrites the circle from its pulse before
      // showing it.
      for (auto& r : scan_rings_) r = MakeRing(1, 0.05f);
      break;
    case SkillAuraStyle::HullGlow:
      // Rim, halo and bolts join the hull when first driven.
      break;
    case SkillAuraStyle::None:
    case SkillAuraStyle::Magic:
      break;
    case SkillAuraStyle::Ring:
    default:
      rings_[0] = MakeRing(Radius(), 0.045f);
      // Same radius as the first ring but nearly three times as wide, giving a soft glow around
      // the thin line.
      rings_[1] = MakeRing(Radius(), 0.13f);
      rings_[1]->SetSortingOrder(3);
      break;
  }
  // The widths as built are kept because the drive methods scale from them each frame. Scaling the
  // current width instead would compound from frame to frame.
  for (std::size_t i = 0; i < rings_.size(); ++i)
    if (LineRenderer* r = rings_[i].get()) ring_width_[i] = r->style.widthMultiplier;
}

// Runs on the clock's edges and once from the constructor, not every frame. It also resets
// per-activation state, so a skill used again starts its effect afresh.
void SkillAura::SetVisible(bool on) {
  for (auto& r : rings_) Show(r.get(), on);
  // A filled first slot means the style is Orbit, since only that style creates motes.
  if (on && motes_[0]) {
    const ShipSkill* s = Skill();
    LayOutMotes(s ? AuraMoteCount(*s, PlayerData::Credits()) : 5);
  } else {
    for (auto& m : motes_) Show(m.get(), false);
    // No real count is -1, so a DriveOrbit that follows would lay the motes out again.
    mote_count_ = -1;
  }
  for (auto& t : trails_) {
    if (TrailRenderer* tr = t.get()) {
      tr->emitting = on;
      // Drops the points left from the last activation; otherwise a streak could join the old
      // position to the new one.
      tr->Clear();
      Show(tr, on);
    }
  }
  if (on && trails_[0]) {
    const Vec3 up = owner_.transform()->up();
    // Starts directly behind the ship's current heading, so DriveTrail doesn't ease in from the
    // direction of an earlier activation.
    trail_back_ = {-up.x, -up.y};
  }
  if (!on) {
    for (auto& s : hull_sprites_) Show(s.get(), false);
    for (auto& b : bolts_) Show(b.get(), false);
  } else {
    bolt_state_.Reset();
  }
  scan_.Reset();
  // Hidden even when switching on: DriveScan shows each ring once its pulse is alive.
  for (auto& r : scan_rings_) Show(r.get(), false);
}

// Asks for the interface rather than the kind, so any skill implementing it counts. A skill that
// has gone gives false, as casting a null pointer yields null.
bool SkillAura::IsSystemic() const { return dynamic_cast<const ISystemicOverride*>(Skill()) != nullptr; }

SpriteRenderer* SkillAura::Hull() const {
  const auto* view = owner_.gameObject()->GetComponent<run::ShipView>();
  return view ? view->Hull() : nullptr;
}

// Half width and half height of the hull sprite after scaling. The absolute value copes with
// mirrored scales: extents 0.5 by 0.6 at scale -0.5 give 0.25 by 0.3. A missing or tiny sprite
// gives a fixed size, so the trail widths and offsets derived from it don't collapse.
Vec2 SkillAura::HullExtents() const {
  if (SpriteRenderer* h = Hull(); h && h->GetSprite()) {
    const Vec3 e = h->GetSprite()->LocalBounds().extents;
    const Vec3 s = h->transform()->lossyScale();
    const float ex = e.x * std::fabs(s.x), ey = e.y * std::fabs(s.y);
    if (ex > 0.02f && ey > 0.02f) return {ex, ey};
  }
  return {0.22f, 0.3f};
}

// Takes the larger half side but scales it by x alone, so it assumes a uniformly scaled hull. A
// scale near zero counts as 1, and a result of 0.05 or less gives way to the look's own radius.
float SkillAura::HullRadius() const {
  if (SpriteRenderer* h = Hull(); h && h->GetSprite()) {
    const Vec3 e = h->GetSprite()->LocalBounds().extents;
    float sx = std::fabs(h->transform()->lossyScale().x);
    if (sx <= 1e-4f) sx = 1;
    const float r = std::max(e.x, e.y) * sx;
    if (r > 0.05f) return r;
  }
  return Radius();
}

// Centres on the visible hull rather than the ship's origin, then shifts down by a share of the
// hull's half height. Without a hull it starts from the origin. Depth is flattened so the aura
// stays in the ship's plane.
Vec3 SkillAura::AuraCenterLocal() const {
  Vec3 c{0, 0, 0};
  if (SpriteRenderer* h = Hull()) c = owner_.transform()->InverseTransformPoint(h->WorldBounds().center);
  c.y -= kAuraCenterDip * HullExtents().y;
  c.z = 0;
  return c;
}

// Passes the same inputs as DriveRing, so it reports the radius being drawn. Keep the two calls
// alike.
float SkillAura::RingRadius() const {
  return AuraRing::At(Radius(), HullRadius(), clock_.PulseT(), clock_.Fraction(), look_.Intensity, clock_.FlashLevel())
      .radius;
}

// The clock is stepped before anything else because the edge, the intensity and the width all come
// from it. A vanished skill counts as inactive, so its aura still gets its Off edge if it is
// ticked.
void SkillAura::Tick(float dt, const Vec3& ship_pos) {
  const ShipSkill* s = Skill();
  const bool active = s && s->ActiveTimeRemaining() > 0;
  float fraction = 0;
  // A Skill reports its own share of time left; other ship skills have it worked out from the fill
  // window, so 3 s left of 12 gives 0.25. A window of zero leaves the fraction at 0 and avoids the
  // division.
  if (const auto* sk = dynamic_cast<const skills::Skill*>(s)) fraction = sk->ActiveFraction01();
  else if (s && s->ActiveFillWindow() > 0) fraction = Clamp01(s->ActiveTimeRemaining() / s->ActiveFillWindow());
  const SkillAuraClock::Edge edge = clock_.Step(active, fraction, dt, look_.Intensity);
  // Style None still runs its clock, so JustActivated and IsSystemic keep working in Step, but it
  // emits no bursts.
  const bool drawn = look_.Style != SkillAuraStyle::None;
  if (edge == SkillAuraClock::Edge::On) {
    SetVisible(true);
    if (drawn) owner_.EmitBurst(ship_pos, Radius(), ToColor(look_.Color), 22, false);
  } else if (edge == SkillAuraClock::Edge::Off) {
    SetVisible(false);
    // Fewer sparks than at the start, and they fly inward, so the end looks like a collapse.
    if (drawn) owner_.EmitBurst(ship_pos, Radius(), ToColor(look_.Color), 12, true);
  }
  // Must come after the edge handling: on the Off edge the clock is already inactive, and
  // returning sooner would leave the parts on screen.
  if (!clock_.Active()) return;
  const float intensity = clock_.Intensity(), width_mul = clock_.WidthMul();
  switch (look_.Style) {
    case SkillAuraStyle::Orbit: DriveOrbit(dt, intensity, width_mul); break;
    case SkillAuraStyle::Sheath: DriveSheath(intensity, width_mul); break;
    case SkillAuraStyle::Trail: DriveTrail(dt, ship_pos, intensity); break;
    case SkillAuraStyle::Scan: DriveScan(dt, intensity); break;
    case SkillAuraStyle::HullGlow: DriveHullGlow(dt, intensity); break;
    case SkillAuraStyle::Magic: DriveMagic(dt, ship_pos, intensity); break;
    case SkillAuraStyle::None: break;
    default: DriveRing(width_mul); break;
  }
}

void SkillAura::DriveRing(float width_mul) {
  container_->transform()->setLocalPosition(AuraCenterLocal());
  const AuraRing ring =
      AuraRing::At(Radius(), HullRadius(), clock_.PulseT(), clock_.Fraction(), look_.Intensity, clock_.FlashLevel());
  const float a = look_.Color[3];
  const Color rgb = ToColor(look_.Color);
  // The glow is a fifth of the way to white and has 40% of the thin ring's alpha: at strength 0.5
  // and look alpha 1 they get 0.5 and 0.2.
  const std::array<Color, 2> colours{rgb.WithAlpha(ring.strength * a),
                                     Color::Lerp(rgb, Color::white(), 0.2f).WithAlpha(ring.strength * a * 0.4f)};
  const std::array<float, 2> widths{width_mul, ring.glow_width * width_mul};
  for (std::size_t i = 0; i < 2; ++i) {
    LineRenderer* l = rings_[i].get();
    if (!l) continue;
    // Rewritten every frame because this ring's radius depends on the pulse, the time left and the
    // flash, unlike the sheath's.
    WriteCircle(l, ring.radius);
    l->SetColors(colours[i], colours[i]);
    l->style.widthMultiplier = ring_width_[i] * widths[i];
  }
}

void SkillAura::DriveSheath(float intensity, float width_mul) {
  container_->transform()->setLocalPosition(AuraCenterLocal());
  const Color c =
      Color::Lerp(ToColor(look_.Color), Color::white(), AuraSheathWhiteness(clock_.PulseT())).WithAlpha(look_.Color[3] * intensity);
  for (std::size_t i = 0; i < 2; ++i)
    if (LineRenderer* l = rings_[i].get()) {
      l->SetColors(c, c);
      l->style.widthMultiplier = ring_width_[i] * width_mul;
    }
}

// Spreads n motes around the circle and hides the rest. The loop is bounded by the slots, so a
// larger n can't run past the array. The count and radius are remembered for DriveOrbit to
// compare.
void SkillAura::LayOutMotes(int n) {
  mote_count_ = n;
  laid_radius_ = Radius();
  for (int i = 0; i < kAuraOrbitMax; ++i) {
    LineRenderer* m = motes_[static_cast<std::size_t>(i)].get();
    if (!m) continue;
    if (i >= n) {
      Show(m, false);
      continue;
    }
    const auto ends = AuraMote(i, n, laid_radius_);
    const std::array<Vec3, 2> pts{Vec3{ends[0].x, ends[0].y, 0}, Vec3{ends[1].x, ends[1].y, 0}};
    m->SetPositions(pts);
    Show(m, true);
  }
}

// The player's credits feed both the number of motes and their speed, so both may change while the
// skill is active. The motes themselves never move: the container turns, and at the fallback 45
// degrees per second a 0.02 s frame adds 0.9 degrees.
void SkillAura::DriveOrbit(float dt, float intensity, float width_mul) {
  container_->transform()->setLocalPosition(AuraCenterLocal());
  const ShipSkill* s = Skill();
  const BigDouble credits = PlayerData::Credits();
  const int n = s ? AuraMoteCount(*s, credits) : 5;
  // The points are rewritten only when the count or the radius has changed; the tolerance ignores
  // rounding noise.
  if (n != mote_count_ || std::fabs(Radius() - laid_radius_) > 1e-5f) LayOutMotes(n);
  spin_deg_ += (s ? AuraSpinDegPerSec(*s, credits) : 45) * dt;
  container_->transform()->setLocalRotationZ(spin_deg_);
  const Color c = Rgb(intensity * look_.Color[3]);
  for (int i = 0; i < mote_count_; ++i)
    if (LineRenderer* m = motes_[static_cast<std::size_t>(i)].get()) {
      m->SetColors(c, c);
      // Repeats the 0.08 width given in Build, since the saved widths cover only the rings. Change
      // both together.
      m->style.widthMultiplier = RuntimeFx::GlowWidthMultiplier() * 0.08f * width_mul;
    }
}

// Moves each trail's object to a point behind the hull and lets the renderer draw the path it
// leaves. The direction is eased, so the trails swing round in a turn rather than snapping.
void SkillAura::DriveTrail(float dt, const Vec3& ship_pos, float intensity) {
  const Vec2 ext = HullExtents();
  const Vec3 up = owner_.transform()->up();
  trail_back_ = AuraEaseTrailBack(trail_back_, {-up.x, -up.y}, dt);
  const SpriteRenderer* hull = Hull();
  const int h = hull ? hull->SortingOrder() : 3;
  const Color rgb = ToColor(look_.Color);
  const float a = look_.Color[3];
  for (int i = 0; i < kAuraTrails; ++i) {
    TrailRenderer* t = trails_[static_cast<std::size_t>(i)].get();
    if (!t) continue;
    t->transform()->setPosition(AuraTrailPoint(ship_pos, trail_back_, ext, i));
    const bool line = i <= 2;
    // Lines sit one below the hull and glows two below, but never under 2. A hull at 5 gives 4 and
    // 3; a hull at 3 puts both at 2.
    t->SetSortingOrder(std::max(2, h - (line ? 1 : 2)));
    // Follows the hull's half width: 0.22 gives lines of about 0.048 and glows of 0.121, with 0.03
    // as the least.
    t->style.widthMultiplier = std::max(0.03f, (line ? 0.22f : 0.55f) * ext.x);
    const Color head = line ? rgb.WithAlpha(a * intensity * 0.95f)
                            : Color::Lerp(rgb, Color::white(), 0.65f).WithAlpha(a * intensity * 0.4f);
    t->style.SetColors(head, head.WithAlpha(0));
    t->emitting = true;
  }
}

void SkillAura::DriveScan(float dt, float intensity) {
  container_->transform()->setLocalPosition(AuraCenterLocal());
  scan_.Step(dt);
  const float a = look_.Color[3];
  for (int i = 0; i < kAuraScanPulses; ++i) {
    LineRenderer* l = scan_rings_[static_cast<std::size_t>(i)].get();
    const AuraScanWaves::Pulse& p = scan_.Pulses()[static_cast<std::size_t>(i)];
    // Called before the null check below, which works because Show accepts null.
    Show(l, p.alive);
    if (!l || !p.alive) continue;
    WriteCircle(l, p.Radius());
    const Color c = Rgb(a * p.Alpha() * intensity);
    l->SetColors(c, c);
  }
}

// Rebuilds the outline only when the hull shows a different sprite, and reseeds the bolts because
// their places depend on the perimeter. Without a sprite the outline stays empty, and
// DriveHullGlow stops after the rim and halo.
void SkillAura::EnsureOutline(SpriteRenderer* hull) {
  const Sprite* sprite = hull->GetSprite().get();
  if (sprite == outline_sprite_ && !outline_.Empty()) return;
  outline_sprite_ = sprite;
  outline_ = {};
  if (!sprite) return;
  // The sprites carry no physics shapes: the outline is their bounds' rectangle.
  const Bounds b = sprite->LocalBounds();
  outline_.Set({}, {b.center.x, b.center.y}, {b.extents.x, b.extents.y});
  bolt_state_.Seed(outline_.Perimeter());
}

void SkillAura::DriveHullGlow(float dt, float intensity) {
  SpriteRenderer* hull = Hull();
  if (!hull) return;
  // Stepped ahead of the sprites because its flicker multiplier goes into their colours below.
  bolt_state_.Step(dt, RuntimeFx::BoltFlickerInterval(), outline_.Perimeter());
  const float s = std::sin(9 * clock_.PulseT());
  const int h = hull->SortingOrder();
  const Color rgb = ToColor(look_.Color);
  const float a = look_.Color[3];
  for (int i = 0; i < 2; ++i) {
    Ref<SpriteRenderer>& slot = hull_sprites_[static_cast<std::size_t>(i)];
    // Made on first use because the hull may not exist yet when the aura is built.
    if (!slot) {
      GameObject* go = GameObject::Create(i == 0 ? "HullGlowRim" : "HullGlowHalo", hull->transform());
      slot = go->AddComponent<SpriteRenderer>();
    }
    SpriteRenderer* r = slot.get();
    // Sprite, flips, layer and order are copied every frame, so the glow follows whatever the hull
    // currently shows.
    if (r->GetSprite() != hull->GetSprite()) r->SetSprite(hull->GetSprite());
    r->flipX = hull->flipX;
    r->flipY = hull->flipY;
    r->SetSortingLayerId(hull->SortingLayerId());
    r->SetSortingOrder(std::max(2, h - (i == 0 ? 1 : 2)));
    // Slightly larger copies drawn behind the hull, so only their edges show. At flash level 1 the
    // scales are 1.13 for the rim and 1.23 for the halo.
    const float scale = (i == 0 ? 1.08f : 1.18f) + 0.05f * clock_.FlashLevel();
    r->transform()->setLocalScale({scale, scale, 1});
    // The rim's whiteness swings with the sine between 0 and 0.3; the halo's is fixed.
    const float m = i == 0 ? Clamp01((0.5f + 0.5f * s) * 0.3f) : 0.1f;
    r->color = Color::Lerp(rgb, Color::white(), m).WithAlpha((i == 0 ? 0.85f : 0.4f) * a * intensity * bolt_state_.FlickerMul());
    Show(r, true);
  }
  EnsureOutline(hull);
  if (outline_.Empty()) return;
  for (int j = 0; j < kAuraHullBolts; ++j) {
    Ref<LineRenderer>& slot = bolts_[static_cast<std::size_t>(j)];
    if (!slot) {
      LineRenderer* l = LocalLine(hull->transform(), "HullBolt" + std::to_string(j), rgb, 0.02f, kAuraHullBoltPts);
      l->SetSortingLayerId(hull->SortingLayerId());
      l->SetSortingOrder(h + 1);
      slot = l;
    }
    LineRenderer* l = slot.get();
    const AuraHullBolts::Bolt& b = bolt_state_.Bolts()[static_cast<std::size_t>(j)];
    Show(l, b.live);
    if (!b.live) continue;
    std::array<Vec3, kAuraHullBoltPts> pts;
    for (int k = 0; k < kAuraHullBoltPts; ++k) {
      const Vec2 p = bolt_state_.Point(outline_, j, k);
      // Flipping a sprite mirrors its picture but not its transform, so child points have to be
      // mirrored by hand to stay on the visible edge.
      pts[static_cast<std::size_t>(k)] = {hull->flipX ? -p.x : p.x, hull->flipY ? -p.y : p.y, 0};
    }
    l->SetPositions(pts);
    // A new random alpha each frame makes the bolts crackle.
    const Color c = Color::Lerp(rgb, Color::white(), 0.55f).WithAlpha(a * intensity * EngineRandom::Range(0.6f, 1.0f));
    l->SetColors(c, c);
  }
  // At most one spark leaves per frame. A failed 55% roll takes nothing from the stored amount,
  // which stays for a later frame.
  if (sparks_.Fill(dt, 30, intensity, 5) && EngineRandom::Value() < 0.55f) {
    sparks_.value -= 1;
    auto sample = outline_.At(EngineRandom::Value() * outline_.Perimeter());
    if (hull->flipX) sample.position.x = -sample.position.x, sample.outward.x = -sample.outward.x;
    if (hull->flipY) sample.position.y = -sample.position.y, sample.outward.y = -sample.outward.y;
    const Vec3 pos = hull->transform()->TransformPoint({sample.position.x, sample.position.y, 0});
    Vec3 o = hull->transform()->TransformVector({sample.outward.x, sample.outward.y, 0});
    const float len = std::hypot(o.x, o.y);
    // Normalised to undo the hull's scale; a zero-length direction gives a spark with no velocity
    // instead of a division by zero.
    o = len > 1e-6f ? Vec3{o.x / len, o.y / len, 0} : Vec3{0, 0, 0};
    const float sigma = EngineRandom::Value() < 0.5f ? 1.0f : -1.0f;
    const float out = EngineRandom::Range(0.1f, 0.5f), side = sigma * EngineRandom::Range(0.8f, 1.8f);
    // Combines a slow outward drift with a faster slide along the edge. With o = (1, 0), out 0.3
    // and side 1 the velocity is (0.3, 1), and sigma picks the way round.
    owner_.EmitSpark(pos, {o.x * out - o.y * side, o.y * out + o.x * side, 0},
                     Color::Lerp(ToColor(look_.Color), Color::white(), Clamp01(EngineRandom::Value() * 0.6f)),
                     EngineRandom::Range(0.06f, 0.11f), EngineRandom::Range(0.12f, 0.28f));
  }
}

// Has no renderers of its own, so the sparks are the whole effect, at most one per frame.
void SkillAura::DriveMagic(float dt, const Vec3& ship_pos, float intensity) {
  if (!sparks_.Fill(dt, 16, intensity, 4)) return;
  sparks_.value -= 1;
  const Vec3 c3 = owner_.transform() ? owner_.transform()->TransformPoint(AuraCenterLocal()) : ship_pos;
  const float th = EngineRandom::Range(0.0f, kTwoPi);
  const Vec2 u{std::cos(th), std::sin(th)};
  // The inner max keeps the range from turning inside out when the radius is below 0.12.
  const float dist = EngineRandom::Range(0.12f, std::max(0.12f, Radius()));
  const float sigma = EngineRandom::Value() < 0.5f ? 1.0f : -1.0f;
  const float tangential = EngineRandom::Range(0.3f, 0.7f), outward = EngineRandom::Range(0.05f, 0.3f);
  const bool big = EngineRandom::Value() < 0.25f;
  const float m = big ? 0.75f : EngineRandom::Value() * 0.6f;
  const Color rgb = ToColor(look_.Color);
  const float a = look_.Color[3];
  // Position and velocity share the direction u, so sparks circle the centre while drifting out.
  // Whiter sparks are also more opaque: look alpha 0.5 with m at 0.75 gives 0.875 before
  // intensity.
  owner_.EmitSpark({c3.x + dist * u.x, c3.y + dist * u.y, c3.z},
                   {u.x * outward - sigma * tangential * u.y, u.y * outward + sigma * tangential * u.x, 0},
                   Color::Lerp(rgb, Color::white(), m).WithAlpha((a + (1 - a) * m) * intensity),
                   big ? EngineRandom::Range(0.16f, 0.22f) : EngineRandom::Range(0.08f, 0.14f),
                   EngineRandom::Range(0.5f, 0.9f));
}

// Counts what is really on screen: a part that is enabled under an inactive parent doesn't count.
int SkillAura::VisibleParts() const {
  int n = 0;
  auto count = [&](const auto& arr) {
    for (const auto& r : arr) n += r && r->enabled() && r->gameObject()->activeInHierarchy();
  };
  count(rings_);
  count(motes_);
  count(trails_);
  count(scan_rings_);
  count(hull_sprites_);
  count(bolts_);
  return n;
}

// Finds or adds the component, so repeated calls share one. The ship logic is replaced each time,
// and passing null pauses Step.
SkillAuraFx* SkillAuraFx::On(GameObject* ship, const run::PlayerShip* logic) {
  if (!ship) return nullptr;
  auto* a = ship->GetComponent<SkillAuraFx>();
  if (!a) a = ship->AddComponent<SkillAuraFx>();
  a->ship_ = logic;
  return a;
}

// Runs after the frame's Update calls, so the auras follow where the ship ended up rather than
// trailing it by a frame.
void SkillAuraFx::LateUpdate() { Step(Time::deltaTime()); }

// Clears the auras here so their destructors remove the glow and bolts attached to the hull.
void SkillAuraFx::OnDestroy() { auras_.clear(); }

// Skills are matched to auras by object identity, so a replaced skill of the same kind gets a new
// aura. An aura whose skill has expired matches nothing and is removed at the end.
void SkillAuraFx::Step(float dt) {
  if (!ship_) return;
  const auto& skills = ship_->Skills();
  const Vec3 pos = transform()->position();
  bool override_fired = false;
  seen_.assign(auras_.size(), 0);
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const std::shared_ptr<ShipSkill>& s = skills[i];
    if (!s) continue;
    std::size_t at = auras_.size();
    for (std::size_t k = 0; k < auras_.size(); ++k)
      if (auras_[k]->Skill() == s.get()) at = k;
    if (at == auras_.size()) {
      auras_.push_back(std::make_unique<SkillAura>(*this, s, static_cast<int>(i),
                                                   SkillFxConfig::ResolveOrDefault(SkillFxConfig::Current.get(), s->Kind())));
      // Must grow together with auras_, because both are read with the same index.
      seen_.push_back(0);
    }
    seen_[at] = 1;
    SkillAura& aura = *auras_[at];
    aura.Tick(dt, pos);
    if (aura.Clock().JustActivated() && aura.IsSystemic()) override_fired = true;
  }
  // Waits until all skills are ticked, so the flash reaches the other auras wherever the override
  // stands in the list.
  if (override_fired)
    for (auto& a : auras_)
      if (!a->IsSystemic()) a->Flash();
  // Goes backwards so that an erase shifts only entries already handled; seen_ isn't shortened,
  // and lower indexes still line up.
  for (std::size_t k = auras_.size(); k-- > 0;)
    if (!seen_[k]) auras_.erase(auras_.begin() + static_cast<std::ptrdiff_t>(k));
}

// The pointer lasts only until Step drops that aura, so look it up again rather than keeping it.
const SkillAura* SkillAuraFx::AuraOf(const ShipSkill* skill) const {
  for (const auto& a : auras_)
    if (a->Skill() == skill) return a.get();
  return nullptr;
}

int SkillAuraFx::VisibleParts() const {
  int n = 0;
  for (const auto& a : auras_) n += a->VisibleParts();
  return n;
}

void SkillAuraFx::EmitSpark(const Vec3& pos, const Vec3& velocity, const Color& colour, float size, float life) {
  if (SkillEventFx* marks = SkillEventFx::On(gameObject())) marks->EmitSpark(pos, velocity, colour, size, life);
}

void SkillAuraFx::EmitBurst(const Vec3& centre, float radius, const Color& colour, int count, bool inward) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    // Spaces the sparks evenly and then jitters them: 12 sparks sit about 0.52 radians apart, each
    // moved by up to 0.15.
    const float angle = static_cast<float>(i) / static_cast<float>(count) * kTwoPi + EngineRandom::Range(-0.15f, 0.15f);
    const Vec2 u{std::cos(angle), std::sin(angle)};
    const float speed = EngineRandom::Range(1.5f, 3.2f);
    // Inward sparks start on the full circle and outward ones at 35% of it: radius 0.6 gives 0.6
    // and 0.21.
    const float at = radius * (inward ? 1.0f : 0.35f);
    const float dir = inward ? -speed : speed;
    EmitSpark({centre.x + u.x * at, centre.y + u.y * at, centre.z}, {u.x * dir, u.y * dir, 0}, colour,
              EngineRandom::Range(0.1f, 0.18f), EngineRandom::Range(0.25f, 0.45f));
  }
}

}  // namespace orv::skills
