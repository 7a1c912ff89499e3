#include "game/run/views/planet_mining_setup.h"

#include "game/run/fx/ship_trail_fx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "game/core/perf_probe.h"
#include "engine/platform/random.h"
#include "engine/render/camera.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/mining/owed_completion.h"
#include "game/mining/planet_content.h"
#include "game/mining/run_state.h"
#include "game/mining/sector_progress.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/state/save_scheduler.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "game/weapons/fx/supernova_weapon_fx.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::run {

namespace {
constexpr const char* kOwner = "PlanetMiningSetup";

using events::EventModeId;

// What a rebuild says while an event session replaces the run (a mode played on the run rebuilds
// it); empty: the rebuild goes on. The session names its mode.
std::string SessionRebuildWarning(const EventModeSwitch& modes) {
  const std::optional<EventModeId> mode = modes.Active();
  if (!mode || modes.OnEventRun()) return {};
  std::string name = events::EventModeHooks::SessionName(*mode);
  return "PlanetMiningSetup.Rebuild: skipped inside " + (name.empty() ? std::string("an event session") : name) + ".";
}

float CellSizeOf(const PlanetConfig& cfg) {
  const int n = cfg.GridSize < 2 ? 1 : cfg.GridSize;
  return 2.0f * cfg.WorldRadius / static_cast<float>(n);
}
}  // namespace

std::shared_ptr<MiningGameConfig> MiningGameConfig::Load(const std::string& assets_dir) {
  auto cfg = std::make_shared<MiningGameConfig>();
  cfg->Planet = LoadPlanetConfig(assets_dir);
  cfg->Ship = LoadShipConfig(assets_dir);
  cfg->Balance = std::make_shared<const BalanceConfig>(LoadBalanceConfig(assets_dir));
  cfg->Progression = RunProgression::Load(assets_dir);
  return cfg;
}

PlanetMiningSetup* PlanetMiningSetup::Create() {
  auto* setup = GameObject::Create("PlanetMiningSetup")->AddComponent<PlanetMiningSetup>();
  setup->SetConfig(MiningGameConfig::Load(Loc::AssetDir()));
  return setup;
}

void PlanetMiningSetup::Awake() {
  Instance = this;
  // Every weapon's look draws on the ship's object (a mode's variant through the mode's view first):
  // beams through the line view, the area kinds
  // (arcs, shells, rings, star, saws, shurikens, trees) through the area view, the supernova kinds
  // through their own.
  if (!ShipWeaponViews::Attach) {
    ShipWeaponViews::Attach = [](ShipView& ship, const std::shared_ptr<ShipWeapon>& weapon) {
      if (ShipWeaponViews::AttachVariant && ShipWeaponViews::AttachVariant(ship, weapon)) return;
      auto attack = std::dynamic_pointer_cast<weapons::Attack>(weapon);
      if (!attack) return;
      auto* line = ship.GetComponent<weapons::LineWeaponFx>();
      if (!line) line = ship.AddComponent<weapons::LineWeaponFx>();
      if (line->Add(attack)) return;
      auto* supernova = ship.GetComponent<weapons::SupernovaWeaponFx>();
      if (!supernova) supernova = ship.AddComponent<weapons::SupernovaWeaponFx>();
      if (supernova->Add(attack)) return;
      auto* area = ship.GetComponent<weapons::AreaWeaponFx>();
      if (!area) area = ship.AddComponent<weapons::AreaWeaponFx>();
      area->Add(attack);
    };
  }
  // Weapons speak through hooks so their logic stays free of text and camera (the shell installs
  // their sounds). Held for the process: neither reads this driver.
  static HookHandles weapon_voice;
  if (weapon_voice.size() == 0) {
    weapon_voice += weapons::Attack::WeaponName.Install([](AttackKind kind) { return Loc::WeaponName(kind); });
    weapon_voice += weapons::WeaponFeedback::CameraShake.Install([](float trauma) { CameraFollow::Shake(trauma); });
    weapon_voice += weapons::ExoticFxKit::CellLook.Install(
        [](const MiningGrid* grid, int x, int y, Color& fill, Color& flash) {
          const PlanetRenderer* r = PlanetRenderer::ForGrid(grid);
          if (!r || !grid->IsSolid(x, y)) return false;
          fill = r->CellColor(x, y);
          flash = r->HitFlashColor;
          return true;
        });
  }
  SectorProgress::Install();
  RunState::Install();
  // A prestige reset ends by building the run anew on the planet it moved to.
  // Held by this driver: a second driver's install is refused while this one lives.
  driver_hooks_ += RunProgression::Attach([] {
    if (Instance) Instance->RequestRebuild();
  });
  driver_hooks_ += ::orv::LiveRunHooks::CaptureRunStateHandler.Install([] {
    if (Instance) Instance->SaveRunState();
  });
  // What logic asks of the live planet, answered while this driver lives.
  driver_hooks_ += LivePlanetHooks::CurrentHandler.Install([] {
    const PlanetRenderer* planet = Instance ? Instance->Planet() : nullptr;
    return planet ? LivePlanet{planet->Grid(), planet} : LivePlanet{};
  });
  driver_hooks_ += LivePlanetHooks::AttackLoadoutHandler.Install([]() -> const weapons::AttackLoadoutConfig* {
    const MiningGameConfig* cfg = Instance ? Instance->Config() : nullptr;
    return cfg ? cfg->Attacks.get() : nullptr;
  });
  // The live ship follows the player's weapons: a new one joins it, levels are applied again.
  Listen(PlayerData::AttackUnlocked, [this](AttackKind kind) { OnAttackUnlocked(kind); });
  Listen(PlayerData::AttackLeveledUp, [this](AttackKind) { RelevelWeapons(); });
  Listen(PlayerData::WeaponUpgradesChanged, [this] { RelevelWeapons(); });
  Listen(PlayerData::ExoticWeaponsChanged, [this] { RelevelWeapons(); });
  Listen(PlayerData::SkillEquipChanged, [this] { RebuildSkills(); });
  Listen(PlayerData::SkillRarityChanged, [this](SkillKind) { RebuildSkills(); });
  // The planet in progress is written in the same flush as the wallet its blocks paid into, so
  // a crash never brings back blocks whose credits were kept (or loses credits of kept holes).
  SaveScheduler::RegisterWriter(kRunStateWriter, [] {
    PlanetMiningSetup* d = Instance;
    if (!d || !d->run_pending_) return false;
    d->run_pending_ = false;
    // The event run keeps its own snapshot; the main run's save waits for the return.
    if (!d->CanSave() || d->OnEventRun()) return false;
    const PlanetRenderer* planet = d->planet_.get();
    RunState::Capture(SectorProgress::Galaxy(), SectorProgress::Current(), planet->Grid(), &d->ship_->Logic(), 0,
                      BigDouble::Zero(), /*flush=*/false);
    return true;
  });
}

void PlanetMiningSetup::Start() {
  RunProgression::ResumeQuests();
  if (!config_) {
    log::Error(kOwner, "PlanetMiningSetup: no MiningGameConfig assigned; the run is not built.");
    return;
  }
  PlayerData::EnsureLoaded();
  // A reward owed by a planet cleared before the last stop is granted now.
  OwedCompletion::Grant();
  SetUpCamera();
  BuildAll();
}

void PlanetMiningSetup::SetUpCamera() {
  Camera* cam = Camera::Main();
  if (!cam) return;
  cam->transform()->SetPositionAndRotation({0, 0, -10}, 0);
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = config_->Camera.Background;
}

bool PlanetMiningSetup::CanSave() const {
  return !completion_running_ && planet_ && planet_->Grid() && ship_;
}

EventModeSwitch::Run PlanetMiningSetup::ModeSteps() {
  EventModeSwitch::Run run;
  run.save = [this] { SaveRunState(); };
  run.teardown = [this] { TeardownAll(); };
  run.rebuild = [this] { Rebuild(); };
  run.completion_running = [this] { return completion_running_; };
  run.max_energy = [] { return static_cast<double>(PlayerData::MaxEnergy); };
  run.energy_regen = [] { return static_cast<double>(PlayerData::EnergyRegenPerSecond); };
  run.camera_follow = [this](bool on) {
    CameraFollow* follow = follow_.get();
    if (!follow)
      if (Camera* cam = Camera::Main()) follow = cam->GetComponent<CameraFollow>();
    if (follow) follow->setEnabled(on);
  };
  run.set_up_camera = [this] {
    if (config_) SetUpCamera();
  };
  return run;
}

void PlanetMiningSetup::MarkRunChanged() {
  if (run_pending_) return;
  run_pending_ = true;
  SaveScheduler::MarkDirty();
}

ShipView* PlanetMiningSetup::BuildShip() {
  const MiningGameConfig& cfg = *config_;
  const std::int32_t g = SectorProgress::Galaxy(), p = SectorProgress::Current();
  const std::int32_t r =
      run_planet_ ? run_planet_->OuterRadiusCells : PlanetGenerator::DiskRadius(cfg.Planet.GridSize, p);
  const float cell = CellSizeOf(cfg.Planet);
  GameObject* go = GameObject::Create("PlayerShip");
  spawned_.emplace_back(go);
  auto* view = go->AddComponent<ShipView>();
  ApplyShipTuning(cfg.Ship.Template, view->Logic());
  view->SetState({0, cfg.Ship.SpawnYOffset + cell * static_cast<float>(r + 1)}, {0, 1});
  if (arrival_pending_) {
    arrival_pending_ = false;
    view->SetState(arrival_pos_, arrival_dir_);
    view->Logic().BeginArrivalCruise(arrival_dir_, arrival_speed_);
  } else if (run_planet_) {
    // The mode's planet keeps its own pose; the main run's saved one belongs to another planet.
    if (run_planet_->ShipPose) view->SetState(run_planet_->ShipPose->first, run_planet_->ShipPose->second);
  } else if (RunState::HasStateFor(g, p) && RunState::HasShip()) {
    view->SetState(RunState::ShipPosition(), RunState::ShipHeading());
  }
  return view;
}

PlanetRenderer* PlanetMiningSetup::BuildPlanet(ShipView* ship) {
  const PlanetConfig& cfg = config_->Planet;
  const std::int32_t g = SectorProgress::Galaxy(), p = SectorProgress::Current();
  const PlanetRecipe recipe = PlanetRecipe::For(cfg, g, p);
  // The grid laid ahead is this build's own when its recipe and size are; otherwise it is laid here.
  std::unique_ptr<MiningGrid> grid = run_planet_ ? nullptr : next_cells_.Take(recipe);
  if (run_planet_) {
    // The mode's planet with the mode's snapshot over it; the main run's save is not touched.
    grid = std::make_unique<MiningGrid>(std::max(0, cfg.GridSize), GridCells{run_planet_->Hp, run_planet_->Kinds});
    if (events::EventModeHooks::LayRunSnapshot) events::EventModeHooks::LayRunSnapshot(*grid);
    last_made_ahead_ = false;
  } else if (grid && grid->Size() == std::max(0, cfg.GridSize)) {
    last_made_ahead_ = FinishMainPlanet(*grid, recipe, /*restore_from_save=*/true).MadeAhead;
  } else {
    grid = std::make_unique<MiningGrid>(cfg.GridSize);
    last_made_ahead_ = BuildMainPlanet(*grid, recipe, /*restore_from_save=*/true).MadeAhead;
  }
  GameObject* go = GameObject::Create("Orvantis");
  spawned_.emplace_back(go);
  auto* planet = go->AddComponent<PlanetRenderer>();
  planet->TakeColors(cfg, g, p);
  planet->ShimmerPeriod = ShaderBeatPeriodOf(config_->Fx);
  planet->Init(std::move(grid), cfg.WorldRadius, cfg.RenderWindowHalfRadius,
               ship ? Ref<Transform>(ship->transform()) : Ref<Transform>());
  if (run_planet_) planet->SetRegionColors(run_planet_->Base, run_planet_->Flash);
  planet->ViewCamera = Ref<Camera>(Camera::Main());
  return planet;
}

void PlanetMiningSetup::BuildCameraFollow(ShipView* ship) {
  Camera* cam = Camera::Main();
  if (!cam) return;
  CameraFollow* follow = cam->GetComponent<CameraFollow>();
  if (!follow) follow = cam->AddComponent<CameraFollow>();
  const CameraConfig& c = config_->Camera;
  follow->Configure(c);
  follow->Init(cam, ship ? Ref<Transform>(ship->transform()) : Ref<Transform>(), c.YOffset, c.RestZoom,
               c.BaseOrthoSize, Ref<ShipView>(ship));
  follow_ = follow;
}

bool PlanetMiningSetup::BuildAll() {
  if (!config_) {
    log::Error(kOwner, "PlanetMiningSetup: no config to build from.");
    return false;
  }
  MiningGameConfig& cfg = *config_;
  // The other slots are values with their built-in defaults; only the loadout can be missing.
  if (!cfg.Attacks) {
    log::Error(kOwner, "MiningGameConfig '" + gameObject()->name() +
                           "': the 'Attacks' sub-config slot is not assigned.");
    return false;
  }
  PlayerData::MaxAttacks = cfg.Attacks->MaxOwnedAttacks;
  PlayerData::BaseWeaponSlots = cfg.Attacks->BaseWeaponSlots;
  // The asset's curves first, every build, so the remote prefix lands on a fresh copy of them.
  Balance::Configure(cfg.Balance.get());
  RunProgression::Configure(cfg.Progression.get());
  PrestigeEffects::Invalidate();
  PrestigeWeaponEffects::Invalidate();
  if (cfg.Economy.MaxEnergy >= 1) PlayerData::MaxEnergy = cfg.Economy.MaxEnergy;
  PlayerData::EnergyRegenPerSecond = cfg.Economy.EnergyRegenPerSecond;
  PlayerData::SkillBuyGemCost = cfg.Economy.SkillBuyGemCost;
  PlayerData::GemsPerAttackMilestone = cfg.Economy.GemsPerAttackMilestone;
  PlayerData::GemsPerPlanetComplete = cfg.Economy.GemsPerPlanetComplete;
  // The remote values win over the assets.
  RemoteGameplayOverrides::ApplyGameplayOverrides();
  // The equipped gear's and the prestige upgrades' energy bonuses on top (not on the event run,
  // whose mode sets its own cap).
  if (!OnEventRun()) {
    if (PlayerData::MaxEnergy >= 1)
      PlayerData::MaxEnergy += std::max<std::int64_t>(0, InventoryStats::MaxEnergyBonus) +
                               std::max<std::int64_t>(0, PrestigeEffects::EnergyMaxBonus());
    PlayerData::EnergyRegenPerSecond +=
        std::max(0.0f, InventoryStats::EnergyRegenBonus) + std::max(0.0f, PrestigeEffects::EnergyRegenBonus());
  }
  PlayerData::SeedInitialEnergy();

  // A mode played on the run may bring its own planet: asked once, for the spawn and the grid.
  run_planet_.reset();
  if (OnEventRun() && events::EventModeHooks::RunPlanet)
    run_planet_ = events::EventModeHooks::RunPlanet(cfg.Planet.GridSize);
  ShipView* ship = BuildShip();
  if (!ship) {
    run_planet_.reset();
    return false;
  }
  PlanetRenderer* planet = BuildPlanet(ship);
  run_planet_.reset();
  ship_ = ship;
  planet_ = planet;
  MiningGrid* grid = planet->Grid();
  // The explosion runner and the break effects listen first, so a ring's cells pay like any break.
  BuildPlanetFx(planet, ship);
  // The active skills hear a broken block after the effects and before the router pays it.
  if (SkillRunHooks::BindGrid) SkillRunHooks::BindGrid(grid);
  grid_links_.push_back(grid->AllCleared.Connect(static_cast<const Object*>(this), [this] { OnPlanetCleared(); }));
  grid_links_.push_back(grid->CellDestroyed.Connect(static_cast<const Object*>(this),
                                                    [this](int, int, double, BlockKind) { MarkRunChanged(); }));
  grid_links_.push_back(
      grid->CellDamaged.Connect(static_cast<const Object*>(this), [this](int, int, double) { MarkRunChanged(); }));

  rewards_.reset();
  credit_ = std::make_unique<CreditEconomy>();
  energy_ = std::make_unique<EnergyEconomy>();
  RewardRouter::DeferEnergy defer;
  if (BlockBreakFx* fx = break_fx_.get()) {
    defer = [ref = Ref<BlockBreakFx>(fx)](int x, int y, std::int64_t n) {
      BlockBreakFx* f = ref.get();
      return f && f->TryDeferEnergy(x, y, n);
    };
  }
  rewards_ = std::make_unique<RewardRouter>(grid, credit_.get(), energy_.get(), cfg.Economy.GoldMultiplier,
                                            cfg.Economy.EnergyPerBlock, std::move(defer));
  if (BlockBreakFx* fx = break_fx_.get()) fx->SetRewardRouter(rewards_.get());
  ship->Logic().Init(&planet->Frame(), credit_.get(), energy_.get());
  for (const AttackState& state : PlayerData::GetOwnedAttacksOrdered()) {
    if (auto attack = weapons::BuildAndAddAttack(*cfg.Attacks, ship->Logic(), state)) ship->AddWeapon(attack);
  }
  RebuildSkills();
  if (RunState::HasStateFor(SectorProgress::Galaxy(), SectorProgress::Current())) {
    RunState::RestoreShipSkills(ship->Logic());
  }
  ship->SetHullSprite(nullptr);
  ship->SetHullColor(Color::white());
  if (TuneShip) TuneShip(*ship);
  BuildCameraFollow(ship);
  if (cfg.Fx.EnableTravelTrail) {
    auto* trail = ship->gameObject()->AddComponent<ShipTrailFx>();
    const Vec2 muzzle = ship->Logic().MuzzleLocalOffset;
    trail->Init(ship->transform(), [ref = Ref<ShipView>(ship)] { return ref ? ref->Logic().TravelFxIntensity01() : 0.0f; },
                {-muzzle.x, -muzzle.y, 0}, &cfg.Fx);
  }
  if (cfg.Fx.AmbientDustPrefab) {
    planet->gameObject()->AddComponent<AmbientDustFx>()->Init(ship->transform(), cfg.Fx.AmbientDustPrefab,
                                                              cfg.Fx.AmbientDustRange);
  }
  FloatingTextManager* texts = FloatingTextManager::Instance;
  if (!texts) texts = FloatingTextManager::Create();
  texts->Bind(&planet->Frame(), rewards_.get(), ship->transform(), Camera::Main(), &cfg.FloatingText);
  // The first late frame draws the whole window; do it now so the planet is there at once.
  planet->Refresh(0);
  // No lit cell or chip of the supernova weapons carries over to a new planet.
  weapons::SupernovaWeaponFx::ClearCells();
  RunProgression::PlanetBuilt(cfg.Progression.get(), grid);
  // The scene's features first, in the list's order, then everyone else who listens.
  features::GameplayFeatures::List().Build(planet);
  PerfProbe::MarkFrame("planet");
  LivePlanetHooks::Built.Emit(LivePlanet{grid, planet});
  PlanetBuilt.Emit(planet);
  return true;
}

void PlanetMiningSetup::RebuildSkills() {
  ShipView* ship = ship_.get();
  if (!ship) return;
  // The event run runs without skills.
  if (OnEventRun() || !SkillRunHooks::BuildShipSkills) {
    for (const auto& s : ship->Logic().Skills()) s->CancelActive();
    ship->Logic().SetSkills({});
    return;
  }
  SkillRunHooks::BuildShipSkills(ship->Logic());
}

void PlanetMiningSetup::OnAttackUnlocked(AttackKind kind) {
  ShipView* ship = ship_.get();
  if (!ship || !config_) return;
  const AttackState state = PlayerData::GetAttackState(kind);
  if (!state.Owned) return;
  for (const auto& w : ship->Logic().Attacks()) {
    if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && a->Kind == kind) return;
  }
  if (auto attack = weapons::BuildAndAddAttack(*config_->Attacks, ship->Logic(), state)) ship->AddWeapon(attack);
}

void PlanetMiningSetup::RelevelWeapons() {
  ShipView* ship = ship_.get();
  if (!ship) return;
  for (const auto& w : ship->Logic().Attacks()) {
    auto* a = dynamic_cast<weapons::Attack*>(w.get());
    if (!a) continue;
    const AttackState state = PlayerData::GetAttackState(a->Kind);
    // The player's level where the state knows the weapon; the weapon's own otherwise.
    a->SetLevel(state.Owned && state.Level > 0 ? state.Level : a->Level);
  }
}

void PlanetMiningSetup::BuildPlanetFx(PlanetRenderer* planet, ShipView* ship) {
  const MiningGameConfig& cfg = *config_;
  MiningGrid* grid = planet->Grid();
  auto* runner = planet->gameObject()->AddComponent<BlockExplosionRunner>();
  runner->Init(grid, cfg.Planet.ExplosiveRadiusCells, cfg.Planet.ExplosionDelayPerRing);
  auto* fx = planet->gameObject()->AddComponent<BlockBreakFx>();
  fx->SetDrawnView(planet->DrawnView());
  fx->Init(&planet->Frame(), &cfg.Fx, ship ? ship->transform() : nullptr);
  explosions_ = runner;
  break_fx_ = fx;
  const float trauma = cfg.Fx.ExplosionShakeTrauma;
  runner->Detonated.Connect(static_cast<const Object*>(runner), [this, runner, planet, trauma](int x, int y) {
    if (BlockBreakFx* f = break_fx_.get()) f->EmitDetonation(x, y);
    ExplosiveBlastFx::Spawn(&planet->Frame(), x, y, runner->AmpedRadiusCells(), config_->Planet.ExplosionDelayPerRing,
                            config_->Planet.ExplosiveColor);
    if (trauma > 0) CameraFollow::Shake(trauma);
  });
}

void PlanetMiningSetup::TeardownAll() {
  // Active skills end with their planet, without a cooldown; the run save keeps what survives.
  if (SkillRunHooks::ClearActive) SkillRunHooks::ClearActive();
  completion_running_ = false;
  event_stop_ = false;
  phase_ = Phase::None;
  popup_open_.reset();
  // Held energy goes into this build's economy now (the router pays it); the planet object is
  // destroyed only at the end of the frame, after the next build replaced the economy.
  if (BlockBreakFx* fx = break_fx_.get()) fx->Teardown();
  if (BlockExplosionRunner* runner = explosions_.get()) runner->Detach();
  break_fx_ = nullptr;
  explosions_ = nullptr;
  if (FloatingTextManager::Instance) FloatingTextManager::Instance->Unbind();
  for (Connection& c : grid_links_) c.Disconnect();
  grid_links_.clear();
  if (rewards_) rewards_->Detach();
  rewards_.reset();
  for (Ref<GameObject>& r : spawned_) {
    if (GameObject* go = r.get()) {
      go->SetActive(false);
      Destroy(go);
    }
  }
  spawned_.clear();
  ship_.reset();
  planet_.reset();
  run_pending_ = false;
}

void PlanetMiningSetup::Rebuild() {
  if (!config_) {
    log::Warn(kOwner, "PlanetMiningSetup.Rebuild: no config assigned.");
    return;
  }
  if (const std::string warning = SessionRebuildWarning(modes_); !warning.empty()) {
    log::Warn(kOwner, warning);
    return;
  }
  rebuild_pending_ = false;
  HandOverToNextBuild();
  TeardownAll();
  BuildAll();
}

void PlanetMiningSetup::RequestRebuild() {
  if (!config_) {
    log::Warn(kOwner, "PlanetMiningSetup.Rebuild: no config assigned.");
    return;
  }
  if (const std::string warning = SessionRebuildWarning(modes_); !warning.empty()) {
    log::Warn(kOwner, warning);
    return;
  }
  HandOverToNextBuild();
  TeardownAll();
  rebuild_pending_ = true;
  rebuild_requested_frame_ = Time::frameCount();
  MakeCellsAhead();
}

void PlanetMiningSetup::HandOverToNextBuild() {
  if (BlockBreakFx* fx = break_fx_.get()) fx->HandOverArcLines();
}

void PlanetMiningSetup::MakeCellsAhead() {
  if (!config_) return;
  next_cells_.Start(PlanetRecipe::For(config_->Planet, SectorProgress::Galaxy(), SectorProgress::Current()));
}

void PlanetMiningSetup::SaveRunState() {
  if (!CanSave()) return;
  run_pending_ = false;
  if (OnEventRun()) {
    if (events::EventModeHooks::SaveEventSnapshot) events::EventModeHooks::SaveEventSnapshot();
    return;
  }
  RunState::Capture(SectorProgress::Galaxy(), SectorProgress::Current(), planet_->Grid(), &ship_->Logic());
}

void PlanetMiningSetup::OnPlanetCleared() {
  if (completion_running_) return;
  if (OnEventRun()) {
    OnEventStopCleared();
    return;
  }
  completion_running_ = true;
  run_pending_ = false;
  RunProgression::PlanetCompleted();
  PlanetCompleted.Emit();
  const std::int32_t g = SectorProgress::Galaxy(), p = SectorProgress::Current();
  if (p >= Balance::GalaxyUnlockPlanet && SectorProgress::UnlockGalaxy(g + 1)) {
    log::Info(kOwner, fmt::Composite("Galaxy {0} unlocked (cleared Galaxy {1} Planet {2}).", {g + 1, g, p}));
    GalaxyUnlocked.Emit(g + 1);
  }
  // The planet's last credits, the owed reward and the advance reach the store in one flush:
  // a crash right after it can neither bring the planet back nor lose its reward.
  PlayerData::WritePendingToPrefs();
  OwedCompletion::Owe(g, p, p > SectorProgress::BestCompletedIn(g));
  SectorProgress::Advance();
  RunState::Clear();
  // The next planet is built when the completion ends, seconds from now.
  MakeCellsAhead();
  log::Info(kOwner, fmt::Composite("Planet cleared. Advancing to Galaxy {0} sector {1} after the finale.",
                                   {SectorProgress::Galaxy(), SectorProgress::Current()}));

  completed_planet_ = p;
  BeginDeparture();
}

void PlanetMiningSetup::BeginDeparture() {
  const float angle = EngineRandom::Range(0.0f, 360.0f) * static_cast<float>(M_PI / 180.0);
  const Vec2 dir{std::cos(angle), std::sin(angle)};
  if (ShipView* ship = ship_.get()) ship->Logic().BeginDepartureCruise(dir);
  if (CameraFollow* follow = follow_.get()) follow->BeginFinale();
  phase_ = Phase::Descent;
  phase_timer_ = ship_ ? ship_->Logic().FinaleDescentSeconds : 2.4f;
}

void PlanetMiningSetup::OnEventStopCleared() {
  // The stop belongs to the event run's mode: no PlanetCompleted, no galaxy, the main run's save
  // and sector stay as they were at entry.
  using H = events::EventModeHooks;
  completion_running_ = true;
  event_stop_ = true;
  run_pending_ = false;
  event_gems_ = H::CompleteStop ? H::CompleteStop() : 0;
  if (event_gems_ > 0 && H::HoldEventGems) H::HoldEventGems(event_gems_);
  BeginDeparture();
}

void PlanetMiningSetup::StepCompletion(float dt) {
  switch (phase_) {
    case Phase::None: return;
    case Phase::Descent:
      phase_timer_ -= dt;
      if (phase_timer_ > 0) return;
      phase_ = Phase::Covered;
      [[fallthrough]];
    case Phase::Covered: {
      if (PlanetCompletionHooks::MainScreenCovered && PlanetCompletionHooks::MainScreenCovered()) return;
      if (event_stop_) {
        using H = events::EventModeHooks;
        if (H::PopupActive && H::PopupActive()) return;
        phase_ = Phase::Popup;
        popup_open_ = std::make_shared<bool>(true);
        const bool shown = H::ShowStopPopup &&
                           H::ShowStopPopup(event_gems_, [open = std::weak_ptr<bool>(popup_open_)] {
                             if (auto o = open.lock()) *o = false;
                           });
        if (!shown) {
          *popup_open_ = false;
          if (event_gems_ > 0 && H::PlayEventGemFlight) H::PlayEventGemFlight(event_gems_);
        }
        return;
      }
      phase_ = Phase::Popup;
      const auto owed = OwedCompletion::Pending();
      popup_open_ = std::make_shared<bool>(true);
      // The grant runs when the popup closes, even if the run has moved on by then. A popup that
      // outlives the driver (closed after a scene change, or dropped as the game goes) leaves the
      // reward owed: the next start grants it with the whole game in place, where a grant now
      // could find the chest's owner already gone.
      PlanetCompletionHooks::Closed closed = [open = std::weak_ptr<bool>(popup_open_),
                                              alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        OwedCompletion::Grant();
        if (auto o = open.lock()) *o = false;
      };
      if (PlanetCompletionHooks::ShowPopup && owed) {
        PlanetCompletionHooks::ShowPopup(owed->Galaxy, owed->Planet, owed->FirstClear, std::move(closed));
      } else {
        closed();
      }
      return;
    }
    case Phase::Popup:
      if (popup_open_ && *popup_open_) return;
      phase_ = Phase::Leaving;
      [[fallthrough]];
    case Phase::Leaving:
      if (!event_stop_ && completed_planet_ == 7)
        RateUs::TryShow(static_cast<std::int32_t>(RateUsTrigger::PlanetComplete));
      event_stop_ = false;
      event_gems_ = 0;
      completion_running_ = false;
      phase_ = Phase::None;
      popup_open_.reset();
      PrepareSeamlessArrival();
      // The next planet is built on the next frame, as after a reset: the screen is still covered.
      RequestRebuild();
      return;
  }
}

void PlanetMiningSetup::PrepareSeamlessArrival() {
  ShipView* view = ship_.get();
  if (!view || !config_) return;
  const PlayerShip& ship = view->Logic();
  Vec2 d = ship.Heading();
  if (d.x * d.x + d.y * d.y < 0.0001f) d = {0, -1};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  d = len > 0.00001f ? Vec2{d.x / len, d.y / len} : Vec2{0, 0};
  const PlanetConfig& pc = config_->Planet;
  std::int32_t r = PlanetGenerator::DiskRadius(pc.GridSize, SectorProgress::Current());
  // A mode's next planet may be larger than the main one: the ship arrives from outside it.
  if (OnEventRun() && events::EventModeHooks::RunPlanetRadius)
    if (const auto mode_r = events::EventModeHooks::RunPlanetRadius(pc.GridSize)) r = std::max(1, *mode_r);
  float e = 2;
  CameraFollow* follow = follow_.get();
  Camera* cam = Camera::Main();
  if (cam && follow && follow->RestZoom > 0.0001f) {
    const float h = follow->BaseOrthoSize / follow->RestZoom;
    const float w = h * cam->Aspect();
    const float inf = std::numeric_limits<float>::infinity();
    const float tx = std::fabs(d.x) > 0.0001f ? (d.x > 0 ? w : -w) / d.x : inf;
    const float ty = std::fabs(d.y) > 0.0001f ? ((d.y > 0 ? h : -h) + follow->YOffset) / d.y : inf;
    e = std::min(tx, ty) + 1;
  }
  const float v = ship.CurrentCruiseSpeed();
  const float t = std::max(0.0f, config_->Ship.ArrivalExtraSeconds);
  const float dist = CellSizeOf(pc) * static_cast<float>(r + 1) + e + v * t;
  const Vec2 a{-d.x * dist, -d.y * dist};
  const Vec2 pos = ship.Position();
  const Vec3 shift{a.x - pos.x, a.y - pos.y, 0};
  if (follow) follow->ShiftBy(shift);
  // Trail and dust move with the world so they continue behind the arriving ship.
  if (auto* trail = view->GetComponent<ShipTrailFx>()) trail->HandOverShifted(shift);
  if (PlanetRenderer* planet = planet_.get())
    if (auto* dust = planet->GetComponent<AmbientDustFx>()) dust->HandOverShifted(shift);
  arrival_pos_ = a;
  arrival_dir_ = d;
  arrival_speed_ = v;
  arrival_pending_ = true;
}

void PlanetMiningSetup::Update() {
  // Never in the frame of the request, whichever of the two ran first in it.
  if (rebuild_pending_ && Time::frameCount() > rebuild_requested_frame_) {
    rebuild_pending_ = false;
    BuildAll();
  }
  const float dt = Time::deltaTime();
  RunProgression::Tick(dt);
  features::GameplayFeatures::List().Tick(dt);
  PlayerData::TickEnergyRegen(dt);
  PlayerData::TickBoosts();
  weapons::WeaponDamageAttribution::Flush();
  // The first frame of the event run takes a snapshot, then one per period even while paused.
  if (OnEventRun() && Time::unscaledTime() >= next_event_snapshot_) {
    next_event_snapshot_ = Time::unscaledTime() + kEventSnapshotSeconds;
    SaveRunState();
  }
  if (completion_running_) StepCompletion(dt);
}

void PlanetMiningSetup::OnApplicationPause(bool paused) {
  if (paused) SaveRunState();
}

void PlanetMiningSetup::OnApplicationQuit() { SaveRunState(); }

void PlanetMiningSetup::OnDestroy() {
  RunProgression::ResumeQuests();
  // A scene change saves the planet as a quit does; inside a mode the switch saves what the mode
  // owns and lifts what it suspended.
  if (!modes_.Active()) SaveRunState();
  modes_.Release();
  SaveScheduler::UnregisterWriter(kRunStateWriter);
  if (Instance == this) {
    Instance = nullptr;
  }
  driver_hooks_.Clear();
  alive_.reset();
  TeardownAll();
  if (SkillRunHooks::Reset) SkillRunHooks::Reset();
  rewards_.reset();
  credit_.reset();
  energy_.reset();
}

}  // namespace orv::run
