// Review scenarios of the shared widgets: a claimed reward's gems flying into the gem readout, and
// a message toast with credit pop-ups over a recycled leaderboard list.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/ui/widgets/widget_showcase.h"

namespace orv::widgets {

ORV_SCENARIO(RewardFly, "reward-fly", "a claimed reward's gems flying in an arc into the gem readout, replayed") {
  SceneManager::Register("Scenario.RewardFly", [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildRewardFlyShowcase();
  });
  SceneManager::LoadScene("Scenario.RewardFly");
}

ORV_SCENARIO(Toast, "toast", "a message toast and credit pop-up texts over a recycled leaderboard list") {
  SceneManager::Register("Scenario.Toast", [](Scene&) {
    ui::kit::MakeMainCamera();
    BuildToastShowcase();
  });
  SceneManager::LoadScene("Scenario.Toast");
}

}  // namespace orv::widgets
