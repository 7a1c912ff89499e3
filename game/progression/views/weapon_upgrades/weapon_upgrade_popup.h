#pragma once
// The weapon meta-upgrade grid: ten weapon cards in the reveal order and the button that reveals
// the next weapon for prestige points. A revealed weapon's card opens its upgrade list
// (weapon_upgrade_list.h). Built with the screen kit; the template is MakeTemplate().
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::widgets {
class TutorialUI;
}

namespace orv::progression {

// What the weapon upgrade screens ask of the onboarding chain and the analytics; each reads
// "no" (or does nothing) until installed.
struct WeaponUpgradeScreenHooks {
  Hook<bool()> free_weapon_summon;                          // a free reveal is offered
  Hook<bool(AttackKind)> point_weapon_card;                 // the chain points at this card
  Hook<bool(AttackKind, std::int32_t)> point_weapon_slot;   // ... at this upgrade row
  // (sink, cost, points held) when a disabled buy or reveal button is tapped.
  Hook<void(const char*, std::int64_t, std::int64_t)> currency_short;
};
inline WeaponUpgradeScreenHooks WeaponUpgradeHooks;

bool FreeWeaponSummonOffered();
// "<cost><sprite=N>" with the prestige icon.
std::string PrestigeCostText(std::int64_t cost);
// The warning toast of a refused purchase or reveal.
void ShowNotEnoughPrestige();

class WeaponUpgradeElementUI final : public Component {
 public:
  Ref<ui::Button> Button;
  Ref<ui::Label> NameText, LevelText;
  Ref<GameObject> LockedOverlay;
  Ref<widgets::TutorialUI> Tutorial;

  void Bind(AttackKind kind, std::int32_t order_index, std::function<void(AttackKind)> on_clicked);
  void Refresh();
  void SetTutorial(bool on);
  void OnButtonClicked();
  AttackKind kind() const { return kind_; }

 private:
  AttackKind kind_ = AttackKind::Basic;
  std::int32_t order_index_ = 0;
  std::function<void(AttackKind)> on_clicked_;
};

class WeaponUpgradePopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();

  Ref<ui::Button> CloseButton, SummonButton;
  Ref<Transform> GridParent;
  Template ElementPrefab;  // one card
  Ref<ui::Label> SummonCostText, TitleText, PointsText;
  Ref<widgets::TutorialUI> SummonTutorial;

  void Init(Action on_complete) override;
  void BuildGrid();
  void RefreshSummon();
  void RefreshCards();
  void RefreshChainArrows();
  void OnCardClicked(AttackKind kind);
  void OnInfoPopupClosed();
  void OnSummonClicked();
  void OnSummonShortTap();
  void OnCloseClicked();
  void OnUpgradesChanged();
  void OnPrestigeChanged();
  const std::vector<Ref<WeaponUpgradeElementUI>>& cards() const { return cards_; }
  bool infoOpen() const { return info_open_; }
  // On a short wide screen the cards stand in five columns of narrower cards, so every card
  // shows without a scroll.
  bool wide() const { return wide_ == 1; }
  void Update() override;

 private:
  std::vector<Ref<WeaponUpgradeElementUI>> cards_;
  bool info_open_ = false;
  int wide_ = -1;
  std::size_t names_key_ = 0;  // the cards' names and widths their shared size was taken for
};

// Registers both weapon upgrade templates with the popup factory where none is, kept by the
// canvas: screens built without the feature list (scenarios).
void InstallWeaponUpgradePopups(gameui::GamePopupController* popups);
// The gameplay scene's one call: the override cache with the shipped sets, then the templates,
// held by the handles it answers. Made before the run driver, whose handler of the same change
// events must read fresh values.
[[nodiscard]] HookHandles InstallWeaponUpgradeScreens(gameui::GamePopupController* popups);

}  // namespace orv::progression
