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
#include "game/events/asteroid/views/asteroid_demo.h"
#include "game/events/asteroid/views/asteroid_scene_view.h"
#include "game/localization/localization.h"
#include "game/weapons/fx/fx_config.h"

namespace orv::events {
namespace {

// Holds the demo run for the scene's life and plays the fleet ahead to the middle of a field.
class AsteroidRunStage final : public Component {
 public:
  // The random state is set before the event is made, so the demo starts from the same seed each
  // time. The warm-up then steps the view unpaused in slices of a sixtieth of a second: 6 seconds
  // makes about 360 steps, all run before this call returns.
  void Build(Camera* camera, float warm_seconds) {
    EngineRandom::InitState(11);
    event_ = AsteroidDemo::Make({});
    view_ = GameObject::Create("AsteroidEvent", transform())->AddComponent<AsteroidSceneView>();
    view_->Init(*event_, camera, {});
    for (float t = 0; t < warm_seconds; t += 1.0f / 60) view_->Step(1.0f / 60, false);
    int firing = 0;
    // Adds up the weapons mounted on every ship, whether or not they are shooting at this moment.
    for (AsteroidShip* s : view_->Session()->Fleet().Ships()) firing += static_cast<int>(s->Weapons().size());
    log::Info("Asteroid", "weapons mounted " + std::to_string(firing));
  }
  void OnDestroy() override {
    if (AsteroidSceneView* v = view_.get()) Destroy(v->gameObject());
  }

 private:
  // The stage owns the event, while the view keeps only a pointer to it, so the event has to
  // outlive the view's use of it.
  std::unique_ptr<AsteroidEvent> event_;
  Ref<AsteroidSceneView> view_;
};

}  // namespace

ORV_SCENARIO(AsteroidRun, "asteroid-run", "the asteroid field mid-run with the fleet firing all ten weapon kinds") {
  weapons::ApplyFxConfig(weapons::LoadFxConfig(Loc::AssetDir()));
  SceneManager::Register("Scenario.AsteroidRun", [](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    GameObject::Create("AsteroidRunStage")->AddComponent<AsteroidRunStage>()->Build(cam, 6);
  });
  SceneManager::LoadScene("Scenario.AsteroidRun");
}

}  // namespace orv::events
