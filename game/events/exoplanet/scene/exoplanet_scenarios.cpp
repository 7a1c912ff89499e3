// Review scenarios of the exoplanet scene over a made-up full bucket, and the mode entered from
// the live gameplay scene over a scripted server.
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/core/scenario.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_entry_walk.h"
#include "game/events/framework/views/event_hud_entry.h"
#include "wire/events/exoplanet_wire.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy_demo.h"
#include "game/events/exoplanet/scene/exoplanet_minimap.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/exoplanet/screens/exoplanet_live_demo.h"

namespace orv::events {
namespace {

enum class Shot { Galaxy, System, Flight, RankChange };

// Holds the made-up bucket for the scene's life and steps the scene on its own clock, so that a
// moment (a flight half-way, a rank change at its turn) can be held still for the picture.
class ExoplanetStage final : public Component {
 public:
  void Build(Camera* camera, Shot shot) {
    demo_ = std::make_unique<ExoplanetGalaxyDemo>(&config_);
    auto* s = GameObject::Create("ExoplanetEvent", transform())->AddComponent<ExoplanetSession>();
    s->external_clock = true;
    s->Init(&config_, demo_.get(), camera, {0.02f, 0.02f, 0.06f, 1}, shot == Shot::Galaxy);
    session_ = s;
    w_ = camera->PixelWidth();
    h_ = camera->PixelHeight();
    // Past the entry: the own system at rest.
    Run(shot == Shot::Galaxy ? 240 : 120);
    switch (shot) {
      case Shot::Galaxy:
        s->ShowGalaxy();
        Run(220);
        break;
      case Shot::System:
        break;
      case Shot::Flight: {
        // To a member a dozen ranks up, held half-way.
        const ExoplanetSystem* target = s->Model().Find("uid-25");
        if (target) s->LookAt(target->centre);
        const int half = static_cast<int>(s->Model().view().flight_duration() * 30);
        Run(half);
        frozen_ = true;
        break;
      }
      case Shot::RankChange:
        // The player passes three members: the galaxy dims around the own system as it moves.
        // The planets' payouts wait so that the rank's text reads alone.
        pays_ = false;
        demo_->SetOwnPoints(demo_->PointsForRank(34));
        Run(22);
        frozen_ = true;
        break;
    }
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud, "ExoplanetScreen");
    GameObject* safe = ui::kit::Rect(canvas, "Safe").Fill().object();
    safe->AddComponent<ui::SafeAreaFitter>();
    namespace mm = exoplanet_minimap;
    const mm::Place at = mm::PlaceFor(static_cast<float>(w_), static_cast<float>(h_), s->Model().view().BandBottom() * h_);
    GameObject* map = ui::kit::Rect(safe, "Minimap").Anchor(at.anchor).Pivot(at.anchor).Size(mm::kSize, mm::kSize).Pos(at.pos.x, at.pos.y).object();
    map->AddComponent<ExoplanetMinimapUI>()->Bind(s);
  }
  void Update() override {
    if (!frozen_) Run(1);
  }
  void OnDestroy() override {
    if (ExoplanetSession* s = session_.get()) Destroy(s->gameObject());
  }

 private:
  // Frames of 1/60 s; built planets pay on their cycles as the generators would.
  void Run(int frames) {
    ExoplanetSession* s = session_.get();
    for (int i = 0; i < frames && s; ++i) {
      const double before = demo_->GeneratorClock();
      demo_->Advance(1.0 / 60);
      for (std::int32_t p = 0; p < config_.GeneratorCount() && pays_; ++p) {
        if (!demo_->IsBuilt(p)) continue;
        const double cycle = demo_->BaseCycleSeconds(p);
        const double paid = std::floor(demo_->GeneratorClock() / cycle) - std::floor(before / cycle);
        if (paid > 0) s->OnPaid(p, paid * 12.5 * (p + 1) * (p + 1));
      }
      now_ += 1.0f / 60;
      s->StepWith(ExoplanetInputFrame{.screen_width = w_, .screen_height = h_}, 1.0f / 60, now_);
    }
  }

  ExoplanetEventConfig config_;
  std::unique_ptr<ExoplanetGalaxyDemo> demo_;
  Ref<ExoplanetSession> session_;
  int w_ = 720, h_ = 1280;
  float now_ = 1;
  bool frozen_ = false, pays_ = true;
};

void OpenStage(const char* scene, Shot shot) {
  SceneManager::Register(scene, [shot](Scene&) {
    GameObject* cam_go = GameObject::Create("Main Camera");
    cam_go->setTag("MainCamera");
    cam_go->transform()->setPosition({0, 0, -10});
    auto* cam = cam_go->AddComponent<Camera>();
    GameObject::Create("ExoplanetStage")->AddComponent<ExoplanetStage>()->Build(cam, shot);
  });
  SceneManager::LoadScene(scene);
}

// Kept until the process ends, and not destroyed then: its saved record would reach the save
// scheduler after the scheduler's own end.
ExoplanetLiveDemo*& LiveDemo() {
  static ExoplanetLiveDemo* demo = nullptr;
  return demo;
}


}  // namespace

ORV_SCENARIO(ExoplanetLive, "exoplanet-live",
             "the exoplanet mode entered from the live gameplay scene: the bucket's galaxy, the own system, the minimap") {
  ctx.prefs.SetString("loc_language", "en");
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  if (LiveDemo()) EventModeRegistry::Main().Unregister(LiveDemo()->event().system());
  delete LiveDemo();
  LiveDemo() = new ExoplanetLiveDemo();
  EventModeRegistry::Main().Register(LiveDemo()->event().system());
  WalkIntoModeFromGameplay(EventModeId::Exoplanet, "ExoplanetLiveEntry");
}

ORV_SCENARIO(ExoplanetGalaxy, "exoplanet-galaxy",
             "the exoplanet galaxy zoomed out: a full bucket of 100 systems on the spiral arm, the minimap") {
  OpenStage("Scenario.ExoplanetGalaxy", Shot::Galaxy);
}

ORV_SCENARIO(ExoplanetSystem, "exoplanet-system",
             "the player's own star system: five open orbits with their planets paying, the next orbit locked") {
  OpenStage("Scenario.ExoplanetSystem", Shot::System);
}

ORV_SCENARIO(ExoplanetFlight, "exoplanet-flight", "a flight from the own system to another member's, held half-way") {
  OpenStage("Scenario.ExoplanetFlight", Shot::Flight);
}

ORV_SCENARIO(ExoplanetRankChange, "exoplanet-rank-change",
             "the player passes three members: the galaxy dims around the own system while the ranks re-place") {
  OpenStage("Scenario.ExoplanetRankChange", Shot::RankChange);
}

}  // namespace orv::events
