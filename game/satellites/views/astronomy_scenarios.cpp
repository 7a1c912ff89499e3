// The astronomy view's scenario: a player in galaxy 3 with three constellations complete, the
// zenith open and bought twice, a star of the next constellation selected.
#include "engine/core/scene.h"
#include "engine/platform/json_record.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/astronomy_view.h"
#include "game/seams/satellite_hooks.h"
#include "wire/save/saved_keys.h"
#include "game/ui/game_popup_controller.h"
#include "game/satellites/satellite_saved_keys.h"

namespace orv::satellites {

// Seeds the prefs first and loads the scene last. The record, the dropped cache and the config all
// have to be in place before the scene's lambda builds and opens the view.
ORV_SCENARIO(AstronomyScenario, "astronomy",
             "the astronomy view: three constellations bought, the zenith open and bought twice, a star of draco selected, "
             "the observatory full and badged") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(ctx.prefs, 3);
  SavedInts::kHighestGalaxy.Set(ctx.prefs, 3);
  SatelliteData d;
  d.Unlocked = true;
  d.Currency = 1240;
  // Makes twelve ids, from "lyra.entry" to "cygnus.keystone", each a constellation id followed by
  // a star suffix.
  for (const char* c : {"lyra", "orion", "cygnus"})
    for (const char* s : {".entry", ".a", ".b", ".keystone"}) d.UnlockedStars.push_back(std::string(c) + s);
  // With draco's entry star owned, Focus below asks for the next star in draco rather than the
  // entry.
  d.UnlockedStars.push_back("draco.entry");
  d.ZenithCount = 2;
  d.TabOpened = d.TabOpenedSeeded = true;
  // The observatory full, so its button carries the badge.
  d.ObservatoryStarted = true;
  d.ObservatoryStored = 20;
  ctx.prefs.SetString(SatelliteSavedKeys::kRecord, ToJsonText(d));
  SatelliteSave::DropCache();
  SatelliteSystem::SetConfig(std::make_shared<const SatelliteConfig>(LoadSatelliteConfig(Loc::AssetDir())));
  SceneManager::Register("Scenario.Astronomy", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "AstronomyCanvas");
    AstronomyView* view = AstronomyView::Build(canvas->transform());
    // Open comes before Focus: it builds the sky's layout, and Focus returns at once without one.
    // Focus then replaces the selection Open made.
    view->Open();
    const SatelliteConfig* cfg = SatelliteSystem::Config();
    // With no config this passes null, which Focus ignores, so the selection stays as Open left
    // it.
    view->Focus(cfg ? cfg->GetConstellation("draco") : nullptr);
  });
  SceneManager::LoadScene("Scenario.Astronomy");
}

// No star is added to the record, so the default selection is worked out from a sky with nothing
// bought.
ORV_SCENARIO(AstronomyFirstStarScenario, "astronomy-first-star",
             "the astronomy view on its first opening: the starter's entry star selected, onboarding's pointer at "
             "its unlock") {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(ctx.prefs, 3);
  SavedInts::kHighestGalaxy.Set(ctx.prefs, 3);
  SatelliteData d;
  d.Unlocked = true;
  d.Currency = 40;
  d.TabOpened = d.TabOpenedSeeded = true;
  ctx.prefs.SetString(SatelliteSavedKeys::kRecord, ToJsonText(d));
  SatelliteSave::DropCache();
  SatelliteSystem::SetConfig(std::make_shared<const SatelliteConfig>(LoadSatelliteConfig(Loc::AssetDir())));
  // The hook answers yes at once, leaving RefreshPointer's own tests to decide: view open, star in
  // the first constellation, star open for purchase.
  SatelliteHooks::ShouldPointSatellites = [] { return true; };
  SceneManager::Register("Scenario.AstronomyFirstStar", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "AstronomyCanvas");
    // Open picks the default star only while no selection has been chosen, so the reset has to
    // come before it.
    AstronomyView::ResetSelection();
    AstronomyView::Build(canvas->transform())->Open();
  });
  SceneManager::LoadScene("Scenario.AstronomyFirstStar");
}

}  // namespace orv::satellites
