#pragma once
// The marks skills leave in the world: a gold pop where a revenue proc was rolled, a magenta cast
// that flies on a curve from the ship to the block a conversion skill is turning, and a magenta
// pop when the block turns. One spark system fed by single emits; the casts are plain values.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/particles.h"
#include "game/seams/block_kind.h"

namespace orv::skills {

class SkillEventFx final : public Component {
 public:
  static constexpr Color kProcGold{1, 0.85f, 0.35f, 1};
  static constexpr Color kConvertMagenta{1, 0.45f, 0.95f, 1};
  static constexpr int kProcPop = 26;
  static constexpr int kConvertPop = 16;

  struct Cast {
    Vec3 from, ctrl, to;
    float age = 0;
    float duration = 0.05f;
    // The head of the cast on its curve at its present age.
    Vec3 Head() const;
  };

  // The ship view's effects, added on first use.
  static SkillEventFx* On(GameObject* ship);

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The three skill events; public so a scenario or test can raise them directly.
  void OnRevenueProc(Vec2 world, float multiplier);
  void OnSpecialConvertCast(Vec2 target, float travel_seconds);
  void OnSpecialBlockConverted(Vec2 world, BlockKind kind);
  // Advances the casts in flight by `dt` seconds, each dropping a head spark and a short trail.
  void TickCasts(float dt);

  const std::vector<Cast>& Casts() const { return casts_; }
  int LiveParticles() const;
  // One particle into the skills' one spark system (the auras' sparks too).
  void EmitSpark(Vec3 pos, Vec3 velocity, Color colour, float size, float life);

 private:
  void EmitWorldPop(Vec3 centre, Color colour, int count, float size, float speed);

  Ref<ParticleSystem> burst_;
  std::vector<Cast> casts_;
  ScopedConnection proc_, cast_, converted_;
};

}  // namespace orv::skills
