// The terraform event's popups in the gameplay scene's feature list: the board, result, reward
// table and planet-completed templates; the mode's traits; a completed planet opens its popup; an
// owed result is shown at a start through the popup queue.
#include <memory>
#include <optional>

#include "game/events/framework/views/event_result_presenter.h"
#include "game/events/terraform/popups/terraform_popups.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"

namespace orv::events {
namespace {

ORV_GAMEPLAY_FEATURE(TerraformPopupsFeature) {
  auto held = std::make_shared<HookHandles>();
  auto completed = std::make_shared<Connection>();
  auto presenter = std::make_shared<std::optional<EventResultPresenter>>();
  return {.name = "terraform-popups",
          .after = {"event-modes"},
          .install =
              [held, completed, presenter](features::GameplayParts& parts) {
                // The templates do not depend on the event: the popups come and go with the scene.
                if (parts.popups) *held += TerraformPopups::InstallTemplates(*parts.popups);
                TerraformEvent* event = TerraformEvent::Instance();
                if (!event) return;
                TerraformPopups::Install(*event, nullptr);
                *completed = event->PlanetCompleted.Connect([](std::int32_t, std::int64_t) {
                  if (TerraformEvent* e = TerraformPopups::Event()) TerraformPopups::OpenPlanetCompleted(e->LastCompletion(), {});
                });
                presenter->emplace(EventModeId::Terraform, TerraformPopups::kResultQueueKey,
                                   TerraformPopups::kResultQueuePriority);
              },
          .tick =
              [presenter](float) {
                if (*presenter) (*presenter)->Tick();
              },
          .teardown =
              [held, completed, presenter] {
                completed->Disconnect();
                presenter->reset();
                held->Clear();
                TerraformPopups::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
