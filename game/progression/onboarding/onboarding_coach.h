#pragma once
// The coach of a new player's first minutes: one short line over the foot of the run's view that
// says what to do next (what the ship does, tap to upgrade, save up for a second weapon, what a
// planet clear pays, what prestige is), and a pointer at the button that does it. Each step is
// read from what the save already holds (weapon levels, owned weapons, the onboarding stage, the
// prestige tab's visit), so a save past a step never shows it again and nothing new is stored.
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/label.h"
#include "game/ui/widgets/pointers.h"

namespace orv::gameui {
class GameplayUI;
}

namespace orv::progression {

enum class CoachStep : std::int32_t {
  None = 0,
  Ship,         // nothing affordable yet: the ship fires by itself, blocks pay credits
  Upgrade,      // the first upgrade is affordable: tap the laser's price
  SaveUp,       // one weapon owned: save up for the second
  BuyWeapon,    // the second weapon is affordable: tap the unlock row
  PlanetClear,  // the first planet was just cleared: what a clear pays
  Prestige,     // prestige opened: what it is, and the tab that holds it
  ClearGoal,    // the weapons bought, the first planet still standing: what clearing it takes
  // What the next planets and the first prestige open, each with the button that starts it.
  SkillsTab,      // skills revealed: the Items tab holds a free skill roll and its equip
  SkillActivate,  // a skill equipped: tap it in the skill bar to fire it
  OpenChest,      // a planet's chest waits: tap its button
  EquipGear,      // a chest opened: equip the best gear on the Items tab
  ChainReveal,    // after the first prestige: the first prestige upgrade unlocks free
  ChainBuy,       // its first level
  ChainWeapon,    // a weapon upgrade unlocks free behind Weapon upgrades
  ChainSlot,      // the first weapon's first upgrade slot
  Drones,         // the Drones tab revealed and never opened
};

// What a step is read from; the live values (prices, popups) are the caller's to gather.
struct CoachInputs {
  bool skipped = false;             // onboarding skipped as a whole (later galaxy, developer, show-everything)
  std::int32_t stage = 0;           // the stored onboarding stage
  std::int32_t basic_level = 1;     // the first weapon's level (1 on a fresh save)
  std::int32_t owned_weapons = 1;
  bool upgrade_affordable = false;  // the first weapon's next level is covered by the credits
  bool unlock_affordable = false;   // the unlock row's button takes a tap
  bool unlock_row_shown = true;     // the unlock row offers a weapon (not hidden, not blocked)
  bool can_prestige = false;
  bool prestige_visited = false;    // the prestige tab was opened while a prestige was open
  double clear_seconds_shown = 0;   // how long the planet-clear line has shown in this process
  double goal_seconds_shown = 0;    // the same for the clear-the-planet line
  // Past the first planets (each the onboarding query that points at its button).
  bool prestiged = false;           // the first paid prestige is behind the player
  std::int32_t chain_step = 0;      // the prestige tutorial chain's step (PrestigeChainStep)
  bool skills_tab = false;          // the skill roll and equip wait on the Items tab
  bool skill_activate = false;      // an equipped skill was never fired
  bool chest_waiting = false;       // the chest button is to be pointed at and a chest waits
  bool equip_gear = false;          // the best gear is to be equipped
  bool drones_new = false;          // the Drones tab is revealed and was never opened
};

// How long the planet-clear and the clear-the-planet lines stay (they say what just happened or
// what comes next; the run goes on without them).
inline constexpr double kCoachClearSeconds = 12;
inline constexpr double kCoachGoalSeconds = 15;

CoachStep CoachStepFor(const CoachInputs& in);
// The localisation key of a step's line (empty for None).
const char* CoachTextKey(CoachStep step);

// Whether a coach pointer shows: its step wants it, its button is active, drawn whole (inside the
// frame, not clipped by its list, not under a bar), not covered by a popup or a page, and, where
// affordability is what it teaches, affordable.
struct CoachPointerState {
  bool wanted = false;
  bool target_active = false;
  bool target_whole = false;
  bool popup_open = false;
  bool page_open = false;
  bool teaches_affordable = false;
  bool affordable = false;
};
bool CoachPointerShows(const CoachPointerState& s);

// The coach's line and its pointer at the unlock row, on the HUD canvas. It also holds the HUD's
// tutorial pointers back while a popup shows (a popup covers the buttons they point at).
class OnboardingCoachUI final : public Component {
 public:
  // Built on the HUD's canvas; none without a HUD.
  static OnboardingCoachUI* Build(gameui::GameplayUI* hud);

  Ref<gameui::GameplayUI> Hud;
  Ref<GameObject> Banner;
  Ref<ui::Label> Text;
  // The pointer at the unlock row's button, made on the row when it is first seen.
  Ref<widgets::TutorialUI> UnlockPointer;

  CoachStep Step() const { return step_; }
  // The control the step's pointer sits on, which goes first among the pointers (none where the
  // step has no single control on the run's screen).
  GameObject* FocusFor(CoachStep step) const;
  // Whether the prestige tab should be pointed at for the coach.
  static bool WantsPrestigeTab();

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  CoachInputs Gather();
  void Place();
  void ApplyUnlockPointer(bool wanted, bool affordable);
  void HoldPointersUnderPopups(bool popup);

  CoachStep step_ = CoachStep::None;
  std::string shown_line_;
  double clear_seconds_ = 0;
  double goal_seconds_ = 0;
  bool covering_ = false;
  bool pointing_back_ = false;  // the run tab's pointer is ours
  CoachStep focus_step_ = CoachStep::None;
  Ref<GameObject> focus_;
  static inline CoachStep current_ = CoachStep::None;
};

}  // namespace orv::progression
