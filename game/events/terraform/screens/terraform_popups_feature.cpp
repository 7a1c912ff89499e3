// The terraform event's popups in the gameplay scene's feature list: the board, result, reward
// table and planet-completed templates; the mode's traits (the entry's with the popups'); the
// scene's completion sequence shows the planet-completed popup, whose Terra Gems fly to the
// screen's readout and whose boost button opens the screens' shop over it; an owed result is
// shown at a start through the popup queue.
#include <memory>
#include <optional>

#include "game/events/framework/views/event_result_presenter.h"
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(TerraformPopupsFeature) {
  auto held = std::make_shared<HookHandles>();
  auto presenter = std::make_shared<std::optional<EventResultPresenter>>();
  return {.name = "terraform-popups",
          // After the scene's entry: the mode's one registration of traits is made here.
          .after = {"event-modes", "terraform-scene"},
          .install =
              [held, presenter](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += TerraformRankPopups::InstallTemplates(*parts.popups);
                TerraformEvent* event = TerraformEvent::Instance();
                if (!event) return;
                TerraformRankPopups::Install(*event, nullptr);
                *held += TerraformScreenHooks::PlanetCompleted.Install(&TerraformRankPopups::ShowForScene);
                // The scene held the gems on its readout before the popup opened.
                *held += TerraformPlanetCompletedPopup::FlyGems.Install([](std::int64_t gems, Vec2 from) {
                  if (TerraformScreenUI* screen = FindObjectOfType<TerraformScreenUI>()) screen->FlyGems(from, gems, true);
                });
                // The boost button opens the shop over the popup.
                *held += TerraformPlanetCompletedPopup::OpenShop.Install([] {
                  if (auto* p = gameui::GamePopupController::Instance()) p->Open(TerraformPopups::Shop, {}, false);
                });
                presenter->emplace(EventModeId::Terraform, TerraformRankPopups::kResultQueueKey,
                                   TerraformRankPopups::kResultQueuePriority);
              },
          .tick =
              [presenter](float) {
                if (*presenter) (*presenter)->Tick();
              },
          .teardown =
              [held, presenter] {
                presenter->reset();
                held->Clear();
                TerraformRankPopups::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
