// The terraform event's screens in the gameplay scene's feature list: the popups' templates, the
// mode's wallets (POP and Terra Gems) in the HUD's wallet row and its tab bar in the HUD's
// terraform layout in place of the main one. The scene builds the screen with the HUD strip and
// the station rows when it is made.
#include <memory>

#include "engine/render/icon_sheet.h"
#include "game/events/terraform/screens/terraform_hud.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/hud/gameplay_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(TerraformScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  auto bar = std::make_shared<Ref<GameObject>>();
  return {.name = "terraform-screens",
          .after = {"event-modes"},
          .install =
              [held, bar](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += TerraformPopups::InstallTemplates(*parts.popups);
                TerraformEvent* event = TerraformEvent::Instance();
                if (!event) return;
                TerraformPopups::Install(*event, nullptr);
                *held += gameui::HudHooks::ModeWallets.Install(EventModeId::Terraform, [] {
                  std::vector<gameui::HudHooks::ModeWallet> w;
                  const TerraformEvent* e = TerraformEvent::Instance();
                  const TerraformColor c = e ? e->config()->ThemeColor : TerraformColor{1, 1, 1, 1};
                  w.push_back({.glyph = kIconPlanet, .color = {c[0], c[1], c[2], 1}, .text = [] {
                                 TerraformEvent* t = TerraformEvent::Instance();
                                 return t ? TerraformScreenModels::Pop(t->economy().Wallet().ToDouble()) : std::string();
                               }});
                  w.push_back({.glyph = kIconCrystal, .color = {0.72f, 0.52f, 1, 1}, .text = [] {
                                 TerraformEvent* t = TerraformEvent::Instance();
                                 return t ? std::to_string(t->economy().Gems()) : std::string();
                               }});
                  return w;
                });
                if (!parts.hud) return;
                // The mode's layout shows its tab bar where the main one stands.
                Transform* under = parts.hud->TabBar ? parts.hud->TabBar->transform()->parent() : parts.hud->transform();
                TerraformEventTabBar* tabs = TerraformEventTabBar::Build(under);
                tabs->gameObject()->SetActive(false);
                parts.hud->Layout(EventModeId::Terraform).TabBar = tabs->gameObject();
                *bar = tabs->gameObject();
              },
          .teardown =
              [held, bar] {
                held->Clear();
                TerraformPopups::Uninstall();
                if (GameObject* b = bar->get()) Destroy(b);
                bar->reset();
              }};
}

}  // namespace
}  // namespace orv::events
