#pragma once
// The timing of the run's feedback, apart from its drawing: how an expanding ring and a floating
// number move over their lives, and the replay gate that keeps a sound from stacking on itself.
#include <unordered_map>

namespace orv::gates {

struct GatesRingCurve {
  static constexpr float MinLife = 0.05f;
  static float Life(float life) { return life < MinLife ? MinLife : life; }
  // Diameter at life share f (ease-out), from `from` to `to`.
  static float Diameter(float f, float from, float to);
  static float Alpha(float f) { return 1 - f; }
};

struct GatesPopupCurve {
  // Pops from 0.4 to 1.35, settles to 1, then shrinks to 0.85.
  static float Scale(float f);
  // The share of its rise reached (fast at first).
  static float Rise(float f) { return 1 - (1 - f) * (1 - f); }
  static float Alpha(float f) { return f <= 0.6f ? 1 : 1 - (f - 0.6f) / 0.4f; }
};

// Each sound id plays at most once per its own interval of real time.
class GatesSoundGate {
 public:
  bool Ready(int id, float min_interval, float now);

 private:
  std::unordered_map<int, float> last_;
};

}  // namespace orv::gates
