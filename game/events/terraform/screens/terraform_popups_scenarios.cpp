// The terraform event's popups over a scripted server inside a running window: a planet completed
// with the climb from 7th to 3rd, the board of 40 with the player 3rd, the board of a bucket with
// no one in it, a finished window's result and the reward table.
#include <memory>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/events/terraform/screens/terraform_leaderboard_demo.h"
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"
#include "game/events/terraform/screens/terraform_rank_popups.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

std::unique_ptr<TerraformLeaderboardDemo>& Demo() { return KeptScenarioDemo<TerraformLeaderboardDemo>(); }

void OpenScene(const char* name, TerraformLeaderboardDemo::Options options, std::function<void()> then) {
  TerraformRankPopups::Uninstall();
  TerraformPopups::Uninstall();
  // The board and result popups find the event's system through the mode registry.
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->event().system());
  Demo().reset();
  Demo() = std::make_unique<TerraformLeaderboardDemo>(options);
  EventModeRegistry::Main().Register(Demo()->event().system());
  SceneManager::Register(name, [](Scene&) {
    kit::MakeMainCamera();
    kit::MakeCanvas(kit::CanvasPreset::Hud);
  });
  SceneManager::LoadScene(name);
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  TerraformRankPopups::Install(Demo()->event(), popups);
  // The screens' shop, which the planet-completed popup's boost button opens over it.
  TerraformPopups::Install(Demo()->event(), popups);
  static HookHandle shop;
  shop = TerraformPlanetCompletedPopup::OpenShop.Install([] {
    if (auto* p = gameui::GamePopupController::Instance()) p->Open(TerraformPopups::Shop, {}, false);
  });
  if (then) then();
}

// Planet 4 done from 7th; the bucket has the player 3rd now.
TerraformPlanetCompletion ScenarioCompletion() {
  const TerraformEventConfig& c = Demo()->event().config();
  return {.CompletedPlanet = 4, .PlanetName = c.PlanetName(4), .NextPlanetName = c.PlanetName(5), .RankBefore = 7,
          .GemsAwarded = c.PlanetGemReward(4)};
}

}  // namespace

#define ORV_TERRAFORM_POPUP_SCENARIO(id, name, text, options, body)                      \
  ORV_SCENARIO(id, name, text) {                                                         \
    ctx.prefs.SetString("loc_language", "en");                                           \
    OpenScene("Scenario." #id, options, [] { body; });                                   \
  }

ORV_TERRAFORM_POPUP_SCENARIO(TerraformPlanetCompleted, "terraform-planet-completed",
                             "a terraform planet completed: its Terra Gems and the climb on the board from 7th to 3rd",
                             (TerraformLeaderboardDemo::Options{}),
                             TerraformRankPopups::OpenPlanetCompleted(ScenarioCompletion(), {}))
ORV_TERRAFORM_POPUP_SCENARIO(TerraformBoard, "terraform-board",
                             "the terraform board of 40: the player 3rd on planet 4, its row in the list",
                             (TerraformLeaderboardDemo::Options{}),
                             EventPopups::Open(EventModeId::Terraform, EventPopupRole::Board, {}))
ORV_TERRAFORM_POPUP_SCENARIO(TerraformBoardEmpty, "terraform-board-empty",
                             "the terraform board of a bucket no one has scored in yet",
                             (TerraformLeaderboardDemo::Options{.members = 0, .own_rank = 1, .earned = false}),
                             EventPopups::Open(EventModeId::Terraform, EventPopupRole::Board, {}))
ORV_TERRAFORM_POPUP_SCENARIO(TerraformResult, "terraform-result",
                             "the result of a finished terraform window: 3rd on planet 9, a large chest, Terra Gems and gems",
                             (TerraformLeaderboardDemo::Options{}),
                             EventPopups::OpenClaim(EventModeId::Terraform, Demo()->Result(), false, {}))
ORV_TERRAFORM_POPUP_SCENARIO(TerraformRewards, "terraform-rewards",
                             "the terraform reward table: the rank bands, then the planets' Terra Gems, the first three ticked",
                             (TerraformLeaderboardDemo::Options{}),
                             EventPopups::Open(EventModeId::Terraform, EventPopupRole::Rewards, {}))

}  // namespace orv::events
