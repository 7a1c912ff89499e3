/*
 * Draws straight beams, jagged bolts and the particles of an impact. A show sets the geometry and
 * a hide time, and Tick then fades the line against RuntimeFx::Now() and switches it off when the
 * time is up. A show can be loose, with fixed points, or attached to an entry of an OriginList, in
 * which case the line follows that origin and ends when the entry disappears. Beams fire ImpactFx
 * themselves as they are shown; bolts leave impacts to their owner. ImpactFx builds its particle
 * systems on first use and shares them, and one dust budget, among all callers.
 */
#include "game/weapons/fx/beam_fx.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/platform/random.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::weapons {

namespace {

Vec3 PositionOf(const AttackOrigin& o) { return {o.Position.x, o.Position.y, 0.f}; }

bool HasIndex(const OriginList* source, int index) {
  return source && index >= 0 && static_cast<std::size_t>(index) < source->size();
}

Vec2 Normalised(float x, float y) {
  const float m = std::sqrt(x * x + y * y);
  // A vector too short to have a direction becomes zero instead of being divided by almost
  // nothing.
  return m > 0.00001f ? Vec2{x / m, y / m} : Vec2{};
}

void DestroyLine(const Ref<LineRenderer>& line) {
  if (LineRenderer* l = line.get()) Destroy(l->gameObject());
}

Vec2 RandomUnitDirection() {
  const auto c = EngineRandom::InsideUnitCircle();
  return Normalised(c.x, c.y);
}

Color TowardWhite(const Color& c, float share, bool alpha_too) {
  // Moves a channel by a share of its distance to 1: 0.2 with a share of 0.45 becomes 0.2 + 0.8 *
  // 0.45 = 0.56.
  auto up = [share](float v) { return v + (1.0f - v) * share; };
  return {up(c.r), up(c.g), up(c.b), alpha_too ? up(c.a) : c.a};
}

}  // namespace

// ---- BeamFx ---------------------------------------------------------------------------------

BeamFx::BeamFx(Transform* parent, const std::string& name, const Color& colour, float width, float duration)
    : duration_(duration), colour_(colour) {
  LineRenderer* line = RuntimeFx::NewLine(parent, name, colour, width, 2);
  line_ = line;
  // Read back from the line rather than taken from the argument, so ApplyFeel scales whatever
  // width NewLine really set.
  base_width_ = line->style.widthMultiplier;
  line->style.widthCurve = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.72f);
}

BeamFx::~BeamFx() { DestroyLine(line_); }

bool BeamFx::Visible() const {
  const LineRenderer* l = line_.get();
  return l && l->enabled();
}

void BeamFx::Show(const Vec3& from, const Vec3& to) {
  LineRenderer* l = line_.get();
  if (!l) return;
  // Drops an earlier origin first; otherwise the next Tick would redraw the beam from that origin
  // over these fixed points.
  Detach();
  l->SetPosition(0, from);
  l->SetPosition(1, to);
  BeginShow(duration_);
  Strike(from, to);
}

void BeamFx::ShowFrom(const OriginList* source, int index, const Vec3& fixed_from, const Vec3& hit) {
  if (HasIndex(source, index))
    ShowAttached(source, index, hit);
  else
    Show(fixed_from, hit);
}

void BeamFx::ShowAttached(const OriginList* source, int index, const Vec3& hit) {
  // With no such origin no new show starts. A beam that is still lit only loses its origin and
  // fades out where it is.
  if (!HasIndex(source, index) || !line_) {
    Detach();
    return;
  }
  // Only the pointer is kept, so the list has to outlive the attachment. The index is checked
  // again at every Tick because the list may shrink.
  source_ = source;
  index_ = index;
  const AttackOrigin& o = (*source)[static_cast<std::size_t>(index)];
  frame_ = o.HasDirection() ? Normalised(o.Direction.x, o.Direction.y) : Vec2{0, 1};
  const float dx = hit.x - o.Position.x, dy = hit.y - o.Position.y;
  // Stores the hit relative to the origin's direction so it can turn with it. Origin (1, 1) facing
  // (0, 1) with a hit at (3, 5) gives along 4 and perp -2; if the origin later faces (1, 0),
  // Redraw puts the end at (5, -1).
  along_ = frame_.x * dx + frame_.y * dy;
  perp_ = frame_.x * dy - frame_.y * dx;
  BeginShow(std::max(duration_, 0.4f));
  Redraw();
  Strike(PositionOf(o), hit);
}

// Expects a live line, which both callers have checked.
void BeamFx::BeginShow(float window) {
  LineRenderer* l = line_.get();
  const float now = RuntimeFx::Now();
  show_time_ = now;
  hide_time_ = now + window;
  live_window_ = window;
  // A reconfigured toolkit rebuilt its material: pick the new one up at the next show.
  if (l->SharedMaterial() != RuntimeFx::SharedLineMaterial()) l->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  l->setEnabled(true);
  // Sets width and alpha now, so the first visible frame does not show the values left from the
  // previous fade.
  ApplyFeel();
}

void BeamFx::ApplyFeel() {
  LineRenderer* l = line_.get();
  const float now = RuntimeFx::Now();
  const float p = std::clamp((now - show_time_) / kPunchSeconds, 0.0f, 1.0f);
  const float punch = RuntimeFx::BeamWidthPunch();
  // The width starts at the punch factor and eases back to the base: a punch of 1.5 gives 1.5,
  // then 1.25 halfway and 1 at the end of kPunchSeconds.
  l->style.widthMultiplier = base_width_ * (punch + (1.0f - punch) * p);
  const float a =
      colour_.a * std::clamp((hide_time_ - now) / std::max(kFadeFrac * live_window_, 0.0001f), 0.0f, 1.0f);
  const Color c{colour_.r, colour_.g, colour_.b, a};
  RuntimeFx::SetLineColors(l, c, c);
}

void BeamFx::Redraw() {
  LineRenderer* l = line_.get();
  const AttackOrigin& o = (*source_)[static_cast<std::size_t>(index_)];
  // An origin that has no direction now falls back to the one captured at the show, so the beam
  // moves along without turning.
  const Vec2 f = o.HasDirection() ? Normalised(o.Direction.x, o.Direction.y) : frame_;
  const Vec3 p0 = PositionOf(o);
  l->SetPosition(0, p0);
  l->SetPosition(1, {p0.x + along_ * f.x - perp_ * f.y, p0.y + along_ * f.y + perp_ * f.x, p0.z});
}

void BeamFx::Strike(const Vec3& from, const Vec3& to) const {
  ImpactFx::Flash(to, colour_, 1.0f);
  ImpactFx::Flash(from, colour_, 0.45f);
  ImpactFx::Dust(to, colour_);
}

void BeamFx::Tick(float dt) {
  (void)dt;
  LineRenderer* l = line_.get();
  if (!l || !l->enabled()) return;
  const float now = RuntimeFx::Now();
  if (source_) {
    // The origin is gone, so the beam ends at once instead of hanging in the air until its hide
    // time.
    if (!HasIndex(source_, index_)) {
      l->setEnabled(false);
      Detach();
      return;
    }
    if (now < hide_time_) Redraw();
  }
  if (now >= hide_time_) {
    l->setEnabled(false);
    Detach();
  } else {
    ApplyFeel();
  }
}

// ---- BoltPath -------------------------------------------------------------------------------

int BoltPath::Build(std::span<const Vec3> base, std::vector<Vec3>& out, float jaggedness, std::int32_t subdivisions,
                    std::int32_t seed) {
  const int n = static_cast<int>(base.size());
  // Fewer than two points have nothing to subdivide; they are copied as they are and their count
  // returned.
  if (n < 2) {
    if (out.size() < static_cast<std::size_t>(n)) out.resize(2);
    std::copy(base.begin(), base.end(), out.begin());
    return n;
  }
  const int s = std::clamp<std::int32_t>(subdivisions, 0, 3);
  const int stride = 1 << s;
  // Three nodes with two subdivisions give a stride of 4 and 9 points, with the nodes themselves
  // at 0, 4 and 8.
  const int total = (n - 1) * stride + 1;
  // The buffer only grows, so it may hold stale points past the end. Callers must use the returned
  // count, not its size.
  if (out.size() < static_cast<std::size_t>(total)) out.resize(static_cast<std::size_t>(total));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i * stride)] = base[static_cast<std::size_t>(i)];
  // The same nodes, settings and seed give the same bolt, so a moving bolt keeps its form until a
  // new seed is drawn.
  SubtractiveRandom rng(seed);
  float jag = jaggedness;
  // Works from coarse to fine, since each pass needs the points set by the one before. With a
  // stride of 4 the first pass fills 2 and 6, the second 1, 3, 5 and 7.
  for (int step = stride; step >= 2; step /= 2) {
    const int half = step / 2;
    for (int d = 0; d + step < total; d += step) {
      const Vec3 p = out[static_cast<std::size_t>(d)];
      const Vec3 q = out[static_cast<std::size_t>(d + step)];
      const float lx = q.x - p.x, ly = q.y - p.y;
      const float m = std::sqrt(lx * lx + ly * ly);
      Vec3 mid{(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
      // A segment without length has no sideways direction and keeps its plain midpoint; it also
      // uses up no random number.
      if (m > 0.00001f) {
        const double r = rng.NextDouble();
        // The shift is sideways and in proportion to the segment: jag 0.2, length 2 and r = 0.75
        // move the midpoint by 0.2 * 2 * 0.5 = 0.2. Original nodes are never moved, so the bolt
        // still passes through every one.
        const float k = jag * m * static_cast<float>(2.0 * r - 1.0);
        mid.x += (-ly / m) * k;
        mid.y += (lx / m) * k;
      }
      out[static_cast<std::size_t>(d + half)] = mid;
    }
    jag *= 0.5f;
  }
  return total;
}

// ---- PolyBeamFx -----------------------------------------------------------------------------

PolyBeamFx::PolyBeamFx(Transform* parent, const std::string& name, const Color& colour, float width, float duration,
                       float jitter, bool fractal, bool wrap)
    : duration_(duration), colour_(colour), fractal_(fractal) {
  (void)jitter;
  LineRenderer* line = RuntimeFx::NewLine(parent, name, colour, width, 2);
  line_ = line;
  if (wrap) wrap_ = RuntimeFx::NewLine(parent, name + "Wrap", TowardWhite(colour, 0.45f, true), width * 0.4f, 2);
  line->style.widthCurve = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.55f);
}

PolyBeamFx::~PolyBeamFx() {
  DestroyLine(line_);
  DestroyLine(wrap_);
}

bool PolyBeamFx::Visible() const {
  const LineRenderer* l = line_.get();
  return l && l->enabled();
}

bool PolyBeamFx::SourceValid() const { return HasIndex(source_, index_); }

void PolyBeamFx::Capture(std::span<const Vec3> nodes) {
  const std::size_t n = nodes.size();
  // Both buffers only grow, so count_ and not their size says how many nodes are valid.
  if (base_.size() < n) {
    base_.resize(n);
    shifted_.resize(n);
  }
  std::copy(nodes.begin(), nodes.end(), base_.begin());
  count_ = static_cast<int>(n);
  // New nodes can arrive with the same seed and offset. Without this ApplyPath would find its key
  // unchanged and keep drawing the old path.
  path_key_.valid = false;
}

void PolyBeamFx::Show(std::span<const Vec3> nodes) {
  source_ = nullptr;
  Capture(nodes);
  if (count_ < 2) {
    Hide();
    return;
  }
  BeginShow(duration_);
}

void PolyBeamFx::ShowFrom(const OriginList* source, int index, std::span<const Vec3> nodes) {
  if (HasIndex(source, index))
    ShowAttached(source, index, nodes);
  else
    Show(nodes);
}

void PolyBeamFx::ShowAttached(const OriginList* source, int index, std::span<const Vec3> nodes) {
  if (!HasIndex(source, index)) {
    source_ = nullptr;
    return;
  }
  Capture(nodes);
  if (count_ < 2) {
    Hide();
    return;
  }
  source_ = source;
  index_ = index;
  // The nodes are world positions that fit the origin as it is now. ApplyPath later shifts them by
  // how far the origin has moved from this point, without turning them.
  anchor_ = PositionOf((*source)[static_cast<std::size_t>(index)]);
  BeginShow(std::max(duration_, 0.4f));
}

void PolyBeamFx::Hide() {
  if (LineRenderer* l = line_.get()) l->setEnabled(false);
  if (LineRenderer* w = wrap_.get()) w->setEnabled(false);
}

void PolyBeamFx::BeginShow(float window) {
  LineRenderer* l = line_.get();
  if (!l) return;
  const float now = RuntimeFx::Now();
  // Has to be worked out before the hide time and the enabled flag are overwritten below, or every
  // show would look like a continued one.
  const bool fresh = !l->enabled() || now >= hide_time_;
  hide_time_ = now + window;
  live_window_ = window;
  if (l->SharedMaterial() != RuntimeFx::SharedLineMaterial()) l->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  if (LineRenderer* w = wrap_.get(); w && w->SharedMaterial() != RuntimeFx::SharedLineMaterial())
    w->SetSharedMaterial(RuntimeFx::SharedLineMaterial());
  l->setEnabled(true);
  // A bolt shown again while still visible keeps its pattern until its scheduled re-roll.
  if (fresh) Reroll();
  ApplyPath();
  ApplyFade();
}

void PolyBeamFx::Reroll() {
  seed_ = EngineRandom::Range(INT_MIN, INT_MAX);
  reroll_time_ = RuntimeFx::Now() + RuntimeFx::BoltFlickerInterval();
}

void PolyBeamFx::ApplyPath() {
  LineRenderer* l = line_.get();
  Vec3 offset{};
  if (SourceValid()) {
    const Vec3 o = PositionOf((*source_)[static_cast<std::size_t>(index_)]);
    // With the anchor at (2, 3) and the origin now at (2.5, 3), every node moves 0.5 to the right.
    // A loose bolt keeps a zero offset.
    offset = {o.x - anchor_.x, o.y - anchor_.y, o.z - anchor_.z};
  }
  // The key holds everything besides the nodes that shapes the path, so a bolt at rest skips the
  // rebuild until its next re-roll. A new input to the path must be added here too.
  const PathKey key{true, seed_, RuntimeFx::BoltSubdivisions(), RuntimeFx::BoltJaggedness(), offset};
  if (key == path_key_) return;
  path_key_ = key;
  for (int i = 0; i < count_; ++i) {
    const Vec3& b = base_[static_cast<std::size_t>(i)];
    shifted_[static_cast<std::size_t>(i)] = {b.x + offset.x, b.y + offset.y, b.z + offset.z};
  }
  const std::span<const Vec3> shifted(shifted_.data(), static_cast<std::size_t>(count_));
  if (fractal_) {
    const int n =
        BoltPath::Build(shifted, bolt_, RuntimeFx::BoltJaggedness(), RuntimeFx::BoltSubdivisions(), seed_);
    l->SetPositions({bolt_.data(), static_cast<std::size_t>(n)});
  } else {
    l->SetPositions(shifted);
  }
  if (LineRenderer* w = wrap_.get()) {
    // The wrap has its own jaggedness and always two subdivisions, whatever the toolkit's bolt
    // settings are.
    const int n = BoltPath::Build(shifted, wrap_bolt_, kWrapJaggedness, 2, seed_);
    w->SetPositions({wrap_bolt_.data(), static_cast<std::size_t>(n)});
    // The only place the wrap is switched on. After Hide it comes back because Capture voids the
    // key, which forces the next show through to this line.
    w->setEnabled(l->enabled());
  }
}

void PolyBeamFx::ApplyFade() {
  LineRenderer* l = line_.get();
  const float now = RuntimeFx::Now();
  const float a =
      colour_.a * std::clamp((hide_time_ - now) / std::max(kFadeFrac * live_window_, 0.0001f), 0.0f, 1.0f);
  const Color c{colour_.r, colour_.g, colour_.b, a};
  RuntimeFx::SetLineColors(l, c, c);
  if (LineRenderer* w = wrap_.get()) {
    Color wc = TowardWhite(colour_, 0.45f, false);
    wc.a = a * 0.85f;
    RuntimeFx::SetLineColors(w, wc, wc);
  }
}

void PolyBeamFx::Tick(float dt) {
  (void)dt;
  LineRenderer* l = line_.get();
  if (!l || !l->enabled()) return;
  const float now = RuntimeFx::Now();
  // A loose bolt lives until its hide time; an attached one also needs its origin to be still in
  // the list.
  if ((!source_ || SourceValid()) && now < hide_time_) {
    if (now >= reroll_time_) Reroll();
    ApplyPath();
    ApplyFade();
  } else {
    Hide();
    source_ = nullptr;
  }
}

// ---- ImpactFx -------------------------------------------------------------------------------

void ImpactFx::EnsureBuilt() {
  // If either system is missing, both are rebuilt under a new root, and the old root is destroyed
  // first so that no half set stays behind.
  if (flash_ && dust_) return;
  if (GameObject* old = root_.get()) Destroy(old);
  GameObject* root = GameObject::Create("ImpactFx", RuntimeFx::SceneFxRoot());
  root_ = root;
  ParticleSystem* flash = RuntimeFx::NewSparkSystem(root->transform(), Color::white(), 0.2f, 0.2f, 0.0f);
  flash->SetSortingOrder(6);
  ParticleSystem* dust = RuntimeFx::NewSparkSystem(root->transform(), Color::white(), 0.06f, 0.7f, 0.0f);
  dust->SetSortingOrder(3);
  flash_ = flash;
  dust_ = dust;
}

void ImpactFx::Reset() {
  if (GameObject* old = root_.get()) Destroy(old);
  root_.reset();
  flash_.reset();
  dust_.reset();
  budget_ = 0;
  // Zero means that no dust was thrown yet, so the next Dust call starts a fresh budget instead of
  // counting the time before the reset.
  last_time_ = 0;
}

void ImpactFx::Flash(const Vec3& at, const Color& colour, float size_mul) {
  if (!RuntimeFx::ImpactFlashEnabled()) return;
  EnsureBuilt();
  ParticleSystem* ps = flash_.get();
  const float s = std::max(size_mul, 0.05f) * RuntimeFx::ImpactFlashSize();
  EmitParams p;
  p.position = at;
  p.velocity = Vec3{};
  p.startSize = s;
  p.startLifetime = 0.16f;
  p.startColor = colour;
  ps->Emit(p, 1);
  // The parameters of the still core are reused for three small sparks that fly off; position and
  // colour carry over.
  for (int i = 0; i < 3; ++i) {
    const Vec2 dir = RandomUnitDirection();
    const float speed = EngineRandom::Range(1.5f, 3.0f);
    p.velocity = Vec3{dir.x * speed, dir.y * speed, 0.f};
    p.startSize = 0.25f * s;
    p.startLifetime = EngineRandom::Range(0.2f, 0.35f);
    ps->Emit(p, 1);
  }
}

void ImpactFx::Burst(const Vec3& at, const Color& colour, float size_mul, int spark_count) {
  if (!RuntimeFx::ImpactFlashEnabled()) return;
  EnsureBuilt();
  ParticleSystem* ps = flash_.get();
  // The 2.2 makes a burst larger than a flash of the same multiplier: 1.8 gives a core of 3.96
  // times the configured flash size.
  const float s = std::max(size_mul, 0.05f) * RuntimeFx::ImpactFlashSize() * 2.2f;
  EmitParams p;
  p.position = at;
  p.velocity = Vec3{};
  p.startSize = s;
  p.startLifetime = 0.25f;
  p.startColor = colour;
  ps->Emit(p, 1);
  p.startSize = 0.55f * s;
  p.startLifetime = 0.18f;
  p.startColor = Color::white();
  ps->Emit(p, 1);
  // Back from the white centre to the caller's colour before the sparks are thrown.
  p.startColor = colour;
  for (int i = 0; i < spark_count; ++i) {
    const Vec2 dir = RandomUnitDirection();
    const float speed = EngineRandom::Range(2.0f, 5.0f);
    p.velocity = Vec3{dir.x * speed, dir.y * speed, 0.f};
    p.startSize = 0.18f * s;
    p.startLifetime = EngineRandom::Range(0.25f, 0.45f);
    ps->Emit(p, 1);
  }
}

void ImpactFx::Dust(const Vec3& at, const Color& colour) {
  const float rate = RuntimeFx::DigDustPerSecond();
  if (rate <= 0) return;
  EnsureBuilt();
  const float now = RuntimeFx::Now();
  if (last_time_ > 0) {
    // Dust is limited by a budget that fills with time: a rate of 20 and 0.1 seconds since the
    // last call add 2 grains. The cap of 4 stops a long pause from saving up a cloud.
    budget_ += rate * (now - last_time_);
    if (budget_ > 4) budget_ = 4;
    // The time is stored even when nothing is thrown, because the elapsed part is already in the
    // budget and must not be counted twice.
    last_time_ = now;
    if (budget_ < 1) return;
  } else {
    budget_ = 1;
    last_time_ = now;
  }
  const int n = static_cast<int>(std::floor(budget_));
  const int emit = std::min(n, 2);
  // At most two grains leave per call; the rest, fractions included, stays for later ones. A
  // budget of 3.5 throws 2 and keeps 1.5.
  budget_ -= static_cast<float>(emit);
  ParticleSystem* ps = dust_.get();
  Color c = colour;
  c.a *= 0.5f;
  EmitParams p;
  p.startColor = c;
  for (int i = 0; i < emit; ++i) {
    const auto v = EngineRandom::InsideUnitCircle();
    const float speed = EngineRandom::Range(0.15f, 0.45f);
    const auto o = EngineRandom::InsideUnitCircle();
    p.velocity = Vec3{v.x * speed, v.y * speed, 0.f};
    p.position = Vec3{at.x + o.x * 0.15f, at.y + o.y * 0.15f, at.z};
    p.startSize = EngineRandom::Range(0.04f, 0.09f);
    p.startLifetime = EngineRandom::Range(0.5f, 0.9f);
    ps->Emit(p, 1);
  }
}

}  // namespace orv::weapons
