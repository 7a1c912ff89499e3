#pragma once
// Tweens and sequences.
//
//   anim::Scale(panel->transform(), 1.1f, 0.3f).SetEase(anim::Ease::OutBack).OnComplete([] { ... });
//   auto seq = anim::NewSequence();
//   seq.Append(anim::Fade(...)).AppendInterval(1.5f).Append(anim::Fade(...)).AppendCallback(done);
//
// A tween belongs to the tween engine, which advances it once per frame in the engine's
// animation phase (after every Update and the routines, before LateUpdate; see engine.h) on
// scaled time, or on unscaled time with SetUpdate(true). A new tween first advances on the frame
// after it is created; its start value is read then, so tweens appended to a sequence start from
// where the previous one ended. A tween linked to a target (SetTarget, which every shortcut does)
// is killed without any further callback as soon as the target is gone; SetLink adds what it does
// while the target's object is inactive (popups, toasts and pooled texts want KillOnInactive).
// Callbacks given with an owner object (OnComplete(this, ...), AppendCallback(this, ...)) are
// skipped once the owner is gone, while the tween itself plays on. `Tween` is a handle: copies
// refer to the same tween and every call on a killed or empty handle does nothing. Main thread
// only.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/anim/ease.h"
#include "engine/base/math_types.h"
#include "engine/core/object.h"

namespace orv {
class Transform;
class GameObject;
}

namespace orv::anim {

enum class LoopType : std::uint8_t {
  Restart,      // each cycle starts again from the start value
  Yoyo,         // every other cycle runs backwards
  Incremental,  // each cycle continues from where the previous one ended
};

// What a tween does while the game object of its target is inactive in the hierarchy. Only
// top-level tweens look at it (set it on the sequence, not on its members).
enum class LinkBehaviour : std::uint8_t {
  KeepPlaying,         // plays on, as if nothing happened
  PauseWhileInactive,  // holds while inactive and goes on once the object is active again
  KillOnInactive,      // killed (OnKill runs) at its next step if the object is inactive then or
                       // was switched off since the link was set, even if it is on again
};

namespace detail {
class TweenBase;
class SequenceImpl;
}  // namespace detail

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenBase> impl) : impl_(std::move(impl)) {}

  // Not killed (a completed tween stays active when auto-kill is off).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // One cycle, or every cycle and the delay (-1 for infinite loops).
  float Duration(bool include_loops = true) const;
  // Time played since the delay ended, within the current cycle or in total.
  float Elapsed(bool include_loops = true) const;
  int CompletedLoops() const;

  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  Tween& SetEase(EaseCurve curve);
  // loops: 1 plays once, -1 forever. Inside a sequence infinite loops count as one.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // true: advances on unscaled time, unaffected by the time scale.
  Tween& SetUpdate(bool unscaled_time);
  // Ties the tween to an object's lifetime. Null clears the link.
  Tween& SetTarget(const Object* target);
  Tween& SetTarget(const Object* target, LinkBehaviour behaviour);
  // What the tween does while its target's object is inactive (needs a target).
  Tween& SetLink(LinkBehaviour behaviour);
  // Off: the tween stays after completing and can be restarted.
  Tween& SetAutoKill(bool auto_kill);
  Tween& Pause();
  Tween& Play();

  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);  // after every cycle
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);
  // The same, skipped once `owner` (a component or game object) is gone.
  Tween& OnStart(const Object* owner, std::function<void()> fn);
  Tween& OnUpdate(const Object* owner, std::function<void()> fn);
  Tween& OnStepComplete(const Object* owner, std::function<void()> fn);
  Tween& OnComplete(const Object* owner, std::function<void()> fn);
  Tween& OnKill(const Object* owner, std::function<void()> fn);

  // Stops the tween; with `complete` it first jumps to its end (running its completion).
  void Kill(bool complete = false);
  // Jumps to the end (with the completion callback).
  void Complete();
  // Back to the start value and plays again (include_delay waits for the delay again).
  void Restart(bool include_delay = true);
  // To the start value, paused.
  void Rewind();
  // Jumps to `seconds` after the delay (loops included).
  void Goto(float seconds, bool and_play = false);

  explicit operator bool() const { return IsActive(); }
  const std::shared_ptr<detail::TweenBase>& impl() const { return impl_; }

 protected:
  std::shared_ptr<detail::TweenBase> impl_;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::TweenBase> impl) : Tween(std::move(impl)) {}

  // At the end of the sequence.
  Sequence& Append(const Tween& t);
  // At the same start as the last appended or joined tween.
  Sequence& Join(const Tween& t);
  // At a given time from the start of the sequence.
  Sequence& Insert(float at, const Tween& t);
  Sequence& AppendInterval(float seconds);
  // Shifts everything by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);
  // Skipped once `owner` is gone.
  Sequence& AppendCallback(const Object* owner, std::function<void()> fn);
  Sequence& InsertCallback(float at, const Object* owner, std::function<void()> fn);
};

// Tweens of a value through a getter and a setter.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// A plain value from `from` to `to`, handed to `on_step` on every step.
Tween Value(float from, float to, float duration, std::function<void(float)> on_step);
Tween Value(Color from, Color to, float duration, std::function<void(Color)> on_step);
// Waits and then calls (a tween of no value). DelayedCall(...).SetTarget(owner) ties it to an
// owner: it then dies with it.
Tween DelayedCall(float seconds, std::function<void()> fn);

// Transform shortcuts, linked to the transform's object.
Tween Move(Transform* t, Vec3 end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween LocalMove(Transform* t, Vec3 end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween Scale(Transform* t, Vec3 end, float duration);
Tween Scale(Transform* t, float end, float duration);
// Local z rotation in degrees (not wrapped: 0 to 360 turns once).
Tween Rotate(Transform* t, float end_degrees, float duration);

// Punches: a swing away from the value by `punch` that settles back where it started. `vibrato`
// is the number of half-swings; `elasticity` (0..1) is how far the swings past the start reach.
Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration, int vibrato = 10,
            float elasticity = 1.0f);
Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchPosition(Transform* t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform* t, float punch_degrees, float duration, int vibrato = 10, float elasticity = 1.0f);
// Shakes: random jolts of up to `strength`, `vibrato` per second, each turning from the last by
// up to `randomness` degrees off the opposite direction; `fade_out` shrinks them to nothing.
// Ends exactly at the start value.
Tween Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration, Vec3 strength, int vibrato = 10,
            float randomness = 90.0f, bool fade_out = true);
Tween ShakePosition(Transform* t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                    bool fade_out = true);
Tween ShakeScale(Transform* t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                 bool fade_out = true);
Tween ShakeRotation(Transform* t, float duration, float strength_degrees, int vibrato = 10, float randomness = 90.0f,
                    bool fade_out = true);

Sequence NewSequence();

// The punch offset factor at normalised time u (0 and 1 give 0), exposed for tests and effects.
float PunchShape(float u, int vibrato, float elasticity);

// The engine that advances tweens.
class Tweens {
 public:
  // Advances every top-level tween by its kind of time. The frame loop calls it once per frame
  // in its animation phase (installed with the first tween); tests without a frame loop may
  // call it themselves.
  static void Update(float delta_time, float unscaled_delta_time);
  // Kills the tweens linked to `target`; returns how many.
  static int Kill(const Object* target, bool complete = false);
  // Kills, without completing, every tween linked to `root` or to anything of its subtree (its
  // descendants and their components and transforms), and every sequence holding such a tween.
  // Costs the subtree's size, not the number of tweens. Returns how many top-level tweens died.
  static int KillTree(const GameObject* root);
  static int KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  // Tweens alive at the top level (sequence members count with their sequence).
  static int ActiveCount();
  // Drops every tween without callbacks (tests).
  static void Clear();
};

}  // namespace orv::anim
