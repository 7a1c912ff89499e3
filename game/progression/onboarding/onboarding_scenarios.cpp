// The gameplay scene at each onboarding stage, on the planet where a player meets it: what the HUD
// and the tab bar show and hide, and where the pointers go.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "game/core/scenario.h"
#include "game/progression/onboarding/onboarding_coach.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/tab_bar_ui.h"
#include "game/ui/popup.h"
#include "game/ui/widgets/pointers.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv {

namespace {

void OpenAtStage(ScenarioContext& ctx, std::int32_t stage) {
  ctx.prefs.SetString("loc_language", "en");
  // Stages 0 to 2 belong to the first planet, 3 and 4 to the second, the rest to the third.
  const std::int32_t planet = stage <= 2 ? 1 : stage <= 4 ? 2 : 3;
  SavedInts::kSector.Set(ctx.prefs, planet);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  // The pointers of the stages before are behind the player: only this stage's show.
  progression::OnboardingController::SeedFollowedPathTo(static_cast<progression::Stage>(stage));
  // The block introductions of the planets passed on the way are behind the player.
  for (BlockKind k : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(k);
  // Clearing the second planet reveals the inventory and queues that planet's chest (the first
  // planet's was skipped), which the chest button then points at until it is opened.
  if (stage == 5) PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  SceneManager::LoadScene("GameplayScene");
}

// A fresh save on the first planet, with `credits` to spend and the laser bought `upgrades` times.
void OpenFresh(ScenarioContext& ctx, double credits, int upgrades, std::int32_t planet = 1) {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, planet);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  for (int i = 0; i < upgrades; ++i) {
    PlayerData::GrantStartingCredits(PlayerData::UpgradeCostFor(PlayerData::GetAttackState(AttackKind::Basic).UnlockStep, PlayerData::GetAttackState(AttackKind::Basic).Level));
    PlayerData::TryUpgrade(AttackKind::Basic);
  }
  if (credits > 0) PlayerData::GrantStartingCredits(BigDouble(credits));
  SceneManager::LoadScene("GameplayScene");
}

Rect Box(GameObject* g) {
  Vec3 w[4];
  ui::RectTransform::On(g)->GetWorldCorners(w);
  return Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y);
}

// A newcomer who follows the coach: every second and a half of game time it takes the main button
// of a popup (the first card of the weapon pick), taps what a pointer shows (on a page too), goes
// back to the run from a page with nothing pointed at, and otherwise buys what the weapon rows
// offer, as the coach taught, except while the coach says to save up. Its taps go through the event system at the button's centre, as a finger's would.
class CoachFollower final : public Component {
 public:
  void Update() override {
    if (tap_) {
      // The release, one frame after the press.
      if (auto* es = ui::EventSystem::current()) es->ProcessPointer(kFinger, *tap_, false, false, true);
      tap_.reset();
      return;
    }
    wait_ -= Time::deltaTime();
    if (wait_ > 0) return;
    wait_ = 1.5f;
    if (GameObject* target = Pick()) Tap(target);
    else if (tap_at_) TapAt(*std::exchange(tap_at_, std::nullopt));
  }

 private:
  static constexpr int kFinger = 5;

  void Tap(GameObject* g) {
    const Rect b = Box(g);
    TapAt({b.x + b.width / 2, b.y + b.height / 2});
  }
  void TapAt(Vec2 at) {
    auto* es = ui::EventSystem::current();
    if (!es) return;
    es->ProcessPointer(kFinger, at, true, true, false);
    tap_ = at;
  }

  // The widest button of a panel that is not its background (under half the panel's width).
  static GameObject* Answer(GameObject* panel) {
    const float half = Box(panel).width / 2;
    GameObject* best = nullptr;
    for (ui::Button* b : panel->GetComponentsInChildren<ui::Button>())
      if (GameObject* g = Usable(b); g && Box(g).width < half && (!best || Box(g).width > Box(best).width)) best = g;
    return best;
  }

  // A point down the middle of a panel's widest button that the button itself takes (its cards
  // may lie over the centre).
  static std::optional<Vec2> FreeSpot(GameObject* panel) {
    GameObject* widest = nullptr;
    for (ui::Button* b : panel->GetComponentsInChildren<ui::Button>())
      if (GameObject* g = Usable(b); g && (!widest || Box(g).width > Box(widest).width)) widest = g;
    if (!widest) return std::nullopt;
    const Rect box = Box(widest);
    for (float f : {0.5f, 0.9f, 0.1f, 0.75f, 0.25f}) {
      const Vec2 at{box.x + box.width / 2, box.y + box.height * f};
      if (ui::EventSystem::Raycast(at).gameObject == widest) return at;
    }
    return std::nullopt;
  }

  static GameObject* Usable(ui::Button* b) {
    return b && b->gameObject()->activeInHierarchy() && b->interactable() ? b->gameObject() : nullptr;
  }

  GameObject* Pick() {
    auto* hud = gameui::GameplayUI::Instance;
    auto* popups = gameui::GamePopupController::Instance();
    if (popups && popups->IsPopupShowing()) {
      gameui::Popup* top = popups->ActivePopup();
      if (auto* pick = dynamic_cast<weapons::AttackSelectPopup*>(top))
        for (auto& card : pick->Cards)
          if (GameObject* g = Usable(card.Button.get())) return g;
      // The widest button is the popup's own answer (collect, continue), not a corner or an ad.
      GameObject* best = nullptr;
      float best_w = 0;
      if (top)
        for (ui::Button* b : top->gameObject()->GetComponentsInChildren<ui::Button>())
          if (GameObject* g = Usable(b); g && Box(g).width > best_w) {
            best = g;
            best_w = Box(g).width;
          }
      return best;
    }
    // A full-screen reveal: its own answer (a claim) when it has one, else a tap on a free spot of
    // its background (a chest's rewards) moves it on.
    if (hud)
      for (const Ref<GameObject>& panel : hud->RevealPanels)
        if (panel && panel->activeInHierarchy()) {
          // (Taken in turns with the free spot, so an answer that does not end it is not tapped forever.)
          GameObject* answer = Answer(panel.get());
          if (answer && Ref<GameObject>(answer) != last_answer_) {
            last_answer_ = Ref<GameObject>(answer);
            return answer;
          }
          last_answer_ = Ref<GameObject>();
          if (auto spot = FreeSpot(panel.get())) tap_at_ = spot;
          return nullptr;
        }
    for (widgets::TutorialUI* p : FindObjectsOfType<widgets::TutorialUI>()) {
      if (!p->visualsOn() || !p->gameObject()->activeInHierarchy()) continue;
      if (ui::Button* b = widgets::PointedButton(p)) return b->gameObject();
    }
    // A page with nothing pointed at: back to the run.
    if (hud && hud->TabBar && !hud->TabBar->IsOnMainTab()) {
      hud->TabBar->ClosePageAndActivateMain();
      return nullptr;
    }
    // Told to save up, it saves up.
    auto* coach = FindObjectOfType<progression::OnboardingCoachUI>();
    const progression::CoachStep step = coach ? coach->Step() : progression::CoachStep::None;
    if (step == progression::CoachStep::SaveUp || step == progression::CoachStep::BuyWeapon) return nullptr;
    if (auto* list = FindObjectOfType<weapons::WeaponListPage>())
      for (const Ref<weapons::WeaponRowView>& r : list->Rows())
        if (GameObject* g = r ? Usable(r->UpgradeButton.get()) : nullptr) return g;
    return nullptr;
  }

  float wait_ = 1.5f;
  std::optional<Vec2> tap_, tap_at_;
  Ref<GameObject> last_answer_;
};

}  // namespace

ORV_SCENARIO(OnboardingShip, "onboarding-ship", "a fresh run's first seconds: the coach says what the ship does") {
  OpenFresh(ctx, 0, 0);
}
ORV_SCENARIO(OnboardingUpgrade, "onboarding-upgrade", "the first upgrade affordable: the coach and the pointer at the laser's price") {
  OpenFresh(ctx, 40, 0);
}
ORV_SCENARIO(OnboardingSaveUp, "onboarding-saveup", "the laser upgraded: the coach says to save up for a second weapon") {
  OpenFresh(ctx, 20, 2);
}
ORV_SCENARIO(OnboardingBuyWeapon, "onboarding-buyweapon", "a second weapon affordable: the pointer at the unlock row") {
  OpenFresh(ctx, 180, 2);
}
ORV_SCENARIO(OnboardingClearGoal, "onboarding-cleargoal", "a second weapon bought on planet 1: the coach says what clearing the planet takes") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 1);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::GrantStartingCredits(BigDouble(160));
  PlayerData::TryUpgrade(AttackKind::Basic);
  PlayerData::TryUnlock(AttackKind::DrillLance);
  SceneManager::LoadScene("GameplayScene");
}
ORV_SCENARIO(OnboardingClear, "onboarding-clear", "the first planet just cleared: what a clear pays") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 2);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  progression::OnboardingController::SeedFollowedPathTo(progression::Stage::FirstPlanetDone);
  for (BlockKind k : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(k);
  PlayerData::GrantStartingCredits(BigDouble(30));
  PlayerData::TryUpgrade(AttackKind::Basic);
  SceneManager::LoadScene("GameplayScene");
}
ORV_SCENARIO(OnboardingPrestige, "onboarding-prestige", "planet 3 reached: the coach says what prestige is, the tab pointed at") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 3);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  progression::OnboardingController::SeedFollowedPathTo(progression::Stage::Completed);
  for (BlockKind k : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(k);
  PlayerData::GrantStartingCredits(BigDouble(1000));
  PlayerData::TryUpgrade(AttackKind::Basic);
  PlayerData::TryUnlock(AttackKind::DrillLance);
  SceneManager::LoadScene("GameplayScene");
}
// The ten-minute walk: run it with --unpaced --seconds N for the minute to look at.
ORV_SCENARIO(OnboardingWalk, "onboarding-walk", "a fresh save played by a newcomer who follows the coach's pointers") {
  OpenFresh(ctx, 0, 0);
  GameObject* follower = GameObject::Create("CoachFollower");
  DontDestroyOnLoad(follower);
  follower->AddComponent<CoachFollower>();
}

ORV_SCENARIO(Onboarding0, "onboarding-0", "the HUD of a fresh player: mining only") { OpenAtStage(ctx, 0); }
ORV_SCENARIO(Onboarding1, "onboarding-1", "the HUD once the boost is revealed") { OpenAtStage(ctx, 1); }
ORV_SCENARIO(Onboarding2, "onboarding-2", "the HUD once the shop and prestige tabs are revealed") { OpenAtStage(ctx, 2); }
ORV_SCENARIO(Onboarding3, "onboarding-3", "the HUD after the first planet is cleared") { OpenAtStage(ctx, 3); }
ORV_SCENARIO(Onboarding4, "onboarding-4", "the HUD once the skills and inventory are revealed") { OpenAtStage(ctx, 4); }
ORV_SCENARIO(Onboarding5, "onboarding-5", "the HUD after the second planet, the chest pointed at") { OpenAtStage(ctx, 5); }
ORV_SCENARIO(Onboarding6, "onboarding-6", "the HUD with onboarding completed") { OpenAtStage(ctx, 6); }

}  // namespace orv
