#pragma once
// Internals of the tween engine shared by its sources (not for game code).
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"

namespace orv::anim::detail {

class TweenBase : public std::enable_shared_from_this<TweenBase> {
 public:
  virtual ~TweenBase();

  // Reads the start values (first time the tween leaves its delay).
  virtual void Startup() = 0;
  // Shows cycle `loop` at normalised time u.
  virtual void Apply(float u, int loop) = 0;
  // Shows the start state.
  virtual void RewindToStart() { Apply(0.0f, 0); }
  virtual void OnKilled(bool callbacks) {}

  void Advance(float dt);
  // Shows the tween `pos` seconds after its creation point (delay included), firing the callbacks
  // passed on the way when asked.
  void Render(double pos, bool callbacks);
  void Restart(bool include_delay);
  void Kill(bool complete_first);
  void KillSilently();
  float FullDuration() const;            // -1 when infinite
  float FullDurationInSequence() const;  // infinite loops count once
  bool TargetGone() const;
  // False (after killing without callbacks) when the target is gone.
  bool Guard();
  void Fire(const std::function<void()>& fn);
  float Progress(float u) const;

  // Settings.
  float delay = 0;
  float duration = 0;
  int loops = 1;
  LoopType loop_type = LoopType::Restart;
  Ease ease = kDefaultEase;
  float overshoot = kDefaultOvershoot;
  EaseCurve curve;
  bool unscaled = false;
  bool auto_kill = true;
  bool has_target = false;
  Ref<const Object> target;
  Ref<GameObject> target_object;  // the game object of the target (itself, or a part's owner)
  LinkBehaviour link = LinkBehaviour::KeepPlaying;
  std::uint32_t seen_deactivations = 0;
  std::weak_ptr<TweenBase> parent;  // the sequence that drives it
  std::function<void()> on_start, on_update, on_step_complete, on_complete, on_kill;

  // State.
  bool killed = false;
  bool playing = true;
  bool started = false;
  bool complete = false;
  bool in_sequence = false;
  // Seconds since the creation point, delay included. Double: an endless loop keeps its pace
  // after days of play, where a float sum would stop taking frame steps.
  double position = 0;
  int completed_loops = 0;
  std::uint64_t serial = 0;
  std::int64_t frame = -1;  // frame of creation, -1 outside a frame
};

class SequenceImpl final : public TweenBase {
 public:
  struct Item {
    float at;
    std::shared_ptr<TweenBase> tween;
  };
  struct Call {
    float at;
    std::function<void()> fn;
  };

  void Startup() override;
  void Apply(float u, int loop) override;
  void RewindToStart() override;
  void OnKilled(bool callbacks) override;

  void Add(float at, const std::shared_ptr<TweenBase>& t);
  void AddCallback(float at, std::function<void()> fn);
  void Shift(float seconds);
  void Seek(float time, bool callbacks);

  float last_start_ = 0;

 private:
  std::vector<Item> items_;
  std::vector<Call> calls_;
  float head_ = -1.0f;
  int last_loop_ = -1;
};

void Register(const std::shared_ptr<TweenBase>& t);
// Files the tween under its target's game object, for Tweens::KillTree.
void Index(const std::shared_ptr<TweenBase>& t);

}  // namespace orv::anim::detail
