#pragma once
// A fresh terraform event over a scripted server and a fresh store for each case, the English
// text table loaded and no store prices unless a case sets them.
#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/terraform/screens/terraform_screens_demo.h"
#include "game/localization/localization.h"
#include "game/seams/store_hooks.h"
#include "game/state/save_scheduler.h"

namespace orv::events {

struct TerraformScreensScope {
  TerraformScreensScope() {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    StoreFront::PriceOf = nullptr;
  }
  ~TerraformScreensScope() {
    demo.reset();
    StoreFront::PriceOf = nullptr;
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  TerraformScreensDemo& Make(TerraformScreensDemo::Options o = {}) {
    demo.reset();
    SaveScheduler::Discard();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    demo = std::make_unique<TerraformScreensDemo>(std::move(o));
    return *demo;
  }
  std::unique_ptr<TerraformScreensDemo> demo;
};

}  // namespace orv::events
