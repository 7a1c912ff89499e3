#include "game/shell/shell_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/run/fx/credit_popup_spawner.h"
#include "game/run/planet_completion_hooks.h"
#include "game/run/screens/special_block_intro.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/planet_renderer.h"
#include "game/shell/audio_controller.h"
#include "game/shell/controller_manager.h"
#include "game/shell/feature_wiring.h"
#include "game/shell/game_controller.h"
#include "game/shell/language_select_popup.h"
#include "game/shell/remote_config_boot.h"
#include "game/shell/loading_ui.h"
#include "game/shell/settings_controller.h"
#include "game/shell/starter_scene_controller.h"
#include "game/ui/hud/hud_view.h"
#include "game/ui/hud/settings_popup.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_visuals.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_info_popup.h"
#include "game/weapons/ui/weapon_row_view.h"
#include <algorithm>
#include "game/online/account_controller.h"
#include "game/online/online_services.h"
#include "game/online/user_service.h"
#include "game/online/views/online_popups.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/progression/onboarding/onboarding_install.h"
#include "game/progression/rating/rate_us_prompt.h"
#include "game/progression/views/prestige_page.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

namespace {
// The settings popup reads and writes the settings service; the account hooks come with the
// online client.
// The settings popup's account block and nickname row reach the online client at call time, so a
// service that is not up yet reads as signed out instead of dangling.
online::AccountController* Account() {
  online::OnlineServices* o = ControllerManager::Online();
  return o ? o->account() : nullptr;
}

void InstallAccountHooks() {
  using H = gameui::SettingsPopupHooks;
  auto relay = [](H::Done done) {
    return [done](bool, std::optional<std::string> message) {
      if (done) done(message.value_or(""));
    };
  };
  H::DisplayName = [] {
    online::UserService* u = ControllerManager::User();
    return u ? u->GetDisplayNickname() : std::string();
  };
  H::OpenNicknamePopup = [](std::function<void()> done) {
    if (auto* p = gameui::GamePopupController::Instance()) p->ShowNicknamePopup(std::move(done), false);
    else if (done) done();
  };
  H::IsLinked = [] { auto* a = Account(); return a && a->IsLinked(); };
  H::ShouldReconnect = [] { auto* a = Account(); return a && a->ShouldReconnect(); };
  H::CurrentEmail = [] { auto* a = Account(); return a ? a->CurrentEmail() : std::string(); };
  H::FormatLastSync = [] { auto* a = Account(); return a ? a->FormatLastSync() : std::string(); };
  H::SignOut = [relay](H::Done done) {
    if (auto* a = Account()) a->SignOut(relay(std::move(done)));
    else if (done) done("");
  };
  H::SyncNow = [relay](H::Done done) {
    if (auto* a = Account()) a->SyncNow(relay(std::move(done)));
    else if (done) done("");
  };
  H::DeleteAccount = [relay](H::Done done) {
    if (auto* a = Account()) a->DeleteAccount(relay(std::move(done)));
    else if (done) done("");
  };
  H::Reconnect = [] {
    if (auto* a = Account())
      a->Reconnect([] {}, [](const std::string& email) { online::ShowAccountPopup(Account(), true, email, {}); });
  };
  H::OpenAccountPopup = [](bool sign_in, std::function<void()> done) {
    online::ShowAccountPopup(Account(), sign_in, "", std::move(done));
  };
}

// The main tab's page: the weapon list under the planet view. The run camera draws only above
// the list while it shows, so the planet is never hidden behind the rows.
class RunViewportFit final : public Component {
 public:
  Ref<ui::RectTransform> List;
  Ref<gameui::GameplayUI> Hud;
  void LateUpdate() override {
    Camera* cam = Camera::Main();
    if (!cam) return;
    float bottom = 0;
    if (List && List->gameObject()->activeInHierarchy() && !(Hud && Hud->IsMainPageHidden())) {
      Vec3 c[4];
      List->GetWorldCorners(c);
      const float h = static_cast<float>(Input::ScreenHeight());
      if (h > 0) bottom = std::clamp(c[1].y / h, 0.0f, 0.8f);
    }
    if (cam->rect.y != bottom || cam->rect.height != 1 - bottom) {
      cam->rect = Rect{0, bottom, 1, 1 - bottom};
    }
  }
};

GameObject* BuildMainPage(weapons::WeaponListPage*& list) {
  auto page = ui::kit::Rect(nullptr, "MainPage");
  page.Fill();
  // Above the tab bar, tall enough for three rows and the unlock row.
  auto area = ui::kit::Panel(page, "WeaponList").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 470).Pos(0, 156);
  list = weapons::WeaponListPage::Build(area.transform());
  ui::kit::Element(list->gameObject()).Fill(ui::Padding{0, 0, 8, 8});
  return page.object();
}

void InstallSettingsPopupHooks() {
  using H = gameui::SettingsPopupHooks;
  H::MusicVolume = [] { auto* s = ControllerManager::Settings(); return s ? s->GetSettings().MusicVolume : 1.f; };
  H::AudioVolume = [] { auto* s = ControllerManager::Settings(); return s ? s->GetSettings().AudioVolume : 1.f; };
  H::SetMusicVolume = [](float v) { if (auto* s = ControllerManager::Settings()) s->SetMusicVolume(v); };
  H::SetAudioVolume = [](float v) { if (auto* s = ControllerManager::Settings()) s->SetAudioVolume(v); };
  H::ParticlesEnabled = [] { auto* s = ControllerManager::Settings(); return !s || s->AreBlockParticlesEnabled(); };
  H::SetParticlesEnabled = [](bool on) { if (auto* s = ControllerManager::Settings()) s->SetBlockParticlesEnabled(on); };
  H::LanguageName = [] {
    for (const Loc::LanguageInfo& l : Loc::Languages())
      if (l.Code == Loc::Language()) return std::string(l.NativeName);
    return std::string(Loc::Language());
  };
  H::OpenLanguagePicker = [] { LanguageSelectPopup::Open({}); };
  InstallAccountHooks();
}
}  // namespace

namespace {

// The weapons' sounds go through the shell's audio controller, which the run cannot see.
void InstallWeaponSounds() {
  if (!weapons::Attack::FireSound)
    weapons::Attack::FireSound = [](AttackKind kind) {
      if (AudioController::Instance) AudioController::Instance->PlayWeaponFire(kind);
    };
  if (!weapons::WeaponFeedback::ImpactSound)
    weapons::WeaponFeedback::ImpactSound = [](AttackKind kind) {
      if (AudioController::Instance) AudioController::Instance->PlayWeaponImpact(kind);
    };
  if (!weapons::WeaponFeedback::LoopSound)
    weapons::WeaponFeedback::LoopSound = [](AttackKind kind, bool on) {
      if (AudioController::Instance) AudioController::Instance->SetWeaponLoop(kind, on);
    };
}

}  // namespace

void RegisterShellScenes() {
  InstallWeaponSounds();
  SceneManager::Register("StarterScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::EventSystem::Ensure();
    ControllerManager::Create();
    LoadingUI::Create();
    GameObject::Create("StarterSceneController")->AddComponent<StarterSceneController>();
  });
  SceneManager::Register("GameplayScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::EventSystem::Ensure();
    GameObject::Create("GameController")->AddComponent<GameController>();
    run::PlayerShip::GamePaused = [] { return !GameController::IsRunning(); };
    // The HUD hears every planet build; the planet object owns the grid it counts.
    weapons::WeaponListPage* list = nullptr;
    gameui::HudViewOptions hud_options;
    hud_options.main_page = BuildMainPage(list);
    hud_options.tabs = gameui::DefaultTabs();
    progression::InstallPrestigeScreens(hud_options.tabs);
    gameui::GameplayUI* hud = gameui::BuildHud(std::move(hud_options));
    run::PlanetMiningSetup::PlanetBuilt.Connect(hud, [hud](run::PlanetRenderer* planet) {
      hud->OnPlanetBuilt(planet ? planet->Grid() : nullptr, planet);
    });
    run::PlanetCompletionHooks::MainScreenCovered = [] { return gameui::GameplayUI::IsMainScreenCovered(); };
    InstallSettingsPopupHooks();
    progression::InstallWeaponUpgradeScreens();
    run::PlanetMiningSetup* run = run::PlanetMiningSetup::Create();
    if (run) run->gameObject()->AddComponent<run::SpecialBlockIntroController>();
    hud->Init(GameController::Instance);
    progression::InstallOnboardingAndOffline(hud, run, OnboardingServices());
    // The rows resolve the running ship's weapons at call time, so a rebuilt run never leaves
    // them pointing at a freed weapon.
    list->ShipProvider = []() -> const run::PlayerShip* {
      auto* d = run::PlanetMiningSetup::Instance;
      return d && d->Ship() ? &d->Ship()->Logic() : nullptr;
    };
    list->FindRuntimeAttack = [](AttackKind kind) -> weapons::Attack* {
      auto* d = run::PlanetMiningSetup::Instance;
      if (!d || !d->Ship()) return nullptr;
      for (const auto& w : d->Ship()->Logic().Attacks())
        if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && a->Kind == kind) return a;
      return nullptr;
    };
    weapons::WeaponInfoPopup::ShipProvider = list->ShipProvider;
    if (auto* popups = gameui::GamePopupController::Instance()) {
      if (!popups->AttackSelectPopupPrefab.IsSet()) popups->AttackSelectPopupPrefab = weapons::AttackSelectPopup::MakeTemplate();
      if (!popups->WeaponInfoPopupPrefab.IsSet()) popups->WeaponInfoPopupPrefab = weapons::WeaponInfoPopup::MakeTemplate();
      progression::InstallBattlePassScreens(popups, Loc::AssetDir());
      progression::RateUsPrompt::Install(popups, [] { return ControllerManager::User(); });
    }
    const RemoteConfigBoot* remote = ControllerManager::RemoteConfig();
    progression::InstallQuestScreens(hud, remote && remote->values() ? &*remote->values() : nullptr);
    PlaceHudFeatureButtons(hud);
    WireFeatureSeams(hud);
    list->OnHideRequested = [hud] { hud->SetMainPageHidden(true); };
    list->Init();
    run::PlanetMiningSetup::PlanetBuilt.Connect(list, [list](run::PlanetRenderer*) { list->RebindAll(); });
    // "+N CR" pop-ups where blocks pay, under the bars and pages of the HUD.
    auto* spawner = ui::CreateUiObject("CreditPopups", hud->transform())->AddComponent<run::CreditPopupSpawner>();
    spawner->transform()->SetAsFirstSibling();
    if (auto* rt = spawner->GetComponent<ui::RectTransform>()) rt->Stretch();
    auto bind = [spawner](run::PlanetRenderer* planet) {
      auto* d = run::PlanetMiningSetup::Instance;
      if (planet && d && d->Rewards()) spawner->Bind(&planet->Frame(), d->Rewards());
      else spawner->Unbind();
    };
    run::PlanetMiningSetup::PlanetBuilt.Connect(spawner, bind);
    if (run && run->Planet()) bind(run->Planet());
    auto* fit = list->gameObject()->AddComponent<RunViewportFit>();
    fit->List = list->GetComponent<ui::RectTransform>();
    fit->Hud = hud;
    if (run && run->Planet() && run->Planet()->Grid()) hud->OnPlanetBuilt(run->Planet()->Grid(), run->Planet());
  });
}

}  // namespace orv
