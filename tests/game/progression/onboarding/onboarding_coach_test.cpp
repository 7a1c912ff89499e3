// The coach's rules apart from the screen: which line a save and the live prices call for, and when
// its pointer may show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/localization/localization.h"
#include "game/progression/onboarding/onboarding_coach.h"
#include "game/progression/onboarding/onboarding_controller.h"

namespace orv::test {
namespace {

using progression::CoachInputs;
using progression::CoachPointerState;
using progression::CoachStep;
using progression::Stage;

// CoachInputs holds the stage as a plain integer, and a scoped enum does not convert to one by
// itself.
constexpr std::int32_t S(Stage s) { return static_cast<std::int32_t>(s); }

struct StepCase {
  const char* name;
  CoachInputs in;
  CoachStep want;
};

// The default inputs are the fresh save itself, so a changed default in CoachInputs changes the
// meaning of every row built on it.
CoachInputs Fresh() { return {}; }
// Builds a row's inputs by changing only the fields the row is about; what it does not name stays
// as on a fresh save.
template <class F>
CoachInputs With(F f) {
  CoachInputs in = Fresh();
  f(in);
  return in;
}

// Several inputs can call for a line at once, so many rows pin which one wins. A prestige chain
// step beats even a skip, the skip silences the rest, the planet-clear line goes before the
// skills, and the skills go before both the chest and saving up.
TEST(CoachSteps, EachSaveAndPriceCallsForItsLine) {
  // Every step has its line in English, and its own in Arabic (a missing one would show the raw
  // key, or English in a mirrored screen).
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  // Covers the steps numbered from 1 up to Drones. A step added after Drones in the enum needs a
  // new upper bound here, or its texts go unchecked.
  for (int st = 1; st <= static_cast<int>(CoachStep::Drones); ++st) {
    const char* key = progression::CoachTextKey(static_cast<CoachStep>(st));
    Loc::SetLanguage("en");
    EXPECT_TRUE(Loc::Has(key)) << key;
    // Held in a string of its own, so the English text is still there to compare once the language
    // has changed.
    const std::string en = Loc::Get(key);
    Loc::SetLanguage("ar");
    EXPECT_NE(Loc::Get(key), en) << key << " has no Arabic line";
  }
  // The language is shared by the whole process, so it is put back before anything else reads a
  // text.
  Loc::SetLanguage("en");
  const std::vector<StepCase> cases = {
      {"a fresh save with nothing affordable hears what the ship does", Fresh(), CoachStep::Ship},
      {"the first upgrade affordable", With([](CoachInputs& i) { i.upgrade_affordable = true; }), CoachStep::Upgrade},
      {"one upgrade bought, the weapon not yet affordable: save up", With([](CoachInputs& i) { i.basic_level = 2; }),
       CoachStep::SaveUp},
      {"the weapon affordable", With([](CoachInputs& i) {
         // Level 2 means one upgrade bought, which retires the upgrade line. From there the price
         // alone decides between saving up and buying the weapon.
         i.basic_level = 2;
         i.unlock_affordable = true;
       }),
       CoachStep::BuyWeapon},
      {"a second weapon owned: what clearing the planet takes", With([](CoachInputs& i) {
         i.basic_level = 5;
         i.owned_weapons = 2;
       }),
       CoachStep::ClearGoal},
      {"the clear-the-planet line said: nothing more to say on planet 1", With([](CoachInputs& i) {
         i.basic_level = 5;
         i.owned_weapons = 2;
         // Reaching the limit exactly already counts as said; the line needs no time beyond it.
         i.goal_seconds_shown = progression::kCoachGoalSeconds;
       }),
       CoachStep::None},
      {"a second weapon bought before any upgrade: no upgrade line", With([](CoachInputs& i) {
         // Owning a second weapon rules out the upgrade line even though the laser is still at its
         // first level and the upgrade can be paid for.
         i.owned_weapons = 2;
         i.upgrade_affordable = true;
       }),
       CoachStep::ClearGoal},
      {"no weapon to unlock (slots full, or none left): no saving up", With([](CoachInputs& i) {
         i.basic_level = 3;
         // With no unlock on offer there is nothing to save for, so the coach passes on to the
         // goal although just one weapon is owned.
         i.unlock_row_shown = false;
       }),
       CoachStep::ClearGoal},
      {"the first clear, just after it", With([](CoachInputs& i) {
         i.stage = S(Stage::FirstPlanetDone);
         i.basic_level = 3;
         i.owned_weapons = 2;
       }),
       CoachStep::PlanetClear},
      {"the clear line goes over the saving line, then gives it back", With([](CoachInputs& i) {
         i.stage = S(Stage::FirstPlanetDone);
         i.basic_level = 3;
         // Once its time is used up the clear line gives way, and the saving line returns because
         // there is still only one weapon.
         i.clear_seconds_shown = progression::kCoachClearSeconds;
       }),
       CoachStep::SaveUp},
      {"a save past the first clear never hears of it", With([](CoachInputs& i) {
         // No shown time is set here, so it is the stage alone that keeps the clear line away from
         // older saves.
         i.stage = S(Stage::SkillsRevealed);
         i.basic_level = 3;
         i.owned_weapons = 2;
       }),
       CoachStep::None},
      {"prestige opens", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         i.basic_level = 20;
         i.owned_weapons = 3;
         i.can_prestige = true;
       }),
       CoachStep::Prestige},
      {"prestige opens for a player still saving up: prestige first", With([](CoachInputs& i) {
         i.basic_level = 20;
         i.can_prestige = true;
       }),
       CoachStep::Prestige},
      {"the prestige tab visited while prestige was open", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         i.basic_level = 20;
         i.owned_weapons = 3;
         i.can_prestige = true;
         // Prestige is still possible in this row; the visit is what ends the line.
         i.prestige_visited = true;
       }),
       CoachStep::None},
      // Past the first planet: each feature as it opens, with the button that starts it.
      {"skills revealed on planet 2: the Items tab's free roll", With([](CoachInputs& i) {
         i.stage = S(Stage::SkillsRevealed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.skills_tab = true;
       }),
       CoachStep::SkillsTab},
      {"the clear's line goes first, then the skills", With([](CoachInputs& i) {
         // Same skills input as the row above, but at the stage right after the first clear, where
         // the clear line has not had its time yet.
         i.stage = S(Stage::FirstPlanetDone);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.skills_tab = true;
       }),
       CoachStep::PlanetClear},
      {"a skill equipped and never fired", With([](CoachInputs& i) {
         i.stage = S(Stage::SkillsRevealed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.skill_activate = true;
       }),
       CoachStep::SkillActivate},
      {"a chest waits after the second clear", With([](CoachInputs& i) {
         i.stage = S(Stage::InventoryRevealed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.chest_waiting = true;
       }),
       CoachStep::OpenChest},
      {"a chest opened: equip the gear", With([](CoachInputs& i) {
         i.stage = S(Stage::InventoryRevealed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.equip_gear = true;
       }),
       CoachStep::EquipGear},
      {"the skills before saving up for a second weapon", With([](CoachInputs& i) {
         i.stage = S(Stage::SkillsRevealed);
         i.basic_level = 4;
         i.skills_tab = true;
       }),
       CoachStep::SkillsTab},
      {"the skills before the chest when both wait", With([](CoachInputs& i) {
         // Both features wait at this stage, so the row fixes their order and not merely that each
         // has a line.
         i.stage = S(Stage::InventoryRevealed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.skills_tab = true;
         i.chest_waiting = true;
       }),
       CoachStep::SkillsTab},
      {"the drones tab revealed and never opened", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         i.basic_level = 8;
         i.owned_weapons = 2;
         i.drones_new = true;
       }),
       CoachStep::Drones},
      // After the first prestige the weapons are back to one laser: the chain leads, and the first
      // minutes' lines are not said again.
      {"after the first prestige: the free unlock", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         i.prestiged = true;
         // The numbers 1 to 4 select the four chain lines in order, and the default stands for no
         // chain step. The affordable upgrade is there to show that it does not win over the
         // chain.
         i.chain_step = 1;
         i.upgrade_affordable = true;
       }),
       CoachStep::ChainReveal},
      {"the upgrade revealed: buy its level", With([](CoachInputs& i) {
         i.prestiged = true;
         i.chain_step = 2;
       }),
       CoachStep::ChainBuy},
      {"the weapon upgrades' free unlock", With([](CoachInputs& i) {
         i.prestiged = true;
         i.chain_step = 3;
       }),
       CoachStep::ChainWeapon},
      {"the first weapon's first slot", With([](CoachInputs& i) {
         i.prestiged = true;
         i.chain_step = 4;
       }),
       CoachStep::ChainSlot},
      {"the chain done, a fresh laser after prestige: no first-minute line", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         // No chain step is set, so without the prestiged flag this row would match the one that
         // asks for the first upgrade.
         i.prestiged = true;
         i.upgrade_affordable = true;
       }),
       CoachStep::None},
      {"the chain done, a chest waiting: the chest", With([](CoachInputs& i) {
         i.stage = S(Stage::Completed);
         i.prestiged = true;
         i.chest_waiting = true;
       }),
       CoachStep::OpenChest},
      {"skipped onboarding says nothing", With([](CoachInputs& i) {
         i.skipped = true;
         i.upgrade_affordable = true;
         i.can_prestige = true;
         i.skills_tab = true;
       }),
       CoachStep::None},
      {"the chain in the galaxy the first prestige opened (onboarding reads as done there)", With([](CoachInputs& i) {
         // Skipped is true here as well, yet the line shows: the chain has to be looked at before
         // the skip, or a player in the new galaxy would never be led through it.
         i.skipped = true;
         i.prestiged = true;
         i.skills_tab = true;
         i.chain_step = 3;
       }),
       CoachStep::ChainWeapon},
  };
  // EXPECT and not ASSERT, so one wrong row does not hide the others; the name tells which failed.
  for (const StepCase& c : cases) EXPECT_EQ(progression::CoachStepFor(c.in), c.want) << c.name;
}

struct PointerCase {
  const char* name;
  CoachPointerState s;
  bool shows;
};

// A state in which the pointer shows. The popup and page flags are left at their defaults, which
// therefore have to mean closed.
CoachPointerState Ready() {
  CoachPointerState s;
  s.wanted = s.target_active = s.target_whole = true;
  s.teaches_affordable = true;
  s.affordable = true;
  return s;
}
// Spoils single conditions of the ready state, so a row that expects no pointer fails for the
// reason in its name.
template <class F>
CoachPointerState Ready(F f) {
  CoachPointerState s = Ready();
  f(s);
  return s;
}

// Every condition has to hold at once, and each is broken alone. Affordability is the exception:
// it counts only where the step teaches it, so an unaffordable button still gets its pointer when
// teaches_affordable is false.
TEST(CoachPointer, WaitsForItsButtonToBeTappable) {
  const std::vector<PointerCase> cases = {
      {"wanted, shown whole, affordable", Ready(), true},
      {"not wanted (the step is done)", Ready([](CoachPointerState& s) { s.wanted = false; }), false},
      {"the button hidden", Ready([](CoachPointerState& s) { s.target_active = false; }), false},
      {"the button scrolled out of its list, under a bar or off-screen",
       Ready([](CoachPointerState& s) { s.target_whole = false; }), false},
      {"a popup covers it", Ready([](CoachPointerState& s) { s.popup_open = true; }), false},
      {"a page covers the main screen", Ready([](CoachPointerState& s) { s.page_open = true; }), false},
      {"not affordable where affordability is taught", Ready([](CoachPointerState& s) { s.affordable = false; }), false},
      {"not affordable where it is not taught", Ready([](CoachPointerState& s) {
         s.affordable = false;
         s.teaches_affordable = false;
       }),
       true},
  };
  for (const PointerCase& c : cases) EXPECT_EQ(progression::CoachPointerShows(c.s), c.shows) << c.name;
}

}  // namespace
}  // namespace orv::test
