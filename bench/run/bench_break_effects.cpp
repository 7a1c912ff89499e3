// A frame of the run in which a stamp breaks dozens of cells (a radius-4 disc, about 50 cells,
// with energy, gold and explosive blocks among them) with every feedback effect attached: the
// explosion runner and its blasts, the break bursts and motes (the shipped templates), the reward
// router, the floating texts and the credit pop-ups. `Frame` is the engine tick (the effects'
// updates, particles, texts and pop-ups); `WithDrawing` adds the camera pass recorded into a
// DrawRecorder (no GL). Budget: 2 ms of the 16.7 ms frame with a full stamp every frame, which
// keeps about 7,000 particles alive (the drawn share is mostly their submission).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/run/fx/credit_popup_spawner.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/planet_generator.h"
#include "game/mining/reward_router.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

constexpr int kSize = 128;

struct Scene {
  std::unique_ptr<run::MiningGrid> grid = std::make_unique<run::MiningGrid>(kSize);
  run::PlanetFrame frame{grid.get(), 6.0f};
  std::unique_ptr<CreditEconomy> credit;
  std::unique_ptr<EnergyEconomy> energy;
  std::unique_ptr<run::RewardRouter> router;
  run::RunFxConfig fx_config = run::ShippedRunFxConfig();
  run::FloatingTextConfig text_config = run::ScaledFloatingTextConfig(0.4f);
  run::BlockExplosionRunner* runner = nullptr;
  run::BlockBreakFx* fx = nullptr;
  Camera* cam = nullptr;
  Transform* ship = nullptr;
  DrawRecorder recorder;
  int next = 0;

  Scene() {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(false);
    PlayerData::EnsureLoaded();
    EngineRandom::InitState(3);
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    go->transform()->setPosition({0, 0, -10});
    cam = go->AddComponent<Camera>();
    cam->orthographicSize = 4;
    cam->SetAspect(720.0f / 1280.0f);
    ship = GameObject::Create("ship")->transform();
    ship->setPosition({0, -3, 0});
    Refill();
    GameObject* planet = GameObject::Create("planet");
    runner = planet->AddComponent<run::BlockExplosionRunner>();
    runner->Init(grid.get(), 2, 0.05f);
    fx = planet->AddComponent<run::BlockBreakFx>();
    fx->Init(&frame, &fx_config, ship);
    runner->Detonated.Connect([this](int x, int y) {
      fx->EmitDetonation(x, y);
      run::ExplosiveBlastFx::Spawn(&frame, x, y, runner->AmpedRadiusCells(), 0.05f, Color{1, 0.35f, 0.15f, 1});
    });
    credit = std::make_unique<CreditEconomy>();
    energy = std::make_unique<EnergyEconomy>();
    router = std::make_unique<run::RewardRouter>(grid.get(), credit.get(), energy.get(), 10, 1,
                                                 [this](int x, int y, std::int64_t n) { return fx->TryDeferEnergy(x, y, n); });
    fx->SetRewardRouter(router.get());
    run::FloatingTextManager::Create()->Bind(&frame, router.get(), ship, cam, &text_config);
    GameObject* hud = ui::CreateUiObject("HUD");
    hud->AddComponent<ui::Canvas>();
    auto* spawner = ui::CreateUiObject("Popups", hud->transform())->AddComponent<run::CreditPopupSpawner>();
    spawner->GetComponent<ui::RectTransform>()->setAnchors({0, 0}, {1, 1});
    spawner->Bind(&frame, router.get());
    for (int i = 0; i < 120; ++i) Frame(false);  // a steady state of live effects
  }
  ~Scene() {
    router.reset();
    Engine::Reset();
    run::ExplosiveBlastFx::DropPool();
  }

  // Every cell solid again, one in six special.
  void Refill() {
    std::vector<double> hp(static_cast<std::size_t>(kSize * kSize), 50.0);
    SubtractiveRandom rng(9);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    for (int i = 0; i < kSize * kSize; ++i) {
      const int h = (i * 2654435761u) >> 28;
      if (h == 0) grid->MutateKind(i % kSize, i / kSize, BlockKind::Energy);
      if (h == 1) grid->MutateKind(i % kSize, i / kSize, BlockKind::Gold);
      if (h == 2 && i % 5 == 0) grid->MutateKind(i % kSize, i / kSize, BlockKind::Explosive);
    }
    grid->ClearDirty();
  }

  // One stamp in the middle of the view, then the engine's frame.
  void Frame(bool draw) {
    const int per_row = kSize / 12;
    const int k = next++ % (per_row * per_row);
    if (k == 0 && next > 1) Refill();
    const int cx = 6 + (k % per_row) * 12, cy = 6 + (k / per_row) * 12;
    const Vec2 c = frame.CellCenterToWorld(cx, cy);
    cam->transform()->setPosition({c.x, c.y, -10});
    ship->setPosition({c.x, c.y - 2.5f, 0});
    grid->StampCircle(cx, cy, 4, 1e9);
    grid->ClearDirty();
    Engine::Tick(1.0 / 60);
    if (draw) recorder.RecordCamera(*cam);
  }
};

void BM_StampFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Frame(false);
  state.counters["particles"] = scene.fx->LiveParticles();
  state.counters["texts"] = static_cast<double>(run::FloatingTextManager::Instance->Live().size());
}
BENCHMARK(BM_StampFrame)->Unit(benchmark::kMicrosecond);

void BM_StampFrameWithDrawing(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Frame(true);
  state.counters["draw_calls"] = static_cast<double>(scene.recorder.Commands().size());
}
BENCHMARK(BM_StampFrameWithDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
