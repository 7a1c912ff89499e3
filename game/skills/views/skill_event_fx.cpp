/*
 * Turns skill events into sparks from one particle system on the ship. Awake creates the system
 * and connects three ActiveSkills signals; a revenue proc or a converted block gives an immediate
 * pop, while a convert cast is queued in casts_ and flown along a curve by TickCasts each late
 * frame. Every spark passes through EmitSpark, which does nothing without the system. OnDestroy
 * drops the connections, since their handlers capture this component.
 */
#include "game/skills/views/skill_event_fx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "game/skills/active_skills.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::skills {
namespace {

constexpr float kTwoPi = 6.2831853f;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Point on a quadratic curve, found by blending twice. From (0, 0) by control (1, 2) to (0, 4),
// half way gives (0.5, 1) and (0.5, 3), then (0.5, 2): the path bows out by only half the control
// point's offset. A duration of zero or less counts as arrived, and age past the end stays at the
// target.
Vec3 SkillEventFx::Cast::Head() const {
  const float t = std::clamp(duration > 0 ? age / duration : 1.0f, 0.0f, 1.0f);
  return Lerp(Lerp(from, ctrl, t), Lerp(ctrl, to, t), t);
}

SkillEventFx* SkillEventFx::On(GameObject* ship) {
  if (!ship) return nullptr;
  if (auto* f = ship->GetComponent<SkillEventFx>()) return f;
  return ship->AddComponent<SkillEventFx>();
}

void SkillEventFx::Awake() {
  ParticleSystem* ps = weapons::RuntimeFx::NewSparkSystem(transform(), Color::white(), 0.14f, 0.45f, 3);
  ps->SetSortingOrder(11);  // over the hull: the pops mark blocks the ship may sit on
  burst_ = ps;
  // Room for the usual few casts without reallocating, not a limit.
  casts_.reserve(8);
  proc_ = ActiveSkills::RevenueProc.Connect([this](Vec2 p, float m) { OnRevenueProc(p, m); });
  cast_ = ActiveSkills::SpecialConvertCast.Connect([this](Vec2 p, float t) { OnSpecialConvertCast(p, t); });
  converted_ = ActiveSkills::SpecialBlockConverted.Connect([this](Vec2 p, BlockKind k) { OnSpecialBlockConverted(p, k); });
}

void SkillEventFx::OnDestroy() {
  proc_.Disconnect();
  cast_.Disconnect();
  converted_.Disconnect();
}

void SkillEventFx::LateUpdate() { TickCasts(Time::deltaTime()); }

void SkillEventFx::OnRevenueProc(Vec2 world, float) {
  // The multiplier itself is the floating text's to show.
  EmitWorldPop({world.x, world.y, 0}, kProcGold, kProcPop, 0.2f, 4.5f);
}

void SkillEventFx::OnSpecialBlockConverted(Vec2 world, BlockKind) {
  EmitWorldPop({world.x, world.y, 0}, kConvertMagenta, kConvertPop, 0.2f, 2.6f);
}

void SkillEventFx::OnSpecialConvertCast(Vec2 target, float travel_seconds) {
  const Vec3 s = transform()->position();
  // The target takes the ship's depth, so the flight stays in one plane. Both ends are fixed at
  // the cast; a ship that moves on does not bend the path.
  const Vec3 t{target.x, target.y, s.z};
  const float dx = t.x - s.x, dy = t.y - s.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Bowed to a random side by a fifth to two fifths of the distance; straight above: along y.
  Vec2 n{0, 1};
  // The direction turned by 90 degrees. For a target 3 right and 4 up, d is 5 and n is (-0.8,
  // 0.6); a bend of 1 moves the control point from the middle (1.5, 2) to (0.7, 2.6).
  if (d * d > 1e-6f) n = d > 1e-5f ? Vec2{-dy / d, dx / d} : Vec2{0, 0};
  float bend = d * EngineRandom::Range(0.18f, 0.38f);
  if (!(EngineRandom::Value() < 0.5f)) bend = -bend;
  Cast c;
  c.from = s;
  c.to = t;
  const Vec3 mid = Lerp(s, t, 0.5f);
  c.ctrl = {mid.x + n.x * bend, mid.y + n.y * bend, mid.z};
  // The floor keeps a cast with no travel time visible for a moment.
  c.duration = std::max(travel_seconds, 0.05f);
  casts_.push_back(c);
}

void SkillEventFx::TickCasts(float dt) {
  const Color head = Lerp(kConvertMagenta, Color::white(), 0.7f);
  // Walks backwards so that erasing a finished cast does not shift one still to be visited.
  for (std::size_t i = casts_.size(); i-- > 0;) {
    Cast& c = casts_[i];
    c.age += dt;
    const Vec3 p = c.Head();
    // A bright, still spark of 0.12 seconds marks the head; the three below drift and live 0.4 to
    // 0.7 seconds, forming the tail. The counts are per tick, so the tail is denser at higher
    // frame rates.
    EmitSpark(p, {0, 0, 0}, head, 0.26f, 0.12f);
    for (int k = 0; k < 3; ++k) {
      const Vec2 o = EngineRandom::InsideUnitCircle();
      const Vec2 v = EngineRandom::InsideUnitCircle();
      const Color col = Lerp(kConvertMagenta, Color::white(), std::clamp(EngineRandom::Value() * 0.5f, 0.0f, 1.0f));
      EmitSpark({p.x + o.x * 0.1f, p.y + o.y * 0.1f, p.z}, {v.x * 0.6f, v.y * 0.6f, 0}, col,
                EngineRandom::Range(0.08f, 0.14f), EngineRandom::Range(0.4f, 0.7f));
    }
    // Tested after the sparks, so the last tick still draws the head at the target. `c` is invalid
    // once its cast is erased.
    if (c.age >= c.duration) casts_.erase(casts_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void SkillEventFx::EmitSpark(Vec3 pos, Vec3 velocity, Color colour, float size, float life) {
  ParticleSystem* ps = burst_.get();
  if (!ps) return;
  EmitParams e;
  e.position = pos;
  e.velocity = velocity;
  e.startColor = colour;
  e.startSize = size;
  e.startLifetime = life;
  ps->Emit(e, 1);
}

// Each spark gets a random direction and 40 to 100% of the speed, which fills the disc instead of
// drawing a ring: a speed of 4.5 gives 1.8 to 4.5.
void SkillEventFx::EmitWorldPop(Vec3 centre, Color colour, int count, float size, float speed) {
  if (count < 1 || !burst_) return;
  for (int i = 0; i < count; ++i) {
    const float a = EngineRandom::Range(0.0f, kTwoPi);
    const float v = speed * EngineRandom::Range(0.4f, 1.0f);
    EmitSpark(centre, {std::cos(a) * v, std::sin(a) * v, 0}, colour, size * EngineRandom::Range(0.7f, 1.3f),
              EngineRandom::Range(0.35f, 0.6f));
  }
}

int SkillEventFx::LiveParticles() const { return burst_ ? burst_->ParticleCount() : 0; }

}  // namespace orv::skills
