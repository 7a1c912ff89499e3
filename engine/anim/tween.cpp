/*
 * Advances tweens and sequences once a frame and gives callers handles to steer them. A factory
 * builds a tween, registers it in one shared live list and, when given a transform, ties it to
 * that transform's game object. The update adds time to each due tween's position, and the render
 * step turns that absolute position into a loop number, a value to apply and callbacks. A sequence
 * takes its members off the live list and renders them from its own play head. Killing only marks
 * a tween; the list is purged after the update loop, so callbacks may kill or create tweens
 * freely.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/anim/tween_impl.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"

namespace orv::anim {
namespace detail {

// ---- engine ------------------------------------------------------------------------------------

namespace {

struct EngineState {
  // Strong references, so a tween runs on after its last handle is dropped. The per-object lists
  // below are weak and keep nothing alive.
  std::vector<std::shared_ptr<TweenBase>> live;
  // Number of the coming update, stamped on new tweens. While update 5 runs this already reads 6,
  // so a tween made by one of its callbacks is stamped 6 and waits.
  std::uint64_t serial = 1;
  // Tweens by the instance id of their target's game object, for KillTree. Entries of dead
  // tweens are dropped lazily: when the object is looked up, or in a sweep once the map doubled.
  std::unordered_map<std::uint64_t, std::vector<std::weak_ptr<TweenBase>>> by_object;
  std::size_t sweep_at = 64;
};

// Built on first use, so code that makes tweens during static initialization finds it ready.
EngineState& E() {
  static EngineState s;
  return s;
}

void Step() { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

// The tween engine is the engine's animation phase; installing it survives Engine::Reset.
void EnsureInstalled() {
  // Each registration comes through here, so the installed function is compared first. The target
  // lookup gives null when the phase holds another kind of callable, and then Step is installed in
  // its place.
  const std::function<void()>& system = Engine::System(Engine::Phase::Animation);
  auto* fn = system.target<void (*)()>();
  if (fn && *fn == &Step) return;
  Engine::InstallSystem(Engine::Phase::Animation, &Step);
}

// A killed tween can still be held by a handle, so an expired pointer alone doesn't tell that it
// is finished.
bool Dead(const std::weak_ptr<TweenBase>& w) {
  auto t = w.lock();
  return !t || t->killed;
}

// Components and transforms resolve to their game object, the key used by KillTree. Another kind
// of target gives null: the tween still watches it but isn't indexed, and link behaviours have no
// effect on it.
GameObject* ObjectOf(const Object* o) {
  if (!o) return nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(o)) return const_cast<GameObject*>(go);
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject();
  if (auto* t = dynamic_cast<const Transform*>(o)) return t->gameObject();
  return nullptr;
}

}  // namespace

void Register(const std::shared_ptr<TweenBase>& t) {
  t->serial = E().serial;
  // Outside a frame the stamp is -1, which switches off the same-frame wait in Tweens::Update.
  t->frame = Engine::inFrame() ? Time::frameCount() : -1;
  E().live.push_back(t);
  EnsureInstalled();
}

void Index(const std::shared_ptr<TweenBase>& t) {
  GameObject* go = t->target_object.get();
  if (!go) return;
  EngineState& e = E();
  if (e.by_object.size() >= e.sweep_at) {
    for (auto it = e.by_object.begin(); it != e.by_object.end();) {
      std::erase_if(it->second, Dead);
      it = it->second.empty() ? e.by_object.erase(it) : std::next(it);
    }
    // With 100 objects left after a sweep the next one comes at 200; with 20 left it comes at 64.
    // Doubling keeps the average cost per added tween low.
    e.sweep_at = std::max<std::size_t>(64, e.by_object.size() * 2);
  }
  auto& list = e.by_object[go->instanceId()];
  // An object that stays alive and is tweened again and again would otherwise gather dead entries
  // between sweeps.
  if (list.size() >= 8) std::erase_if(list, Dead);
  list.push_back(t);
}

// ---- base --------------------------------------------------------------------------------------

TweenBase::~TweenBase() = default;

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. Endless tweens
// answer -1, so code that wants a position must test loops first.
float TweenBase::FullDuration() const {
  if (loops < 0) return -1.0f;
  return delay + duration * static_cast<float>(std::max(loops, 1));
}

// Counts an endless tween as one cycle, as Render does for sequence members, because the sequence
// needs a finite length.
float TweenBase::FullDurationInSequence() const {
  return delay + duration * static_cast<float>(std::max(loops, 1));
}

// has_target tells a tween that was given no target from one whose target was destroyed; only the
// latter counts as gone.
bool TweenBase::TargetGone() const { return has_target && !target.get(); }

// Has a side effect: when the target is gone the tween is killed on the spot, without on_kill. Run
// it before anything that touches the target, such as a getter, a setter or a callback.
bool TweenBase::Guard() {
  if (killed) return false;
  if (TargetGone()) {
    KillSilently();
    return false;
  }
  return true;
}

// The callback may kill this tween, so callers test killed again after Fire before they go on.
void TweenBase::Fire(const std::function<void()>& fn) {
  if (!fn || !Guard()) return;
  auto keep = shared_from_this();  // a callback may drop the last handle
  fn();
}

void TweenBase::KillSilently() {
  killed = true;
  playing = false;
  OnKilled(false);
}

// Completing first may already kill the tween through auto-kill or a callback, hence the second
// test of killed, which keeps on_kill from running twice. The flags are set before on_kill, so a
// Kill from inside it returns at once. Endless tweens have no end to jump to and stop where they
// are. With the target gone on_kill is skipped.
void TweenBase::Kill(bool complete_first) {
  if (killed) return;
  auto keep = shared_from_this();
  if (complete_first && !complete && loops >= 0) Render(FullDuration(), true);
  if (killed) return;
  killed = true;
  playing = false;
  const bool quiet = TargetGone();
  OnKilled(!quiet);
  if (!quiet && on_kill) on_kill();
}

// A custom curve takes precedence over the ease and gets its input clamped to 0..1. The result
// isn't clamped, so values may run past the end, which is why the value tweens interpolate
// unclamped.
float TweenBase::Progress(float u) const {
  if (curve) return curve(std::clamp(u, 0.0f, 1.0f));
  return Evaluate(ease, u, overshoot);
}

// A complete tween with auto-kill off stays in the live list and idles here until it is restarted
// or moved back.
void TweenBase::Advance(float dt) {
  if (killed || !playing || complete) return;
  if (!Guard()) return;
  position += dt;
  Render(position, true);
}

// Takes an absolute position, delay included, so frame steps, jumps and sequence seeks share one
// path. Callbacks run in the order start, step complete, update, complete. Each may kill the
// tween, so killed is tested after each of them.
void TweenBase::Render(double pos, bool callbacks) {
  if (killed) return;
  auto keep = shared_from_this();
  position = pos;
  const bool infinite = loops < 0 && !in_sequence;
  const int cycles = std::max(loops, 1);
  if (pos < delay) {
    // Before the delay ends nothing is touched, except that a tween that already ran is rewound.
    if (started) {
      // Clearing both lets the next pass forward report its cycles and its completion again.
      complete = false;
      completed_loops = 0;
      if (Guard()) RewindToStart();
    }
    return;
  }
  // The start value is read at the first render past the delay, not at creation, so a tween queued
  // behind another starts from what that one left.
  if (!started) {
    started = true;
    if (!Guard()) return;
    Startup();
    if (callbacks) Fire(on_start);
    if (killed) return;
  }
  const double local = pos - delay;
  const bool finished =
      !infinite && (duration <= 0.0f || local >= static_cast<double>(duration * static_cast<float>(cycles)));
  int loop;
  float u;
  if (finished) {
    loop = cycles - 1;
    u = 1.0f;
  } else if (duration <= 0.0f) {
    // An endless tween without length holds its end value and reports no cycles; this branch also
    // keeps the division below away from zero.
    loop = 0;
    u = 1.0f;
  } else {
    // With delay 1, duration 2, 3 loops and position 4.5, local is 3.5, the cycle is floor(1.75) =
    // 1 and u is (3.5 - 2) / 2 = 0.75.
    const double cycle = std::floor(local / duration);
    loop = static_cast<int>(cycle);
    u = static_cast<float>((local - cycle * duration) / duration);
  }
  // Cycles completed on the way here (also several in one long step).
  const int done_now = finished ? cycles : loop;
  if (!Guard()) return;
  if (done_now > completed_loops) {
    // Applied before the callbacks, so step and completion handlers see the final value.
    if (finished) Apply(1.0f, cycles - 1);  // land exactly on the end value
    for (int l = completed_loops; l < done_now; ++l) {
      // Counted before the callback, so a handler that reads CompletedLoops sees its own cycle
      // included. A step from cycle 0 into cycle 3 runs the handler three times, with 1, 2 and 3.
      completed_loops = l + 1;
      if (callbacks) Fire(on_step_complete);
      if (killed) return;
    }
  } else {
    // Moving backwards lowers the count, so those cycles are reported again when replayed.
    completed_loops = done_now;
  }
  // A tween already at its end writes nothing when rendered there again. In a sequence this keeps
  // a finished member from overwriting a later one on the same property.
  if (!finished) Apply(u, loop);
  if (callbacks) Fire(on_update);
  if (killed) return;
  if (finished && !complete) {
    complete = true;
    if (callbacks) Fire(on_complete);
    if (killed) return;
    // Sequence members stay alive after completing, because the sequence may loop or move back
    // over them.
    if (auto_kill && !in_sequence) Kill(false);
  } else if (!finished) {
    complete = false;
  }
}

// Goes back at once instead of at the next step. Without the delay the position starts at its end:
// for a delay of 1 it is set to 1, so the next step already moves the value.
void TweenBase::Restart(bool include_delay) {
  if (killed) return;
  complete = false;
  completed_loops = 0;
  playing = true;
  if (started && Guard()) RewindToStart();
  position = include_delay ? 0.0f : delay;
}

// ---- value tweens -------------------------------------------------------------------------------

namespace {

// The overloads give ValueTween one name for its types. All are unclamped, so an ease result of
// 1.1 goes a tenth past the end.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return Vec2::LerpUnclamped(a, b, t); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Vec3::LerpUnclamped(a, b, t); }
Color Lerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }

template <class T>
class ValueTween final : public TweenBase {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, bool has_from, T from)
      : get_(std::move(get)), set_(std::move(set)), end_(end), from_(from), has_from_(has_from) {}

  void Startup() override {
    // Without a getter the tween starts from from_, the case used by the Value factories.
    start_ = has_from_ || !get_ ? from_ : get_();
  }
  void Apply(float u, int loop) override {
    if (!set_) return;
    float t = u;
    T a = start_, b = end_;
    // Odd cycles run back: at u 0.25 of loop 1, t is 0.75. The ease is applied to the mirrored
    // time, so the way back retraces the same curve.
    if (loop_type == LoopType::Yoyo && (loop % 2) == 1) t = 1.0f - u;
    if (loop_type == LoopType::Incremental) {
      const T step = end_ - start_;
      // Each cycle goes on from where the last one ended: from 0 to 10, loop 2 runs from 20 to 30.
      a = start_ + step * static_cast<float>(loop);
      b = a + step;
    }
    set_(Lerp(a, b, Progress(t)));
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T end_{};
  T from_{};
  T start_{};
  bool has_from_ = false;
};

// Applies no value; it exists for its delay and its callbacks.
class CallTween final : public TweenBase {
 public:
  void Startup() override {}
  void Apply(float, int) override {}
};

// Adds an offset to the value read at startup. PunchShape is 0 at both ends, so the property comes
// back to where it was, and each loop repeats the same swing.
class PunchTween final : public TweenBase {
 public:
  PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, int vibrato, float elasticity)
      : get_(std::move(get)), set_(std::move(set)), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}
  void Startup() override { start_ = get_ ? get_() : Vec3{}; }
  void Apply(float u, int loop) override {
    if (!set_) return;
    const float t = Progress(u);
    set_(start_ + punch_ * PunchShape(t, vibrato_, elasticity_));
  }

 private:
  std::function<Vec3()> get_;
  std::function<void(Vec3)> set_;
  Vec3 punch_;
  int vibrato_;
  float elasticity_;
  Vec3 start_;
};

// Moves along a random path of straight segments laid out once at startup. Loops and seeks
// therefore replay the same path instead of drawing a new one.
class ShakeTween final : public TweenBase {
 public:
  ShakeTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 strength, int vibrato, float randomness,
             bool fade_out)
      : get_(std::move(get)), set_(std::move(set)), strength_(strength), vibrato_(vibrato), randomness_(randomness),
        fade_out_(fade_out) {}

  void Startup() override {
    start_ = get_ ? get_() : Vec3{};
    // vibrato is a rate per second: 10 over 0.5 seconds gives 5 segments and 6 points. Two
    // segments are the least that leave a jolt between the ends.
    const int segments = std::max(2, static_cast<int>(std::lround(std::max(1, vibrato_) * duration)));
    points_.assign(static_cast<std::size_t>(segments) + 1, Vec3{});
    float angle = EngineRandom::Range(0.0f, 360.0f);
    // The first and last points stay zero, so the shake begins and ends at the start value.
    for (int j = 1; j < segments; ++j) {
      // With 5 segments the jolts are scaled by 0.8, 0.6, 0.4 and 0.2.
      const float fade = fade_out_ ? 1.0f - static_cast<float>(j) / static_cast<float>(segments) : 1.0f;
      const double rad = static_cast<double>(angle) * (kPi / 180.0);
      const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
      const float z = EngineRandom::Range(-1.0f, 1.0f);
      points_[j] = Vec3{c * strength_.x, s * strength_.y, z * strength_.z} * fade;
      // The next jolt goes back roughly the other way.
      angle += 180.0f + EngineRandom::Range(-randomness_, randomness_);
    }
  }
  void Apply(float u, int loop) override {
    if (!set_ || points_.size() < 2) return;
    // The clamp keeps an overshooting ease from indexing outside the points. With 6 points u 0.5
    // gives 2.5, halfway between points 2 and 3; u 1 gives 5, where i is held at 4 and the
    // fraction becomes 1.
    const float t = std::clamp(Progress(u), 0.0f, 1.0f) * static_cast<float>(points_.size() - 1);
    const std::size_t i = std::min(points_.size() - 2, static_cast<std::size_t>(t));
    set_(start_ + Vec3::LerpUnclamped(points_[i], points_[i + 1], t - static_cast<float>(i)));
  }

 private:
  std::function<Vec3()> get_;
  std::function<void(Vec3)> set_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool fade_out_;
  Vec3 start_;
  std::vector<Vec3> points_;
};

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration, bool has_from = false,
                T from = T{}) {
  auto t = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, has_from, from);
  // A negative duration is treated as 0. The tween is live on return; its handle can be set up
  // before the next update steps it.
  t->duration = std::max(0.0f, duration);
  Register(t);
  return Tween(t);
}

}  // namespace

// ---- sequences ----------------------------------------------------------------------------------

void SequenceImpl::Add(float at, const std::shared_ptr<TweenBase>& t) {
  // Refuses null, itself and killed tweens without a word. Another sequence is accepted, since it
  // is a tween like the rest.
  if (!t || t.get() == this || t->killed) return;
  if (t->in_sequence) {
    log::Warn("Tween", "a tween can belong to one sequence only");
    return;
  }
  if (t->loops < 0) t->loops = 1;
  t->in_sequence = true;
  // A weak link, because the sequence owns its members and a strong one would keep both alive for
  // good. KillTree follows it up to the outermost sequence.
  t->parent = weak_from_this();
  // The sequence drives it from now on.
  auto& live = E().live;
  live.erase(std::remove(live.begin(), live.end(), t), live.end());
  items_.push_back({at, t});
  // The length is taken here, so delay, duration and loops must be set before the tween is added.
  // Placed at 1 with delay 0.5 and duration 2, it extends the sequence to at least 3.5.
  duration = std::max(duration, at + t->FullDurationInSequence());
}

void SequenceImpl::AddCallback(float at, std::function<void()> fn) {
  if (!fn) return;
  calls_.push_back({at, std::move(fn)});
  duration = std::max(duration, at);
}

void SequenceImpl::Shift(float seconds) {
  for (auto& it : items_) it.at += seconds;
  for (auto& c : calls_) c.at += seconds;
  // Moved along with the items so that a later Join still lines up with the last appended tween.
  last_start_ += seconds;
  duration += seconds;
}

void SequenceImpl::Startup() {
  // Any head below 0 means not yet begun; it lets callbacks placed at time 0 count as passed by
  // the first seek.
  head_ = -1.0f;
  last_loop_ = -1;
}

void SequenceImpl::RewindToStart() {
  // Goes back in reverse order and silently, so of several started members on one property the
  // earliest restores its start value last.
  Seek(-1.0f, false);
  last_loop_ = -1;
}

void SequenceImpl::Apply(float u, int loop) {
  float t = u;
  if (loop_type == LoopType::Yoyo && (loop % 2) == 1) t = 1.0f - u;
  const float target = Progress(t) * duration;
  if (loop != last_loop_ && last_loop_ >= 0 && loop_type != LoopType::Yoyo) {
    // A new cycle of a restarting sequence: finish the old cycle, then rewind.
    Seek(duration, true);
    // Silent, and far enough back that callbacks at time 0 fire again. With length 2 and linear
    // ease, a step from 1.9 to 2.1 seeks to 2, then to -1, then to 0.1. A yoyo sequence skips
    // this, since its play head turns around.
    Seek(-1.0f, false);
  }
  last_loop_ = loop;
  Seek(target, true);
}

// Moves the play head and renders the members first, then runs the sequence's own callbacks, so
// these see the values for the new time. Callbacks run in the order they were added, not by time.
void SequenceImpl::Seek(float time, bool callbacks) {
  auto keep = shared_from_this();
  const float prev = head_;
  head_ = time;
  const bool forward = time >= prev;
  // Children: forwards in order, backwards in reverse order, so that later tweens of the same
  // property win when moving forwards and earlier ones when moving back.
  const int n = static_cast<int>(items_.size());
  for (int k = 0; k < n && !killed; ++k) {
    const Item& it = items_[forward ? k : n - 1 - k];
    TweenBase& c = *it.tween;
    if (c.killed) continue;
    if (c.TargetGone()) {
      c.KillSilently();
      continue;
    }
    const float local = time - it.at;
    // A member the head hasn't reached is left alone, so it doesn't read its start value early.
    // One that has started is still rendered at 0, which is how moving back undoes it.
    if (local < 0.0f && !c.started) continue;
    // Clamping makes a long step finish what it jumps over: a member at 1 lasting 0.5, with the
    // head going from 0.9 to 2, is rendered at 0.5.
    c.Render(std::clamp(local, 0.0f, c.FullDurationInSequence()), callbacks);
  }
  if (!callbacks) return;
  // Callbacks whose time the play head passed (in either direction).
  for (std::size_t k = 0; k < calls_.size() && !killed; ++k) {
    const float at = calls_[k].at;
    // One end of the range is open so that a callback fires once per pass. For one at 1, the step
    // 0.9 to 1 fires it and the step 1 to 1.1 doesn't.
    const bool passed = forward ? (at > prev && at <= time) : (at >= time && at < prev);
    if (passed) Fire(calls_[k].fn);
  }
}

// Members die with their sequence, nested sequences included, and their own on_kill callbacks
// don't run.
void SequenceImpl::OnKilled(bool callbacks) {
  for (auto& it : items_) {
    if (!it.tween->killed) {
      it.tween->killed = true;
      it.tween->playing = false;
      it.tween->OnKilled(false);
    }
  }
}

}  // namespace detail

using detail::E;
using detail::TweenBase;

// ---- handle -------------------------------------------------------------------------------------

bool Tween::IsActive() const { return impl_ && !impl_->killed; }
// With auto-kill off a tween can be complete yet still active; it then counts as not playing.
bool Tween::IsPlaying() const { return IsActive() && impl_->playing && !impl_->complete; }
bool Tween::IsComplete() const { return impl_ && impl_->complete; }
float Tween::Duration(bool include_loops) const {
  if (!impl_) return 0.0f;
  return include_loops ? impl_->FullDuration() : impl_->duration;
}
// The delay is left out. At position 4.5 with delay 1, duration 2 and one cycle done, this gives
// 3.5 with loops and 1.5 without.
float Tween::Elapsed(bool include_loops) const {
  if (!impl_) return 0.0f;
  const float played = static_cast<float>(std::max(0.0, impl_->position - impl_->delay));
  if (include_loops || impl_->duration <= 0.0f) return played;
  return played - impl_->duration * static_cast<float>(impl_->completed_loops);
}
int Tween::CompletedLoops() const { return impl_ ? impl_->completed_loops : 0; }

Tween& Tween::SetEase(Ease ease, float overshoot) {
  if (IsActive()) {
    impl_->ease = ease;
    impl_->overshoot = overshoot;
    // Progress prefers the curve, so it must be cleared for the new ease to take effect.
    impl_->curve = nullptr;
  }
  return *this;
}
Tween& Tween::SetEase(EaseCurve curve) {
  if (IsActive()) impl_->curve = std::move(curve);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (IsActive()) {
    // Zero loops become one. A negative count means endless, except inside a sequence, where it
    // becomes one cycle.
    impl_->loops = loops < 0 ? (impl_->in_sequence ? 1 : -1) : std::max(loops, 1);
    impl_->loop_type = type;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (IsActive()) impl_->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled_time) {
  if (IsActive()) impl_->unscaled = unscaled_time;
  return *this;
}
Tween& Tween::SetTarget(const Object* target) {
  if (IsActive()) {
    impl_->target = Ref<const Object>(target);
    impl_->has_target = target != nullptr;
    GameObject* go = detail::ObjectOf(target);
    impl_->target_object = go;
    // Remembers how often the object has been deactivated so far, so that Update can notice it
    // going inactive and active again between two updates.
    impl_->seen_deactivations = go ? go->deactivationCount() : 0;
    detail::Index(impl_);
  }
  return *this;
}
Tween& Tween::SetTarget(const Object* target, LinkBehaviour behaviour) {
  SetTarget(target);
  return SetLink(behaviour);
}
Tween& Tween::SetLink(LinkBehaviour behaviour) {
  if (IsActive()) {
    impl_->link = behaviour;
    // Counts afresh from here, so a deactivation before the link was set doesn't kill the tween.
    if (GameObject* go = impl_->target_object.get()) impl_->seen_deactivations = go->deactivationCount();
  }
  return *this;
}
Tween& Tween::SetAutoKill(bool auto_kill) {
  if (IsActive()) impl_->auto_kill = auto_kill;
  return *this;
}
Tween& Tween::Pause() {
  if (IsActive()) impl_->playing = false;
  return *this;
}
Tween& Tween::Play() {
  if (IsActive()) impl_->playing = true;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  if (IsActive()) impl_->on_start = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (IsActive()) impl_->on_update = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (IsActive()) impl_->on_step_complete = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (IsActive()) impl_->on_complete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (IsActive()) impl_->on_kill = std::move(fn);
  return *this;
}

namespace {
// Wraps a callback so that it is skipped once its owner is destroyed. The owner may differ from
// the tween's target. A null owner leaves the callback unguarded.
std::function<void()> OwnedBy(const Object* owner, std::function<void()> fn) {
  if (!fn || !owner) return fn;
  return [guard = Ref<const Object>(owner), fn = std::move(fn)] {
    if (guard) fn();
  };
}
}  // namespace

Tween& Tween::OnStart(const Object* owner, std::function<void()> fn) { return OnStart(OwnedBy(owner, std::move(fn))); }
Tween& Tween::OnUpdate(const Object* owner, std::function<void()> fn) {
  return OnUpdate(OwnedBy(owner, std::move(fn)));
}
Tween& Tween::OnStepComplete(const Object* owner, std::function<void()> fn) {
  return OnStepComplete(OwnedBy(owner, std::move(fn)));
}
Tween& Tween::OnComplete(const Object* owner, std::function<void()> fn) {
  return OnComplete(OwnedBy(owner, std::move(fn)));
}
Tween& Tween::OnKill(const Object* owner, std::function<void()> fn) { return OnKill(OwnedBy(owner, std::move(fn))); }

void Tween::Kill(bool complete) {
  if (IsActive()) impl_->Kill(complete);
}
void Tween::Complete() {
  if (!IsActive() || impl_->complete || impl_->loops < 0) return;
  // A callback may overwrite the handle this was called on, so the tween is held separately.
  auto keep = impl_;
  keep->Render(keep->FullDuration(), true);
}
void Tween::Restart(bool include_delay) {
  if (IsActive()) impl_->Restart(include_delay);
}
void Tween::Rewind() {
  if (!IsActive()) return;
  impl_->Restart(true);
  // Must follow Restart, which sets the tween playing.
  impl_->playing = false;
}
void Tween::Goto(float seconds, bool and_play) {
  if (!IsActive()) return;
  auto keep = impl_;
  // Seconds count from the end of the delay. With delay 1, duration 2 and one loop, asking for 5
  // gives 6, cut to the full length of 3. Callbacks fire on the way as in a normal step, and
  // reaching the end may auto-kill the tween.
  double pos = keep->delay + std::max(0.0f, seconds);
  if (keep->loops >= 0) pos = std::min(pos, static_cast<double>(keep->FullDuration()));
  keep->Render(pos, true);
  if (!keep->killed) keep->playing = and_play;
}

// ---- sequence handle ----------------------------------------------------------------------------

namespace {
// The cast relies on Sequence handles holding nothing but a SequenceImpl.
detail::SequenceImpl* Seq(const std::shared_ptr<TweenBase>& p) {
  return p && !p->killed ? static_cast<detail::SequenceImpl*>(p.get()) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
  if (auto* s = Seq(impl_)) {
    // Stored before Add, which moves the end. After appending to a sequence of length 2, both this
    // tween and one joined next start at 2.
    s->last_start_ = s->duration;
    s->Add(s->duration, t.impl());
  }
  return *this;
}
Sequence& Sequence::Join(const Tween& t) {
  if (auto* s = Seq(impl_)) s->Add(s->last_start_, t.impl());
  return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
  if (auto* s = Seq(impl_)) s->Add(std::max(0.0f, at), t.impl());
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // Only the end moves. A Join after an interval still starts with the last appended tween, not
  // after the gap.
  if (auto* s = Seq(impl_)) s->duration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = Seq(impl_)) s->Shift(std::max(0.0f, seconds));
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = Seq(impl_)) s->AddCallback(s->duration, std::move(fn));
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  if (auto* s = Seq(impl_)) s->AddCallback(std::max(0.0f, at), std::move(fn));
  return *this;
}
Sequence& Sequence::AppendCallback(const Object* owner, std::function<void()> fn) {
  return AppendCallback(OwnedBy(owner, std::move(fn)));
}
Sequence& Sequence::InsertCallback(float at, const Object* owner, std::function<void()> fn) {
  return InsertCallback(at, OwnedBy(owner, std::move(fn)));
}

Sequence NewSequence() {
  auto s = std::make_shared<detail::SequenceImpl>();
  // Keeps timeline seconds equal to played seconds; another ease would bend the timing of all
  // members.
  s->ease = Ease::Linear;
  detail::Register(s);
  return Sequence(s);
}

// ---- factories ----------------------------------------------------------------------------------

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return detail::MakeValue<float>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  return detail::MakeValue<Vec2>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return detail::MakeValue<Vec3>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return detail::MakeValue<Color>(std::move(get), std::move(set), end, duration);
}
Tween Value(float from, float to, float duration, std::function<void(float)> on_step) {
  return detail::MakeValue<float>(nullptr, std::move(on_step), to, duration, true, from);
}
Tween Value(Color from, Color to, float duration, std::function<void(Color)> on_step) {
  return detail::MakeValue<Color>(nullptr, std::move(on_step), to, duration, true, from);
}
Tween DelayedCall(float seconds, std::function<void()> fn) {
  auto t = std::make_shared<detail::CallTween>();
  // The wait is the delay and fn is the completion callback, so calling OnComplete on the returned
  // handle replaces fn.
  t->delay = std::max(0.0f, seconds);
  t->on_complete = std::move(fn);
  detail::Register(t);
  return Tween(t);
}

namespace {
const Object* Owner(Transform* t) { return t ? static_cast<const Object*>(t->gameObject()) : nullptr; }
}  // namespace

Tween Move(Transform* t, Vec3 end, float duration) {
  if (!t) return {};
  // The lambdas hold a bare pointer. Setting the owner as target is what stops them once the
  // object is destroyed, because the tween checks it before reading or writing.
  return To([t] { return t->position(); }, [t](Vec3 v) { t->setPosition(v); }, end, duration).SetTarget(Owner(t));
}
Tween MoveX(Transform* t, float end, float duration) {
  if (!t) return {};
  return To([t] { return t->position().x; },
            [t](float v) {
              // Reads the position afresh and changes one axis, so MoveX and MoveY can run on the
              // same transform together.
              Vec3 p = t->position();
              p.x = v;
              t->setPosition(p);
            },
            end, duration)
      .SetTarget(Owner(t));
}
Tween MoveY(Transform* t, float end, float duration) {
  if (!t) return {};
  return To([t] { return t->position().y; },
            [t](float v) {
              Vec3 p = t->position();
              p.y = v;
              t->setPosition(p);
            },
            end, duration)
      .SetTarget(Owner(t));
}
Tween LocalMove(Transform* t, Vec3 end, float duration) {
  if (!t) return {};
  return To([t] { return t->localPosition(); }, [t](Vec3 v) { t->setLocalPosition(v); }, end, duration)
      .SetTarget(Owner(t));
}
Tween LocalMoveX(Transform* t, float end, float duration) {
  if (!t) return {};
  return To([t] { return t->localPosition().x; },
            [t](float v) {
              Vec3 p = t->localPosition();
              p.x = v;
              t->setLocalPosition(p);
            },
            end, duration)
      .SetTarget(Owner(t));
}
Tween LocalMoveY(Transform* t, float end, float duration) {
  if (!t) return {};
  return To([t] { return t->localPosition().y; },
            [t](float v) {
              Vec3 p = t->localPosition();
              p.y = v;
              t->setLocalPosition(p);
            },
            end, duration)
      .SetTarget(Owner(t));
}
Tween Scale(Transform* t, Vec3 end, float duration) {
  if (!t) return {};
  return To([t] { return t->localScale(); }, [t](Vec3 v) { t->setLocalScale(v); }, end, duration).SetTarget(Owner(t));
}
Tween Scale(Transform* t, float end, float duration) { return Scale(t, Vec3{end, end, end}, duration); }
Tween Rotate(Transform* t, float end_degrees, float duration) {
  if (!t) return {};
  // Degrees are blended as plain numbers, not along the shorter arc: from 350 to 10 it turns back
  // through 180.
  return To([t] { return t->localRotationZ(); }, [t](float v) { t->setLocalRotationZ(v); }, end_degrees, duration)
      .SetTarget(Owner(t));
}

// A sine of vibrato half waves that fades linearly to 0. With vibrato 4 and elasticity 0.5, u
// 0.125 gives 1 * 0.875 = 0.875, and u 0.375 gives -1 * 0.5 * 0.625 = -0.3125. Elasticity scales
// only the swings to the negative side, and 0 removes them.
float PunchShape(float u, int vibrato, float elasticity) {
  if (!(u > 0.0f) || u >= 1.0f) return 0.0f;
  const int half_waves = std::max(1, vibrato);
  const double phase = static_cast<double>(u) * half_waves * 3.14159265358979323846;
  float s = static_cast<float>(std::sin(phase));
  if (s < 0) s *= std::clamp(elasticity, 0.0f, 1.0f);
  return s * (1.0f - u);
}

Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration, int vibrato,
            float elasticity) {
  auto t = std::make_shared<detail::PunchTween>(std::move(get), std::move(set), punch, vibrato, elasticity);
  t->duration = std::max(0.0f, duration);
  // The shape has its own timing, so the default ease must not bend it.
  t->ease = Ease::Linear;
  detail::Register(t);
  return Tween(t);
}
Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  return Punch([t] { return t->localScale(); }, [t](Vec3 v) { t->setLocalScale(v); }, punch, duration, vibrato,
               elasticity)
      .SetTarget(Owner(t));
}
Tween PunchPosition(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  return Punch([t] { return t->localPosition(); }, [t](Vec3 v) { t->setLocalPosition(v); }, punch, duration, vibrato,
               elasticity)
      .SetTarget(Owner(t));
}
Tween PunchRotation(Transform* t, float punch_degrees, float duration, int vibrato, float elasticity) {
  if (!t) return {};
  // The angle travels in z of a vector, so rotation uses the same tween as scale and position.
  return Punch([t] { return Vec3{0, 0, t->localRotationZ()}; }, [t](Vec3 v) { t->setLocalRotationZ(v.z); },
               Vec3{0, 0, punch_degrees}, duration, vibrato, elasticity)
      .SetTarget(Owner(t));
}

Tween Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength, int vibrato,
            float randomness, bool fade_out) {
  auto t = std::make_shared<detail::ShakeTween>(std::move(get), std::move(set), strength, vibrato, randomness, fade_out);
  // Must be set before the first render, because startup derives the number of jolts from it.
  t->duration = std::max(0.0f, duration);
  t->ease = Ease::Linear;
  detail::Register(t);
  return Tween(t);
}
Tween ShakePosition(Transform* t, float duration, Vec3 strength, int vibrato, float randomness, bool fade_out) {
  if (!t) return {};
  return Shake([t] { return t->localPosition(); }, [t](Vec3 v) { t->setLocalPosition(v); }, duration, strength,
               vibrato, randomness, fade_out)
      .SetTarget(Owner(t));
}
Tween ShakeScale(Transform* t, float duration, Vec3 strength, int vibrato, float randomness, bool fade_out) {
  if (!t) return {};
  return Shake([t] { return t->localScale(); }, [t](Vec3 v) { t->setLocalScale(v); }, duration, strength, vibrato,
               randomness, fade_out)
      .SetTarget(Owner(t));
}
Tween ShakeRotation(Transform* t, float duration, float strength_degrees, int vibrato, float randomness, bool fade_out) {
  if (!t) return {};
  return Shake([t] { return Vec3{0, 0, t->localRotationZ()}; }, [t](Vec3 v) { t->setLocalRotationZ(v.z); }, duration,
               Vec3{0, 0, strength_degrees}, vibrato, randomness, fade_out)
      .SetTarget(Owner(t));
}

// ---- engine -------------------------------------------------------------------------------------

void Tweens::Update(float dt, float unscaled_dt) {
  auto& e = E();
  const std::uint64_t serial = e.serial++;
  // Tweens created during this update (or killed and replaced) are handled by index; new ones
  // are appended and wait for the next update.
  for (std::size_t i = 0; i < e.live.size(); ++i) {
    // A copy, because callbacks may append to the list and move its storage while this tween is
    // running.
    std::shared_ptr<TweenBase> t = e.live[i];
    if (t->killed || t->in_sequence || t->serial > serial) continue;
    // Made during this frame (also before the animation phase): its first step is the next frame.
    if (t->frame >= 0 && Engine::inFrame() && t->frame == Time::frameCount()) continue;
    // KillOnInactive also compares deactivation counts, so an object switched off and on again
    // between updates still loses its tween. PauseWhileInactive skips the step, so the position
    // stands still and goes on from there.
    if (t->link != LinkBehaviour::KeepPlaying) {
      if (GameObject* go = t->target_object.get()) {
        if (t->link == LinkBehaviour::KillOnInactive &&
            (!go->activeInHierarchy() || go->deactivationCount() != t->seen_deactivations)) {
          t->Kill(false);
          continue;
        }
        if (t->link == LinkBehaviour::PauseWhileInactive && !go->activeInHierarchy()) continue;
      }
    }
    t->Advance(t->unscaled ? unscaled_dt : dt);
  }
  // Killed tweens leave the list after the loop, so a kill during it doesn't shift the indexes.
  std::erase_if(e.live, [](const std::shared_ptr<TweenBase>& t) { return t->killed || t->in_sequence; });
}

int Tweens::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  auto live = E().live;  // killing may run callbacks that create tweens
  for (auto& t : live) {
    // Matches the exact target. The transform factories set the game object as target, so pass
    // that and not the transform. Sequence members aren't in the live list and aren't found here.
    if (!t->killed && t->has_target && t->target.get() == target) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

int Tweens::KillAll(bool complete) {
  int n = 0;
  // Works on a copy, so tweens created by the kill callbacks survive this call. A sequence counts
  // as one.
  auto live = E().live;
  for (auto& t : live) {
    if (!t->killed) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

int Tweens::KillTree(const GameObject* root) {
  if (!root) return 0;
  auto& index = E().by_object;
  if (index.empty()) return 0;
  // Gather first: the kills run OnKill callbacks, which may make or kill tweens.
  std::vector<std::shared_ptr<TweenBase>> doomed;
  std::vector<const Transform*> stack{root->transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    auto it = index.find(t->gameObject()->instanceId());
    if (it == index.end()) continue;
    for (auto& w : it->second) {
      std::shared_ptr<TweenBase> tw = w.lock();
      if (!tw || tw->killed) continue;
      // The outermost sequence goes: its other members and callbacks belong to this use too.
      while (auto up = tw->parent.lock()) tw = up;
      if (!tw->killed) doomed.push_back(std::move(tw));
    }
    // Removed before the kills start, so a tween that an OnKill callback makes for this object
    // gets a fresh entry and stays findable.
    index.erase(it);
  }
  int n = 0;
  for (auto& t : doomed) {
    // A sequence is gathered once per member found in the tree, and a callback may have killed
    // others already; neither is counted again.
    if (t->killed) continue;
    t->Kill(false);
    ++n;
  }
  return n;
}

// Paused and completed tweens count as long as they aren't killed. Members of a sequence aren't
// seen.
bool Tweens::IsTweening(const Object* target) {
  if (!target) return false;
  for (auto& t : E().live)
    if (!t->killed && t->has_target && t->target.get() == target) return true;
  return false;
}

int Tweens::ActiveCount() {
  int n = 0;
  for (auto& t : E().live)
    if (!t->killed && !t->in_sequence && !t->TargetGone()) ++n;
  return n;
}

void Tweens::Clear() {
  // Marked killed before the list is emptied, so handles still held outside turn inactive. No
  // OnKill callbacks run.
  for (auto& t : E().live) t->KillSilently();
  E().live.clear();
  E().by_object.clear();
}

}  // namespace orv::anim
