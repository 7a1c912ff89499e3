#pragma once
// A fresh player state with a headless popup stack: the English table, the stand-in rewarded ads
// (loaded, rewarding at once unless told otherwise) and frames of 1/60 s.
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "engine/core/engine.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "services/ads/rewarded_ads.h"
#include "tests/support/ui_scene.h"

namespace orv::test {

class PopupStateTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    ads::RewardedAds::Install(nullptr);
    ui::kit::MakeMainCamera();
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    ads::RewardedAds::Install(nullptr);
    Engine::Reset();
    StateTest::TearDown();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Tick(1.0f / 60.0f);
  }
  gameui::GamePopupController* popups = nullptr;
};

}  // namespace orv::test
