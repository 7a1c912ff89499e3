#pragma once
// The mining screen's milestone badge: the omnium icon and an amount (the next level's reward, or
// what a claim just paid) with its three animations on unscaled time, the point its omnium flies
// from, and its box.
#include <cstdint>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/drones/mining/views/milestone_badge_motion.h"

namespace orv::drones {

class MineMilestoneUI final : public Component {
 public:
  MilestoneBadgeMotion Motion;
  Ref<ui::Label> AmountText;
  // What the animations scale: the icon and the amount together (the pill stays).
  Ref<ui::RectTransform> Content;
  // The omnium icon, where the flying omnium starts.
  Ref<ui::RectTransform> Icon;

  // "+amount", after "Lv. N" when a level is given.
  void Show(std::int32_t amount, std::int32_t level = 0);
  void PlayReached() { Play(MilestoneBadgeMotion::Clip::Reached); }
  void PlayCollected() { Play(MilestoneBadgeMotion::Clip::Collected); }
  void PlayAppear() { Play(MilestoneBadgeMotion::Clip::Appear); }
  // Kills the running animation and puts the content back at scale 1.
  void Restart();
  Vec2 FlyOriginScreen() const;
  Rect Box() const;
  float ContentScale() const;

  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Play(MilestoneBadgeMotion::Clip clip);
  void SetScale(float s);

  anim::Tween tween_;
};

}  // namespace orv::drones
