/*
 * Works out how far a new player has come through the onboarding and answers, for the rest of the
 * game, what is revealed and what a pointer should sit on. Progress lives in PlayerData as a stage
 * plus one-way marks; memory holds little more than the watched grid, the later-galaxy flag and a
 * one-shot chest suppression. EnsureInit links the handlers to planet, prestige, skill and galaxy
 * events, and Reset takes those links down again. Mining and planet clears move the stage forward,
 * the handlers set the marks, and Changed tells listeners to ask again. The queries read the
 * stored state afresh on each call and lay the skip rules over it without writing to the save.
 */
#include "game/progression/onboarding/onboarding_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

#include "game/progression/prestige_config.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/mining/mining_grid.h"
#include "game/mining/sector_progress.h"
#include "game/seams/live_planet_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/state/local_save.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/progression/onboarding/onboarding_saved_keys.h"

namespace orv::progression {

ORV_RECORD(OnboardingConfig, BoostRevealPercent, PrestigeRevealPercent, SkillsRevealPercent, CompletePercent)

OnboardingConfig LoadOnboardingConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/progression/onboarding.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("Onboarding", "No onboarding configuration at " + path + "; using the defaults.");
    return {};
  }
  auto cfg = FromJsonText<OnboardingConfig>(*text);
  if (!cfg) {
    log::Warn("Onboarding", "The onboarding configuration at " + path + " cannot be read; using the defaults.");
    return {};
  }
  // Each share is checked on its own, so a file with one value of 120 loses only that one to its
  // default and keeps the other three.
  const OnboardingConfig defaults;
  for (float OnboardingConfig::*f : {&OnboardingConfig::BoostRevealPercent, &OnboardingConfig::PrestigeRevealPercent,
                                     &OnboardingConfig::SkillsRevealPercent, &OnboardingConfig::CompletePercent}) {
    const float v = (*cfg).*f;
    // Written as a negated range so that a NaN, which fails every comparison, is replaced as well.
    if (!(v >= 0 && v <= 100)) {
      log::Warn("Onboarding", "An onboarding share outside 0 to 100 in " + path + "; its default applies.");
      (*cfg).*f = defaults.*f;
    }
  }
  return *cfg;
}

namespace {

constexpr std::int32_t kTournamentSector = 3;
constexpr std::int32_t kBattlePassPlanet = 5;
constexpr std::int32_t kDronesSector = 10;

// Turns a configured percentage into the fraction that mining is measured in, so 30 becomes 0.3.
// The fallback is a percentage too and serves while no Config is set.
float Threshold(float OnboardingConfig::*field, float fallback) {
  const OnboardingConfig* c = OnboardingController::Config;
  return (c ? c->*field : fallback) / 100.0f;
}

// Clamped before the cast so that a stored number outside the stages still gives a valid one: -1
// reads as 0 and 9 reads as 6.
Stage StoredStage() { return static_cast<Stage>(std::clamp(PlayerData::OnboardingStage(), 0, 6)); }

// A hook that was never installed answers no, so callers need not test it first.
bool Ask(const std::function<bool()>& f) { return f && f(); }

// Null when there is no prestige configuration or when it lists no set for the chain's weapon;
// callers must test for both by testing the result.
const PrestigeConfig::WeaponUpgradeSet* ChainWeaponSet() {
  const PrestigeConfig* cfg = PrestigeSystem::Config;
  if (!cfg) return nullptr;
  const std::int32_t kind = OnboardingController::PrestigeChainWeapon();
  for (const auto& set : cfg->WeaponUpgrades)
    if (set.Weapon == kind) return &set;
  return nullptr;
}

std::vector<Connection>& ProcessLinks() {
  static std::vector<Connection> links;
  return links;
}

}  // namespace

// Later calls do nothing until Reset. The flag is set before the work, so a call that comes back
// in from one of the steps below returns at once.
void OnboardingController::EnsureInit() {
  if (initialized_) return;
  initialized_ = true;
  if (Ask(Installed.show_everything)) {
    // The skip is reported before WriteCompleted stores the last stage. On the next launch the
    // stage is already past InventoryRevealed, so the same save does not report it twice.
    if (StoredStage() <= Stage::InventoryRevealed && Installed.track_skipped) Installed.track_skipped();
    WriteCompleted();
  }
  RefreshPlanetReveals();
  auto& links = ProcessLinks();
  links.push_back(LivePlanetHooks::Built.Connect([](const LivePlanet& p) { OnPlanetBuilt(p.grid, p.owner); }));
  links.push_back(LivePlanetHooks::Completed.Connect([] { OnPlanetCompleted(); }));
  links.push_back(PrestigeSystem::PrestigePerformed.Connect([] { OnPrestigePerformed(); }));
  // The chain's steps are bought through these two kinds of upgrade, so either change may be the
  // one that finishes it.
  links.push_back(PlayerData::PrestigeUpgradesChanged.Connect([] { RefreshPrestigeChainDone(); }));
  links.push_back(PlayerData::WeaponUpgradesChanged.Connect([] { RefreshPrestigeChainDone(); }));
  links.push_back(PlayerData::SkillEquipChanged.Connect([] { OnSkillEquipChanged(); }));
  links.push_back(SkillActivations::Activated.Connect([] { NotifySkillActivated(); }));
  links.push_back(run::SectorProgress::GalaxyChanged().Connect([] { OnGalaxyChanged(); }));
  LocalSave::RegisterCacheDropper(OnboardingSavedKeys::kCacheSlot, [] { OnSaveReplaced(); });
  // OnGalaxyChanged compares against this value, so it has to match the save before a galaxy event
  // is judged.
  in_later_galaxy_ = InLaterGalaxy();
  RefreshPrestigeChainDone();
  // A planet built before the links were made has already sent its event, so the current one is
  // taken up by hand.
  if (const LivePlanet p = LivePlanetHooks::Current(); p.grid) OnPlanetBuilt(p.grid, p.owner);
}

// Leaves the marks a player would have made on the way to the given stage. The comparisons are
// strict, so the stage's own tasks stay open: seeding SkillsRevealed marks the Shop and Prestige
// tabs as opened but leaves the free summon and the skill equip to do. Marks are only added, none
// are taken back, and Changed is not emitted.
void OnboardingController::SeedFollowedPathTo(Stage stage) {
  PlayerData::SetOnboardingStage(static_cast<std::int32_t>(stage));
  if (stage > Stage::PrestigeRevealed)
    for (gameui::TabIds t : {gameui::TabIds::Shop, gameui::TabIds::Prestige}) PlayerData::MarkTabOpened(static_cast<std::int32_t>(t));
  if (stage > Stage::SkillsRevealed) {
    PlayerData::MarkTabOpened(static_cast<std::int32_t>(gameui::TabIds::Inventory));
    PlayerData::SetOnboardingFreeSummonUsed();
    PlayerData::SetOnboardingSkillEquipDone();
    PlayerData::SetOnboardingSkillActivated();
  }
  if (stage > Stage::InventoryRevealed) {
    PlayerData::SetOnboardingInvChestOpened();
    PlayerData::SetOnboardingInvEquipBestDone();
  }
}

// Ends the watching and the event links so that EnsureInit can run afresh. Stored stage and marks
// are left as they are.
void OnboardingController::Reset() {
  for (Connection& c : ProcessLinks()) c.Disconnect();
  ProcessLinks().clear();
  StopWatching();
  initialized_ = false;
  suppress_planet_chest_ = false;
  in_later_galaxy_ = false;
}

// Both values were worked out from the previous save, so they are brought in line with the new
// one.
void OnboardingController::OnSaveReplaced() {
  in_later_galaxy_ = InLaterGalaxy();
  suppress_planet_chest_ = false;
}

// Reading clears the flag, so one first-planet clear holds back one chest at most. Ask only where
// the answer is acted on.
bool OnboardingController::ConsumePlanetChestSuppression() {
  const bool was = suppress_planet_chest_;
  suppress_planet_chest_ = false;
  return was;
}

bool OnboardingController::InLaterGalaxy() { return run::SectorProgress::Galaxy() > 1; }

// Stores the end state outright, marks included, because several queries read a mark and not the
// stage. Changed is not emitted here.
void OnboardingController::WriteCompleted() {
  PlayerData::Batch([] {
    PlayerData::SetOnboardingStage(static_cast<std::int32_t>(Stage::Completed));
    PlayerData::SetOnboardingQuestsRevealed();
    PlayerData::SetOnboardingTournamentRevealed();
    PlayerData::SetOnboardingBattlePassRevealed();
    PlayerData::SetOnboardingDronesRevealed();
    PlayerData::SetOnboardingInvChestOpened();
    PlayerData::SetOnboardingInvEquipBestDone();
    PlayerData::SetOnboardingSkillEquipDone();
    PlayerData::SetOnboardingSkillActivated();
    PlayerData::SetOnboardingPrestigeChainDone();
  });
}

void OnboardingController::RefreshPlanetReveals() {
  const std::int32_t sector = run::SectorProgress::Current();
  // The mark is stored before Changed goes out, so listeners that ask again see the new state. A
  // reveal stays once made, even if the player returns to an earlier sector, and the done check
  // keeps repeated calls quiet.
  auto reveal = [](bool due, bool (*done)(), void (*mark)()) {
    if (!due || done()) return;
    mark();
    Changed.Emit();
  };
  reveal(sector >= kTournamentSector, &PlayerData::OnboardingTournamentRevealed, &PlayerData::SetOnboardingTournamentRevealed);
  // Uses the highest planet reached in the current galaxy rather than the current one, so a player
  // who reached 5 and went back to 2 still qualifies.
  reveal(run::SectorProgress::HighestReachedIn(run::SectorProgress::Galaxy()) >= kBattlePassPlanet,
         &PlayerData::OnboardingBattlePassRevealed, &PlayerData::SetOnboardingBattlePassRevealed);
  reveal(sector >= kDronesSector, &PlayerData::OnboardingDronesRevealed, &PlayerData::SetOnboardingDronesRevealed);
}

void OnboardingController::StopWatching() {
  cell_link_ = Connection{};
  grid_ = nullptr;
  grid_owner_ = Ref<Object>();
  grid_owned_ = false;
  planet_total_solid_ = 0;
}

// Call this before touching grid_. A grid handed over without an owner has no lifetime check, so
// it must outlive the watching.
bool OnboardingController::Watching() {
  if (!grid_) return false;
  // The planet object owns the grid: once it is gone the pointer is never read again.
  if (grid_owned_ && !grid_owner_.alive()) {
    StopWatching();
    return false;
  }
  return true;
}

// The previous watch is dropped first, so its cells cannot count towards the new planet. Reveals
// are refreshed before the early returns because they depend on the sector and can still fall due
// after the stages are complete.
void OnboardingController::OnPlanetBuilt(run::MiningGrid* grid, const Object* owner) {
  StopWatching();
  RefreshPlanetReveals();
  if (CurrentStage() == Stage::Completed) return;
  if (!grid) return;
  grid_ = grid;
  grid_owned_ = owner != nullptr;
  grid_owner_ = Ref<Object>(const_cast<Object*>(owner));
  // The planet's cell count: what was mined before a relaunch counts.
  planet_total_solid_ = std::max(grid->GeneratedSolidCount(), grid->SolidCount());
  // The grid tells of a break before it counts the cell off its solid total.
  cell_link_ = grid->CellDestroyed.Connect([](int, int, double, BlockKind) { EvaluateProgress(1); });
}

// Meant for use outside a break event, when the grid's count is settled and no cell needs taking
// off. Gives 0 when no planet is watched, which includes the time after onboarding is complete.
double OnboardingController::MinedFraction() { return Fraction(0); }

// Takes the cells that are broken but still in the grid's count. During the 300th break of 1000
// cells the grid reports 701; less 1 that is 700 solid, so the share is 0.3. Without the
// correction a threshold would be met one break late.
float OnboardingController::Fraction(int uncounted_breaks) {
  if (!Watching() || planet_total_solid_ <= 0) return 0.0f;
  const int solid = std::max(0, grid_->SolidCount() - uncounted_breaks);
  // In float like the thresholds, so a share of exactly 30 % meets a 30 % threshold.
  return static_cast<float>(planet_total_solid_ - solid) / static_cast<float>(planet_total_solid_);
}

// Moves the stage as far as the mined share allows. It loops because one call may cross several
// thresholds: with the default shares, a Fresh save at 75 % goes through BoostRevealed to
// PrestigeRevealed. It stops there, since leaving PrestigeRevealed or SkillsRevealed takes a
// planet clear and not a share. Changed goes out once, after the last move.
void OnboardingController::EvaluateProgress(int uncounted_breaks) {
  if (!Watching()) return;
  const float f = Fraction(uncounted_breaks);
  bool moved = false;
  for (;;) {
    const Stage s = StoredStage();
    Stage next = s;
    if (s == Stage::Fresh && f >= Threshold(&OnboardingConfig::BoostRevealPercent, 30)) next = Stage::BoostRevealed;
    else if (s == Stage::BoostRevealed && f >= Threshold(&OnboardingConfig::PrestigeRevealPercent, 70))
      next = Stage::PrestigeRevealed;
    else if (s == Stage::FirstPlanetDone && f >= Threshold(&OnboardingConfig::SkillsRevealPercent, 50))
      next = Stage::SkillsRevealed;
    else if (s == Stage::InventoryRevealed && f >= Threshold(&OnboardingConfig::CompletePercent, 10))
      next = Stage::Completed;
    if (next == s) break;
    PlayerData::SetOnboardingStage(static_cast<std::int32_t>(next));
    moved = true;
  }
  if (!moved) return;
  if (StoredStage() == Stage::Completed) StopWatching();
  Changed.Emit();
}

// Only moves forward; an earlier stage is ignored. Changed is emitted even when the stage stays
// where it was.
void OnboardingController::SetStage(Stage stage) {
  if (stage > StoredStage()) PlayerData::SetOnboardingStage(static_cast<std::int32_t>(stage));
  if (StoredStage() == Stage::Completed) StopWatching();
  Changed.Emit();
}

void OnboardingController::OnPlanetCompleted() {
  if (CurrentStage() == Stage::Completed) return;
  // Thresholds are settled first, with nothing uncounted. A planet cleared in FirstPlanetDone can
  // thus reach SkillsRevealed here and go on to InventoryRevealed below in the same call.
  EvaluateProgress(0);
  if (StoredStage() < Stage::FirstPlanetDone) {
    suppress_planet_chest_ = true;
    SetStage(Stage::FirstPlanetDone);
    return;
  }
  // A suppression that nobody consumed must not carry over to this later planet's chest.
  suppress_planet_chest_ = false;
  if (StoredStage() == Stage::SkillsRevealed) SetStage(Stage::InventoryRevealed);
}

void OnboardingController::OnGalaxyChanged() {
  const bool later = InLaterGalaxy();
  // Only crossing between the first galaxy and a later one changes the skip, so going from 2 to 3
  // emits nothing.
  if (later == in_later_galaxy_) return;
  in_later_galaxy_ = later;
  Changed.Emit();
}

void OnboardingController::NotifyChestOpeningClosed() {
  // While onboarding is skipped the mark is not stored, so it stays open should the skip end.
  if (SkipOnboarding() || PlayerData::OnboardingInvChestOpened()) return;
  PlayerData::SetOnboardingInvChestOpened();
  Changed.Emit();
}

void OnboardingController::NotifyInventoryEquipBestPressed() {
  if (PlayerData::OnboardingInvEquipBestDone()) return;
  PlayerData::SetOnboardingInvEquipBestDone();
  Changed.Emit();
}

// Linked to every skill activation; the stored mark lets only the first through.
void OnboardingController::NotifySkillActivated() {
  if (PlayerData::OnboardingSkillActivated()) return;
  PlayerData::SetOnboardingSkillActivated();
  Changed.Emit();
}

void OnboardingController::MarkFreeSummonUsed() {
  if (PlayerData::OnboardingFreeSummonUsed()) return;
  PlayerData::SetOnboardingFreeSummonUsed();
  Changed.Emit();
}

void OnboardingController::NotifySkillsPageClosed() {
  // Closing the page before skills are revealed does not bring the quests out early.
  if (StoredStage() < Stage::SkillsRevealed || PlayerData::OnboardingQuestsRevealed()) return;
  PlayerData::SetOnboardingQuestsRevealed();
  Changed.Emit();
}

void OnboardingController::OnSkillEquipChanged() {
  // The event also comes when skills are taken off, so at least one must be equipped to count.
  if (PlayerData::OnboardingSkillEquipDone() || PlayerData::EquippedSkillCount() < 1) return;
  PlayerData::SetOnboardingSkillEquipDone();
  Changed.Emit();
}

void OnboardingController::OnPrestigePerformed() {
  if (!PrestigeSystem::LastPrestigeWasFirst() || PlayerData::OnboardingPrestigeChainStarted()) return;
  PlayerData::SetOnboardingPrestigeChainStarted();
  // Checked at once, because a catalogue without any of the chain's targets leaves no step to do
  // and the chain ends as it starts.
  RefreshPrestigeChainDone();
  Changed.Emit();
}

// Stores the end of the chain once no step is left. The step is also None before the chain starts
// and under the developer skip, so both are ruled out first; otherwise a passing skip would be
// saved as a finished chain.
void OnboardingController::RefreshPrestigeChainDone() {
  if (!PlayerData::OnboardingPrestigeChainStarted() || PlayerData::OnboardingPrestigeChainDone() ||
      DevSkipOnboarding() || CurrentPrestigeChainStep() != PrestigeChainStep::None)
    return;
  PlayerData::SetOnboardingPrestigeChainDone();
  Changed.Emit();
}

// ---- queries -------------------------------------------------------------------------------------

// The stored stage is read first: once it is far enough the skip cannot change the answer, and
// its galaxy and hooks (asked by the HUD and the ads every frame) are not asked.
Stage OnboardingController::CurrentStage() {
  const Stage stored = StoredStage();
  // The skip is laid over the answer and never stored here. A save at FirstPlanetDone reads as
  // Completed in galaxy 2 and as FirstPlanetDone again in galaxy 1.
  return stored == Stage::Completed || !SkipOnboarding() ? stored : Stage::Completed;
}

// Kept apart from the full skip because the prestige chain and the satellites pointer go on in
// later galaxies and stop only for this one.
bool OnboardingController::DevSkipOnboarding() { return Ask(Installed.dev_skip); }

bool OnboardingController::SkipOnboarding() {
  return InLaterGalaxy() || DevSkipOnboarding() || Ask(Installed.show_everything);
}

bool OnboardingController::IsBoostVisible() { return StoredStage() >= Stage::BoostRevealed || SkipOnboarding(); }
bool OnboardingController::IsSkillsFeatureRevealed() {
  return StoredStage() >= Stage::SkillsRevealed || SkipOnboarding();
}
bool OnboardingController::IsQuestButtonVisible() {
  return PlayerData::OnboardingQuestsRevealed() || CurrentStage() == Stage::Completed;
}
bool OnboardingController::IsTournamentButtonVisible() {
  return SkipOnboarding() || PlayerData::OnboardingTournamentRevealed();
}
bool OnboardingController::IsBattlePassButtonVisible() {
  return SkipOnboarding() || PlayerData::OnboardingBattlePassRevealed();
}
bool OnboardingController::IsDronesFeatureRevealed() { return SkipOnboarding() || PlayerData::OnboardingDronesRevealed(); }
bool OnboardingController::IsFreeSummonAvailable() {
  // A skip closes the offer even if the free summon was never used.
  return !SkipOnboarding() && !PlayerData::OnboardingFreeSummonUsed();
}

// Opens by the stored chest mark or by the lifetime count. The count matters between opening a
// chest and closing its view, when the mark is not yet set, and is trusted only from
// InventoryRevealed on.
bool OnboardingController::IsInventorySectionUnlocked() {
  if (SkipOnboarding() || PlayerData::OnboardingInvChestOpened()) return true;
  if (CurrentStage() < Stage::InventoryRevealed) return false;
  const double opened = Installed.lifetime_chests_opened ? Installed.lifetime_chests_opened()
                                                         : Metrics::Get("lifetime_chests_opened");
  return opened > 0;
}

bool OnboardingController::IsTabVisible(gameui::TabIds tab) {
  using gameui::TabIds;
  switch (tab) {
    case TabIds::Shop:
    case TabIds::Prestige:
      return CurrentStage() >= Stage::PrestigeRevealed;
    case TabIds::Drones:
      return IsDronesFeatureRevealed();
    case TabIds::Inventory:
      // The second test keeps the tab for a save that holds the chest mark at an earlier stage.
      return CurrentStage() >= Stage::SkillsRevealed || IsInventorySectionUnlocked();
    default:
      return true;
  }
}

// First of two pointers in a row: closing a chest opening sets the mark that ends this one and
// starts ShouldPointInventoryTab.
bool OnboardingController::ShouldPointChestButton() {
  return !SkipOnboarding() && CurrentStage() >= Stage::InventoryRevealed && !PlayerData::OnboardingInvChestOpened();
}
bool OnboardingController::ShouldPointInventoryTab() {
  return !SkipOnboarding() && PlayerData::OnboardingInvChestOpened() && !PlayerData::OnboardingInvEquipBestDone();
}
bool OnboardingController::ShouldPointSkillsTab() {
  // Covers both tasks on the page, the free summon and the equip. The two queries below split them
  // by the summon mark, so they are never true together.
  return !SkipOnboarding() && CurrentStage() >= Stage::SkillsRevealed && !PlayerData::OnboardingSkillEquipDone();
}
bool OnboardingController::ShouldPointSkillsBuy() {
  return !SkipOnboarding() && CurrentStage() >= Stage::SkillsRevealed && !PlayerData::OnboardingFreeSummonUsed();
}
bool OnboardingController::ShouldPointSkillsEquipBest() {
  return !SkipOnboarding() && CurrentStage() >= Stage::SkillsRevealed && PlayerData::OnboardingFreeSummonUsed() &&
         !PlayerData::OnboardingSkillEquipDone();
}
bool OnboardingController::ShouldPointSkillActivate() {
  return !SkipOnboarding() && PlayerData::OnboardingSkillEquipDone() && !PlayerData::OnboardingSkillActivated();
}
bool OnboardingController::IsSkillsTutorialDone() { return SkipOnboarding() || PlayerData::OnboardingSkillEquipDone(); }
bool OnboardingController::ShouldPointSatellites() {
  // An ownership hook that is not installed counts as not owned, so the pointer then shows as soon
  // as satellites are unlocked.
  return !DevSkipOnboarding() && Ask(Installed.satellites_unlocked) && !Ask(Installed.first_satellite_owned);
}

std::int32_t OnboardingController::PrestigeChainWeapon() { return kPrestigeWeaponOrder[0]; }

// Derives the step from what the save holds, in order, and returns the first one not yet met. With
// one upgrade unlocked at level 0 the answer is BuyUpgrade; at level 1 it moves on to the weapon
// steps. No step number is stored, so purchases made out of order are simply passed over.
PrestigeChainStep OnboardingController::CurrentPrestigeChainStep() {
  if (DevSkipOnboarding() || !PlayerData::OnboardingPrestigeChainStarted() || PlayerData::OnboardingPrestigeChainDone())
    return PrestigeChainStep::None;
  // A step whose target the catalogues do not hold counts as done: pointing at a button that can
  // never work would keep the chain, and what waits on it, going forever.
  const bool has_general = PrestigeUpgrades::DefCount() > 0;
  if (has_general && PlayerData::PrestigeUpgradeUnlockCount() == 0) return PrestigeChainStep::RevealUpgrade;
  if (has_general && PlayerData::GetPrestigeUpgradeLevel(0) == 0) return PrestigeChainStep::BuyUpgrade;
  const PrestigeConfig* cfg = PrestigeSystem::Config;
  const bool has_weapon_sets = cfg && !cfg->WeaponUpgrades.empty();
  if (has_weapon_sets && PlayerData::WeaponMetaUnlockCount() == 0) return PrestigeChainStep::UnlockWeapon;
  const auto* chain_set = ChainWeaponSet();
  // Looks for the chain's own weapon, so a set unlocked for another weapon ends UnlockWeapon but
  // still leaves this purchase to do.
  if (chain_set && !chain_set->Upgrades.empty() &&
      PlayerData::GetWeaponBoughtCount(static_cast<AttackKind>(PrestigeChainWeapon())) == 0)
    return PrestigeChainStep::BuyWeaponSlot;
  return PrestigeChainStep::None;
}

bool OnboardingController::ShouldPointWeaponUpgradesButton() {
  const PrestigeChainStep s = CurrentPrestigeChainStep();
  // Two steps share this button, since both the unlock and the slot lie behind it.
  return s == PrestigeChainStep::UnlockWeapon || s == PrestigeChainStep::BuyWeaponSlot;
}
bool OnboardingController::ShouldPointPrestigeWeaponCard(std::int32_t kind) {
  return kind == PrestigeChainWeapon() && CurrentPrestigeChainStep() == PrestigeChainStep::BuyWeaponSlot;
}
bool OnboardingController::ShouldPointPrestigeWeaponSlot(std::int32_t kind, std::int32_t slot) {
  return slot == 0 && ShouldPointPrestigeWeaponCard(kind);
}

}  // namespace orv::progression
