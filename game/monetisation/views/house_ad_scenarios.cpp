// The house-ad network's full-screen ad, as a rewarded show the player is watching: its creative,
// the countdown in the close button and the bar filling towards the reward.
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/monetisation/views/house_ad_view.h"

namespace orv {
namespace {

// Steps the scenario's network with real time, as the ads host does in the game.
class NetworkTicker final : public Component {
 public:
  ads::HouseAdNetwork* network = nullptr;
  void Update() override {
    if (network) network->Tick(Time::realtimeSinceStartupAsDouble());
  }
};

ads::HouseAdNetwork& ScenarioNetwork() {
  static ads::HouseAdNetwork network;
  return network;
}

}  // namespace

ORV_SCENARIO(HouseAd, "house-ad", "the house-ad network's full-screen rewarded ad with its countdown and close button") {
  ctx.prefs.SetString("loc_language", "en");
  SceneManager::Register("Scenario.HouseAd", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    ads::HouseAdNetwork& net = ScenarioNetwork();
    net = ads::HouseAdNetwork{};
    net.init_seconds = 0;
    net.default_script.load_seconds = 0;
    net.rewarded_countdown = 5;
    net.closable_early = false;
    const double now = Time::realtimeSinceStartupAsDouble();
    net.Initialize({});
    net.Tick(now);
    net.Load("house-scenario", ads::AdFormat::Rewarded);
    net.Tick(now);
    net.Show("house-scenario", ads::AdFormat::Rewarded, "offline_earning");
    GameObject* ticker = GameObject::Create("HouseAdTicker");
    ticker->AddComponent<NetworkTicker>()->network = &net;
    monetisation::HouseAdView::Create(&net);
  });
  SceneManager::LoadScene("Scenario.HouseAd");
}

}  // namespace orv
