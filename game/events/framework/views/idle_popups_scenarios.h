#pragma once
// The scaffold of an idle mode's popup scenarios: a fresh demo of the mode (IdlePopupsDemo), its
// popups installed, a scene with the camera and a HUD canvas (with the generator strip on a weapon
// page and the run's frames ticking, when asked), the stand-in store's prices, then the
// scenario's own step with the popup controller.
//
// `M` names the mode: Demo (its IdlePopupsDemo), Popups (Install(event, controller), Uninstall(),
// Greeting()), Strip (Build(parent, event)); Attach(demo) / Detach(demo) around a demo's life
// (registrations it needs) and Installed(event, controller) after the popups (more screens).
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/events/framework/views/event_scenario_kit.h"
#include "game/seams/store_hooks.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

template <class M>
struct IdlePopupsScenes {
  using Demo = typename M::Demo;

  static std::unique_ptr<Demo>& Current() { return KeptScenarioDemo<Demo>(); }

  // The run's frames, as the scene's host steps them: the generators pay and their bars move.
  class Ticker final : public Component {
   public:
    void Update() override {
      if (Current()) Current()->event().events().Tick(Time::deltaTime());
    }
  };

  static void Open(const char* name, typename Demo::Options options, bool strip,
                   const std::function<void(gameui::GamePopupController&)>& then) {
    namespace kit = ui::kit;
    M::Popups::Uninstall();
    if (Current()) M::Detach(*Current());
    Current().reset();
    Current() = std::make_unique<Demo>(std::move(options));
    M::Attach(*Current());
    M::Popups::Install(Current()->event(), nullptr);
    if (strip) {
      SceneManager::Register(name, [](Scene&) {
        kit::MakeMainCamera();
        ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
        hud->gameObject()->AddComponent<Ticker>();
        // The weapon page's room at the foot of the screen, as high as its rows (a screen's page
        // reaches no higher than they need), 560 at the most.
        auto page = kit::Panel(hud, "WeaponPage").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-32, 560).Pos(0, 140);
        auto inner = kit::Rect(page, "Rows").Fill(12);
        if (auto* rows = M::Strip::Build(inner.object()->transform(), Current()->event()))
          page.Size(-32, std::min(560.0f, rows->Height() + 24));
      });
    } else {
      SceneManager::Register(name, [](Scene&) {
        kit::MakeMainCamera();
        kit::MakeCanvas(kit::CanvasPreset::Hud);
      });
    }
    SceneManager::LoadScene(name);
    StoreFront::PriceOf = &StandInScenarioPrice;
    gameui::GamePopupController* popups = gameui::GamePopupController::Create();
    M::Popups::Install(Current()->event(), popups);
    M::Installed(Current()->event(), popups);
    Current()->event().SetStoragePopup(M::Popups::Greeting().Flow());
    if (then && popups) then(*popups);
  }
};

// One popup scenario of the mode whose IdlePopupsScenes is `scenes`, in English: `options` make
// its demo, `strip` lays the generator strip, `body` runs with the popup controller `p`.
#define ORV_IDLE_POPUP_SCENARIO(scenes, id, name, text, options, strip, body)                                  \
  ORV_SCENARIO(id, name, text) {                                                                               \
    ctx.prefs.SetString("loc_language", "en");                                                                 \
    scenes::Open("Scenario." #id, options, strip, [](gameui::GamePopupController & p) { (void)p; body; });     \
  }

}  // namespace orv::events
