/*
 * Runs a weapon against a small planet of its own, far from the played one, and renders it to a
 * texture that a UI image shows. ExoticPreviewLoop holds the timing: it goes through Calm, Firing,
 * Live, Aftermath, FadeOut and FadeIn, regrowing the grid while the picture is covered.
 * ExoticPreviewStage owns the loop and builds the ship, camera, fader and planet around it. On
 * each step the stage advances the loop first, then moves the ship by the loop's aim and kick and
 * sets the fader from its fade. Two loops can be paired so that they fade out together.
 */
#include "game/supernova/exotic/views/exotic_preview_stage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/theme.h"
#include "game/mining/planet_generator.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/run_look.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/fx/supernova_weapon_fx.h"

namespace orv::exotic {

// ---- The loop

ExoticPreviewLoop::ExoticPreviewLoop(std::shared_ptr<weapons::ExoticAttack> attack, std::int32_t star,
                                     std::int32_t evo1, std::int32_t evo2)
    : attack_(std::move(attack)) {
  owned_grid_ = std::make_unique<run::MiningGrid>(kGridSize);
  // This plain pointer lets Regrow reach the grid after Build has handed it to the planet through
  // TakeGrid.
  grid_ = owned_grid_.get();
  grid_->Detached = true;
  attack_->Muted = true;
  attack_->SetUnlockStep(1);
  attack_->SetLevel(1);
  // The build is locked before Regrow, which sizes the blocks by the attack's damage.
  attack_->LockBuild(star, evo1, evo2);
  Regrow();
  Enter(Phase::FadeIn);
  fade_ = 1;
}

void ExoticPreviewLoop::Regrow() {
  // Just under one hit, so a full hit breaks a block: damage 50 gives 45 health. The floor of 1
  // keeps a very weak build from growing blocks with next to none.
  const double hp = std::max(1.0, 0.9 * attack_->Damage());
  const int n = kGridSize, c = kGridSize / 2;
  std::vector<double> cells(static_cast<std::size_t>(n * n), 0.0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) <= kDiscRadiusSquared) cells[static_cast<std::size_t>(y * n + x)] = hp;
  grid_->Generate(&cells, run::BlockKindRoller(0, 0, 0), rng_);
}

void ExoticPreviewLoop::Enter(Phase p) {
  phase_ = p;
  phase_at_ = clock_;
}

bool ExoticPreviewLoop::ReadyToCut() const {
  return phase_ == Phase::FadeOut || phase_ == Phase::FadeIn ||
         (phase_ == Phase::Aftermath && PhaseSeconds() >= kAftermathSeconds);
}

void ExoticPreviewLoop::Pair(ExoticPreviewLoop* a, ExoticPreviewLoop* b) {
  if (!a || !b || a == b) return;
  a->partner_ = b;
  b->partner_ = a;
}

void ExoticPreviewLoop::Unpair() {
  // The partner may have been paired with another loop since, so its link is cleared only if it
  // still points here.
  if (partner_ && partner_->partner_ == this) partner_->partner_ = nullptr;
  partner_ = nullptr;
}

void ExoticPreviewLoop::Step(float dt, run::PlayerShip& ship, const run::PlanetFrame& planet) {
  // A long frame counts as 0.05 s at most, so a hitch cannot skip through a phase.
  dt = std::min(std::max(dt, 0.0f), 0.05f);
  clock_ += dt;
  // Measured before any phase change, so a phase entered in this step does its first work in the
  // next one.
  const float e = PhaseSeconds();
  switch (phase_) {
    case Phase::Calm:
      if (e >= kCalmSeconds) Enter(Phase::Firing);
      break;
    case Phase::Firing: {
      attack_->ResetCooldown();
      // A fixed seed makes every loop's shot the same, and the game's own sequence is kept.
      const EngineRandom::State saved = EngineRandom::GetState();
      EngineRandom::InitState(kShotSeed);
      attack_->Tick(std::max(dt, 0.001f), ship, planet, nullptr);
      EngineRandom::SetState(saved);
      const auto& points = attack_->SpawnPoints();
      // An attack that has neither a live action nor a spawn point has not fired; the loop stays
      // in this phase and tries again next step.
      if (attack_->HasLiveAction() || !points.empty()) {
        if (!points.empty()) {
          aim_ = points.back().Position;
          has_aim_ = true;
        }
        kick_ = 1;
        Enter(Phase::Live);
      }
      break;
    }
    case Phase::Live:
      attack_->Tick(dt, ship, planet, nullptr);
      // The upper limit keeps an attack whose action does not end from stalling the loop.
      if (e >= kMinLiveSeconds && (!attack_->HasLiveAction() || e >= kMaxLiveSeconds)) Enter(Phase::Aftermath);
      break;
    case Phase::Aftermath:
      attack_->Tick(dt, ship, planet, nullptr);
      if (e >= kAftermathSeconds) {
        // Holds the cut while the partner is still in an earlier part of its cycle, up to
        // kMaxWaitSeconds. The comparison relies on the phases before FadeOut being declared
        // before it. Once the partner starts to fade, this loop follows on its next step.
        const bool waiting = partner_ && partner_->phase_ < Phase::FadeOut && !partner_->ReadyToCut() &&
                             e < kAftermathSeconds + kMaxWaitSeconds;
        if (!waiting) Enter(Phase::FadeOut);
      }
      break;
    case Phase::FadeOut:
      fade_ = std::clamp(e / kFadeOutSeconds, 0.0f, 1.0f);
      if (e >= kFadeOutSeconds) {
        // The fader is fully opaque at this point, so the blocks are not seen coming back.
        Regrow();
        Enter(Phase::FadeIn);
      }
      break;
    case Phase::FadeIn:
      fade_ = std::clamp(1 - e / kFadeInSeconds, 0.0f, 1.0f);
      if (e >= kFadeInSeconds) {
        fade_ = 0;
        Enter(Phase::Calm);
      }
      break;
  }
  attack_->TickVisuals(dt);
  // Falls in proportion to itself, 7 a second at kick 1, but never slower than 1.05 a second, so
  // it reaches 0 instead of trailing off.
  kick_ = std::max(0.0f, kick_ - dt * 7 * std::max(kick_, 0.15f));
}

// ---- The scene

ExoticPreviewStage* ExoticPreviewStage::Spawn(AttackKind kind, std::int32_t star, std::int32_t evo1,
                                              std::int32_t evo2, float aspect, std::int32_t slot) {
  const run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  const run::MiningGameConfig* run = driver ? driver->Config() : nullptr;
  const weapons::AttackConfig* cfg = run && run->Attacks ? run->Attacks->Get(kind) : nullptr;
  const std::string name(AttackKindName(kind));
  if (!cfg) {
    log::Warn("ExoticPreviewStage",
              "ExoticPreviewStage: no live mining session (or no config for " + name + ") — preview skipped.");
    return nullptr;
  }
  auto attack = std::dynamic_pointer_cast<weapons::ExoticAttack>(cfg->Build());
  if (!attack) {
    log::Warn("ExoticPreviewStage", "ExoticPreviewStage: " + name + " is not an Exotic weapon — preview skipped.");
    return nullptr;
  }
  GameObject* go = GameObject::Create("ExoticPreviewStage");
  // Slots are spaced along x and a negative slot counts as 0; slot 3 stands three spacings from
  // the anchor.
  go->transform()->setPosition(kAnchor + Vec3{kSlotSpacing * static_cast<float>(std::max(slot, 0)), 0, 0});
  auto* stage = go->AddComponent<ExoticPreviewStage>();
  stage->Build(std::move(attack), run->Planet, star, evo1, evo2, std::clamp(aspect, 0.4f, 4.0f));
  return stage;
}

ExoticPreviewStage* ExoticPreviewStage::SpawnInto(ui::RawImage* image, AttackKind kind, std::int32_t star,
                                                  std::int32_t evo1, std::int32_t evo2, float fallback_aspect,
                                                  std::int32_t slot) {
  float aspect = fallback_aspect;
  if (image) {
    const Vec2 size = image->rectTransform()->size();
    // A size of 1 or less means the layout has given no real size yet, so the fallback stays; 600
    // by 300 gives 2.
    if (size.x > 1 && size.y > 1) aspect = size.x / size.y;
  }
  ExoticPreviewStage* stage = Spawn(kind, star, evo1, evo2, aspect, slot);
  if (image) {
    image->setTexture(stage ? stage->Output() : nullptr);
    image->setColor(stage ? Color::white() : Color{1, 1, 1, 0});
  }
  return stage;
}

// Also resets the caller's reference, so a second call finds nothing to destroy.
void ExoticPreviewStage::Clear(Ref<ExoticPreviewStage>& stage, ui::RawImage* image) {
  if (ExoticPreviewStage* s = stage.get()) Destroy(s->gameObject());
  stage = nullptr;
  if (image) {
    image->setTexture(nullptr);
    image->setColor(Color{1, 1, 1, 0});
  }
}

void ExoticPreviewStage::Pair(ExoticPreviewStage* a, ExoticPreviewStage* b) {
  if (a && b) ExoticPreviewLoop::Pair(a->Loop(), b->Loop());
}

void ExoticPreviewStage::Build(std::shared_ptr<weapons::ExoticAttack> attack, const run::PlanetConfig& cfg,
                               std::int32_t star, std::int32_t evo1, std::int32_t evo2, float aspect) {
  // World size of one block on the real planet, diameter over grid size: radius 5 and 100 cells
  // give 0.1. The preview's smaller grid uses it too, so its blocks match the game's.
  const float c = 2.0f * cfg.WorldRadius / static_cast<float>(cfg.GridSize < 2 ? 1 : cfg.GridSize);
  cell_ = c;
  Transform* root = transform();
  centre_ = root->position();
  // The attack is shared, not moved: the ship's effects and the camera framing below need the same
  // object.
  loop_ = std::make_unique<ExoticPreviewLoop>(attack, star, evo1, evo2);
  const int n = ExoticPreviewLoop::kGridSize;

  // The ship hovers over the disc's top, nose down at the planet.
  const float hover = kHoverCells * c;
  // The 30.5 cells up to the disc's top appear again in the camera's top below, and the two have
  // to agree.
  home_ = centre_ + Vec3{0, 30.5f * c + hover, 0};
  GameObject* ship = GameObject::Create("PreviewShip", root);
  ship->transform()->setPosition(home_);
  ship->transform()->setLocalScale({0.6f, 0.6f, 1});
  ship->transform()->setLocalRotationZ(nose_);
  auto* hull = GameObject::Create("Hull", ship->transform())->AddComponent<SpriteRenderer>();
  hull->SetSprite(run::RunLook::ShipHull());
  hull->SetSortingOrder(10);
  ship_view_ = ship->transform();
  auto* look = ship->AddComponent<weapons::SupernovaWeaponFx>();
  look->Add(attack);

  // The camera frames the weapon's reach above the planet's top, the ship inside it.
  const Vec2 box = attack->ReachBox();
  const float m = 1.2f * c;
  const float above = std::max(1.8f * c + hover, (attack->ReachUp() + 1.5f) * c);
  const float left = box.x * c, right = c * std::max(box.x, attack->ReachAhead());
  // Half the view's height, the largest of three needs: the vertical reach, the horizontal reach
  // over the aspect, and 5.5 cells. With c = 1, left 6, right 10 and aspect 0.8 the width asks for
  // (8 + 1.2) / 0.8 = 11.5.
  const float size = std::max({(2 * m + box.y * c + above) / 2, ((left + right) / 2 + m) / std::max(aspect, 0.4f), 5.5f * c});
  const int width = std::max(64, static_cast<int>(std::nearbyint(aspect * kRtHeight)));
  output_ = std::make_shared<RenderTexture>(width, static_cast<int>(kRtHeight), 16);
  output_->name = "ExoticPreviewRT";
  GameObject* cam_go = GameObject::Create("PreviewCamera", root);
  const float top = centre_.y + 30.5f * c;
  // Subtracting size pins the view's upper edge, so any extra height shows more planet below. Left
  // 6 and right 10 move the centre 2 to the right.
  cam_go->transform()->setPosition({home_.x + (right - left) / 2, top + 0.5f * c + above + m - size, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = size;
  cam->clearFlags = CameraClearFlags::SolidColor;
  const Camera* main = Camera::Main();
  cam->backgroundColor = main ? main->backgroundColor.WithAlpha(1) : Color{0.04f, 0.045f, 0.05f, 1};
  cam->depth = kCameraDepth;
  cam->SetTargetTexture(output_);
  cam_ = cam;

  GameObject* fader = GameObject::Create("PreviewFader", cam_go->transform());
  fader->transform()->setLocalPosition({0, 0, 1});
  auto* sprite = fader->AddComponent<SpriteRenderer>();
  sprite->SetSprite(ui::kit::Theme::Current().WhiteSprite());
  sprite->SetSortingOrder(32000);
  const Bounds b = sprite->LocalBounds();
  const Vec3 extent = b.Size();
  // The view is 2 * size high, so 2.2 covers it with a tenth to spare.
  fader->transform()->setLocalScale({2.2f * size * aspect / std::max(extent.x, 1e-4f), 2.2f * size / std::max(extent.y, 1e-4f), 1});
  fader_ = sprite;

  GameObject* planet_go = GameObject::Create("PreviewPlanet", root);
  auto* planet = planet_go->AddComponent<run::PlanetRenderer>();
  planet->TakeColors(cfg, run::SectorProgress::Galaxy(), run::SectorProgress::Current());
  planet->Init(loop_->TakeGrid(), 0.5f * static_cast<float>(n) * c, n, Ref<Transform>(ship_view_.get()));
  planet_ = planet;
  planet->Refresh(0);
  // Sets the ship's place and the opaque fader now, so the first picture is already covered.
  Step(0);
}

void ExoticPreviewStage::FlyShip(float dt) {
  Transform* ship = ship_view_.get();
  if (!ship) return;
  const float c = cell_, w = 2 * 3.1415927f * clock_;
  const Vec3 at = home_ + Vec3{0.16f * c * std::sin(0.37f * w + 1.3f), 0.2f * c * std::sin(0.55f * w), 0};
  // Until the first shot gives an aim, the ship looks at a point 2 cells below the disc's top.
  Vec2 aim{centre_.x, centre_.y + 28.5f * c};
  if (loop_ && loop_->HasAim()) aim = loop_->Aim();
  const float target = std::atan2(aim.y - at.y, aim.x - at.x) * 57.29578f - 90 + 5 * std::sin(0.43f * w);
  // Takes the shorter way round: from -170 to 170 the plain difference is 340, which becomes 880,
  // then 160 after the remainder, then -20.
  float diff = std::fmod(target - nose_ + 540.0f, 360.0f) - 180.0f;
  // Easing by an exponential keeps the turn rate much the same at any frame rate; a step of 0.05 s
  // covers about 36 percent of the angle.
  nose_ += diff * std::clamp(1 - std::exp(-9 * dt), 0.0f, 1.0f);
  const float rad = nose_ * 0.017453292f;
  const Vec2 up{-std::sin(rad), std::cos(rad)};
  const float kick = loop_ ? loop_->Kick() : 0;
  const Vec3 pos = at - Vec3{up.x, up.y, 0} * (0.38f * c * kick);
  ship->setPosition(pos);
  ship->setLocalRotationZ(nose_);
  ship_.SetState({pos.x, pos.y}, up);
}

void ExoticPreviewStage::Step(float dt) {
  clock_ += std::min(std::max(dt, 0.0f), 0.05f);
  run::PlanetRenderer* planet = planet_.get();
  // The attack works with the ship state left by the previous step, while FlyShip below already
  // sees this step's aim and kick.
  if (loop_ && planet && planet->Grid()) loop_->Step(dt, ship_, planet->Frame());
  FlyShip(dt);
  if (SpriteRenderer* f = fader_.get()) {
    const float dark = loop_ ? loop_->Fade() : 0;
    const Color bg = cam_ ? cam_->backgroundColor : Color{0, 0, 0, 1};
    f->color = bg.WithAlpha(std::clamp(dark, 0.0f, 1.0f));
    f->setEnabled(dark > 0.001f);
  }
}

void ExoticPreviewStage::Update() { Step(Time::deltaTime()); }

void ExoticPreviewStage::OnDestroy() {
  // The partner holds a plain pointer to this loop, so the link is cut before the loop is
  // destroyed.
  if (loop_) loop_->Unpair();
  loop_.reset();
  // The camera lets go of the texture before it is released.
  if (Camera* cam = cam_.get()) cam->SetTargetTexture(nullptr);
  if (output_) output_->Release();
  output_.reset();
}

}  // namespace orv::exotic
