#pragma once
// A fresh drone save and a mining world small enough to read: every ore has a block sprite,
// Regolith is filler rock, and a window can be laid out by hand.
#include <string>
#include <vector>

#include "game/drones/mining/drone_mining_controller.h"
#include "tests/game/drones/drone_fixture.h"

namespace orv::test {

inline drones::DroneMiningConfig MiningWorldConfig() {
  using drones::SpaceOreType;
  drones::DroneMiningConfig c;
  for (int i = 0; i < drones::kSpaceOreCount; ++i) {
    drones::SpaceOreConfig o;
    o.OreType = static_cast<SpaceOreType>(i);
    o.Sprite = "block" + std::to_string(i);
    o.IsCollectible = i != 0;
    c.OreConfigs.push_back(o);
  }
  c.RarityLevels.push_back({1, {{SpaceOreType::Regolith, 60.0f}, {SpaceOreType::Basalt, 40.0f}}});
  return c;
}

class MiningTest : public DroneTest {
 protected:
  void SetUp() override {
    DroneTest::SetUp();
    *mining = MiningWorldConfig();
    services.now_seconds = [this] { return now; };
    services.warn = [this](const std::string& key) { warnings.push_back(key); };
    services.random = [](std::int32_t lo, std::int32_t) { return lo; };
  }

  // Opens the controller on the current record, then lays out its window when given.
  void Open(const std::vector<std::string>& window = {}) {
    controller.Init(*mining, services);
    if (!window.empty()) controller.Grid().LoadLayout(controller.GetCurrentDepth(), window);
  }
  // Frames of 10 ms until `done` or `seconds` of game time.
  template <typename F>
  void RunUntil(F done, float seconds = 30.0f) {
    for (float t = 0.0f; t < seconds && !done(); t += 0.01f) controller.Tick(0.01f);
  }
  void RunIdle(float seconds = 30.0f) {
    RunUntil([this] { return controller.State() == drones::DroneMiningState::Idle; }, seconds);
  }

  std::int64_t now = 1'800'000'000;  // 2027-01-15 08:00 UTC
  std::vector<std::string> warnings;
  drones::DroneMiningServices services;
  drones::DroneMiningController controller;
};

}  // namespace orv::test
