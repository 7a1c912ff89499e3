/*
 * Keeps one group of scene objects per indicator item and redraws it after the frame's updates.
 * Step lets the model read the ship's skills, works out how much the column must grow to stay
 * readable, then matches the existing parts to the model's items by owning skill. Items without
 * parts get them from Build, active ones are driven, and parts left without an item are destroyed.
 * Drive places the container and then animates the label, pill, bolts and sparks, all sharing the
 * growth factor that Step has just set.
 */
#include "game/skills/views/skill_indicator_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/random.h"
#include "engine/render/sprite_factory.h"
#include "game/mining/player_ship.h"
#include "game/skills/skill.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::skills {
namespace {

using weapons::RuntimeFx;
constexpr float kTwoPi = 6.2831853f;
constexpr int kIconPx = 96;

// An indicator icon names one of the sprite factory's icons; anything else has no sprite.
SpritePtr IconSprite(const std::string& name) {
  // The comparison is exact and case-sensitive, so "Coin" finds nothing and IconSprite returns
  // nullptr.
  static const std::pair<const char*, IconKind> names[] = {
      {"coin", IconKind::Coin}, {"gem", IconKind::Gem},   {"energy", IconKind::EnergyBolt},
      {"star", IconKind::Star}, {"arrow", IconKind::Arrow}, {"gear", IconKind::Gear}};
  for (const auto& [n, k] : names)
    if (name == n) return SpriteFactory::Icon(k, kIconPx, Color::white());
  return nullptr;
}
// Handed to the model's update in Step, so that the model can ask whether an icon name is drawable
// without knowing about sprites.
bool HasIcon(const std::string& name) { return IconSprite(name) != nullptr; }

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// The ship is stored again on every call, so a view that already exists switches to the new one. A
// null ship is accepted and makes Step do nothing.
SkillIndicatorView* SkillIndicatorView::On(GameObject* ship_object, const run::PlayerShip* ship) {
  if (!ship_object) return nullptr;
  auto* v = ship_object->GetComponent<SkillIndicatorView>();
  if (!v) v = ship_object->AddComponent<SkillIndicatorView>();
  v->ship_ = ship;
  return v;
}

// Builds the objects for one item under a container parented to the ship. The parts come out
// hidden, and Step shows them in the same pass if the item is active.
SkillIndicatorView::Parts SkillIndicatorView::Build(const SkillIndicators::Item& item) {
  Parts p;
  p.owner = item.owner;
  const std::string kind = item.skill ? item.skill->Name : "Skill";
  GameObject* c = GameObject::Create("SkillIndicator_" + kind, transform());
  p.container = Ref<GameObject>(c);
  const Color col = ToColor(item.color);
  const SkillFxConfig* cfg = SkillFxConfig::Current.get();
  // An item of icon style whose sprite is missing takes the text branch, so it still gets a label.
  // Exactly one of p.icon and p.text is set, and later code tells the two apart by testing the
  // refs.
  if (item.style == SkillIndicatorStyle::Icon && item.has_icon_sprite) {
    auto* s = GameObject::Create("Icon", c->transform())->AddComponent<SpriteRenderer>();
    s->SetSprite(IconSprite(item.icon));
    s->color = col;
    s->SetSortingOrder(kTextOrder);
    const float k = SkillIndicators::IconScale(cfg);
    s->transform()->setLocalScale({k, k, 1});
    p.icon = s;
  } else {
    auto* t = GameObject::Create("Text", c->transform())->AddComponent<ui::WorldLabel>();
    t->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    t->setFontSize(SkillIndicators::FontSize(cfg));
    t->block().settings.bold = true;
    t->block().settings.wrap = false;
    t->block().settings.rich = false;
    t->rectSize = {20, 5};
    t->SetSortingOrder(kTextOrder);
    t->setText(item.shown);
    p.text = t;
  }
  if (item.style == SkillIndicatorStyle::TextElectric) {
    for (int i = 0; i < kBoltCount; ++i) {
      LineRenderer* l = RuntimeFx::NewLine(c->transform(), "Bolt" + std::to_string(i), col, 0.018f, kBoltPts);
      // Points are relative to the container, so moving or scaling the container carries the line
      // along and the points need no rewriting each frame. The pill below relies on the same
      // thing.
      l->useWorldSpace = false;
      l->SetSortingOrder(kDecorOrder);
      p.bolts[static_cast<std::size_t>(i)] = l;
    }
  } else {
    LineRenderer* l = RuntimeFx::NewLine(c->transform(), "GlowPill", col, 0.14f, 2);
    l->useWorldSpace = false;
    l->SetSortingOrder(kDecorOrder);
    l->SetPosition(0, {-0.32f, 0, 0});
    l->SetPosition(1, {0.32f, 0, 0});
    p.pill = l;
  }
  const bool electric = item.style == SkillIndicatorStyle::TextElectric;
  ParticleSystem* ps = RuntimeFx::NewSparkSystem(c->transform(), col, electric ? 0.12f : 0.1f,
                                                 electric ? 0.3f : 0.65f, electric ? 2.2f : 0.7f);
  ps->SetSortingOrder(kDecorOrder);
  p.sparks = ps;
  SetVisible(p, false);
  return p;
}

// The spark system is not switched here. Sparks are emitted from Drive, which Step calls just for
// active items, so hiding the parts also stops new sparks.
void SkillIndicatorView::SetVisible(Parts& p, bool on) {
  p.visible = on;
  if (auto* t = p.text.get()) t->setEnabled(on);
  if (auto* i = p.icon.get()) i->setEnabled(on);
  if (auto* l = p.pill.get()) l->setEnabled(on);
  for (auto& b : p.bolts)
    if (b) b->setEnabled(on);
}

// Every part hangs under the container, so destroying it takes them all. Clearing the ref makes a
// second call do nothing.
void SkillIndicatorView::Dispose(Parts& p) {
  if (GameObject* c = p.container.get()) Destroy(c);
  p.container = {};
}

void SkillIndicatorView::LateUpdate() { Step(Time::deltaTime()); }

void SkillIndicatorView::OnDestroy() {
  for (Parts& p : parts_) Dispose(p);
  parts_.clear();
}

void SkillIndicatorView::Step(float dt) {
  if (!ship_) return;
  const SkillFxConfig* cfg = SkillFxConfig::Current.get();
  model_.Update(ship_->Skills(), cfg, dt, &HasIcon);
  const float fs = SkillIndicators::FontSize(cfg);
  // Growth starts from 1 each frame and only ever enlarges: a font size of 3 with a readable size
  // of 4.5 gives 1.5. Non-finite or smaller answers are ignored, and 6 is the ceiling.
  grow_ = 1;
  if (Readable && fs > 0) {
    const float r = Readable(fs);
    if (std::isfinite(r) && r > fs) grow_ = std::min(r / fs, 6.0f);
  }
  // Parts follow the model's items: kept by their skill, built for new ones, gone with the rest.
  std::vector<Parts> next;
  next.reserve(model_.Items().size());
  for (SkillIndicators::Item& item : model_.Items()) {
    // Expired owners are ruled out first: an expired pointer locks to null and would otherwise
    // match any item whose own owner is gone.
    auto it = std::find_if(parts_.begin(), parts_.end(), [&](const Parts& p) {
      return !p.owner.expired() && p.owner.lock() == item.owner.lock();
    });
    Parts p;
    if (it != parts_.end()) {
      p = std::move(*it);
      // Claimed parts leave parts_, so whatever remains after the loop belongs to no item and is
      // disposed of. Their timers and spark budget move along with them.
      parts_.erase(it);
    } else {
      p = Build(item);
    }
    if (!item.active) {
      if (p.visible) SetVisible(p, false);
    } else {
      if (!p.visible) SetVisible(p, true);
      Drive(p, item, dt);
    }
    next.push_back(std::move(p));
  }
  for (Parts& p : parts_) Dispose(p);
  parts_ = std::move(next);
}

void SkillIndicatorView::Drive(Parts& p, SkillIndicators::Item& item, float dt) {
  GameObject* c = p.container.get();
  if (!c) return;
  const SkillFxConfig* cfg = SkillFxConfig::Current.get();
  const Vec3 ship = transform()->position();
  const Vec2 off = SkillIndicators::Offset(item, cfg);
  // The offset is multiplied by the same factor as the scale below, so the spacing of the column
  // grows with the labels and they don't run into each other.
  c->transform()->setPosition({ship.x + off.x * grow_, ship.y + off.y * grow_, ship.z});
  c->transform()->setRotationZ(0);  // upright whatever the ship's heading
  const float s = SkillIndicators::Scale(item) * grow_;
  c->transform()->setLocalScale({s, s, 1});
  const Color col = ToColor(item.color);
  // The live look: size and text colour follow the configuration while the skill runs.
  if (ui::WorldLabel* t = p.text.get()) {
    const float fs = SkillIndicators::FontSize(cfg);
    if (std::fabs(t->fontSize() - fs) > 1e-4f) t->setFontSize(fs);
    const SkillFxEntry& e = SkillFxConfig::ResolveOrDefault(cfg, item.skill->Kind());
    t->color = ToColor(e.TextColor());
    if (t->text() != item.shown) t->setText(item.shown);
    // Measured after the font size and text have been set, because the preferred size depends on
    // both. Fit passes the size to the item, whose half extents place the bolts and sparks.
    if (item.changed) {
      const Vec2 size = t->PreferredSize();
      SkillIndicators::Fit(item, size.x, size.y);
    }
  }
  if (SpriteRenderer* i = p.icon.get()) {
    const float k = SkillIndicators::IconScale(cfg);
    i->transform()->setLocalScale({k, k, 1});
  }
  if (LineRenderer* pill = p.pill.get()) {
    // The pulse swings between 0.10 and 0.26 of the colour's alpha. A flash of 1 doubles that, to
    // 0.52 at the peak, and the clamp guards against larger values.
    const float a = col.a * (0.18f + 0.08f * std::sin(3 * item.pulse_t)) * (1 + item.flash);
    const Color pc = col.WithAlpha(std::clamp(a, 0.0f, 1.0f));
    pill->SetColors(pc, pc);
  }
  DriveBolts(p, item, dt);
  DriveSparks(p, item, dt);
}

void SkillIndicatorView::DriveBolts(Parts& p, const SkillIndicators::Item& item, float dt) {
  // Build fills the bolts just for the electric style, so an empty first slot means there is
  // nothing to drive.
  if (!p.bolts[0]) return;
  const Color col = ToColor(item.color);
  // The timer starts at zero, so the first call shapes the bolts at once. Between reshapes the
  // points hold still and only the brightness changes.
  p.bolt_t -= dt;
  if (p.bolt_t <= 0) {
    p.bolt_t = std::max(RuntimeFx::BoltFlickerInterval(), 0.01f);
    for (auto& ref : p.bolts) {
      LineRenderer* b = ref.get();
      if (!b) continue;
      const float th = EngineRandom::Range(0.0f, kTwoPi);
      // A random point on an ellipse 0.02 outside the label's half extents. The bolt then runs
      // outwards from the centre through that point.
      const Vec2 s{(item.half_w + 0.02f) * std::cos(th), (item.half_h + 0.02f) * std::sin(th)};
      const float len = std::hypot(s.x, s.y);
      const Vec2 d = len > 1e-5f ? Vec2{s.x / len, s.y / len} : Vec2{0, 0};
      const float l = EngineRandom::Range(0.07f, 0.15f);
      for (int j = 0; j < kBoltPts; ++j) {
        // Odd points are pushed to the other side, which makes the zigzag, and the first point
        // gets a quarter of the jitter so the root stays near the label's edge.
        float o = EngineRandom::Range(0.012f, 0.03f) * (j == 0 ? 0.25f : 1.0f);
        if (j % 2) o = -o;
        // With five points, j ends at 4 and the last point lies the full length l from the root.
        // Changing kBoltPts without changing the 0.25 would alter the bolts' length.
        const float along = l * 0.25f * static_cast<float>(j);
        b->SetPosition(j, {s.x + d.x * along - d.y * o, s.y + d.y * along + d.x * o, 0});
      }
      // Each reshape leaves a bolt dark with a chance of 15%, until the next reshape draws again.
      b->setEnabled(EngineRandom::Value() < 0.85f);
    }
  }
  const Color white = Color::white();
  for (auto& ref : p.bolts) {
    LineRenderer* b = ref.get();
    if (!b || !b->enabled()) continue;
    const float a = col.a * EngineRandom::Range(0.45f, 1.0f) * (0.7f + 0.3f * item.flash);
    const Color bc = Lerp(col, white, 0.5f).WithAlpha(std::clamp(a, 0.0f, 1.0f));
    b->SetColors(bc, bc);
  }
}

void SkillIndicatorView::DriveSparks(Parts& p, const SkillIndicators::Item& item, float dt) {
  ParticleSystem* ps = p.sparks.get();
  GameObject* c = p.container.get();
  if (!ps || !c) return;
  const float rate = item.style == SkillIndicatorStyle::TextElectric ? 16.0f
                     : item.style == SkillIndicatorStyle::TextGlow   ? 12.0f
                                                                     : 10.0f;
  // Fractions of a spark add up across frames: 16 per second at 60 frames is about 0.27 a frame,
  // so one spark roughly every four frames. A call emits at most one, and the cap of 4 limits the
  // backlog after a long frame.
  p.spark_budget = std::min(p.spark_budget + rate * dt, 4.0f);
  if (p.spark_budget < 1) return;
  p.spark_budget -= 1;
  const Vec3 at = c->transform()->position();
  // Sparks are placed in world units, outside the container's scale, so the growth has to be
  // applied to the extents by hand.
  const float hw = item.half_w * grow_, hh = item.half_h * grow_;
  EmitParams e;
  if (item.style == SkillIndicatorStyle::TextElectric) {
    const float side = EngineRandom::Value() < 0.5f ? -1.0f : 1.0f;
    e.position = Vec3{at.x + EngineRandom::Range(-hw, hw), at.y + side * hh, at.z};
    e.velocity = Vec3{EngineRandom::Range(-0.4f, 0.4f), side * EngineRandom::Range(0.8f, 1.6f), 0};
    e.startSize = EngineRandom::Range(0.09f, 0.16f);
    e.startLifetime = EngineRandom::Range(0.2f, 0.35f);
  } else {
    const Vec2 q = EngineRandom::InsideUnitCircle();
    // The unit disc is flattened into an ellipse, 0.504 wide by 0.28 high in half extents at a
    // growth of 1.
    e.position = Vec3{at.x + q.x * 0.28f * 1.8f * grow_, at.y + q.y * 0.28f * grow_, at.z};
    e.velocity = Vec3{0, EngineRandom::Range(0.35f, 0.75f), 0};
    e.startSize = EngineRandom::Range(0.09f, 0.14f);
    e.startLifetime = EngineRandom::Range(0.2f, 0.7f);
  }
  // The random blend stops halfway to white, so sparks keep a hint of the skill's colour.
  e.startColor = Lerp(ToColor(item.color), Color::white(), std::clamp(EngineRandom::Value() * 0.5f, 0.0f, 1.0f));
  ps->Emit(e, 1);
}

const ui::WorldLabel* SkillIndicatorView::LabelOf(const ShipSkill* skill) const {
  for (const Parts& p : parts_)
    if (!p.owner.expired() && p.owner.lock().get() == skill) return p.text.get();
  return nullptr;
}

// Counts groups of parts, so a skill with a label, bolts and sparks adds one.
int SkillIndicatorView::VisibleLabels() const {
  int n = 0;
  for (const Parts& p : parts_) n += p.visible;
  return n;
}

}  // namespace orv::skills
