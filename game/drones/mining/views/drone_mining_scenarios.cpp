// The drone-mining screen's scenarios: the shaft mid-visit with the laser breaking blocks and the
// ore counters rising, and auto-mine running.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/mining/views/drone_mining_view.h"
#include "game/drones/mining/views/mining_popups.h"
#include "game/drones/views/drone_seams.h"
#include "game/localization/localization.h"
#include "game/monetisation/views/offer_contents.h"
#include "game/monetisation/views/offer_popup.h"
#include "game/seams/store_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv {

namespace {

using drones::SpaceOreType;

// A player some days into the shaft: depth 120 (mine level 3), ores for crafting, lasers left.
void SeedShaft() {
  drones::DroneSystem::SetConfig(std::make_shared<const drones::DroneConfig>(drones::LoadDroneConfig(Loc::AssetDir())));
  drones::DroneOmnium::SetConfig(
      std::make_shared<const drones::DroneMiningConfig>(drones::LoadDroneMiningConfig(Loc::AssetDir())));
  drones::DroneMiningSave::DropCache();
  // A reference into the save, so these writes change the live data and the ForceSave at the end
  // writes them out.
  drones::DroneMiningData& d = drones::DroneMiningSave::Get();
  d.Seed = 20261228;
  d.CurrentDepth = 120;
  d.MineLevel = 3;
  // Equal to MineLevel, so no milestone is left to claim; the omnium scenario lowers it to bring
  // one back.
  d.MilestoneClaimedLevel = 3;
  d.ShipGridX = 4;
  // Matches CurrentDepth, which puts the ship in the first row that ScenarioTapper searches.
  d.ShipGridY = 120;
  // The auto-mine popup scenario's description quotes this count, so change both together.
  d.Laser = 22;
  d.DrillMissile = 3;
  d.NovaBeam = 0;
  d.LastLaserRegenTime = 0;
  d.OreCounts = {0, 212, 96, 41, 13, 4, 0, 0, 57};
  d.MiningEntered = true;
  drones::DroneMiningSave::ForceSave();
}

// Taps the block nearest the ship whenever the controller is idle, as a player would.
class ScenarioTapper final : public Component {
 public:
  Ref<drones::DroneMiningView> View;
  float Every = 0.45f;
  bool PreferOmnium = false;
  void Update() override {
    drones::DroneMiningView* v = View.get();
    drones::DroneMiningController* c = v ? v->Controller() : nullptr;
    // The countdown below runs only while the controller is idle, so Every is the pause after each
    // action and not a fixed tapping period.
    if (!c || c->State() != drones::DroneMiningState::Idle || c->IsAutoMining()) return;
    left_ -= Time::deltaTime();
    if (left_ > 0) return;
    left_ = Every;
    const drones::MiningCell ship = c->Ship().GridPosition();
    const drones::DroneMiningGrid& g = c->Grid();
    // The last row that may be tapped. At depth 120 with nine visible rows it is 127, so rows 120
    // to 127 are searched.
    const int last = c->GetCurrentDepth() + (c->Config() ? c->Config()->VisibleRows : 9) - 2;
    drones::MiningCell best{};
    int best_d = 1 << 30;
    for (const auto& [cell, block] : g.Blocks()) {
      if (cell.y > last || cell.y < c->GetCurrentDepth() || !block.IsCollectible) continue;
      // Rows count double, so a block two columns aside ties with one a single row down. On a tie
      // the block met first in the map's order stays.
      int d = std::abs(cell.x - ship.x) + 2 * std::abs(cell.y - ship.y);
      // Puts omnium ahead of nearer plain blocks: at distance 6 it scores -94, while a plain block
      // never goes below zero.
      if (PreferOmnium && block.OreType == SpaceOreType::Omnium) d -= 100;
      if (d < best_d) { best_d = d; best = cell; }
    }
    // best_d still at its starting value means no block qualified. The timer has already been
    // reset, so the next search waits for Every again.
    if (best_d < (1 << 30)) c->OnBlockTapped(best);
  }

 private:
  float left_ = 0.2f;
};

// Builds what each scenario here shares: camera, popup controller, canvas and opened view. Call it
// from a scene builder after the save has been seeded, and add popups or a tapper to the result.
drones::DroneMiningView* OpenShaft() {
  ui::kit::MakeMainCamera();
  gameui::GamePopupController::Create();
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "DroneMiningCanvas");
  drones::DroneMiningView* view = drones::DroneMiningView::Build(canvas->transform());
  view->Open();
  return view;
}

}  // namespace

ORV_SCENARIO(DroneMiningShaft, "drone-mining",
             "the drone-mining shaft at depth 120: the laser breaking the blocks nearest the ship, ore counters rising") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  // The builder is registered under the name that LoadScene asks for below, so the two strings
  // must stay the same.
  SceneManager::Register("Scenario.DroneMining", [](Scene&) {
    drones::DroneMiningView* view = OpenShaft();
    auto* tapper = view->gameObject()->AddComponent<ScenarioTapper>();
    tapper->View = view;
  });
  SceneManager::LoadScene("Scenario.DroneMining");
}

ORV_SCENARIO(DroneMiningOmnium, "drone-mining-omnium",
             "the shaft as mine level 3 is reached: its omnium flying from the badge to the counter, the laser "
             "breaking omnium blocks beside the ship and their amounts rising") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  // One below the seeded MineLevel of 3, so level 3's reward is still due when the shaft opens.
  // SeedShaft has already saved a 3, hence the second ForceSave.
  drones::DroneMiningSave::Get().MilestoneClaimedLevel = 2;
  drones::DroneMiningSave::ForceSave();
  SceneManager::Register("Scenario.DroneMiningOmnium", [](Scene&) {
    widgets::GemFlyFx::Prewarm();
    drones::DroneMiningView* view = OpenShaft();
    if (drones::DroneMiningController* c = view->Controller()) {
      const drones::MiningCell ship = c->Ship().GridPosition();
      // Omnium veins on both sides of the ship.
      std::string row(9, '.');
      // With the ship in column 4 the row becomes "..oo.oo..", leaving its own cell open. The
      // bounds check matters near a wall, where a negative column would turn into a huge index.
      for (int dx : {-2, -1, 1, 2})
        if (ship.x + dx >= 0 && ship.x + dx < 9) row[static_cast<std::size_t>(ship.x + dx)] = 'o';
      c->Grid().LoadLayout(ship.y, {row});
    }
    auto* tapper = view->gameObject()->AddComponent<ScenarioTapper>();
    tapper->View = view;
    tapper->PreferOmnium = true;
    // Short enough to tap almost as soon as the controller is idle again. The first tap still
    // waits the 0.2 s that left_ starts with.
    tapper->Every = 0.05f;
  });
  SceneManager::LoadScene("Scenario.DroneMiningOmnium");
}

ORV_SCENARIO(DroneMiningAuto, "drone-mining-auto",
             "the drone-mining shaft with auto-mine running at three times the speed, the stop overlay over it") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  SceneManager::Register("Scenario.DroneMiningAuto", [](Scene&) {
    drones::DroneMiningView* view = OpenShaft();
    // No tapper is added here, as the controller picks its own blocks; ScenarioTapper would stand
    // aside during auto-mining anyway.
    if (drones::DroneMiningController* c = view->Controller()) c->StartAutoMine(0);
  });
  SceneManager::LoadScene("Scenario.DroneMiningAuto");
}

ORV_SCENARIO(AutoMinePopupScenario, "auto-mine-popup",
             "the auto-mine set-up over the shaft: Basalt and Carbonite switched off, 22 lasers") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  // Bits 1 and 2 give a mask of 6, switching off Basalt and Carbonite. It is saved before the
  // scene loads, so the popup opens with both already off.
  drones::DroneMiningSave::Get().AutoMineOffMask = (1 << 1) | (1 << 2);
  drones::DroneMiningSave::ForceSave();
  SceneManager::Register("Scenario.AutoMinePopup", [](Scene&) {
    OpenShaft();
    drones::AutoMinePopup::Show({});
  });
  SceneManager::LoadScene("Scenario.AutoMinePopup");
}

ORV_SCENARIO(MiningRarityPopupScenario, "mining-rarity-popup",
             "the ore chances of mine level 3 beside the next band's level, over the shaft") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  SceneManager::Register("Scenario.MiningRarity", [](Scene&) {
    OpenShaft();
    drones::MiningRarityPopup::Show();
  });
  SceneManager::LoadScene("Scenario.MiningRarity");
}

ORV_SCENARIO(OmniumExchangePopupScenario, "omnium-exchange-popup",
             "the omnium exchange over the shaft: Basalt picked, ten steps, 1250 gems held") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  PlayerData::AwardGems(1250, "scenario");
  SceneManager::Register("Scenario.OmniumExchange", [](Scene&) {
    OpenShaft();
    drones::OmniumExchangePopup::Show();
    // Basalt (the first tile) and the ten-step chip, as the player picks them.
    if (auto* popup = FindObjectOfType<drones::OmniumExchangePopup>()) {
      // This is the tile's position, so Basalt is 0 here although its bit in AutoMineOffMask is
      // bit 1.
      popup->Select(0);
      for (std::size_t i = 0; i < popup->Amounts.size(); ++i)
        if (popup->Amounts[i].Steps == 10) popup->SelectAmount(static_cast<int>(i));
    }
  });
  SceneManager::LoadScene("Scenario.OmniumExchange");
}

ORV_SCENARIO(OfferMiningScenario, "offer-drone-mining",
             "the drone-mining bundle's offer popup, opened by a tap on the shaft's locked auto-mine") {
  ctx.prefs.SetString("loc_language", "en");
  SeedShaft();
  // Answers with a fixed price for the one bundle and with nothing for other products, so the
  // offer's price does not depend on a real store.
  StoreFront::PriceOf = [](const std::string& product) -> std::optional<StorePrice> {
    if (product == "brasko.droneminingoffer") return StorePrice{"$4.99", "USD"};
    return std::nullopt;
  };
  SceneManager::Register("Scenario.OfferMining", [](Scene&) {
    drones::DroneMiningView* view = OpenShaft();
    if (auto* popups = gameui::GamePopupController::Instance()) monetisation::OfferPopup::InstallTemplate(*popups);
    // Static, so the handles outlive this builder and are still held while the popup is open.
    // Clearing them first drops those of an earlier run before new ones are added.
    static HookHandles contents;
    contents.Clear();
    monetisation::InstallOfferContents(contents);
    drones::InstallDroneOfferAnswers(contents);
    // Calls the button's handler directly in place of a tap. It comes last because the popup
    // template and the offer's contents must be installed before the offer opens.
    view->OnAutoMineButton();
  });
  SceneManager::LoadScene("Scenario.OfferMining");
}

}  // namespace orv
