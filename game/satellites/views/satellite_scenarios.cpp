// The satellites' scenarios: the run in galaxy 3 with two satellites striking the planet, the
// satellites panel with two of three slots filled, the observatory popup half full and the info
// popup of an owned and of a locked satellite.
#include "engine/core/scene.h"
#include "engine/platform/json_record.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/core/server_clock.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/satellites/views/satellites_panel.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/satellites/satellite_saved_keys.h"

namespace orv::satellites {

namespace {

// A player in galaxy 3 who completed the first three constellations of the shipped sky and has
// the drill of the first and the bomber of the third in orbit, two slots open.
void SeedSatellites(PreferenceStore& prefs, double observatory_hours) {
  // Pins the language, so the scenarios' texts do not depend on what the store held before.
  prefs.SetString("loc_language", "en");
  SavedInts::kGalaxy.Set(prefs, 3);
  SavedInts::kHighestGalaxy.Set(prefs, 3);
  SatelliteData d;
  d.Unlocked = true;
  d.Currency = 1240;
  // Star ids are the constellation's id joined to a suffix, as in "lyra.entry". Three
  // constellations of four stars give 12 ids, and each set includes its keystone, the star that
  // completes a constellation.
  for (const char* c : {"lyra", "orion", "cygnus"})
    for (const char* s : {".entry", ".a", ".b", ".keystone"}) d.UnlockedStars.push_back(std::string(c) + s);
  // Two satellites for the two open slots below, so no slot is left for a third one and
  // "orion_lance" stays in the collection.
  d.EquippedIds = {"vega_probe", "swan_relay"};
  d.UnlockedSlots = 2;
  d.NewIds = {"orion_lance"};
  d.ObservatoryStarted = true;
  d.ObservatoryStored = 0;
  // Production is seeded by moving the anchor back, with nothing stored: 2.5 hours puts it 9000
  // seconds before the server clock's now. The cast takes the product, not the hours, so the half
  // hour survives.
  d.ObservatoryAnchor = ServerClock::NowUnixSeconds() - static_cast<std::int64_t>(observatory_hours * 3600);
  d.TabOpened = d.TabOpenedSeeded = true;
  prefs.SetString(SatelliteSavedKeys::kRecord, ToJsonText(d));
  // Has to follow the write above, or a record cached earlier could still be served in place of
  // the seeded one.
  SatelliteSave::DropCache();
  // The scene builders below look satellites up through SatelliteSystem::Config(), so the config
  // is set here, before a scene loads.
  SatelliteSystem::SetConfig(std::make_shared<const SatelliteConfig>(LoadSatelliteConfig(Loc::AssetDir())));
}

}  // namespace

ORV_SCENARIO(SatellitesRun, "satellites-run", "the run in galaxy 3 with a drill and a bomber satellite striking the planet") {
  // Seeding comes before LoadScene so that the scene starts from the seeded record.
  SeedSatellites(ctx.prefs, 1);
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(SatellitesPanelScenario, "satellites-panel",
             "the satellites panel: two satellites in orbit, one new, the third slot for sale, three locked") {
  SeedSatellites(ctx.prefs, 1);
  // The seed sets no gems, so the scenario that shows a slot for sale adds its own.
  PlayerData::AwardGems(800, "scenario");
  // The builder captures nothing: what it shows comes from the state seeded above. LoadScene below
  // must use the same name.
  SceneManager::Register("Scenario.SatellitesPanel", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "SatellitesCanvas");
    SatellitesPanel* panel = SatellitesPanel::Build(canvas->transform());
    panel->Init();
    panel->Show();
  });
  SceneManager::LoadScene("Scenario.SatellitesPanel");
}

ORV_SCENARIO(ObservatoryPopupScenario, "observatory-popup",
             "the observatory popup two and a half hours after the last collection, no offer owned") {
  SeedSatellites(ctx.prefs, 2.5);
  SceneManager::Register("Scenario.Observatory", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController* popups = gameui::GamePopupController::Create();
    // This popup is opened directly by its kind, not through one of the Show functions, so its
    // template has to be set on the controller first.
    InstallSatellitePopupTemplates(*popups);
    popups->Open(ObservatoryPopup::Kind, {}, false);
  });
  SceneManager::LoadScene("Scenario.Observatory");
}

ORV_SCENARIO(ConstellationCompleteScenario, "constellation-complete",
             "the popup of a completed constellation whose satellite waits in the collection") {
  SeedSatellites(ctx.prefs, 1);
  SceneManager::Register("Scenario.ConstellationComplete", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    const SatelliteConfig* cfg = SatelliteSystem::Config();
    // Without a config or without this satellite, s is null and the popup is handed a null
    // constellation. A non-null s implies a non-null cfg, which makes the lookup on the next line
    // valid.
    const SatelliteDefinition* s = cfg ? cfg->GetSatellite("orion_lance") : nullptr;
    ShowConstellationCompletePopup(s ? cfg->GetConstellation(s->ConstellationId) : nullptr);
  });
  SceneManager::LoadScene("Scenario.ConstellationComplete");
}

ORV_SCENARIO(SatelliteInfoScenario, "satellite-info", "the info popup of an owned satellite not yet in orbit") {
  SeedSatellites(ctx.prefs, 1);
  SceneManager::Register("Scenario.SatelliteInfo", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    // The nullptr becomes an empty std::function, so no astronomy callback is supplied.
    ShowSatelliteInfoPopup(SatelliteSystem::Config()->GetSatellite("orion_lance"), nullptr);
  });
  SceneManager::LoadScene("Scenario.SatelliteInfo");
}

ORV_SCENARIO(SatelliteInfoLockedScenario, "satellite-info-locked", "the info popup of a satellite still to be won") {
  SeedSatellites(ctx.prefs, 1);
  SceneManager::Register("Scenario.SatelliteInfoLocked", [](Scene&) {
    ui::kit::MakeMainCamera();
    gameui::GamePopupController::Create();
    // The seed completes only lyra, orion and cygnus, which leaves this satellite unwon and brings
    // up the locked form of the popup.
    ShowSatelliteInfoPopup(SatelliteSystem::Config()->GetSatellite("perseus_hammer"), nullptr);
  });
  SceneManager::LoadScene("Scenario.SatelliteInfoLocked");
}

}  // namespace orv::satellites
