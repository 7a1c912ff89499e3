// The terraform event's screens in the gameplay scene's feature list: the popups' templates, the
// POP wallet in the HUD's wallet row, and the station rows, HUD strip and tab bar built on the
// scene's screen when the scene is made (its Terra Gem readout lent to the screen's flights), with
// the collector greeting every entry into the run after the first.
#include <memory>

#include "engine/render/icon_sheet.h"
#include "game/events/terraform/screens/terraform_hud.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"  // the screen's Session() needs it whole
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(TerraformScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  return {.name = "terraform-screens",
          .after = {"event-modes", "terraform-mode"},
          .install =
              [held](features::GameplayParts& parts) {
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
                  return w;
                });
                // The overlay layout hides the main tab bar; the screen's own stands at its foot.
                *held += TerraformScreenHooks::Build.Install([](TerraformScreenUI& screen, TerraformEvent& e) {
                  TerraformScreenFrame::BuildOn(screen, e);
                  // Back in the run: the collector greets, once no other popup shows.
                  if (gameui::GamePopupController* p = gameui::GamePopupController::Instance();
                      p && TerraformScreenModels::CollectorGreets(e))
                    p->EnqueuePopup([] { TerraformPopups::OpenCollector(); }, 0, 0, std::string("terraform_collector"));
                });
              },
          .teardown =
              [held] {
                held->Clear();
                TerraformPopups::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
