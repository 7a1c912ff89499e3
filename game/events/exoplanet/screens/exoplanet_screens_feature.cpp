// The exoplanet event's screens in the gameplay scene's feature list: the popups' templates, the
// return flow's storage greeting, the mode's wallet in the HUD's wallet row and its tab bar in the
// HUD's exoplanet layout in place of the main one. The scene builds the screen with the HUD strip
// and the planet rows when it is made.
#include <memory>

#include "engine/render/icon_sheet.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/screens/exoplanet_hud.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/hud/gameplay_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(ExoplanetScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  auto bar = std::make_shared<Ref<GameObject>>();
  return {.name = "exoplanet-screens",
          .after = {"event-modes", "exoplanet-mode"},
          .install =
              [held, bar](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += ExoplanetPopups::InstallTemplates(*parts.popups);
                ExoplanetEvent* event = ExoplanetEvent::Instance();
                if (!event) return;
                ExoplanetPopups::Install(*event, nullptr);
                event->SetStoragePopup(ExoplanetPopups::Greeting().Flow());
                *held += gameui::HudHooks::ModeWallets.Install(EventModeId::Exoplanet, [] {
                  std::vector<gameui::HudHooks::ModeWallet> w;
                  w.push_back({.glyph = kIconCredits,
                               .color = {91 / 255.f, 184 / 255.f, 227 / 255.f, 1},
                               .text = [] {
                                 ExoplanetEvent* e = ExoplanetEvent::Instance();
                                 return e ? ExoplanetEconomy::FormatCredits(e->economy().Credits()) : std::string();
                               }});
                  return w;
                });
                if (!parts.hud) return;
                // The mode's layout shows its tab bar where the main one stands.
                Transform* under = parts.hud->TabBar ? parts.hud->TabBar->transform()->parent() : parts.hud->transform();
                ExoplanetEventTabBar* tabs = ExoplanetEventTabBar::Build(under);
                tabs->gameObject()->SetActive(false);
                parts.hud->Layout(EventModeId::Exoplanet).TabBar = tabs->gameObject();
                *bar = tabs->gameObject();
              },
          .teardown =
              [held, bar] {
                if (ExoplanetEvent* e = ExoplanetPopups::Event()) e->SetStoragePopup({});
                held->Clear();
                ExoplanetPopups::Uninstall();
                if (GameObject* b = bar->get()) Destroy(b);
                bar->reset();
              }};
}

}  // namespace
}  // namespace orv::events
