#pragma once
// The labels that float beside the ship while skills run: which skills carry one (their effect
// look names an indicator style), the text each shows, the column they stack in (the ship's skill
// order, active skills only) and their glide, flash and pulse. Plain state; the view draws it.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/skills/skill_look.h"

namespace orv {
class ShipSkill;
}

namespace orv::skills {

class Skill;

class SkillIndicators {
 public:
  struct Item {
    std::weak_ptr<ShipSkill> owner;
    const Skill* skill = nullptr;
    // Fixed at creation from the look.
    SkillIndicatorStyle style = SkillIndicatorStyle::None;
    Rgba color{1, 1, 1, 1};
    std::string suffix;
    std::string icon;
    bool has_icon_sprite = false;

    bool active = false;
    bool appeared = false;  // became active in this update
    bool changed = false;   // the shown text changed in this update (the view measures it again)
    float flash = 0;
    float pulse_t = 0;
    float slot_smoothed = 0;
    std::string value;  // the value part alone; the suffix is never stored in it
    std::string shown;  // value and suffix as displayed
    float half_w = 0.32f;
    float half_h = 0.2f;
  };

  // One late frame: creates the items of skills whose look has an indicator, drops those of
  // skills gone from the ship (or whose look lost it), and advances the active ones in slots.
  // `has_icon` says whether an icon name resolves to a sprite (null: none does).
  void Update(const std::vector<std::shared_ptr<ShipSkill>>& skills, const SkillFxConfig* config, float dt,
              bool (*has_icon)(const std::string&) = nullptr);

  const std::vector<Item>& Items() const { return items_; }
  std::vector<Item>& Items() { return items_; }
  const Item* Find(const ShipSkill* skill) const;

  // The label's offset from the ship: the anchor, then `slot_smoothed` steps down the column.
  static Vec2 Offset(const Item& item, const SkillFxConfig* config);
  // The container's uniform scale: the flash pop, and a slow pulse for icons.
  static float Scale(const Item& item);
  // The label's half extents from the measured text (bolts and sparks sit on them).
  static void Fit(Item& item, float text_w, float text_h);

  // "x2" when within 0.05 of a whole number (ties to even), else "x1.5": invariant culture.
  static std::string FormatMult(float m);
  // The value a skill shows now; kinds without a live value keep `previous`.
  static std::string ValueOf(const Skill& skill, const std::string& previous);
  // The value and the suffix as displayed, rebuilt from both every frame.
  static std::string Compose(const std::string& value, const std::string& suffix);

  static Vec2 AnchorOffset(const SkillFxConfig* config);
  static Vec2 StackStep(const SkillFxConfig* config);
  static float FontSize(const SkillFxConfig* config);
  static float IconScale(const SkillFxConfig* config);

 private:
  std::vector<Item> items_;
};

}  // namespace orv::skills
