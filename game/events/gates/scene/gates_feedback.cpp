/*
 * The two curves are pure functions of life share, while the sound gate keeps state between calls.
 */
#include "game/events/gates/scene/gates_feedback.h"

#include <algorithm>

namespace orv::gates {

float GatesRingCurve::Diameter(float f, float from, float to) {
  f = std::max(f, 0.0f);
  return from + (to - from) * std::clamp(1 - (1 - f) * (1 - f), 0.0f, 1.0f);
}

float GatesPopupCurve::Scale(float f) {
  if (f < 0.15f) return 0.4f + 0.95f * (f / 0.15f);
  if (f < 0.3f) return 1.35f - 0.35f * ((f - 0.15f) / 0.15f);
  return 1 - 0.15f * ((f - 0.3f) / 0.7f);
}

bool GatesSoundGate::Ready(int id, float min_interval, float now) {
  auto it = last_.find(id);
  if (it != last_.end() && now - it->second < min_interval) return false;
  // A refused call leaves the stored time alone, so the interval runs from the last accepted play.
  last_[id] = now;
  return true;
}

}  // namespace orv::gates
