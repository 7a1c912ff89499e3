// Review scenarios of the Dyson scene.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/core/scenario.h"
#include "game/events/dyson/scene/dyson_minimap.h"
#include "game/events/dyson/scene/dyson_scene_demo.h"
#include "game/events/dyson/scene/dyson_session.h"

namespace orv::events {
namespace {

// Holds the made-up bucket for the scene's life.
class DysonRingStage final : public Component {
 public:
  // Zoomed all the way out by the wheel: the whole ring, only the player's name.
  bool overview = false;
  void Build(Camera* camera) {
    demo_ = std::make_unique<DysonRingDemo>();
    auto* session = GameObject::Create("DysonEvent", transform())->AddComponent<DysonSession>();
    session->Init(demo_.get(), DysonSceneLook{}, camera);
    // Past the entry zoom: the ring at rest, as a player sees it a moment after entering.
    const int w = camera->PixelWidth(), h = camera->PixelHeight();
    for (int i = 0; i < 150; ++i)
      session->StepWith(DysonInputFrame{.scroll_y = overview && i >= 100 ? -4.0f : 0.0f, .screen_width = w, .screen_height = h},
                        1.0f / 60, 0.3f + i / 60.0f);
    session_ = session;
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "DysonScreen");
    GameObject* safe = ui::kit::Rect(canvas, "Safe").Fill().object();
    safe->AddComponent<ui::SafeAreaFitter>();
    GameObject* map = ui::kit::Rect(safe, "Minimap").Anchor({1, 1}).Size(232, 232).Pos(-20, -20).object();
    map->AddComponent<DysonMinimapUI>()->Bind(session);
  }
  void OnDestroy() override {
    if (DysonSession* s = session_.get()) Destroy(s->gameObject());
  }

 private:
  std::unique_ptr<DysonRingDemo> demo_;
  Ref<DysonSession> session_;
};

void OpenStage(const char* scene, bool overview) {
  SceneManager::Register(scene, [overview](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    auto* stage = GameObject::Create("DysonRingStage")->AddComponent<DysonRingStage>();
    stage->overview = overview;
    stage->Build(cam);
  });
  SceneManager::LoadScene(scene);
}

}  // namespace

ORV_SCENARIO(DysonRing, "dyson-ring", "the Dyson ring mid-run: a full bucket of 100 seats around its star, turrets draining it") {
  OpenStage("Scenario.DysonRing", false);
}

ORV_SCENARIO(DysonRingOverview, "dyson-ring-overview", "the Dyson ring zoomed all the way out: the whole bucket around its star") {
  OpenStage("Scenario.DysonRingOverview", true);
}

}  // namespace orv::events
