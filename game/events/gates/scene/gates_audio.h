#pragma once
// The run's sounds: the main game's fire and break sounds borrowed per kind, and its own pickup,
// crate, weapon, win, lose and hurt clips synthesised in code on first use (soft pentatonic
// tones), each behind its own replay gate on real time, so a frame of a hundred volleys makes one
// shot. They play through FeedbackHooks, which the shell answers.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/events/gates/scene/gates_feedback.h"
#include "game/seams/block_kind.h"
#include "game/seams/record_kinds.h"

namespace orv::gates {

// The haptic kinds the run uses, as the haptics facility numbers them.
enum class GatesHaptic : int { Success = 1, Failure = 3, LightImpact = 4, MediumImpact = 5, HeavyImpact = 6 };
void GatesFeel(GatesHaptic kind);

class GatesAudio {
 public:
  GatesAudio();
  // The clips' synthesis, one step a clip (each does nothing once its clip exists), for making
  // them ahead of the run scene.
  static const std::vector<std::function<void()>>& SynthesisSteps();

  void Fire(AttackKind kind);
  void Break(BlockKind kind);
  void Pickup() { Play(1, 0.04f, "gates.pickup", 0.8f); }
  void CrateOpen() { Play(2, 0.1f, "gates.crate", 0.9f); }
  void WeaponGet() { Play(3, 0.1f, "gates.weapon", 1.0f); }
  void Win() { Play(4, 0.5f, "gates.win", 1.0f); }
  void Lose() { Play(5, 0.5f, "gates.lose", 1.0f); }
  void Hurt() { Play(6, 0.15f, "gates.hurt", 0.5f); }
  int Played() const { return played_; }

 private:
  void Play(int id, float interval, const char* clip, float volume);

  GatesSoundGate gate_;
  int played_ = 0;
};

}  // namespace orv::gates
