#pragma once
// The auras around the ship while skills are active: one layer per active skill in the look its
// effect entry names (ring, orbit, sheath, trail, scan, hull glow, magic; none draws nothing), in
// its colour, radius and strength, as sprites under the ship.
#include <array>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace orv::skills {

class SkillAuraView final : public Component {
 public:
  static constexpr int kSpritesPerLayer = 6;
  static constexpr int kMaxLayers = 6;

  void Awake() override;
  void LateUpdate() override;
  // Draws the auras of the active skills at time `t` (the frame's own time in play).
  void Refresh(float t);
  int VisibleSprites() const;

  // The ship view's aura, added on first use.
  static SkillAuraView* On(GameObject* ship);

 private:
  struct Layer {
    std::array<Ref<SpriteRenderer>, kSpritesPerLayer> sprites;
  };
  SpriteRenderer* Sprite(int layer, int index);
  std::vector<Layer> layers_;
  float time_ = 0;
};

}  // namespace orv::skills
