#pragma once
// Onboarding: the seven stages a new player passes on the first planets (driven by the share of
// the current planet mined and by cleared planets), the features revealed on later planets and
// closed screens, where the tutorial pointer goes, and the short tutorial chain after the first
// prestige. Every decision lives in the player state; this class holds only the watched grid and
// two flags. Skipped as a whole in a later galaxy, by the developer flag and in show-everything
// mode: every stage test then reads as completed.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/hud/tab_bar_ui.h"

namespace orv::run {
class MiningGrid;
}  // namespace orv::run

namespace orv::progression {

enum class Stage : std::int32_t {
  Fresh = 0,
  BoostRevealed = 1,
  PrestigeRevealed = 2,
  FirstPlanetDone = 3,
  SkillsRevealed = 4,
  InventoryRevealed = 5,
  Completed = 6,
};

enum class PrestigeChainStep : std::int32_t { None = 0, RevealUpgrade = 1, BuyUpgrade = 2, UnlockWeapon = 3, BuyWeaponSlot = 4 };

// Percentages of the current planet's solid cells that move the stage.
struct OnboardingConfig {
  float BoostRevealPercent = 30;
  float PrestigeRevealPercent = 70;
  float SkillsRevealPercent = 50;
  float CompletePercent = 10;
};

// The shipped percentages under `assets_dir` (progression/onboarding.json); a missing or unreadable
// file, or a share outside 0 to 100, keeps the built-in value (logged).
OnboardingConfig LoadOnboardingConfig(const std::string& assets_dir);

class OnboardingController {
 public:
  static inline Signal<> Changed;
  // The authored percentages; the built-in ones without it.
  static inline const OnboardingConfig* Config = nullptr;

  // What onboarding reads of systems outside progression; each may be unset.
  struct Hooks {
    Hook<bool()> dev_skip;                 // the resource registry's developer flag
    Hook<bool()> show_everything;          // the remote show-everything switch
    Hook<bool()> satellites_unlocked;
    Hook<bool()> first_satellite_owned;
    Hook<double()> lifetime_chests_opened;  // the metric; read from the metrics store when unset
    Hook<void()> track_skipped;
  };
  static inline Hooks Installed;

  static void EnsureInit();
  // Back to the state of a fresh process (tests and a restarted shell).
  static void Reset();
  // The stage with what a player who followed every earlier pointer has done by then (the tabs
  // revealed before it opened, the skill tutorial finished once the inventory shows, the first
  // chest opened and the best gear equipped once onboarding is completed), so that only
  // the stage's own pointers show. For scenarios and tests.
  static void SeedFollowedPathTo(Stage stage);
  static void OnSaveReplaced();
  static bool ConsumePlanetChestSuppression();

  // Run events. A build with an owner forgets the grid as soon as the owner is gone.
  static void OnPlanetBuilt(run::MiningGrid* grid, const Object* owner = nullptr);
  static void OnPlanetCompleted();
  static void OnGalaxyChanged();

  // Screen events.
  static void NotifyChestOpeningClosed();
  static void NotifyInventoryEquipBestPressed();
  static void NotifySkillActivated();
  static void MarkFreeSummonUsed();
  static void NotifySkillsPageClosed();
  static void OnSkillEquipChanged();
  static void OnPrestigePerformed();
  static void RefreshPrestigeChainDone();

  // Queries.
  static Stage CurrentStage();
  static bool SkipOnboarding();
  static bool Skipped() { return SkipOnboarding(); }
  static bool DevSkipOnboarding();
  static bool IsBoostVisible();
  static bool IsSkillsFeatureRevealed();
  static bool IsQuestButtonVisible();
  static bool IsTournamentButtonVisible();
  static bool IsBattlePassButtonVisible();
  static bool IsDronesFeatureRevealed();
  static bool IsFreeSummonAvailable();
  static bool IsInventorySectionUnlocked();
  static bool IsTabVisible(gameui::TabIds tab);
  static bool ShouldPointChestButton();
  static bool ShouldPointInventoryTab();
  static bool ShouldPointInventoryEquipBest() { return ShouldPointInventoryTab(); }
  static bool ShouldPointSkillsTab();
  static bool ShouldPointSkillsBuy();
  static bool ShouldPointSkillsEquipBest();
  static bool ShouldPointSkillActivate();
  static bool IsSkillsTutorialDone();
  static bool ShouldPointSatellites();

  static PrestigeChainStep CurrentPrestigeChainStep();
  static bool IsPrestigeChainActive() { return CurrentPrestigeChainStep() != PrestigeChainStep::None; }
  static bool ShouldPointPrestigeTab() { return IsPrestigeChainActive(); }
  static bool IsFreeGeneralSummonAvailable() { return CurrentPrestigeChainStep() == PrestigeChainStep::RevealUpgrade; }
  static bool ShouldPointPrestigeUpgradeRow() { return CurrentPrestigeChainStep() == PrestigeChainStep::BuyUpgrade; }
  static bool ShouldPointWeaponUpgradesButton();
  static bool IsFreeWeaponSummonAvailable() { return CurrentPrestigeChainStep() == PrestigeChainStep::UnlockWeapon; }
  static bool ShouldPointPrestigeWeaponCard(std::int32_t kind);
  static bool ShouldPointPrestigeWeaponSlot(std::int32_t kind, std::int32_t slot);
  static std::int32_t PrestigeChainWeapon();

  static double MinedFraction();
  static bool PlanetChestSuppressed() { return suppress_planet_chest_; }
  static bool Watching();

 private:
  static void EvaluateProgress(int uncounted_breaks);
  static float Fraction(int uncounted_breaks);
  static void SetStage(Stage stage);
  static void StopWatching();
  static void RefreshPlanetReveals();
  static void WriteCompleted();
  static bool InLaterGalaxy();

  static inline bool initialized_ = false;
  static inline bool suppress_planet_chest_ = false;
  static inline bool in_later_galaxy_ = false;
  static inline run::MiningGrid* grid_ = nullptr;
  static inline Ref<Object> grid_owner_;
  static inline bool grid_owned_ = false;
  static inline int planet_total_solid_ = 0;
  static inline ScopedConnection cell_link_;
};

}  // namespace orv::progression
