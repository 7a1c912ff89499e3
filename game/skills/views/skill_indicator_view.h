#pragma once
// The indicators beside the ship: for every skill whose look has one, a label (its live value,
// "x2", "+15%", "x2 CR", or an icon) in a column beside the hull while the skill runs, with
// crackling bolts or a glowing pill behind it and a stream of sparks. Draws what SkillIndicators
// decides; nothing here changes game state.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/label.h"
#include "game/skills/skill_indicators.h"

namespace orv::run {
class PlayerShip;
}

namespace orv::skills {

class SkillIndicatorView final : public Component {
 public:
  static constexpr int kBoltCount = 4;
  static constexpr int kBoltPts = 5;
  // Over the hull (10) so the label is never hidden by the ship it names.
  static constexpr int kTextOrder = 12;
  static constexpr int kDecorOrder = 11;

  // The ship view's indicators, added on first use; `ship` is the logic they read.
  static SkillIndicatorView* On(GameObject* ship_object, const run::PlayerShip* ship);
  // The font size at which a label of `points` stays readable through the run's camera (the run
  // installs the floating texts' floor); the whole column grows by the same factor. Unset: as is.
  static inline Hook<float(float points)> Readable{"SkillIndicatorView::Readable"};

  void LateUpdate() override;
  void OnDestroy() override;
  // One frame of `dt` seconds (LateUpdate passes the frame's game time).
  void Step(float dt);

  const SkillIndicators& Model() const { return model_; }
  // The label of the indicator of `skill` (null when it has none or draws an icon).
  const ui::WorldLabel* LabelOf(const ShipSkill* skill) const;
  // Labels, icons and decorations shown now.
  int VisibleLabels() const;

 private:
  struct Parts {
    std::weak_ptr<ShipSkill> owner;
    Ref<GameObject> container;
    Ref<ui::WorldLabel> text;
    Ref<SpriteRenderer> icon;
    std::array<Ref<LineRenderer>, kBoltCount> bolts{};
    Ref<LineRenderer> pill;
    Ref<ParticleSystem> sparks;
    float bolt_t = 0;
    float spark_budget = 0;
    bool visible = false;
  };
  Parts Build(const SkillIndicators::Item& item);
  void SetVisible(Parts& p, bool on);
  void Drive(Parts& p, SkillIndicators::Item& item, float dt);
  void DriveBolts(Parts& p, const SkillIndicators::Item& item, float dt);
  void DriveSparks(Parts& p, const SkillIndicators::Item& item, float dt);
  static void Dispose(Parts& p);

  const run::PlayerShip* ship_ = nullptr;
  float grow_ = 1;
  SkillIndicators model_;
  std::vector<Parts> parts_;  // one per model item, same order
};

}  // namespace orv::skills
