/*
 * Keeps one Item per skill whose look names an indicator, and advances them once per Update. Each
 * Update builds a new list in the ship's order, moving surviving items across so that flash, pulse
 * and glide carry on, and whatever isn't carried over is dropped when the list is replaced. The
 * text is made in two steps, ValueOf for the number and Compose for the suffix, and a difference
 * from the text last shown triggers a flash. The static helpers turn an Item and an optional
 * config into offset, scale and size, with built-in values when the config is null.
 */
#include "game/skills/skill_indicators.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/skills/skill.h"
#include "game/skills/skill_kinds.h"

namespace orv::skills {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so the string is bounded by the returned end pointer.
  return std::string(buf, r.ptr);
}

SkillIndicators::Item MakeItem(const std::shared_ptr<ShipSkill>& owner, const Skill& skill, const SkillFxEntry& e,
                               bool (*has_icon)(const std::string&)) {
  SkillIndicators::Item it;
  it.owner = owner;
  // This raw pointer is good only while owner's object lives, so test owner before following it.
  it.skill = &skill;
  it.style = e.Indicator;
  it.color = e.Color;
  it.suffix = e.IndicatorSuffix;
  it.icon = e.IndicatorIcon;
  it.has_icon_sprite = !it.icon.empty() && has_icon && has_icon(it.icon);
  // An icon without its sprite stands as a dollar sign from the start, at the label's first size.
  if (it.style == SkillIndicatorStyle::Icon && !it.has_icon_sprite) {
    it.value = "$";
    it.shown = SkillIndicators::Compose(it.value, it.suffix);
  }
  return it;
}

}  // namespace

std::string SkillIndicators::FormatMult(float m) {
  const double r = std::nearbyint(static_cast<double>(m));
  // 2.04 lies 0.04 from 2 and gives "x2", while 2.06 goes on to one decimal and gives "x2.1".
  if (std::fabs(static_cast<double>(m) - r) < 0.05) return "x" + Fixed(r, 0);
  return "x" + Fixed(static_cast<double>(m), 1);
}

std::string SkillIndicators::ValueOf(const Skill& skill, const std::string& previous) {
  switch (skill.Kind()) {
    case SkillKind::BaseDamage:
    case SkillKind::IncomeMultiplier:
      if (const auto* m = dynamic_cast<const MultiplierSkill*>(&skill)) return FormatMult(m->Multiplier);
      break;
    case SkillKind::StackingDamage:
      // A bonus of 14.6 shows as "+15%".
      if (const auto* s = dynamic_cast<const StackingDamageSkill*>(&skill))
        return "+" + Fixed(std::nearbyint(static_cast<double>(s->CurrentBonusPercent)), 0) + "%";
      break;
    default:
      break;
  }
  return previous;
}

std::string SkillIndicators::Compose(const std::string& value, const std::string& suffix) {
  if (suffix.empty()) return value;
  if (value.empty()) return suffix;
  return value + " " + suffix;
}

Vec2 SkillIndicators::AnchorOffset(const SkillFxConfig* c) {
  return c ? Vec2{c->IndicatorAnchorOffset[0], c->IndicatorAnchorOffset[1]} : Vec2{-0.9f, 1};
}
Vec2 SkillIndicators::StackStep(const SkillFxConfig* c) {
  return c ? Vec2{c->IndicatorStackStep[0], c->IndicatorStackStep[1]} : Vec2{0, -0.55f};
}
float SkillIndicators::FontSize(const SkillFxConfig* c) { return c ? c->IndicatorFontSize : 5.0f; }
float SkillIndicators::IconScale(const SkillFxConfig* c) { return c ? c->IndicatorIconScale : 0.5f; }

Vec2 SkillIndicators::Offset(const Item& item, const SkillFxConfig* config) {
  const Vec2 a = AnchorOffset(config), s = StackStep(config);
  // With the defaults, slot 2 lies at y = 1 - 2 * 0.55 = -0.1. A fractional slot_smoothed puts the
  // label between two places while it glides.
  return {a.x + s.x * item.slot_smoothed, a.y + s.y * item.slot_smoothed};
}

float SkillIndicators::Scale(const Item& item) {
  // The pulse swings between 0.94 and 1.06, and a full flash multiplies that by 1.28.
  const float p = item.style == SkillIndicatorStyle::Icon ? 1 + 0.06f * std::sin(3 * item.pulse_t) : 1.0f;
  return p * (1 + 0.28f * item.flash);
}

void SkillIndicators::Fit(Item& item, float w, float h) {
  // A text 0.5 wide gives 0.25 + 0.07 = 0.32. The limits keep the extents usable for empty or very
  // long text.
  item.half_w = std::clamp(w / 2 + 0.07f, 0.2f, 0.7f);
  item.half_h = std::clamp(h / 2 + 0.05f, 0.14f, 0.4f);
}

const SkillIndicators::Item* SkillIndicators::Find(const ShipSkill* skill) const {
  for (const Item& it : items_)
    if (!it.owner.expired() && it.owner.lock().get() == skill) return &it;
  return nullptr;
}

void SkillIndicators::Update(const std::vector<std::shared_ptr<ShipSkill>>& skills, const SkillFxConfig* config,
                             float dt, bool (*has_icon)(const std::string&)) {
  std::vector<Item> next;
  next.reserve(skills.size());
  int slot = 0;
  // Exponential easing makes the glide nearly independent of frame rate: a dt of 0.05 covers about
  // half of the remaining distance, and a dt of 0 covers none.
  const float glide = Clamp01(1 - std::exp(-14 * dt));
  for (const auto& s : skills) {
    const auto* skill = dynamic_cast<const Skill*>(s.get());
    if (!skill) continue;
    const SkillFxEntry& e = SkillFxConfig::ResolveOrDefault(config, skill->Kind());
    if (e.Indicator == SkillIndicatorStyle::None) continue;
    // Matched by the shared object itself, so a new skill at a freed address starts afresh.
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Item& it) {
      return !it.owner.expired() && it.owner.lock() == s;
    });
    // Moving the item out empties its weak owner, so the search can't match that old entry again
    // in this pass.
    Item it = found != items_.end() ? std::move(*found) : MakeItem(s, *skill, e, has_icon);
    it.appeared = it.changed = false;
    // An inactive skill keeps its item but takes no slot, so the active labels below it close up.
    // Its text and timers stand still until it runs again.
    if (!skill->IsActive()) {
      it.active = false;
      next.push_back(std::move(it));
      continue;
    }
    if (!it.active) {
      it.appeared = true;
      it.flash = 1;
      it.slot_smoothed = static_cast<float>(slot);  // no glide on appearing
    }
    it.active = true;
    it.slot_smoothed += (static_cast<float>(slot) - it.slot_smoothed) * glide;
    // The decay also runs on the frame of appearing, so a dt of 0.1 takes the flash from 1 to 0.65
    // at once. A text change below lifts it back to at least 0.7.
    it.flash = std::max(0.0f, it.flash - 3.5f * dt);
    it.pulse_t += dt;
    if (!(it.style == SkillIndicatorStyle::Icon && it.has_icon_sprite)) {
      it.value = ValueOf(*skill, it.value);
      const std::string text = Compose(it.value, it.suffix);
      if (text != it.shown) {
        it.shown = text;
        it.changed = true;
        it.flash = std::max(it.flash, 0.7f);
      }
    }
    next.push_back(std::move(it));
    ++slot;
  }
  items_ = std::move(next);
}

}  // namespace orv::skills
