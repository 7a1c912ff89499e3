#pragma once
// The logic of a weapon row of the main page: the hold-to-repeat timing of its upgrade button, the
// lap colours of its milestone stars and what the row reads and does for one weapon kind. Plain
// classes (no engine objects): the row view feeds them pointer events and frame times.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "game/state/records.h"

namespace orv::weapons {

// Holding a button buys repeatedly: a first repeat after a delay, then a rate rising along a square
// curve. Times are seconds of unscaled time since the press.
class HoldRepeat {
 public:
  float InitialDelaySeconds = 0.3f;
  float StartRate = 6;
  float MaxRate = 20;
  float RampSeconds = 1.5f;
  float ScrollSlopInches = 0.1f;

  void PointerDown(Vec2 position);
  void PointerUp() { held_ = false; }
  // The object was switched off: the hold ends.
  void Disable() { held_ = false; }
  // One frame of a hold; true when a repeat fires (at most one per frame). A button that is no
  // longer interactable ends the hold.
  bool Tick(float unscaled_dt, bool interactable);
  // Whether a repeat fired during the hold that ends in this click; cleared by the call.
  bool ConsumeClickSuppression();
  float CurrentRate() const;
  // A drag that starts on the button goes to the scroll view once it leaves the slop circle,
  // unless the hold already repeated (the hold wins). A dpi of 0 or less reads as 160.
  bool ShouldHandOffDrag(Vec2 pointer, float dpi) const;

  bool held() const { return held_; }
  bool repeatFired() const { return repeat_fired_; }
  float heldTime() const { return held_time_; }

 private:
  bool held_ = false;
  bool repeat_fired_ = false;
  bool first_fired_ = false;
  float held_time_ = 0;
  float next_fire_at_ = 0;
  float first_fire_at_ = 0;
  Vec2 press_{};
};

// Milestone stars on a fixed number of images: stars fill one lap at a time over the previous
// lap's colour.
class StarLaps {
 public:
  // The built-in lap colours, in order.
  static std::vector<Color> DefaultLapColors();
  static Color DefaultEmptyColor() { return {1, 1, 1, 0.25f}; }

  std::vector<Color> LapColors = DefaultLapColors();
  Color EmptyColor = DefaultEmptyColor();

  // Entry lap mod count, or opaque white without colours.
  Color LapColor(std::int32_t lap) const;
  // The colour of each of `images` stars for `filled` stars; empty when there are no images.
  std::vector<Color> Colors(std::int32_t filled, std::int32_t images) const;
  // The image index a star number flies from: (star - 1) mod images, clamped; -1 without images.
  static std::int32_t StarIndex(std::int32_t star_number, std::int32_t images);
};

// A weapon price kept while what it is worked out from stays the same. A price (Balance::LevelCost)
// reads the weapon's unlock step and level, that step's base cost, the cost planet and the
// balance's growth values, never the credits; the rows compare it with the credits nearly every
// frame, and pricing is a `pow`. The inputs are compared bit for bit each time, so a level, a
// planet, an event economy's cost planet or a balance override prices again at once, whether or
// not anything announces it.
class KeptPrice {
 public:
  // The price for (step, level) with `tier_base` the base cost the price reads for its step
  // (Balance::TierBaseCost): `price()` is called only when an input changed since the last call.
  template <class F>
  const BigDouble& Get(std::int32_t step, std::int32_t level, double tier_base, F&& price) {
    if (!valid_ || step != step_ || level != level_ || !SameCostInputs(tier_base)) {
      value_ = price();
      step_ = step;
      level_ = level;
      TakeCostInputs(tier_base);
      valid_ = true;
    }
    return value_;
  }
  void Forget() { valid_ = false; }

 private:
  bool SameCostInputs(double tier_base) const;
  void TakeCostInputs(double tier_base);

  bool valid_ = false;
  std::int32_t step_ = 0, level_ = 0, planet_ = 0;
  double tier_base_ = 0, growth_ = 0, planet_base_ = 0, planet_growth_ = 0;
  BigDouble value_;
};

// What a row shows and does for one owned weapon kind, read from the player state.
class WeaponRowModel {
 public:
  explicit WeaponRowModel(AttackKind kind) : kind_(kind) {}
  AttackKind Kind() const { return kind_; }

  std::int32_t Level() const;
  std::int32_t Stars() const;
  float StarProgress01() const;
  bool AtMax() const;
  // Below the maximum: the next level's cost.
  BigDouble NextCost() const;
  // The cost label: the formatted next cost, or the "Common.Max" text at the maximum.
  std::string CostText() const;
  // The level line ("Common.LevelDot").
  std::string LevelText() const;
  // The DPS line for a weapon's effective DPS, or the placeholder without a weapon object.
  static std::string DpsText(std::optional<double> dps);
  // Below the maximum and covered by the credits.
  bool Affordable() const;
  // The upgrade button: interactable only when affordable; the affordable face also at the maximum,
  // and the cost label untinted there.
  struct ButtonFace {
    bool interactable = false;
    bool affordable_face = false;
  };
  // Both from one read of the weapon's state and at most one pricing (every row asks whenever the
  // credits change, which is most frames while cells break).
  ButtonFace Face() const;
  bool ButtonInteractable() const { return Face().interactable; }
  bool AffordableFace() const { return Face().affordable_face; }

  struct Purchase {
    bool bought = false;
    std::int32_t new_level = 0;
    std::int32_t stars_before = 0, stars_after = 0;
    // Gems the milestone fly shows (already credited by the purchase); 0 without new stars.
    std::int64_t fly_gems = 0;
  };
  // One level (a click or one hold repeat).
  Purchase DoUpgrade() const;
  // A click on the upgrade button: ignored when the hold already bought (its flag is cleared).
  std::optional<Purchase> OnUpgradeClicked(HoldRepeat& hold) const;

  // The milestone toast's text for a weapon name.
  static std::string MilestoneToastText(const std::string& weapon_name);

 private:
  BigDouble Price(std::int32_t step, std::int32_t level) const;
  AttackKind kind_;
  mutable KeptPrice price_;
};

// The tutorial pointer over the basic weapon's upgrade button: offered a few times early in the
// game when the player can afford an upgrade and does not buy it.
class UpgradeHint {
 public:
  float TutorialIdleSeconds = 2;
  float TutorialWindowSeconds = 300;
  std::int32_t TutorialMaxShows = 3;
  std::int32_t TutorialSkipAfterUpgrades = 5;

  struct Inputs {
    bool basic_row = false;
    bool affordable = false;  // below the maximum and covered by the credits
    bool onboarding_skipped = false;
    std::int32_t shows_so_far = 0;
    double lifetime_play_seconds = 0;
    double lifetime_weapon_upgrades = 0;
  };
  enum class Step { None, Show, Hide };
  Step Tick(float dt, const Inputs& in);
  // Hidden and past its window (skipped, shown enough, played or upgraded enough): Tick answers
  // None whatever `affordable` says, so the row need not price its next level.
  bool Closed(const Inputs& in) const {
    return !visible_ && (in.onboarding_skipped || in.shows_so_far >= std::max(1, TutorialMaxShows) ||
                         in.lifetime_play_seconds >= TutorialWindowSeconds ||
                         in.lifetime_weapon_upgrades >= std::max(1, TutorialSkipAfterUpgrades));
  }
  // A purchase or a refusal of the pointer: the timer restarts.
  void Hide() {
    timer_ = 0;
    visible_ = false;
  }
  bool visible() const { return visible_; }

 private:
  float timer_ = 0;
  bool visible_ = false;
};

}  // namespace orv::weapons
