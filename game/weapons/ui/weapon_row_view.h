#pragma once
// The weapon list's views: the hold-to-repeat component of an upgrade button, one weapon row, the
// unlock row and the page that lists them. Each reads its logic class (weapon_row_logic.h,
// unlock_row_logic.h) and only draws.
#include <functional>

#include "engine/core/hook.h"
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/mining/player_ship.h"
#include "game/ui/widgets/pointers.h"
#include "game/weapons/ui/weapon_row_model.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::weapons {

class Attack;

// Holding the button fires `Repeated`; a drag that leaves the slop goes to the scroll view above.
class HoldRepeatButton final : public Component,
                               public ui::PointerDownHandler,
                               public ui::PointerUpHandler,
                               public ui::InitializePotentialDragHandler,
                               public ui::BeginDragHandler,
                               public ui::DragHandler,
                               public ui::EndDragHandler {
 public:
  HoldRepeat hold;
  Signal<> Repeated;

  bool ConsumeClickSuppression() { return hold.ConsumeClickSuppression(); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  void OnInitializePotentialDrag(ui::PointerEventData& e) override;
  void OnBeginDrag(ui::PointerEventData& e) override;
  void OnDrag(ui::PointerEventData& e) override;
  void OnEndDrag(ui::PointerEventData& e) override;

 private:
  void TryHandOff(ui::PointerEventData& e);
  Ref<ui::Button> button_;
  Ref<GameObject> scroll_target_;
  ui::PointerEventData scroll_event_;
  bool handed_off_ = false;
};

// How a row `card_width` wide fits its right-hand buttons and milestone stars: at the reference
// width everything has its full size; a narrower row first narrows the upgrade button, then the
// info button, then closes the stars' gaps and finally shrinks the stars (never below 18 units), so
// the info button never covers a star.
struct WeaponRowFit {
  float upgrade_width = 232, info_width = 72, info_right = 272;  // info_right: from the card's right edge
  float star_pitch = 30, star_size = 28, track_width = 148;
  static WeaponRowFit For(float card_width, int stars);
  static constexpr float kStarsLeft = 168;  // after the level text
  static constexpr float kUpgradeRight = 24, kButtonGap = 16, kGap = 8;
  static constexpr float kMinUpgradeWidth = 196, kMinInfoWidth = 60, kMinStarSize = 18;
};

// One owned weapon: name, level, stars, milestone progress, DPS, cooldown and the next level's
// price with its upgrade button, and an info button.
class WeaponRowView final : public Component {
 public:
  using Resolver = std::function<Attack*(AttackKind)>;
  static constexpr int kStarImages = 5;
  // How far past its card a row may draw (its box for culling out of the list's view).
  static constexpr float kRowCullMargin = 96;

  // The row's tree; Bind it after building.
  static WeaponRowView* Build(Transform* parent);

  Ref<ui::Label> AttackNameText, UpgradeCostText, DmgText, LevelText;
  std::vector<Ref<ui::Image>> StarImages;
  Ref<ui::Image> StarFillBar, StarTrack, CooldownImage;
  Ref<ui::Button> UpgradeButton, InfoButton;
  Ref<HoldRepeatButton> Hold;
  // The bouncing pointer over the upgrade button that teaches the first purchases (basic row only).
  Ref<widgets::TutorialUI> UpgradeTutorial;
  UpgradeHint Hint;
  // Whether onboarding was skipped as a whole; unset reads as not skipped.
  static inline Hook<bool()> OnboardingSkipped{"WeaponRowView::OnboardingSkipped"};
  Resolver RuntimeResolver;
  // The ship whose DPS the row shows (none outside a run).
  std::function<const run::PlayerShip*()> ShipProvider;
  StarLaps Laps;

  void Bind(AttackKind kind, Attack* runtime);
  void RebindRuntime(Attack* runtime);
  void Refresh();
  void RefreshButtonInteractable();
  AttackKind Kind() const { return model_.Kind(); }
  // A click (or one repeat): buys one level.
  void DoUpgrade();
  void OnUpgradeClicked();
  // One frame of the pointer's rules (scaled time).
  void TickUpgradeTutorial(float dt);
  void HideUpgradeTutorial();

  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  // The run owns its weapons and may rebuild them at any time, so the row keeps no pointer to one:
  // it asks the resolver whenever it draws.
  Attack* Runtime() const;
  void FitRow();
  WeaponRowModel model_{AttackKind::Basic};
  bool bound_ = false;
  // Credits change with every cell paid (dozens a frame under fire): the button follows once a frame.
  bool credits_changed_ = false;
  bool drew_runtime_ = false;  // the last Refresh found the run's weapon
  float fitted_to_ = -1;
  Ref<ui::RectTransform> card_;  // looked up once: the row reads its width every frame
};

// The row that opens the weapon pick, or says why no weapon can be unlocked.
class UnlockRowView final : public Component {
 public:
  static UnlockRowView* Build(Transform* parent);
  Ref<ui::Button> UnlockButton;
  Ref<ui::Label> CostText;
  Signal<> UnlockRequested;

  void Refresh();
  void RefreshButtonInteractable();
  void OnEnable() override;
  void LateUpdate() override;
  void OnButtonClicked();

 private:
  bool credits_changed_ = false;
  KeptPrice price_;
};

// The row that hides the weapon list (the HUD shows its own button to bring it back).
class HideRowView final : public Component {
 public:
  static HideRowView* Build(Transform* parent);
  Ref<ui::Button> Button;
  Ref<ui::Label> HideLabelText;
  const char* HideLabelKey = "UI.Main.HideWeapons";
  Signal<> Clicked;
};

// The main tab's weapon list: one row per owned weapon in the player's owned order, then the
// unlock row. A tab bar hosts it by building it into its page area (`Build`) and calling `Init`.
class WeaponListPage final : public Component {
 public:
  static WeaponListPage* Build(Transform* parent);

  // The weapon of the running ship for a kind, or none; handed to every row.
  WeaponRowView::Resolver FindRuntimeAttack;
  std::function<const run::PlayerShip*()> ShipProvider;
  Ref<Transform> ElementsParent;
  // The HUD hides the page (and shows its show-again button) when the hide row is tapped.
  std::function<void()> OnHideRequested;
  // The onboarding's stage (installed by onboarding; none reads as completed) and its change
  // event: the hide row shows only once onboarding is completed (stage above 5).
  static inline Hook<int()> OnboardingStage{"WeaponListPage::OnboardingStage"};
  static inline Signal<> OnboardingChanged;

  void Init();
  void RebuildAll();
  // The run was rebuilt: every row takes its new weapon.
  void RebindAll();
  const std::vector<Ref<WeaponRowView>>& Rows() const { return ordered_; }
  UnlockRowView* UnlockRow() const { return unlock_.get(); }
  HideRowView* HideRow() const { return hide_.get(); }
  void ApplyHideUIOnboarding();

  void OnDestroy() override;

 private:
  void SpawnElement(AttackKind kind);
  // Binds `row` to `kind` with the page's resolvers and puts it last in the list's order.
  void AddRow(WeaponRowView* row, AttackKind kind);
  void SpawnUnlockRow();
  void SpawnHideRow();
  void KeepTailLast();
  void OnAttackUnlocked(AttackKind kind);
  void OnUnlockRequested();
  std::vector<Ref<WeaponRowView>> ordered_;
  Ref<UnlockRowView> unlock_;
  Ref<HideRowView> hide_;
  std::vector<Connection> connections_;
};

}  // namespace orv::weapons
