// Review scenarios of the terraform scene over a scripted server inside a running window: the HUD
// button, the entry popup, the mode entered from the live gameplay scene through both (a planet of
// the shipped art being painted alive over the starfield, the minimap), and the minimap over a
// planet part-way alive.
#include <algorithm>
#include <memory>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_entry_walk.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/terraform/scene/terraform_entry_screens.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/ui/hud/icons_ui.h"

namespace orv::events {
namespace {

namespace kit = ui::kit;

EventsConfig Schedule() {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "terraform"}, {"weekday", "terraform"}};
  std::string error;
  if (auto c = ParseEventsConfig(file.dump(), &error)) return *c;
  return EventsConfig::Defaults();
}

// Kept past the process's static destruction on purpose: the demo's saved record unregisters
// from the save scheduler, which is gone by then.
std::unique_ptr<TerraformSceneDemo>& Demo() {
  static auto* demo = new std::unique_ptr<TerraformSceneDemo>();
  return *demo;
}

TerraformSceneDemo& MakeDemo(TerraformSceneDemo::Options o) {
  if (Demo()) EventModeRegistry::Main().Unregister(Demo()->event().system());
  Demo().reset();
  Demo() = std::make_unique<TerraformSceneDemo>(Schedule(), LoadTerraformConfig(Loc::AssetDir()), o);
  EventModeRegistry::Main().Register(Demo()->event().system());
  return *Demo();
}

// A stand-in player inside the event: with a purse of POP it opens the stations in order and
// levels the least levelled one every few frames, as the generator screens would.
class TerraformAutoplay final : public Component {
 public:
  int every = 2;
  void Update() override {
    TerraformEvent* e = TerraformEvent::Instance();
    if (!e || !e->events().InEvent() || e->PausedForSequence()) return;
    TerraformEconomy& eco = e->economy();
    if (!funded_) {
      funded_ = true;
      eco.Earn(1e30);
    }
    if (++frames_ % every != 0) return;
    if (eco.TryOpenNext()) return;
    std::int32_t pick = -1;
    for (std::int32_t s = 0; s < eco.StationCount(); ++s)
      if (eco.IsOpen(s) && !eco.IsMaxed(s) && (pick < 0 || eco.Level(s) < eco.Level(pick))) pick = s;
    for (int i = 0; pick >= 0 && i < 3; ++i) eco.TryLevelUp(pick);
  }

 private:
  int frames_ = 0;
  bool funded_ = false;
};

// Drives the demo's event where no run driver does: its clocks and its frame inside the scene.
class TerraformDemoDriver final : public Component {
 public:
  void Update() override {
    if (!Demo()) return;
    const float dt = Time::unscaledDeltaTime();
    Demo()->Advance(dt);
    SceneModeSession<TerraformEvent>::Tick(Demo()->event(), dt);
  }
};

enum class Stage { Button, Minimap };

void OpenScene(const char* name, TerraformSceneDemo::Options o, Stage stage, std::function<void()> then) {
  TerraformSceneDemo& demo = MakeDemo(o);
  // The mode's traits before its scene is built: the button takes its glyph from them.
  EventScreens::Register(TerraformEntryScreens::Of(demo.event()));
  SceneManager::Register(name, [stage](Scene&) {
    Camera* cam = kit::MakeMainCamera();
    if (stage == Stage::Minimap) {
      TerraformSceneDemo& d = *Demo();
      d.Enter();
      d.LevelTo(0.45);
      GameObject* root = GameObject::Create("TerraformEvent");
      root->AddComponent<TerraformDemoDriver>();
      root->AddComponent<TerraformAutoplay>()->every = 3;
      TerraformScreenUI* screen = TerraformScreenUI::Build(root->transform(), d.event());
      root->AddComponent<TerraformSession>()->Init(d.event(), cam, {}, screen);
      return;
    }
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    auto column = kit::Column(hud, 16).Anchor({1, 1}).Size(88, 400).Pos(-24, -180);
    column.ControlSize(false, false).Expand(false, false);
    BuildEventButton(column, EventModeId::Terraform);
  });
  SceneManager::LoadScene(name);
  TerraformEntryScreens::Install(demo.event(), gameui::GamePopupController::Create());
  if (then) then();
}

}  // namespace

ORV_SCENARIO(TerraformButton, "terraform-button",
             "the terraform event's HUD button: the running window's timer and the badge of a window not seen yet") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TerraformButton", {}, Stage::Button, {});
}

ORV_SCENARIO(TerraformEntry, "terraform-entry",
             "the terraform event's entry popup before joining: the route of planets, the planet to start at, join") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TerraformEntry", {}, Stage::Button, [] { EventPopups::Open(EventModeId::Terraform, EventPopupRole::Join, {}); });
}

ORV_SCENARIO(TerraformMinimap, "terraform-minimap",
             "the terraform planet part-way alive with stations levelling: floaters, the starfield and the minimap") {
  ctx.prefs.SetString("loc_language", "en");
  OpenScene("Scenario.TerraformMinimap", {.own_rank = 4}, Stage::Minimap, {});
}

ORV_SCENARIO(TerraformLive, "terraform-live",
             "the terraform mode entered from the live gameplay scene through its button and entry popup: the first planet "
             "being painted alive over the starfield, the minimap") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  MakeDemo({});
  SceneManager::LoadScene("GameplayScene");
  GameObject* entry = GameObject::Create("TerraformLiveEntry");
  DontDestroyOnLoad(entry);
  entry->AddComponent<EventEntryWalk>()->button = [] {
    gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
    GameObject* b = hud && hud->Icons ? hud->Icons->Button(gameui::IconsUI::SlotOf(EventModeId::Terraform)) : nullptr;
    return b ? b->GetComponent<EventButtonUI>() : nullptr;
  };
  // The walk's object goes once it has entered; the player stays.
  GameObject* player = GameObject::Create("TerraformLivePlayer");
  DontDestroyOnLoad(player);
  player->AddComponent<TerraformAutoplay>();
}

}  // namespace orv::events
