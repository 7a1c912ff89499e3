/*
 * Moves the screen between the main page and the full-screen tab pages, and slides the highlight
 * to the current tab's button. A click travels from TabBarElementUI::Click through the callback
 * given at Init to TabBarUI::OnTabClicked, which refuses it, returns to the main page or opens a
 * page. active_page_ is null while the main page shows. Update spends idle frames building pages
 * into the same page_cache_ that an open reads, so both paths meet in FindOrBuildPage. The badge
 * maps are static and outlive any one bar.
 */
#include "game/hud/tab_bar_ui.h"

#include "game/ui/widgets/pointers.h"

#include <algorithm>
#include <exception>

#include "engine/platform/log.h"
#include "engine/ui/kit/theme.h"
#include "engine/ui/rect_transform.h"
#include "game/core/perf_probe.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {

namespace {
constexpr const char* kLog = "TabBarUI";
float OutCubic(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}
}  // namespace

// ---- TabBarElementUI -------------------------------------------------------------------------------

void TabBarElementUI::Init(std::function<void(TabBarElementUI*)> on_clicked) {
  on_clicked_ = std::move(on_clicked);
  if (auto* b = GetComponent<ui::Button>()) {
    Listen(b->onClick, [this] { Click(); });
  } else {
    log::Warn(kLog, "tab button '" + gameObject()->name() + "' has no button and cannot be clicked");
  }
  UpdateLockState();
}

void TabBarElementUI::Click() {
  if (on_clicked_) on_clicked_(this);
}

// Without data a tab counts as unlocked. The lock is derived here only, so a later change to
// Data.IsComingSoon needs another call.
void TabBarElementUI::UpdateLockState() {
  // A tab is locked exactly while it is marked coming soon.
  coming_soon_ = locked_ = HasData && Data.IsComingSoon;
  UpdateUI();
}

void TabBarElementUI::UpdateUI() {
  if (!HasData) return;
  if (Background) Background->setColor(active_ ? ActiveColor : InactiveColor);
  if (!IconImage) return;
  const auto& theme = ui::kit::Theme::Current();
  // The open tab's icon turns into a close sign, since clicking it again leaves the page; a
  // negative CloseIconGlyph keeps the ordinary icon.
  if (active_ && CloseIconGlyph >= 0) {
    IconImage->setSprite(theme.IconSprite(CloseIconGlyph));
    IconImage->setColor(CloseIconColor);
  } else {
    IconImage->setSprite(theme.IconSprite(Data.IconGlyph));
    // A locked icon is greyed and faded, so it cannot pass for a live one.
    IconImage->setColor(locked_ ? ui::kit::Theme::Disabled(IconColor).WithAlpha(0.7f)
                                : IconColor);
  }
}

// Opening a tab also ends its tutorial pointer: the request itself is dropped, so closing the tab
// does not bring the pointer back.
void TabBarElementUI::SetActive(bool on) {
  if (locked_) return;
  active_ = on;
  if (on) SetTutorialActive(false);
  UpdateUI();
}

void TabBarElementUI::SetTutorialActive(bool show) {
  if (!Tutorial) return;
  tutorial_wanted_ = show;
  // Worked out at the moment of the call. A request made while the tab is open or locked shows
  // nothing, and closing or unlocking the tab later does not revisit it.
  tutorial_shown_ = show && !active_ && !locked_;
  widgets::ShowPointer(Tutorial.get(), tutorial_shown_);
}

void TabBarElementUI::ShowNotification(bool show) {
  // A coming-soon tab has nothing to see behind a badge.
  if (Notification) Notification->SetActive(show && !locked_);
}

// ---- TabBarUI --------------------------------------------------------------------------------------

void TabBarUI::Init(GameController* controller) {
  controller_ = controller;
  frames_since_init_ = 0;
  for (auto& ref : TabBarElements) {
    TabBarElementUI* e = ref.get();
    if (!e || !e->HasData) continue;
    e->Init([this](TabBarElementUI* el) { OnTabClicked(el); });
    // try_emplace leaves an existing entry alone, so a badge flagged before this bar was
    // initialised survives and is drawn by the update below.
    notification_states_.try_emplace(e->Data.TabId, false);
    viewed_in_session_.try_emplace(e->Data.TabId, false);
    UpdateTabNotification(e);
    if (e->Data.IsMainButton) main_button_ = e;
  }
  if (MainPage) {
    MainPage->Init(controller);
    MainPage->OnPageShown();
  } else {
    log::Error(kLog, "the main page reference is not set");
  }
  // The main tab starts selected with the highlight placed at once; there is no earlier position
  // to slide from.
  if (main_button_) {
    active_tab_ = main_button_;
    main_button_->SetActive(true);
    MoveSelectedImageTo(main_button_.get(), true);
  }
}

TabIds TabBarUI::ActiveTab() const {
  return active_tab_ ? active_tab_->Data.TabId : TabIds::Mine;
}

TabBarElementUI* TabBarUI::ElementFor(TabIds id) const {
  for (const auto& e : TabBarElements)
    if (e && e->HasData && e->Data.TabId == id) return e.get();
  return nullptr;
}

TabPageBase* TabBarUI::CachedPage(TabIds id) const {
  auto it = page_cache_.find(id);
  return it == page_cache_.end() ? nullptr : it->second.get();
}

void TabBarUI::OpenTabByTabId(TabIds id) {
  TabBarElementUI* e = ElementFor(id);
  if (!e || e->IsLocked()) return;
  OpenPage(e);
}

void TabBarUI::OnTabClicked(TabBarElementUI* element) {
  if (!element) return;
  // Asked before the lock test, so in such a mode even a coming-soon tab stays silent instead of
  // raising its toast.
  if (TabBarHooks::ActiveModePlaysOnMainRun && TabBarHooks::ActiveModePlaysOnMainRun()) return;
  if (element->IsLocked()) {
    const std::string text = Loc::Get("Messages.ComingSoon");
    if (TabBarHooks::ShowWarning) TabBarHooks::ShowWarning(text);
    else if (auto* popups = GamePopupController::Instance()) popups->ShowWarning(text);
    return;
  }
  // A second click on the open tab closes it. The active_page_ test matters when the tab is marked
  // active but has no page behind it: the click then opens the page.
  if (element->Data.IsMainButton || (element == active_tab_.get() && active_page_)) {
    ClosePageAndActivateMain();
    return;
  }
  OpenPage(element);
}

// By default pages become siblings of the main page, which lets SetAsLastSibling in OpenPage order
// them against it. The bar itself is the last resort.
Transform* TabBarUI::PageParent() const {
  if (PageTransform) return PageTransform.get();
  if (MainPage && MainPage->transform()->parent()) return MainPage->transform()->parent();
  return transform();
}

// Sets built to true only when this call created the page, and to false for a cached page or a
// failure. Failures are not cached, so the next open runs the template again.
TabPageBase* TabBarUI::FindOrBuildPage(TabBarElementUI* element, bool* built) {
  *built = false;
  const TabIds id = element->Data.TabId;
  if (TabPageBase* cached = CachedPage(id)) return cached;
  if (!element->Data.Page) {
    log::Error(kLog, "tab " + std::to_string(static_cast<int>(id)) + " has no page template");
    return nullptr;
  }
  GameObject* go = nullptr;
  try {
    go = element->Data.Page();
  } catch (const std::exception& ex) {
    log::Error(kLog, "the page of tab " + std::to_string(static_cast<int>(id)) + " failed to build: " + ex.what());
    return nullptr;
  }
  TabPageBase* page = go ? go->GetComponent<TabPageBase>() : nullptr;
  if (!page) {
    log::Error(kLog, "the page of tab " + std::to_string(static_cast<int>(id)) + " could not be built");
    if (go) Destroy(go);
    return nullptr;
  }
  go->transform()->SetParent(PageParent(), false);
  page->Init(controller_);
  page_cache_[id] = page;
  *built = true;
  return page;
}

bool TabBarUI::OpenPage(TabBarElementUI* element) {
  const auto start = PerfProbe::Now();
  // The page is found or built before the open one closes: a tab whose page cannot be built
  // leaves the screen as it was rather than blank and muted.
  bool built = false;
  TabPageBase* page = FindOrBuildPage(element, &built);
  if (!page) return false;
  // From here the open cannot fail. Closing first also clears active_tab_ and active_page_, which
  // are set again below.
  ClosePage();
  if (MainPage) MainPage->gameObject()->SetActive(false);
  // A cached page was hidden by ClosePage or by the prebuild, so it must be switched on; a page
  // built just now is left as its template made it.
  if (!built) page->gameObject()->SetActive(true);
  page->transform()->SetAsLastSibling();
  page->OnPageShown();
  PerfProbe::LastPageOpenMs =
      std::chrono::duration<float, std::milli>(PerfProbe::Now() - start).count();

  active_page_ = page;
  if (active_tab_ && active_tab_.get() != element) active_tab_->SetActive(false);
  active_tab_ = element;
  element->SetActive(true);
  MoveSelectedImageTo(element, false);

  const TabIds id = element->Data.TabId;
  MarkTabAsViewed(id);
  PlayerData::MarkTabOpened(static_cast<std::int32_t>(id));
  if (TabBarHooks::SetGameplayMuted) TabBarHooks::SetGameplayMuted(true);
  if (TabBarHooks::SetMainScreenCovered) TabBarHooks::SetMainScreenCovered(true);
  // Raised last, so a listener that asks for ActiveTab or GetActivePage already gets the new tab.
  TabChanged.Emit(id);
  return true;
}

// Leaves neither a page nor a selected tab, and does not bring the main page back. The caller must
// show something next: OpenPage another page, ClosePageAndActivateMain the main one.
void TabBarUI::ClosePage() {
  if (TabPageBase* page = active_page_.get()) {
    page->OnPageHidden();
    page->gameObject()->SetActive(false);
  }
  if (active_tab_) active_tab_->SetActive(false);
  active_page_ = nullptr;
  active_tab_ = nullptr;
}

// Undoes the mute and cover that OpenPage set. Switching straight from one page to another does
// not come through here, so PageClosed is not raised then. Called with no page open, it still
// emits its signals.
void TabBarUI::ClosePageAndActivateMain() {
  ClosePage();
  if (MainPage) MainPage->gameObject()->SetActive(true);
  if (TabBarHooks::SetGameplayMuted) TabBarHooks::SetGameplayMuted(false);
  if (TabBarHooks::SetMainScreenCovered) TabBarHooks::SetMainScreenCovered(false);
  if (main_button_) {
    active_tab_ = main_button_;
    main_button_->SetActive(true);
    MoveSelectedImageTo(main_button_.get(), false);
    TabChanged.Emit(main_button_->Data.TabId);
  }
  PageClosed.Emit();
}

void TabBarUI::MoveSelectedImageTo(TabBarElementUI* element, bool instant) {
  if (!SelectedImage || !element) return;
  auto* target = element->GetComponent<ui::RectTransform>();
  if (!target) return;
  // Packs two unlike values so they can be eased together: x is the button's horizontal position,
  // y is its width.
  const Vec2 to{target->transform()->position().x, target->size().x};
  if (instant || SelectedAnimationDuration <= 0) {
    slide_t_ = 1;
    slide_from_ = slide_to_ = to;
    Transform* image = SelectedImage->transform();
    // Skips the write only if the target, the highlight's width and its transform chain are all as
    // they were left. A parent that moved changes the count and forces a fresh placement.
    if (rest_valid_ && to == rest_to_ && image->worldChanges() == rest_changes_ &&
        SelectedImage->sizeDelta().x == to.y)
      return;
    Vec3 p = image->position();
    image->setPosition({to.x, p.y, p.z});
    SelectedImage->setSizeDelta({to.y, SelectedImage->sizeDelta().y});
    (void)image->position();  // settles the chain, so the count read next is the one a later frame sees
    rest_to_ = to;
    rest_changes_ = image->worldChanges();
    rest_valid_ = true;
    return;
  }
  rest_valid_ = false;
  // Starts from where the highlight is now, not from the old tab, so a click in the middle of a
  // slide changes direction without a jump.
  slide_from_ = {SelectedImage->transform()->position().x, SelectedImage->sizeDelta().x};
  slide_to_ = to;
  slide_t_ = 0;
}

void TabBarUI::Update() {
  // An idle frame: nothing sliding, so the build of one page is the frame's only extra work.
  if (frames_since_init_ >= 0 && !prebuild_done_ && PrebuildAfterFrames > 0 && slide_t_ >= 1 &&
      ++frames_since_init_ > PrebuildAfterFrames)
    PrebuildOnePage();
  if (!SelectedImage) return;
  if (slide_t_ >= 1) {
    // At rest the highlight follows its button, which the bar's layout may still move.
    if (active_tab_) MoveSelectedImageTo(active_tab_.get(), true);
    return;
  }
  // With a duration of 0.25 s and a 0.05 s frame, slide_t_ grows by 0.2, and OutCubic(0.2) = 1 -
  // 0.8^3 = 0.488 covers almost half the way in the first frame. The target is fixed during the
  // slide; a button that moved meanwhile is caught up with at rest.
  slide_t_ = std::min(1.f, slide_t_ + Time::unscaledDeltaTime() / SelectedAnimationDuration);
  const float e = OutCubic(slide_t_);
  const Vec2 v = slide_from_ + (slide_to_ - slide_from_) * e;
  Vec3 p = SelectedImage->transform()->position();
  SelectedImage->transform()->setPosition({v.x, p.y, p.z});
  SelectedImage->setSizeDelta({v.y, SelectedImage->sizeDelta().y});
}

// Does at most one piece of work per call, a warm step or a page build, then returns. Tabs that
// are waiting are passed over so that later ones can use the frame.
void TabBarUI::PrebuildOnePage() {
  bool waiting = false;
  for (const auto& ref : TabBarElements) {
    TabBarElementUI* e = ref.get();
    if (!e || !e->HasData || e->Data.IsMainButton || e->Data.IsComingSoon || !e->Data.Page) continue;
    const TabIds id = e->Data.TabId;
    if (CachedPage(id) || std::find(prebuild_tried_.begin(), prebuild_tried_.end(), id) != prebuild_tried_.end())
      continue;
    // A tab still hidden (onboarding reveals it later) is not built ahead: a newcomer's first
    // minutes carry none of those pages. Once shown it waits a moment (its reveal's frame is a
    // busy one), then is built as the others were.
    if (!e->gameObject()->activeSelf()) {
      hidden_for_[id] = 0;
      waiting = true;
      continue;
    }
    // Only tabs once seen hidden have an entry. With RevealSettleFrames at 30, counts 0 to 29 wait
    // and the next idle frame goes on; hiding the tab again restarts the count.
    if (auto h = hidden_for_.find(id); h != hidden_for_.end() && h->second++ < RevealSettleFrames) {
      waiting = true;
      continue;
    }
    // Progress is kept for one tab at a time. If another tab takes over, for instance because this
    // one was hidden, its steps start again from the first.
    if (warm_id_ != id) {
      warm_id_ = id;
      warm_done_ = 0;
    }
    if (warm_done_ < e->Data.Warm.size()) {
      if (const auto& step = e->Data.Warm[warm_done_++]) step();
      return;
    }
    // Tried once: a page that cannot be built is left to its first open, which reports it again.
    prebuild_tried_.push_back(id);
    bool built = false;
    TabPageBase* page = FindOrBuildPage(e, &built);
    if (page && built) {
      if (page != active_page_.get()) page->gameObject()->SetActive(false);
      ++prebuilt_;
    }
    return;
  }
  // Reached only when no tab had work left for this frame. While a tab is hidden or settling the
  // scan goes on each idle frame; otherwise Update stops calling it.
  prebuild_done_ = !waiting;
}

void TabBarUI::OnDestroy() {
  slide_t_ = 1;
  // The cover state lives outside the bar, so it is released here in case a page was still open.
  if (TabBarHooks::SetMainScreenCovered) TabBarHooks::SetMainScreenCovered(false);
}

void TabBarUI::SetTutorialActive(TabIds id, bool on) {
  if (auto* e = ElementFor(id)) e->SetTutorialActive(on);
}

// Touches the badge without recording it, so the next UpdateTabNotification for this tab overrides
// it from the stored flags.
void TabBarUI::SetNotificationDirect(TabIds id, bool on) {
  if (auto* e = ElementFor(id)) e->ShowNotification(on);
}

void TabBarUI::SetNotification(TabIds id, bool on) {
  notification_states_[id] = on;
  // A new notice must outweigh an earlier visit: flagged, viewed, then flagged again shows the
  // badge again.
  if (on) viewed_in_session_[id] = false;
  if (auto* e = ElementFor(id)) UpdateTabNotification(e);
}

void TabBarUI::MarkTabAsViewed(TabIds id) {
  viewed_in_session_[id] = true;
  if (auto* e = ElementFor(id)) UpdateTabNotification(e);
}

// Being static, this has no buttons to redraw; a badge on screen stays until its tab is next
// updated.
void TabBarUI::ResetAllNotifications() {
  notification_states_.clear();
  viewed_in_session_.clear();
}

void TabBarUI::UpdateTabNotification(TabBarElementUI* element) {
  const TabIds id = element->Data.TabId;
  auto n = notification_states_.find(id);
  auto v = viewed_in_session_.find(id);
  const bool flagged = n != notification_states_.end() && n->second;
  const bool viewed = v != viewed_in_session_.end() && v->second;
  element->ShowNotification(flagged && !viewed);
}

}  // namespace orv::gameui
