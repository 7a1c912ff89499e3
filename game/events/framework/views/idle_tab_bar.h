#pragma once
// An idle mode's tab bar, in the main tab bar's place in the mode's layout: shop, upgrades,
// prestige (with a badge while a prestige would at least double the points) and exit. Generic over
// the mode `M`: kName (its "Events.<Mode>.Tab.*" texts), its Event (Instance(), economy, state,
// the leave) and the ids of the popups the tabs open (kShopPopup, kUpgradesPopup, kPrestigePopup).
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/events/framework/views/tab_caption_size.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

template <class M>
class IdleEventTabBar final : public Component {
 public:
  using Event = typename M::Event;
  static constexpr float kBadgeSeconds = 0.5f, kHeight = 112;
  Ref<ui::Button> ShopButton, UpgradesButton, PrestigeButton, ExitButton;
  Ref<GameObject> PrestigeNotification;
  // The unscaled clock (tests set it); absent: the engine's.
  std::function<double()> clock;

  // The bar under `parent`, anchored to its foot.
  static IdleEventTabBar* Build(Transform* parent) {
    namespace kit = ui::kit;
    kit::ImageElement bar = kit::Panel(parent).Name(std::string(M::kName) + "TabBar");
    bar.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 0).Size(0, kHeight);
    auto* tabs = bar.object()->template AddComponent<IdleEventTabBar>();
    auto* sizes = bar.object()->template AddComponent<TabCaptionSize>();
    kit::GroupElement row = kit::Row(bar, 8).Fill(ui::Padding{8, 8, 8, 8}).ControlSize(true, true).Expand(true, true);
    auto button = [&](const char* tab, kit::Accent accent, const char* name, auto action) {
      kit::ButtonElement b = kit::Button(row, Loc::Get(std::string("Events.") + M::kName + ".Tab." + tab), accent).Name(name);
      b.OnClick(action);
      sizes->Add(b.caption());
      return b;
    };
    tabs->ShopButton = button("Shop", kit::Accent::Credits, "ShopButton", [tabs] { tabs->OpenShop(); }).button();
    tabs->UpgradesButton = button("Upgrades", kit::Accent::Gems, "UpgradesButton", [tabs] { tabs->OpenUpgrades(); }).button();
    kit::ButtonElement prestige = button("Prestige", kit::Accent::Success, "PrestigeButton", [tabs] { tabs->OpenPrestige(); });
    tabs->PrestigeButton = prestige.button();
    if (widgets::NotificationUI* n = BuildButtonBadge(prestige)) {
      tabs->PrestigeNotification = n->gameObject();
      n->EnableNotification(false);
    }
    // Leaving needs no confirmation: the run waits where it is.
    tabs->ExitButton = button("Exit", kit::Accent::Warning, "ExitButton", [] {
                         if (Event* e = Event::Instance()) e->events().Leave();
                       }).button();
    return tabs;
  }

  void OpenShop() { Open(M::kShopPopup); }
  void OpenUpgrades() { Open(M::kUpgradesPopup); }
  void OpenPrestige() {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    if (!IdleHudRules::CanOpen(p != nullptr, p && p->ActivePopup() != nullptr)) return;
    // Opening it while it is due acknowledges the badge until the next prestige.
    if (PrestigeWorthIt())
      if (Event* e = Event::Instance()) {
        e->state().MarkPrestigeBadgeSeen();
        next_refresh_ = 0;
      }
    p->Open(M::kPrestigePopup);
  }
  static bool PrestigeWorthIt() {
    Event* e = Event::Instance();
    if (!e) return false;
    const auto& eco = e->economy();
    return IdleHudRules::PrestigeWorthIt(eco.CanPrestige(), eco.PrestigeGain(), eco.Points());
  }
  bool BadgeShown() const { return badge_on_; }
  void Update() override {
    if (!PrestigeNotification) return;
    const double now = Now();
    if (now < next_refresh_) return;
    next_refresh_ = now + kBadgeSeconds;
    RefreshBadge();
  }
  void RefreshBadge() {
    Event* e = Event::Instance();
    const bool on = e && IdleHudRules::PrestigeBadge(e->state().Run().PrestigeBadgeSeen, PrestigeWorthIt());
    badge_on_ = on;
    if (GameObject* go = PrestigeNotification.get())
      if (auto* n = go->template GetComponent<widgets::NotificationUI>()) n->EnableNotification(on);
  }

 private:
  static bool Open(const char* id) {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    if (!IdleHudRules::CanOpen(p != nullptr, p && p->ActivePopup() != nullptr)) return false;
    return p->Open(id);
  }
  double Now() const { return clock ? clock() : Time::realtimeSinceStartup(); }
  double next_refresh_ = 0;
  bool badge_on_ = false;
};

}  // namespace orv::events
