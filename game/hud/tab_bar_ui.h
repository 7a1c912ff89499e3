#pragma once
// The bottom tab bar: the main page (the run) and the full-screen pages of the other tabs. A page
// is built from its tab's template the first time the tab opens, kept by tab id and afterwards
// only hidden and shown. The bar also carries each tab's badge and tutorial pointer.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/seams/tab_ids.h"

namespace orv {
class GameController;
}

namespace orv::gameui {

// Base of every tab page (and of the main page).
class TabPageBase : public Component {
 public:
  virtual void Init(GameController* controller) {}
  virtual void OnPageShown() {}
  virtual void OnPageHidden() {}
  virtual bool HasNotification() const { return false; }
};

// Builds a tab's page: a new object carrying a TabPageBase, or null when it cannot be built.
using PageTemplate = std::function<GameObject*()>;
// Bounded pieces of a page's build that can run ahead of it (a sprite rasterised into its cache),
// so that no single frame carries the whole build.
using PageWarmSteps = std::vector<std::function<void()>>;

struct TabData {
  TabIds TabId = TabIds::Mine;
  std::string TabName;
  int IconGlyph = 0;  // the tab's icon on the icon sheet
  PageTemplate Page;  // empty for the main tab
  PageWarmSteps Warm;  // run one an idle frame before the page is built ahead of its open
  bool IsMainButton = false;
  bool IsComingSoon = false;
};

// Outside services the bar drives; unset ones are skipped.
struct TabBarHooks {
  static inline Hook<void(bool)> SetGameplayMuted{"TabBarHooks::SetGameplayMuted"};
  // The tutorial pointers that hide under pages.
  static inline Hook<void(bool)> SetMainScreenCovered{"TabBarHooks::SetMainScreenCovered"};
  // The "coming soon" toast for a locked tab.
  static inline Hook<void(const std::string&)> ShowWarning{"TabBarHooks::ShowWarning"};
  // The active mode plays on the main run: its layout keeps every tab shut. The mode answers.
  static inline Hook<bool()> ActiveModePlaysOnMainRun{"TabBarHooks::ActiveModePlaysOnMainRun"};
  static void Reset() {
    SetGameplayMuted = nullptr;
    SetMainScreenCovered = nullptr;
    ShowWarning = nullptr;
    ActiveModePlaysOnMainRun = nullptr;
  }
};

class TabBarUI;

// One button of the bar.
class TabBarElementUI final : public Component {
 public:
  TabData Data;
  bool HasData = true;
  Ref<ui::Image> Background;
  Ref<ui::Image> IconImage;
  Ref<GameObject> Notification;  // the badge
  Ref<GameObject> Tutorial;      // the pointer
  int CloseIconGlyph = -1;       // shown while this tab's page is open
  Color ActiveColor = Color::white(), InactiveColor = Color::white();
  Color IconColor = Color::white(), CloseIconColor = Color::white();

  void Init(std::function<void(TabBarElementUI*)> on_clicked);
  void Click();
  void UpdateLockState();
  void UpdateUI();
  void SetActive(bool on);
  void SetTutorialActive(bool show);
  void ShowNotification(bool show);
  bool IsLocked() const { return locked_; }
  bool IsComingSoon() const { return coming_soon_; }
  bool IsActive() const { return active_; }
  bool IsTutorialShown() const { return tutorial_shown_; }
  bool IsNotificationShown() const { return Notification && Notification->activeSelf(); }

 private:
  bool locked_ = false, coming_soon_ = false, active_ = false, tutorial_wanted_ = false, tutorial_shown_ = false;
  std::function<void(TabBarElementUI*)> on_clicked_;
};

class TabBarUI final : public Component {
 public:
  // Raised with the opened tab, or with the main tab's id on the return to the main page.
  static inline Signal<TabIds> TabChanged;
  // Raised after every return to the main page.
  static inline Signal<> PageClosed;

  Ref<Transform> PageTransform;
  std::vector<Ref<TabBarElementUI>> TabBarElements;
  Ref<TabPageBase> MainPage;
  Ref<ui::RectTransform> SelectedImage;
  float SelectedAnimationDuration = 0.25f;

  void Init(GameController* controller);
  void OpenTabByTabId(TabIds id);
  void ClosePageAndActivateMain();
  bool IsOnMainTab() const { return !active_page_; }
  TabPageBase* GetActivePage() const { return active_page_.get(); }
  TabIds ActiveTab() const;
  // The cached page of a tab, or null.
  TabPageBase* CachedPage(TabIds id) const;

  void SetTutorialActive(TabIds id, bool on);
  void SetNotificationDirect(TabIds id, bool on);
  void SetNotification(TabIds id, bool on);
  void ClearNotification(TabIds id) { SetNotification(id, false); }
  void MarkTabAsViewed(TabIds id);
  static void ResetAllNotifications();
  TabBarElementUI* ElementFor(TabIds id) const;

  // Idle frames after this many frames from Init build the pages not built yet, one a frame, into
  // the cache, hidden: a tab's first open then only shows its page. A page's warm steps go first,
  // one an idle frame. 0 leaves pages to their first open.
  static inline int PrebuildAfterFrames = 30;
  // The idle frames a tab revealed after boot waits before its page is built ahead.
  static inline int RevealSettleFrames = 30;
  // Pages built ahead of their first open so far.
  int PrebuiltPages() const { return prebuilt_; }

  void OnTabClicked(TabBarElementUI* element);
  void Update() override;
  void OnDestroy() override;

 private:
  bool OpenPage(TabBarElementUI* element);
  void ClosePage();
  TabPageBase* FindOrBuildPage(TabBarElementUI* element, bool* built);
  Transform* PageParent() const;
  void MoveSelectedImageTo(TabBarElementUI* element, bool instant);
  void UpdateTabNotification(TabBarElementUI* element);
  void PrebuildOnePage();

  static inline std::map<TabIds, bool> notification_states_;
  static inline std::map<TabIds, bool> viewed_in_session_;
  GameController* controller_ = nullptr;
  Ref<TabBarElementUI> active_tab_, main_button_;
  Ref<TabPageBase> active_page_;
  std::map<TabIds, Ref<TabPageBase>> page_cache_;
  // The highlight's slide: from and to (x, width), and how far along it is.
  Vec2 slide_from_{}, slide_to_{};
  float slide_t_ = 1;
  // What the highlight was last put at rest on, and its chain's change count then: at rest it
  // follows its button every frame, and setting what it already holds costs a matrix inverse.
  Vec2 rest_to_{};
  std::uint32_t rest_changes_ = 0;
  bool rest_valid_ = false;
  int frames_since_init_ = -1;  // -1 until Init
  bool prebuild_done_ = false;
  int prebuilt_ = 0;
  std::vector<TabIds> prebuild_tried_;
  // Tabs seen hidden by the prebuild, and the idle frames each has shown since.
  std::map<TabIds, int> hidden_for_;
  // The page being warmed and how many of its steps ran.
  std::optional<TabIds> warm_id_;
  std::size_t warm_done_ = 0;
};

}  // namespace orv::gameui
