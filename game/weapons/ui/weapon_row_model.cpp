/*
 * Turns player state into a weapon row's texts, price, button face and star colours, and carries
 * out its upgrades. HoldRepeat times a held button: Tick reports when a repeat is due, and
 * OnUpgradeClicked asks the same object whether the click belongs to a hold that has already
 * fired. Prices go through a KeptPrice, which compares the cost inputs it recorded with the
 * current ones. UpgradeHint is a separate small timer that decides when to show or hide a hint.
 */
#include "game/weapons/ui/weapon_row_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/state/balance.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::weapons {

void HoldRepeat::PointerDown(Vec2 position) {
  held_ = true;
  repeat_fired_ = false;
  first_fired_ = false;
  held_time_ = 0;
  // The floor of 0.05 seconds holds even for a zero or negative InitialDelaySeconds.
  next_fire_at_ = std::max(InitialDelaySeconds, 0.05f);
  press_ = position;
}

// Returns true when a repeat is due and leaves the buying to the caller. A button that stops being
// interactable ends the hold, so a new press is needed even if credits come in again.
bool HoldRepeat::Tick(float unscaled_dt, bool interactable) {
  if (!held_) return false;
  if (!interactable) {
    held_ = false;
    return false;
  }
  held_time_ += std::max(0.f, unscaled_dt);
  if (held_time_ < next_fire_at_) return false;
  if (!first_fired_) {
    first_fired_ = true;
    first_fire_at_ = held_time_;
  }
  // Scheduled from now, not from the missed time: a long frame buys one level, not a burst.
  next_fire_at_ = held_time_ + 1.f / CurrentRate();
  repeat_fired_ = true;
  return true;
}

// Reading clears the flag, so one click after a repeating hold is swallowed and the next one
// counts.
bool HoldRepeat::ConsumeClickSuppression() {
  const bool fired = repeat_fired_;
  repeat_fired_ = false;
  return fired;
}

// Eases from StartRate to MaxRate with the square of the time since the first fire: halfway
// through RampSeconds t is 0.5, which adds a quarter of the difference. The floor of 0.5 keeps the
// interval in Tick at two seconds or less and rules out a division by zero. Without a positive
// RampSeconds the maximum applies at once.
float HoldRepeat::CurrentRate() const {
  const float s = std::max(StartRate, 0.5f);
  const float m = std::max(MaxRate, s);
  float t = 1;
  if (RampSeconds > 0) t = std::clamp((held_time_ - (first_fired_ ? first_fire_at_ : held_time_)) / RampSeconds, 0.f, 1.f);
  return s + (m - s) * std::min(t * t, 1.f);
}

bool HoldRepeat::ShouldHandOffDrag(Vec2 pointer, float dpi) const {
  // After a repeat has fired, the press stays with the button however far the pointer moves.
  if (repeat_fired_) return false;
  const float slop = ScrollSlopInches * (dpi > 0 ? dpi : 160.f);
  const float dx = pointer.x - press_.x, dy = pointer.y - press_.y;
  return dx * dx + dy * dy > slop * slop;
}

std::vector<Color> StarLaps::DefaultLapColors() {
  return {Color{4 / 255.f, 243 / 255.f, 254 / 255.f, 1}, Color{189 / 255.f, 1, 0, 1},
          Color{1, 196 / 255.f, 0, 1}, Color{1, 0.3f, 0.28f, 1}, Color{195 / 255.f, 107 / 255.f, 1, 1}};
}

Color StarLaps::LapColor(std::int32_t lap) const {
  if (LapColors.empty()) return Color{1, 1, 1, 1};
  const auto n = static_cast<std::int32_t>(LapColors.size());
  // The second modulo brings negative laps into range: with five colours, lap -1 gives index 4 and
  // lap 5 gives index 0.
  return LapColors[static_cast<std::size_t>(((lap % n) + n) % n)];
}

// Later laps paint over earlier ones: with 5 images and 7 filled, lap is 1 and lit is 2, so two
// images take lap 1's colour and three keep lap 0's. At exactly 5 filled, all five show lap 0's
// colour.
std::vector<Color> StarLaps::Colors(std::int32_t filled, std::int32_t images) const {
  std::vector<Color> out;
  if (images <= 0) return out;
  filled = std::max(0, filled);
  const std::int32_t lap = filled / images, lit = filled % images;
  const Color on = LapColor(lap);
  const Color base = lap == 0 ? EmptyColor : LapColor(lap - 1);
  out.reserve(static_cast<std::size_t>(images));
  for (std::int32_t i = 0; i < images; ++i) out.push_back(i < lit ? on : base);
  return out;
}

// Star numbers count from 1, so with 5 images star 5 gives index 4 and star 6 wraps to 0. Zero or
// less is clamped to 0, and -1 means there are no images.
std::int32_t StarLaps::StarIndex(std::int32_t star_number, std::int32_t images) {
  if (images <= 0) return -1;
  return std::clamp((star_number - 1) % images, 0, images - 1);
}

std::int32_t WeaponRowModel::Level() const { return PlayerData::GetAttackState(kind_).Level; }
std::int32_t WeaponRowModel::Stars() const { return PlayerData::StarsFor(Level()); }
float WeaponRowModel::StarProgress01() const { return Balance::MilestoneProgress01(Level()); }
bool WeaponRowModel::AtMax() const { return Level() >= PlayerData::kMaxAttackLevel; }

namespace {
// Comparing bits lets an unchanged NaN match itself, which == would not.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Compares the same five inputs that TakeCostInputs records; an input added to one has to be added
// to the other, or a change in it goes unnoticed.
bool KeptPrice::SameCostInputs(double tier_base) const {
  return planet_ == PlayerData::CostPlanet() && SameBits(tier_base_, tier_base) &&
         SameBits(growth_, Balance::LevelCostGrowth) && SameBits(planet_base_, Balance::PlanetCostBase) &&
         SameBits(planet_growth_, Balance::PlanetCostGrowth);
}

void KeptPrice::TakeCostInputs(double tier_base) {
  planet_ = PlayerData::CostPlanet();
  tier_base_ = tier_base;
  growth_ = Balance::LevelCostGrowth;
  planet_base_ = Balance::PlanetCostBase;
  planet_growth_ = Balance::PlanetCostGrowth;
}

BigDouble WeaponRowModel::Price(std::int32_t step, std::int32_t level) const {
  // LevelCost reads the base of max(step, 1), which TierBaseCost maps as it maps the step itself.
  return price_.Get(step, level, Balance::TierBaseCost(step), [&] { return PlayerData::UpgradeCostFor(step, level); });
}

BigDouble WeaponRowModel::NextCost() const {
  const AttackState s = PlayerData::GetAttackState(kind_);
  return Price(s.UnlockStep, s.Level);
}

std::string WeaponRowModel::CostText() const {
  if (AtMax()) return Loc::Get("Common.Max");
  return GameUtilities::FormatCost(NextCost());
}

std::string WeaponRowModel::LevelText() const { return Loc::Get("Common.LevelDot", Level()); }

std::string WeaponRowModel::DpsText(std::optional<double> dps) {
  if (!dps) return Loc::Get("UI.Main.WeaponDpsNone");
  return Loc::Get("UI.Main.WeaponDps", Methods::NotateInt(BigDouble(*dps), 2));
}

bool WeaponRowModel::Affordable() const { return Face().interactable; }

WeaponRowModel::ButtonFace WeaponRowModel::Face() const {
  const AttackState s = PlayerData::GetAttackState(kind_);
  // At the level cap the two flags differ and no price is worked out. Below it both say whether
  // the credits cover the price, an exact match included.
  if (s.Level >= PlayerData::kMaxAttackLevel) return {false, true};
  const bool affordable = PlayerData::Credits() >= Price(s.UnlockStep, s.Level);
  return {affordable, affordable};
}

WeaponRowModel::Purchase WeaponRowModel::DoUpgrade() const {
  Purchase p;
  // Read before TryUpgrade, which may change the level the stars are derived from.
  p.stars_before = Stars();
  if (!PlayerData::TryUpgrade(kind_)) {
    p.stars_after = p.stars_before;
    p.new_level = Level();
    return p;
  }
  p.bought = true;
  p.new_level = Level();
  p.stars_after = Stars();
  // Counts the milestones this purchase crossed; two at once give twice GemsPerAttackMilestone,
  // and an event economy gives none.
  const std::int32_t gained = p.stars_after - p.stars_before;
  if (gained > 0 && !PlayerData::InEventEconomy())
    p.fly_gems = static_cast<std::int64_t>(std::max(1, gained)) * PlayerData::GemsPerAttackMilestone;
  return p;
}

std::optional<WeaponRowModel::Purchase> WeaponRowModel::OnUpgradeClicked(HoldRepeat& hold) const {
  // An empty result means the click was swallowed, unlike a Purchase whose bought is false, where
  // the upgrade was tried and refused.
  if (hold.ConsumeClickSuppression()) return std::nullopt;
  return DoUpgrade();
}

std::string WeaponRowModel::MilestoneToastText(const std::string& weapon_name) {
  return Loc::Get("UI.Main.MilestoneToast", weapon_name, "x" + fmt::Format(Balance::MilestoneEveryFactor, "0.#"));
}

// Returns a step only on the tick where the hint changes. While visible, it hides as soon as the
// upgrade is no longer affordable; while hidden, it shows after the upgrade has stayed affordable
// for the idle time.
UpgradeHint::Step UpgradeHint::Tick(float dt, const Inputs& in) {
  if (!in.basic_row) return Step::None;
  if (visible_) {
    if (in.affordable) return Step::None;
    Hide();
    return Step::Hide;
  }
  if (Closed(in)) return Step::None;
  if (!in.affordable) {
    // Losing affordability restarts the wait, so separate short spells do not add up.
    timer_ = 0;
    return Step::None;
  }
  timer_ += std::max(0.f, dt);
  // The wait is at least 0.1 seconds, whatever TutorialIdleSeconds says.
  if (timer_ < std::max(0.1f, TutorialIdleSeconds)) return Step::None;
  timer_ = 0;
  visible_ = true;
  return Step::Show;
}

}  // namespace orv::weapons
