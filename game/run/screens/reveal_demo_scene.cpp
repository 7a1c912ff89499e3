/*
 * Sets up a small looped shooting scene, films it into a texture and takes it down again. Spawn
 * creates the root object and Build hangs the ship, camera, planet, effects and beam line under
 * it, then connects the stage's signals. After that Step ticks the stage, whose Shot signal comes
 * back into Fire while its other two are passed on to this scene's own listeners. The planet
 * renderer owns the grid that the stage and the explosion rings also use, which fixes the order in
 * OnDestroy.
 */
#include "game/run/screens/reveal_demo_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/mining/planet_generator.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/run_look.h"

namespace orv::run {

namespace {
constexpr float kShipScale = 0.6f;  // the run's hull, small enough to leave the disc the stage
}

SpecialBlockDemoScene* SpecialBlockDemoScene::Spawn(BlockKind kind, const PlanetConfig* planet, const RunFxConfig* fx,
                                                    Beam beam, bool mute_audio, float aspect) {
  if (!planet) {
    log::Warn("SpecialBlockDemoStage", "SpecialBlockDemoStage: no live PlanetMiningSetup/PlanetConfig — demo skipped.");
    return nullptr;
  }
  GameObject* go = GameObject::Create("SpecialBlockDemoStage");
  go->transform()->setPosition(kAnchor);
  auto* scene = go->AddComponent<SpecialBlockDemoScene>();
  scene->Build(kind, *planet, fx, beam, mute_audio, std::clamp(aspect, 0.5f, 4.0f));
  return scene;
}

void SpecialBlockDemoScene::Build(BlockKind kind, const PlanetConfig& cfg, const RunFxConfig* fx, Beam beam,
                                  bool mute_audio, float aspect) {
  // World size of one cell: the planet's diameter spread over its grid, so a radius of 5 with 100
  // cells gives 0.1. A GridSize of 0 counts as 1, which avoids a division by zero.
  const float c = 2.0f * cfg.WorldRadius / static_cast<float>(std::max(1, cfg.GridSize));
  cell_ = c;
  beam_ = beam;
  Transform* root = transform();
  stage_ = std::make_unique<SpecialBlockDemoStage>(kind, Time::time());

  // The ship lines up its shots from the left, nose towards the block.
  GameObject* ship = GameObject::Create("DemoShip", root);
  // The energy kind has its ship at -5.6 and its block at 0.5 cells, the others at -5.2 and 3.2.
  // The gap shrinks from 8.4 to 6.1 cells and leaves the right side free for the energy target at
  // 6.5.
  const float ship_x = (kind == BlockKind::Energy ? -5.6f : -5.2f) * c;
  ship->transform()->setLocalPosition({ship_x, 0, 0});
  ship->transform()->setLocalScale({kShipScale, kShipScale, 1});
  ship->transform()->setLocalRotationZ(-90);
  auto* hull = GameObject::Create("Hull", ship->transform())->AddComponent<SpriteRenderer>();
  hull->SetSprite(RunLook::ShipHull());
  hull->SetSortingOrder(10);
  ship_ = ship->transform();
  ship_base_ = ship->transform()->localPosition();
  ship_base_angle_ = -90;

  const SpecialBlockDemoStage::View view = SpecialBlockDemoStage::ViewFor(aspect);
  output_ = std::make_shared<RenderTexture>(view.width, view.height, 16);
  output_->name = "SpecialBlockDemoRT";
  GameObject* cam_go = GameObject::Create("DemoCamera", root);
  cam_go->transform()->setLocalPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = view.half_height_cells * c;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color{0, 0, 0, 0};
  cam->depth = kCameraDepth;
  cam->SetTargetTexture(output_);
  cam_ = cam;

  // Cell (12, 12) sits k cells right of the anchor: the energy kind leaves room for its motes.
  const float k = kind == BlockKind::Energy ? 0.5f : 3.2f;
  GameObject* planet_go = GameObject::Create("DemoPlanet", root);
  // Init below gets a half size of 12 cells, so the centre of cell 12 lies half a cell right of
  // and above the grid's middle. The offset takes that half back: with k = 3.2 the object stands
  // at 2.7 and the block at 2.7 + 0.5 = 3.2, level with the ship's base.
  planet_go->transform()->setLocalPosition({(k - 0.5f) * c, -0.5f * c, 0});
  auto* planet = planet_go->AddComponent<PlanetRenderer>();
  planet->TakeColors(cfg, SectorProgress::Galaxy(), SectorProgress::Current());
  const RunFxConfig shipped = ShippedRunFxConfig();
  planet->ShimmerPeriod = ShaderBeatPeriodOf(fx ? *fx : shipped);
  const int n = SpecialBlockDemoStage::kGridSize;
  planet->Init(stage_->TakeGrid(), 0.5f * static_cast<float>(n) * c, n, Ref<Transform>(ship_.get()));
  planet_ = planet;
  MiningGrid* grid = &stage_->grid();

  // As in the run: the explosion rings listen before the break effects.
  if (kind == BlockKind::Explosive) {
    auto* runner = planet_go->AddComponent<BlockExplosionRunner>();
    runner->Init(grid, cfg.ExplosiveRadiusCells, cfg.ExplosionDelayPerRing);
    blast_ = runner;
  }
  auto* effects = planet_go->AddComponent<BlockBreakFx>();
  effects->MuteAudio = mute_audio;
  if (kind == BlockKind::Energy) {
    GameObject* target = GameObject::Create("EnergyTarget", root);
    target->transform()->setLocalPosition({6.5f * c, 2.5f * c, 0});
    energy_target_ = target->transform();
    effects->EnergyWorldTargetOverride = target->transform();
    effects->EnergyArrivedOverride = [this] { EnergyArrived.Emit(); };
  }
  effects->SetDrawnView(planet->DrawnView());
  effects->ViewCameraOverride = cam_.get();
  effects->Init(&planet->Frame(), fx ? fx : &shipped, ship_.get());
  fx_ = effects;
  if (BlockExplosionRunner* runner = blast_.get()) {
    const int delay_radius = runner->AmpedRadiusCells();
    const float delay = cfg.ExplosionDelayPerRing;
    const Color colour = cfg.ExplosiveColor;
    runner->Detonated.Connect(static_cast<const Object*>(runner), [this, delay_radius, delay, colour](int x, int y) {
      if (BlockBreakFx* f = fx_.get()) f->EmitDetonation(x, y);
      if (PlanetRenderer* p = planet_.get()) ExplosiveBlastFx::Spawn(&p->Frame(), x, y, delay_radius, delay, colour);
    });
  }

  auto* line = GameObject::Create("DemoBeam", root)->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetWidth(beam.width, beam.width);
  line->SetColors(beam.color, beam.color);
  line->SetSortingOrder(8);
  line->setEnabled(false);
  beam_line_ = line;

  stage_->Shot.Connect([this] { Fire(); });
  stage_->SpecialDestroyed.Connect([this] { SpecialDestroyed.Emit(); });
  stage_->LoopRestarted.Connect([this] { LoopRestarted.Emit(); });
  planet->Refresh(0);
}

// Runs inside stage_->Tick for each shot. The line starts 0.9 cells right of the ship's centre, at
// the height this step's hover gave it, or 4 cells left of the target when the ship is gone. Its
// ends then stay put until the next shot.
void SpecialBlockDemoScene::Fire() {
  PlanetRenderer* planet = planet_.get();
  LineRenderer* line = beam_line_.get();
  if (!planet || !line) return;
  const int s = SpecialBlockDemoStage::kSpecialCell;
  const Vec2 target = planet->CellCenterToWorld(s, s);
  Vec3 from{target.x - 4 * cell_, target.y, 0};
  if (Transform* ship = ship_.get()) from = ship->position() + Vec3{0.9f * cell_, 0, 0};
  line->SetPosition(0, from);
  line->SetPosition(1, {target.x, target.y, 0});
  line->setEnabled(true);
  beam_left_ = beam_.duration;
}

bool SpecialBlockDemoScene::BeamShown() const { return beam_line_ && beam_line_->enabled(); }

void SpecialBlockDemoScene::SetEnergyTargetWorld(Vec3 world) {
  if (Transform* t = energy_target_.get()) t->setPosition(world);
}

Vec3 SpecialBlockDemoScene::EnergyTargetWorld() const {
  const Transform* t = energy_target_.get();
  return t ? t->position() : Vec3{};
}

void SpecialBlockDemoScene::Step(float now, float dt) {
  if (Transform* ship = ship_.get()) {
    // Worked out from the stored base pose, not from the last frame, so the hover cannot drift.
    // One swing takes 2 pi / 1.3, about 4.8 s, and the tilt runs 0.6 rad ahead of the height.
    ship->setLocalPosition(ship_base_ + Vec3{0, std::sin(1.3f * now) * 0.28f * cell_, 0});
    ship->setLocalRotationZ(ship_base_angle_ + std::sin(1.3f * now + 0.6f) * 4.5f);
  }
  // The beam ages before the stage ticks, so a shot fired in this step keeps its full duration.
  // The other way round, a 0.1 s frame would switch a 0.08 s beam on and off in one step and it
  // would not be drawn.
  if (beam_left_ > 0) {
    beam_left_ -= dt;
    if (beam_left_ <= 0)
      if (LineRenderer* line = beam_line_.get()) line->setEnabled(false);
  }
  if (stage_) stage_->Tick(now);
}

void SpecialBlockDemoScene::Update() { Step(Time::time(), Time::deltaTime()); }

void SpecialBlockDemoScene::OnDestroy() {
  // The grid belongs to the planet renderer: the runner lets go of it before either goes.
  if (BlockExplosionRunner* runner = blast_.get()) runner->Detach();
  if (BlockBreakFx* effects = fx_.get()) effects->Teardown();
  stage_.reset();
  if (Camera* cam = cam_.get()) cam->SetTargetTexture(nullptr);
  // Released explicitly because a caller of Output() may still hold the shared pointer; the camera
  // has let go of the texture just before.
  if (output_) output_->Release();
  output_.reset();
}

}  // namespace orv::run
