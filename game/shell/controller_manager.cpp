/*
 * Builds the one object that carries the game's long-lived services and hands them out through
 * static accessors. Create adds the components, joins them with callbacks, and only then builds
 * the online services and starts the network, session and ads parts. Awake sets the process-wide
 * settings and random seeds and turns away a second root; RestartGame drops the current root and
 * loads the starter scene. Callbacks set up in Create that capture a service hold it as a Ref and
 * test it before use, so they still have an answer when it is gone.
 */
#include "game/shell/commerce_services.h"
#include "game/shell/controller_manager.h"

#include <memory>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/render/particles.h"
#include "game/core/server_clock.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/tournament/tournament_services.h"
#include "game/localization/localization.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/views/ads_host.h"
#include "game/online/auth_controller.h"
#include "game/online/online_services.h"
#include "game/online/user_service.h"
#include "game/online/views/country_flag_controller.h"
#include "game/online/views/online_popups.h"
#include "game/progression/prestige_system.h"
#include "game/remote/remote_config_controller.h"
#include "game/run/screens/block_kind_reveal.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/seams/online_hooks.h"
#include "game/seams/popup_hooks.h"
#include "game/shell/audio_controller.h"
#include "game/shell/cr_multiplier_info_popup.h"
#include "game/shell/game_controller.h"
#include "game/shell/game_resources.h"
#include "game/shell/language_select_popup.h"
#include "game/shell/notification_controller.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/save_health.h"
#include "game/shell/scene_loading_controller.h"
#include "game/shell/server_address.h"
#include "game/shell/session_controller.h"
#include "game/shell/settings_controller.h"
#include "game/shell/shell_popup_layer.h"
#include "game/shell/time_controller.h"
#include "game/shell/vibration_controller.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"

namespace orv {
namespace {

// The event modes on the online services: the tournament, the prestige signal it scores by, and
// every mode a folder registered a maker for, over the same functions client, sign-in and
// schedule file as the tournament.
struct EventServices final : online::OnlineServices::Extension {
  // tournament must be built first, because ModeSources takes the address of its config for the
  // modes; members are initialised in the order of their declaration, not of this list.
  explicit EventServices(online::OnlineServices& o)
      : tournament(Sources(o)), modes(events::EventModeFactories::MakeAll(ModeSources(o, tournament))) {
    prestige = PrestigeSystem::PrestigePerformed.Connect(
        this, [this] { tournament.OnPrestige(PrestigeSystem::LastPrestigeCredits()); });
  }
  // Disconnected before any member goes, so a prestige can't reach a tournament that is being
  // destroyed.
  ~EventServices() override { prestige.Disconnect(); }

  static events::EventModeSources ModeSources(online::OnlineServices& o, events::TournamentServices& t) {
    events::EventModeSources s;
    s.functions = o.functions();
    Ref<online::OnlineServices> owner(&o);
    s.clock.now = [] { return ServerClock::UnixSeconds(); };
    s.clock.realtime = [] { return Time::unscaledTimeAsDouble(); };
    s.clock.jitter = events::EventClock::InstallJitter();
    // The uid is asked for at each call, so it follows a change of account; without the services
    // or their sign-in controller it is an empty string.
    s.identity.uid = [owner] { return owner && owner->auth() ? owner->auth()->Uid() : std::string(); };
    s.identity.player_name = [] { return UserController::GetNickname(); };
    s.identity.country_code = [] { return UserController::GetCountryCode(); };
    s.events = &t.config();
    return s;
  }
  void OnLeave() override { tournament.OnLeave(); }

  static events::TournamentServices::Sources Sources(online::OnlineServices& o) {
    events::TournamentServices::Sources s;
    s.functions = o.functions();
    Ref<online::OnlineServices> owner(&o);
    s.uid = [owner] { return owner && owner->auth() ? owner->auth()->Uid() : std::string(); };
    s.nickname = [] { return UserController::GetNickname(); };
    s.country_code = [] { return UserController::GetCountryCode(); };
    s.events_file = Loc::AssetDir() + "/server/events.json";
    // Each install's owed-result checks and window probes at its own offset, not all at start.
    s.clock.jitter = events::EventClock::InstallJitter();
    return s;
  }

  events::TournamentServices tournament;
  // After the tournament: destroyed before the schedule they read.
  std::vector<std::unique_ptr<events::MadeEventMode>> modes;
  Connection prestige;
};

}  // namespace

void NetworkController::Init() { initialised_ = true; }

ControllerManager* ControllerManager::Create() {
  // A repeated call logs an error and returns the existing root, so the services aren't added
  // twice.
  if (Instance) {
    log::Error("ControllerManager", "ControllerManager already exist!");
    return Instance;
  }
  GameObject* go = GameObject::Create("ControllerManager");
  auto* root = go->AddComponent<ControllerManager>();
  // Registered here, since inside a scene builder Awake runs only once the whole scene is built.
  Instance = root;
  root->registered_ = true;

  // The services, in the root's order; each is a component of the root's object.
  root->resources_ = go->AddComponent<GameResources>();
  root->user_ = go->AddComponent<online::UserService>();
  root->scene_loading_ = SceneLoadingController::Create(go->transform());
  root->audio_ = go->AddComponent<AudioController>();
  root->audio_->LoadShippedConfig();
  root->settings_ = go->AddComponent<SettingsController>();
  root->vibration_ = go->AddComponent<VibrationController>();
  root->vibration_->settings = root->settings_;
  root->network_ = go->AddComponent<NetworkController>();
  root->notifications_ = go->AddComponent<NotificationController>();
  root->time_ = go->AddComponent<TimeController>();
  root->session_ = go->AddComponent<SessionController>();
  root->ads_ = go->AddComponent<monetisation::AdsHost>();
  root->ads_->owns_no_ads = [] { return PlayerData::HasNoAds(); };
  // Worked out at each call, because the ads controller may not exist yet when a name is asked
  // for; until then the name is that of the None arm.
  RemoteConfigController::AdTestGroupName = [] {
    monetisation::AdsHost* host = monetisation::AdsHost::Instance();
    return std::string(monetisation::AdTestGroup::Name(host && host->Controller() ? host->Controller()->TestArm()
                                                                                    : monetisation::AdTestArm::None));
  };
  root->remote_config_ = go->AddComponent<RemoteConfigBoot>();
  go->AddComponent<SaveHealthController>();
  root->online_ = go->AddComponent<online::OnlineServices>();
  root->commerce_ = go->AddComponent<CommerceServices>();
  go->AddComponent<online::CountryFlagController>();

  const std::string server = ServerAddress();
  root->time_->endpoint = server + "/time";
  root->remote_config_->endpoint = server + "/config";
  // Copied once from resources_, so the resources have to be added before this line, and a later
  // change to StartingGem doesn't reach the user service.
  root->user_->startingGems = root->resources_->StartingGem;
  Ref<TimeController> time = root->time_;
  root->user_->onLifetimeBaseLoaded = [time](std::int32_t seconds) {
    if (time) time->LoadLifetimeBase(seconds);
  };
  // The shell's own layer stays a fallback; the gameplay scene's features install their templates.
  // The shell's popups are there before any scene: the language list opens from the boot screens.
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Create()) {
    LanguageSelectPopup::InstallTemplate(*popups);
    CrMultiplierInfoPopup::InstallTemplate(*popups);
  }
  Ref<GameResources> resources = root->resources_;
  gameui::CostTextTint::InsufficientCostColor = [resources]() -> std::optional<Color> {
    if (!resources) return std::nullopt;
    return resources->InsufficientCostColor;
  };
  online::InstallOnlinePopups();
  online::WireAccountScreens(*root->online_);
  root->online_->accountUi.server_now = [time]() -> std::int64_t { return time ? time->GetCurrentTime() : 0; };
  root->online_->serverAddress = server;
  root->online_->canKeepAccount = [] { return !SaveHealthController::StartNotKept; };
  root->online_->makeEvents = [](online::OnlineServices& o) -> std::unique_ptr<online::OnlineServices::Extension> {
    return std::make_unique<EventServices>(o);
  };
  root->online_->cloudShell.in_gameplay_scene = [] {
    Scene* active = SceneManager::GetActiveScene();
    return active && active->name() == "GameplayScene";
  };
  Ref<SceneLoadingController> loading = root->scene_loading_;
  root->online_->cloudShell.reload_through_bridge = [loading](std::function<void()> between,
                                                              std::function<void()> after) {
    // With no scene loader both steps run at once, in the same order and before this call returns.
    // With one, they run inside the bridge's callback, so `after` still follows `between`.
    if (!loading) {
      between();
      after();
      return;
    }
    loading->OpenSceneThroughBridge("GameplayScene", [between, after] {
      between();
      after();
    });
  };
  root->online_->cloudShell.reset_popups = [] { PopupFactory::CloseAllPopups(); };
  // Build comes after the address, the account and cloud callbacks and the events maker are set,
  // so it can rely on them from its first step; a new one belongs above this line.
  root->online_->Build();
  ShellPopupLayer::InstallIfMissing();

  root->network_->Init();
  root->session_->Init();
  root->ads_->Init();
  Ref<online::UserService> user = root->user_;
  root->ads_->Controller()->LifetimeAdWatched.Connect(root, [user] {
    if (user) user->IncrementLifetimeAdsWatched();
  });
  // No-ads pricing divides the eCPM of a player who gave tracking consent.
  root->no_ads_consent_ =
      NoAdsPricing::TrackingConsent.Install([user] { return user && user->IsUserLoaded() && user->record().HasConsentIOS14; });
  return root;
}

void ControllerManager::ApplySeed(std::optional<std::uint32_t> seed) {
  // The particles are passed the empty value too, unlike the engine's generator, which is left as
  // it is without a seed.
  if (seed) EngineRandom::InitState(*seed);
  ParticleSimulation::DrawAutoSeedsFrom(seed);
}

void ControllerManager::Awake() {
  // Create has already set Instance to its own root, so that root passes this test; only a
  // different one is stopped.
  if (Instance && Instance != this) {
    // Before any service starts: a second root must not run sessions or fetches of its own.
    log::Error("ControllerManager", "ControllerManager already exist!");
    gameObject()->SetActive(false);
    Destroy(gameObject());
    return;
  }
  Application::runInBackground = false;
  if (!KeepLogging) log::SetEnabled(false);
  Application::targetFrameRate = 60;
  Application::sleepTimeout = SleepTimeout::NeverSleep;
  Application::multiTouchEnabled = false;
  Input::SetMultiTouchEnabled(false);
  // The clock gives a seed from 0 to 999: 1234567 ms leaves 567. With SeedOverride this is skipped
  // and ApplySeed sets the generator instead, so runs with the same seed start it alike.
  if (!SeedOverride) EngineRandom::InitState(static_cast<std::uint32_t>(clock::UnixMillis() % 1000));
  ApplySeed(SeedOverride);
  Instance = this;
  registered_ = true;
  // Only a top-level object is marked to stay across scene loads; one under a parent is left to
  // whatever holds the parent.
  if (!gameObject()->transform()->parent()) DontDestroyOnLoad(gameObject());
}

void ControllerManager::OnDestroy() {
  // The test matters after RestartGame or for a rejected second root: Instance may then be null or
  // belong to another root, which must not be cleared.
  if (Instance == this) Instance = nullptr;
}

void ControllerManager::RestartGame() {
  // Cleared before the load so that the accessors answer null and Create can make a new root even
  // while this object still exists. Without it Create would return the root that is about to be
  // destroyed.
  Instance = nullptr;
  registered_ = false;
  SceneManager::LoadScene("StarterScene");
  Destroy(gameObject());
}

// Each accessor reads the current root's field at the time of the call and gives nullptr when
// there is no root, so callers have to test the result and not keep it across RestartGame.
#define ORV_SERVICE(Name, Type, field)      \
  Type* ControllerManager::Name() {         \
    return Instance ? Instance->field.get() : nullptr; \
  }
ORV_SERVICE(User, online::UserService, user_)
ORV_SERVICE(Online, online::OnlineServices, online_)
ORV_SERVICE(Commerce, CommerceServices, commerce_)
ORV_SERVICE(Time, TimeController, time_)
ORV_SERVICE(SceneLoading, SceneLoadingController, scene_loading_)
ORV_SERVICE(Session, SessionController, session_)
ORV_SERVICE(Notifications, NotificationController, notifications_)
ORV_SERVICE(RemoteConfig, RemoteConfigBoot, remote_config_)
ORV_SERVICE(Resources, GameResources, resources_)
ORV_SERVICE(Network, NetworkController, network_)
ORV_SERVICE(Audio, AudioController, audio_)
ORV_SERVICE(Settings, SettingsController, settings_)
ORV_SERVICE(Vibration, VibrationController, vibration_)
#undef ORV_SERVICE

}  // namespace orv
