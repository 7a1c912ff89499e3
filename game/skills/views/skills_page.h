#pragma once
// The skills screen: the six equip slots, a card per skill kind (owned skills first by rarity and
// copies, unowned ones as empty cards), and the roll, upgrade-all and equip-best buttons. A card or
// a filled slot opens the skill's popup; an empty slot starts slot-pick mode (the next card tapped
// goes into a free slot); equipping from the popup with six equipped starts replace mode (the next
// slot tapped is overwritten). The first roll during onboarding is free and grants
// FirstSummonSkill. It is the Inventory tab's page until an inventory page hosts it as its skills
// sub-tab (see InstallSkillsScreens).
#include <optional>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/state/records.h"
#include "game/hud/tab_bar_ui.h"

namespace orv::widgets {
class TutorialUI;
}

namespace orv::skills {

class SkillsPage final : public gameui::TabPageBase {
 public:
  struct Card {
    Ref<ui::Button> Button;
    Ref<ui::Image> Plate, Icon, CopiesFill;
    Ref<ui::Label> Name, Rarity, Copies;
    Ref<GameObject> Equipped;
    Ref<ui::CanvasGroup> Fade;
    float reveal_at = -1;  // page time the reveal starts; below 0: none running
  };
  struct Slot {
    Ref<ui::Button> Button;
    Ref<ui::Image> Plate, Icon;
    Ref<GameObject> Empty, Highlight, Arrows;
    float arrow_home = 0;
    float bump_at = -1;
  };

  SkillKind FirstSummonSkill = SkillKind::MoveSpeed;
  float InventoryStaggerSeconds = 0.03f;
  float ReplaceArrowBob = 8;
  float ReplaceArrowBobDuration = 0.5f;

  std::vector<Card> Cards;
  std::vector<Slot> Slots;
  Ref<ui::Button> RollButton, UpgradeButton, EquipBestButton, ModeCancelButton;
  Ref<ui::Label> RollText, GemsText, ModeHint;
  Ref<GameObject> UpgradeBadge, EquipBestBadge, ModeRoot;
  Ref<widgets::TutorialUI> RollTutorial, EquipBestTutorial;
  Ref<ui::RectTransform> SlotRow;  // the scrolled area whose width the slots and cards share
  Ref<ui::GridLayoutGroup> CardGrid, SlotGrid;
  Ref<ui::RectTransform> SlotsRect;  // the slots' grid: in the scrolled list, or beside it when wide
  // Where the cards' list starts from the body's left edge in landscape (the slots' column).
  static float LandscapeColumn();
  bool landscape() const { return landscape_; }
  Ref<ui::RectTransform> ActionsRect, ModeRect, ScrollRect;

  // A page object (for a tab, or under `parent` for a host page).
  static GameObject* Build(Transform* parent = nullptr);

  void OnEnable() override;
  void OnPageShown() override;
  void OnPageHidden() override;
  bool HasNotification() const override;
  void Update() override;
  // One frame of unscaled time (Update passes the frame's).
  void Advance(float dt);
  void Refresh() { RefreshAll(false); }
  void RefreshAll(bool reveal);

  void OnBuyClicked();
  // A tap on the roll button while it is disabled: the shortfall reported to analytics.
  void OnBuyShortTap();
  void OnUpgradeAllClicked();
  void OnEquipBestClicked();
  void OnCardClicked(std::size_t index);
  void OnSlotClicked(std::size_t index);
  void EnterReplaceMode(SkillKind kind);
  void ExitReplaceMode();
  void EnterSlotPickMode();
  void ExitSlotPickMode();

  bool InReplaceMode() const { return replace_mode_; }
  bool InSlotPickMode() const { return slot_pick_mode_; }
  SkillKind PendingReplaceKind() const { return pending_kind_; }
  // The kind on card `index`, none for an empty card.
  std::optional<SkillKind> CardKind(std::size_t index) const;
  float CardAlpha(std::size_t index) const;
  float SlotScale(std::size_t index) const;

 private:
  void FitToWidth();
  void ApplyOrientation(bool landscape);
  void RefreshCards(bool reveal);
  void RefreshSlots();
  void RefreshRoll();
  void RefreshBadges();
  void RefreshPointers();
  void RefreshMode();
  void OpenPopup(SkillKind kind);
  void Bump(std::size_t slot);
  std::vector<SkillKind> order_;  // kinds by card, owned first
  bool landscape_ = false;
  bool replace_mode_ = false, slot_pick_mode_ = false, page_active_ = false;
  SkillKind pending_kind_ = SkillKind::BaseDamage;
  float time_ = 0, poll_ = 0, fitted_width_ = 0, fitted_height_ = 0;
  float slot_gap_ = 36;  // between the landscape slot rows and over the first
};

// The skills page as the Inventory tab's page while no other page holds that tab; the inventory
// page, once built, takes the tab and shows SkillsPage::Build(its sub-tab); the scene's join
// installs SkillsViewHooks::OpenSkillsPage, which the skill bar's empty slots call.
void InstallSkillsScreens(std::vector<gameui::TabData>& tabs);

}  // namespace orv::skills
