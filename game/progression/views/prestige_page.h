#pragma once
// The page of the Prestige tab: the prestige button and the point balance, the revealed general
// upgrades one row each, the reveal ("summon") button and the way into the weapon meta-upgrades.
// A sub-tab selector switches to the supernova view while that feature is switched on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/views/prestige_layer_layout.h"
#include "game/hud/tab_bar_ui.h"
#include "game/ui/widgets/pointers.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv::progression {

// What the page reads of systems built elsewhere; each reads neutral (off) until installed.
struct PrestigePageHooks {
  // Onboarding's prestige chain.
  static inline Hook<bool()> IsFreeGeneralSummonAvailable{"PrestigePageHooks::IsFreeGeneralSummonAvailable"};
  static inline Hook<bool()> ShouldPointWeaponUpgradesButton{"PrestigePageHooks::ShouldPointWeaponUpgradesButton"};
  static inline Hook<bool()> ShouldPointPrestigeUpgradeRow{"PrestigePageHooks::ShouldPointPrestigeUpgradeRow"};
  static inline Signal<> OnboardingChanged;
  // The supernova feature: its remote switch, its unlock and whether the unlock was seen.
  static inline Hook<bool()> SupernovaEnabled{"PrestigePageHooks::SupernovaEnabled"};
  static inline Hook<bool()> SupernovaUnlocked{"PrestigePageHooks::SupernovaUnlocked"};
  static inline Hook<bool()> SupernovaHasUnseenUnlock{"PrestigePageHooks::SupernovaHasUnseenUnlock"};
  static inline Hook<void()> SupernovaMarkSeen{"PrestigePageHooks::SupernovaMarkSeen"};
  static inline Hook<std::int32_t()> SupernovaUnlockGalaxy{"PrestigePageHooks::SupernovaUnlockGalaxy"};
  static inline Signal<> SupernovaEnabledChanged;
  // Builds the supernova sub-tab's body under its root; `list_top` is the band the sub-tabs take.
  static inline Hook<void(GameObject* root, float list_top)> BuildSupernovaView{"PrestigePageHooks::BuildSupernovaView"};
  // The toast of a refused purchase or a locked tab.
  static inline Hook<void(const std::string&)> ShowWarning{"PrestigePageHooks::ShowWarning"};

  static bool Read(const std::function<bool()>& f) { return f && f(); }
  static void Warn(const std::string& message);
  static void Reset();
};

enum class PrestigePageTab : std::int32_t { Prestige = 0, Supernova = 1 };

class PrestigePageTabSelector final : public Component {
 public:
  struct TabEntry {
    PrestigePageTab Tab = PrestigePageTab::Prestige;
    Ref<ui::Button> Button;
    Ref<ui::Image> Background;
    Ref<ui::Label> Label;
    Color SelectedColor, UnselectedColor;  // the backgrounds of a selected and another entry
    Ref<GameObject> Notification;
    bool Locked = false;
    std::string UnlockedText;
    Color UnlockedColor;
  };
  std::vector<TabEntry> Tabs;
  Color LockedTextColor{0.376f, 0.376f, 0.376f, 1};
  Signal<PrestigePageTab> OnTabSelected;
  Signal<PrestigePageTab> OnLockedTabClicked;

  // Takes the entries' titles and colours and wires their buttons (once, after the entries are set).
  void Setup();
  void Select(PrestigePageTab tab, bool notify);
  void SetLocked(PrestigePageTab tab, bool locked);
  void SetNotification(PrestigePageTab tab, bool on);
  PrestigePageTab CurrentTab() const { return current_; }

 private:
  void OnTabButtonClicked(std::size_t entry);
  PrestigePageTab current_ = PrestigePageTab::Prestige;
};

class PrestigeUpgradeElementUI final : public Component {
 public:
  Ref<ui::Label> NameText, DescriptionText, LevelText, EffectText, CostText;
  Ref<ui::Button> UpgradeButton;
  Ref<widgets::TutorialUI> UpgradeTutorial;

  void Bind(std::int32_t index);
  void Refresh();
  void RefreshButtonInteractable();
  void SetUpgradeTutorial(bool on);
  void OnUpgradeClicked();
  std::int32_t index() const { return index_; }

 private:
  std::int32_t index_ = -1;
  bool subscribed_ = false;
};

class PrestigePage final : public gameui::TabPageBase {
 public:
  // The page as the tab bar builds it (the Prestige tab's page template).
  static GameObject* Build();
  // One row of the list, under nothing (the page parents it).
  static GameObject* BuildRow();

  Ref<PrestigePageTabSelector> SubTabSelector;
  Ref<GameObject> PrestigeRoot, SupernovaRoot, PrestigeRequirementText, NoUpgradesText;
  Ref<ui::Button> PrestigeButton, SummonButton, WeaponUpgradesButton;
  Ref<ui::Label> PrestigeBalanceText, SummonCostText;
  Ref<Transform> ElementsParent;
  Ref<ui::RectTransform> ListRect;  // the list's viewport, which takes the sub-tabs' room while they are hidden
  Ref<PrestigeLayerBody> Body;  // lays the prestige body out, tall or wide
  Template ElementPrefab;
  Ref<widgets::TutorialUI> SummonTutorial, WeaponUpgradesTutorial;

  void Init(GameController* controller) override;
  void OnPageShown() override;

  void RebuildList();
  void RefreshSummon();
  void RefreshPrestigeGate();
  void RefreshBalance();
  void RefreshSubTabs();
  void SetSubTab(PrestigePageTab tab);
  void RefreshChainArrows();

  void OnSummonClicked();
  void OnPrestigeClicked();
  void OnWeaponUpgradesClicked();
  void OnOwnPopupClosed();
  void OnUpgradesChanged();

  const std::vector<Ref<PrestigeUpgradeElementUI>>& rows() const { return spawned_; }
  PrestigePageTab subTab() const { return sub_tab_; }
  bool ownPopupOpen() const { return own_popup_open_; }

 private:
  std::vector<Ref<PrestigeUpgradeElementUI>> spawned_;
  bool own_popup_open_ = false;
  PrestigePageTab sub_tab_ = PrestigePageTab::Prestige;
};

// The prestige screens in the gameplay scene: the Prestige tab's page among `tabs` and the
// confirmation popup's template on the popup factory.
// The template is set only where none is, kept by the canvas: screens built without the feature
// list (scenarios, tests); the feature entry installs it first with InstallPrestigePopups.
void InstallPrestigeScreens(std::vector<gameui::TabData>& tabs);
// The confirmation popup's template, held by the caller's handles.
[[nodiscard]] HookHandles InstallPrestigePopups(gameui::GamePopupController& popups);

}  // namespace orv::progression
