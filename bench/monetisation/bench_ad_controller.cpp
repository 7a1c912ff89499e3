// The ad controller's per-frame step with all eleven slots wanted and loaded (post-bid and floor
// units on, swap on), including the once-a-second slot step; and the question every ad button
// asks each frame, whether a rewarded ad can be shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/monetisation/advertisement_controller.h"
#include "services/ads/house_ad_network.h"

namespace {

using namespace orv;

struct Rig {
  double now = 0;
  ads::HouseAdNetwork net;
  std::unique_ptr<monetisation::AdvertisementController> ads;
  Rig() {
    log::SetEnabled(false);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    monetisation::AdsRemoteConfig config;
    config.MultiUnitEnabled = config.PostBidEnabled = config.SwapEnabled = true;
    monetisation::AdsSettings::Configure(config);
    net.init_seconds = 0;
    net.default_script.load_seconds = 0.2;
    ads = std::make_unique<monetisation::AdvertisementController>(net, [this] { return now; }, [] { return 0; });
    ads->Init();
    Step(3);
    ads->SetAdDemand(false, true);
    Step(3);
  }
  void Step(double seconds) {
    for (double end = now + seconds; now < end;) {
      now += 1.0 / 60.0;
      net.Tick(now);
      ads->Frame(false);
    }
  }
};

void BM_ControllerFrame(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.now += 1.0 / 60.0;
    rig.ads->Frame(false);
  }
}
BENCHMARK(BM_ControllerFrame);

void BM_IsRewardedVideoLoaded(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) benchmark::DoNotOptimize(rig.ads->IsRewardedVideoLoaded());
}
BENCHMARK(BM_IsRewardedVideoLoaded);

}  // namespace
