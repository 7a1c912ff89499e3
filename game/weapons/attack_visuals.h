#pragma once
// Visual state that the weapon kinds expose for their views: short impact flashes and bursts
// that a shot leaves at the cells it struck. The logic only records and ages them; the views
// (built on the effects toolkit) draw whatever is alive.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "game/state/records.h"

namespace orv::weapons {

struct ImpactMark {
  enum class Style { Flash, Burst };
  Vec2 At;
  Color Tint;
  float Scale = 1;  // flash intensity or burst size multiplier
  int Sparks = 0;   // bursts only
  Style Look = Style::Flash;
  float Age = 0;
  std::uint64_t Serial = 0;  // counts the marks of one list: a view shows each new one once
};

// The impacts of recent shots; each stays listed for kLifetime seconds of visual ticks.
class ImpactMarks {
 public:
  static constexpr float kLifetime = 0.25f;
  void Flash(Vec2 at, Color tint, float intensity) {
    marks_.push_back({at, tint, intensity, 0, ImpactMark::Style::Flash, 0, ++made_});
  }
  void Burst(Vec2 at, Color tint, float size, int sparks) {
    marks_.push_back({at, tint, size, sparks, ImpactMark::Style::Burst, 0, ++made_});
  }
  std::uint64_t Made() const { return made_; }
  void Tick(float dt) {
    for (auto& m : marks_) m.Age += dt;
    std::erase_if(marks_, [](const ImpactMark& m) { return !(m.Age < kLifetime); });
  }
  const std::vector<ImpactMark>& All() const { return marks_; }

 private:
  std::vector<ImpactMark> marks_;
  std::uint64_t made_ = 0;
};

// A jagged bolt through a list of points, shown for its duration (chain arc, tree lightning).
struct BoltShot {
  std::vector<Vec2> Nodes;
  float Remaining = 0;
  std::uint32_t Shot = 0;  // counts the shows of this bolt (see BeamShot)
  bool Visible() const { return Remaining > 0 && Nodes.size() >= 2; }
};

}  // namespace orv::weapons

namespace orv::weapons {

// Feedback that weapons ask of the audio service and the camera; nothing happens while none is
// installed.
struct WeaponFeedback {
  static inline Hook<void(AttackKind)> ImpactSound{"WeaponFeedback::ImpactSound"};
  static inline Hook<void(AttackKind, bool on)> LoopSound{"WeaponFeedback::LoopSound"};
  static inline Hook<void(float trauma)> CameraShake{"WeaponFeedback::CameraShake"};
  static void Impact(AttackKind kind) {
    if (ImpactSound) ImpactSound(kind);
  }
  static void Loop(AttackKind kind, bool on) {
    if (LoopSound) LoopSound(kind, on);
  }
  static void Shake(float trauma) {
    if (CameraShake) CameraShake(trauma);
  }
};

}  // namespace orv::weapons
