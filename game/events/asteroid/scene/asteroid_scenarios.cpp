// Review scenarios of the asteroid event on screen.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "game/core/scenario.h"
#include "game/events/asteroid/asteroid_weapon.h"
#include "game/events/asteroid/asteroid_ship.h"
#include "game/events/asteroid/scene/asteroid_run_demo.h"
#include "game/events/asteroid/scene/asteroid_hud_ui.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"
#include "game/analytics/acquisition_info.h"
#include "game/localization/localization.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/boost_ads.h"
#include "game/weapons/fx/fx_config.h"

namespace orv::events {
namespace {

// Holds the demo run for the scene's life and plays the fleet ahead to the middle of a field.
class AsteroidRunStage final : public Component {
 public:
  // With the HUD: 25 gems of a completed field held on the readout and flying to it.
  bool with_hud = false;
  // The ad-ROAS mode on, one ad boost watched: the bar shows the boost button counting down.
  bool ad_roas = false;
  AsteroidRunDemo::Options demo;

  void Build(Camera* camera, float warm_seconds) {
    EngineRandom::InitState(11);
    event_ = AsteroidRunDemo::Make(demo);
    view_ = GameObject::Create("AsteroidEvent", transform())->AddComponent<AsteroidSceneView>();
    view_->Init(*event_, camera, {});
    // Without the HUD the whole screen is open: the field is framed in all of it, not in the
    // band the HUD would leave.
    if (!with_hud) view_->Session()->SetViewArea(0, 1, 0, 1);
    for (float t = 0; t < warm_seconds; t += 1.0f / 60) view_->Step(1.0f / 60, false);
    int firing = 0;
    for (AsteroidShip* s : view_->Session()->Fleet().Ships()) firing += static_cast<int>(s->Weapons().size());
    log::Info("Asteroid", "weapons mounted " + std::to_string(firing));
    if (ad_roas) {
      static AcquisitionInfo info;
      info.Network = "Unity";
      info.Campaign = "US_Adroas_2024";
      monetisation::AdsSettings::AdRoasNewAdsEnabled = true;
      monetisation::AdRoasMode::Acquisition = [] { return &info; };
      monetisation::AdRoasMode::Reset();
      event_->run().ad_boost.Grant(2.1f);
    }
    if (with_hud) {
      hud_ = view_->gameObject()->AddComponent<AsteroidHudUI>();
      hud_->Build(*event_, view_->Session());
      event_->run().gems.AwardDirect(25, "scenario");
      hud_->Model().HoldGems(25);
    }
  }
  void Update() override {
    // The flight starts a few frames in, so the screenshot catches the gems on their way.
    if (AsteroidHudUI* h = hud_.get(); h && ++frames_ == 12) h->FlyGems(25);
  }
  void OnDestroy() override {
    if (AsteroidSceneView* v = view_.get()) Destroy(v->gameObject());
  }

 private:
  std::unique_ptr<AsteroidEvent> event_;
  Ref<AsteroidSceneView> view_;
  Ref<AsteroidHudUI> hud_;
  int frames_ = 0;
};

void OpenStage(const char* scene, bool with_hud, AsteroidRunDemo::Options demo = {}, bool ad_roas = false) {
  weapons::ApplyFxConfig(weapons::LoadFxConfig(Loc::AssetDir()));
  SceneManager::Register(scene, [with_hud, demo, ad_roas](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    auto* stage = GameObject::Create("AsteroidRunStage")->AddComponent<AsteroidRunStage>();
    stage->with_hud = with_hud;
    stage->demo = demo;
    stage->ad_roas = ad_roas;
    stage->Build(cam, 6);
  });
  SceneManager::LoadScene(scene);
}

}  // namespace

ORV_SCENARIO(AsteroidRun, "asteroid-run", "the asteroid field mid-run with the fleet firing all ten weapon kinds") {
  OpenStage("Scenario.AsteroidRun", false, {.shipped = true});
}

ORV_SCENARIO(AsteroidHud, "asteroid-hud", "the asteroid event's HUD: panel, ship tabs, bottom bar and flying gems") {
  OpenStage("Scenario.AsteroidHud", true, {.shipped = true});
}

ORV_SCENARIO(AsteroidHudAdRoas, "asteroid-hud-adroas",
             "the asteroid event's HUD in the ad-ROAS mode: the bar's ad boost button counting down") {
  OpenStage("Scenario.AsteroidHudAdRoas", true, {.shipped = true}, true);
}

ORV_SCENARIO(AsteroidStrip, "asteroid-strip",
             "the asteroid weapon strip: weapon rows with cooldowns and prices, and the unlock row of a free slot") {
  OpenStage("Scenario.AsteroidStrip", true, {.weapons = 5, .shipped = true});
}

}  // namespace orv::events
