// The solar HUD's layout over the gameplay HUD: the gem pill, the stop panel and the tab bar built and taken down.
#include "engine/render/icon_sheet.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/hud/run_layout.h"

namespace orv::events {

namespace kit = ui::kit;

SolarHudLayout SolarHudLayout::Build(gameui::GameplayUI& hud) {
  SolarHudLayout parts;
  const kit::Theme& th = kit::Theme::Current();
  gameui::GameplayUI::EventLayout& layout = hud.Layout(EventModeId::Solar);
  // The solar gems take the main gems' pill, same place and size.
  if (ui::Label* gems = hud.GemText.get())
    if (Transform* pill = gems->transform()->parent()) {
      auto* at = ui::RectTransform::On(pill->gameObject());
      // Tinted: the solar gems are not the main gems the pill shows outside the event.
      kit::ImageElement own = kit::Image(pill->parent(), th.PillSprite(), th.palette.gems.WithAlpha(0.22f), "SolarGems");
      if (at) {
        own.rect()->setAnchors(at->anchorMin(), at->anchorMax());
        own.rect()->setPivot(at->pivot());
        own.rect()->setSizeDelta(at->sizeDelta());
        own.rect()->setAnchoredPosition(at->anchoredPosition());
      }
      // The text leads with its own inline gem icon, which the flights aim at.
      hud.EventGemText = kit::Label(own, "", kit::TextStyle::Number)
                             .Name("SolarGemsText")
                             .Fill(ui::Padding{22, 18, 0, 0})
                             .Align(ui::HAlign::Left)
                             .Color(th.palette.gems)
                             .Wrap(false)
                             .AutoSize()
                             .label();
      own.object()->SetActive(false);
      parts.gem_pill = own.object();
      layout.Hide.push_back(Ref<GameObject>(pill->gameObject()));
      layout.Show.push_back(parts.gem_pill);
    }
  // The panel under the run strip, right of the icon column and clear of the minimap.
  SolarEventHudUI* panel = SolarEventHudUI::Build(hud.gameObject());
  panel->tall_pos = {16 + gameui::kIconButtonSize + 16, -(gameui::kTopBarHeight + gameui::kRunStripHeight + 16)};
  if (auto* r = panel->GetComponent<ui::RectTransform>()) {
    r->setAnchors({0, 1}, {0, 1});
    r->setPivot({0, 1});
    r->setAnchoredPosition(panel->tall_pos);
  }
  // Clear of the icon column and of the minimap (176 wide, 16 from the edge).
  panel->room_left = 16 + gameui::kIconButtonSize + 16;
  panel->room_right = 16 + 176 + 12;
  panel->gameObject()->SetActive(false);
  parts.panel = panel->gameObject();
  layout.Show.push_back(parts.panel);
  // The mode's tab bar where the main one stands.
  Transform* under = hud.TabBar ? hud.TabBar->transform()->parent() : hud.transform();
  SolarEventTabBar* tabs = SolarEventTabBar::Build(under);
  tabs->gameObject()->SetActive(false);
  layout.TabBar = tabs->gameObject();
  parts.tab_bar = tabs->gameObject();
  panel->tab_bar = tabs;
  parts.hooks += gameui::HudHooks::EventGemBalance.Install([]() -> std::int64_t {
    SolarEventSystem* s = SolarPopup::Solar();
    return s ? s->economy().gems.Balance() : 0;
  });
  if (SolarEventSystem* s = SolarPopup::Solar()) {
    parts.gems_changed = s->economy().gems.Changed.Connect(&hud, [h = &hud] { h->UpdateEventGemUI(); });
    // The run strip's multiplier, as the panel's, follows the factors the mode sells.
    for (Signal<>* factor : {&s->economy().boosts.Changed, &s->economy().upgrades.Changed, &s->economy().shop.Changed})
      parts.multiplier_changed.push_back(factor->Connect(&hud, [h = &hud] { h->UpdateBoostUI(); }));
  }
  parts.hooks += gameui::HudHooks::EventPlanetName.Install([]() -> std::string {
    SolarEventSystem* s = SolarPopup::Solar();
    return s ? s->StopName(s->CurrentStop()) : std::string();
  });
  return parts;
}

void SolarHudLayout::Destroy() {
  hooks.Clear();
  gems_changed.Disconnect();
  for (Connection& c : multiplier_changed) c.Disconnect();
  multiplier_changed.clear();
  for (Ref<GameObject>* r : {&gem_pill, &panel, &tab_bar}) {
    if (GameObject* go = r->get()) orv::Destroy(go);
    r->reset();
  }
}

}  // namespace orv::events
