/*
 * Computes the badge's scale from a clip and the seconds elapsed in it, without keeping state
 * between calls.
 */
#include "game/drones/mining/views/milestone_badge_motion.h"

#include <algorithm>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"

namespace orv::drones {

float MilestoneBadgeMotion::Duration(Clip clip) const {
  switch (clip) {
    case Clip::Reached: return std::max(ReachedDuration, 0.0f);
    case Clip::Collected: return CollectedDuration;
    case Clip::Appear: return std::max(AppearDuration, 0.0f);
  }
  return 0.0f;
}

float MilestoneBadgeMotion::ScaleAt(Clip clip, float elapsed) const {
  const float d = Duration(clip);
  // A clip of zero length counts as finished, which also avoids dividing by zero.
  const float u = d > 0 ? std::clamp(elapsed / d, 0.0f, 1.0f) : 1.0f;
  switch (clip) {
    case Clip::Reached: return 1.0f + ReachedPunch * anim::PunchShape(u, ReachedVibrato, ReachedElasticity);
    case Clip::Collected: return 1.0f - anim::Evaluate(anim::Ease::InBack, u);
    // With AppearFrom 0.6, an eased value of 0.5 gives 0.8; the ease briefly overshoots 1.
    case Clip::Appear: return AppearFrom + (1.0f - AppearFrom) * anim::Evaluate(anim::Ease::OutBack, u);
  }
  return 1.0f;
}

}  // namespace orv::drones
