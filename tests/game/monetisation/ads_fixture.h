/*
 * Gives ad tests a repeatable world: SetUp replaces the process-wide state, Start builds a
 * controller on the fixture's network, and Run moves the one clock they share. Loads begin while
 * Start runs, so fills are scripted before it. Slot needs a started controller.
 */
#pragma once
// The ad controller over the house-ad network with a hand-driven real-time clock, a fresh store
// and the built-in ads settings; `Run(seconds)` steps frames of 0.1 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/monetisation/advertisement_controller.h"
#include "services/ads/floor_optimiser.h"
#include "services/ads/house_ad_network.h"

namespace orv::test {

using monetisation::AdSlot;
using monetisation::AdsSettings;
using monetisation::AdTestGroup;
using monetisation::AdvertisementController;

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Prefs().SetInt(AdTestGroup::kBucketKey, 40);
    // The cache is dropped after the bucket is stored, so the next read takes 40 instead of a
    // value left by an earlier test.
    AdTestGroup::ResetCache();
    AdsSettings::ResetToDefaults();
    AdvertisementController::LastRewardedAdType = ads::RewardedType::None;
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
    net.init_seconds = 0;
    net.default_script.load_seconds = 0.5;
    net.closable_early = true;  // cases close before the reward
  }
  void TearDown() override {
    // The controller goes first, while the network and the log sink it may use still exist. The
    // sink captures this fixture, so it must be removed before the fixture dies.
    ads.reset();
    log::SetSink(nullptr);
    AdsSettings::ResetToDefaults();
    AdsSettings::Changed.Clear();
  }

  // The controller started and its network ready.
  AdvertisementController& Start(bool with_demand = true) {
    ads = std::make_unique<AdvertisementController>(net, [this] { return now; }, [this] { return now_ms(); });
    ads->SetFloorOptimiser(&optimiser);
    ads->Init();
    Run(2.2);
    EXPECT_TRUE(ads->MediationReady());
    if (with_demand) ads->SetAdDemand(false, false);
    return *ads;
  }
  void Run(double seconds, bool touch = false) {
    const double end = now + seconds;
    // Adding 0.1 repeatedly is inexact in binary; the tolerance stops a rounding remainder from
    // adding an extra frame.
    while (now < end - 1e-9) {
      now += 0.1;
      // The network steps before the controller, so a frame already sees the loads and closes of
      // its own moment.
      net.Tick(now);
      optimiser.Step();
      if (ads) ads->Frame(touch);
    }
  }
  std::int64_t now_ms() const { return static_cast<std::int64_t>(now * 1000) + 1'700'000'000'000; }
  AdSlot& Slot(const std::string& code) { return *ads->SlotForCode(code); }
  void Script(const std::string& code, double revenue, ads::HouseAdScript::Fill fill = ads::HouseAdScript::Fill::Fills,
              double load_seconds = 0.5) {
    // Starts from a copy of the default script, so changes made to the default before this call
    // carry over and later ones do not.
    ads::HouseAdScript s = net.default_script;
    s.revenue = revenue;
    s.fill = fill;
    s.load_seconds = load_seconds;
    net.SetScript(monetisation::AdUnitCatalog::Find(code)->BuildUnitId(), s);
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : log_lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  double now = 0;
  ads::HouseAdNetwork net;
  ads::HouseFloorOptimiser optimiser;
  std::unique_ptr<AdvertisementController> ads;
  std::vector<std::string> log_lines;
};

}  // namespace orv::test
