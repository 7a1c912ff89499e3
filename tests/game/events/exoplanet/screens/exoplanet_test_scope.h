#pragma once
// A fresh exoplanet event over a scripted server and a fresh store for each case, the English
// text table loaded.
#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::events {

struct ExoplanetTestScope {
  ExoplanetTestScope() {
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
  }
  ~ExoplanetTestScope() {
    demo.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  ExoplanetPopupsDemo& Make(ExoplanetPopupsDemo::Options o = {}) {
    demo.reset();
    SaveScheduler::Discard();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    demo = std::make_unique<ExoplanetPopupsDemo>(std::move(o));
    return *demo;
  }
  std::unique_ptr<ExoplanetPopupsDemo> demo;
};

}  // namespace orv::events
