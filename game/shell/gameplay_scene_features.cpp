// The shell's entries of the gameplay scene's feature list: the HUD, the run driver, the weapon
// list on the main page, the settings popup's services, the run's side screens and the joins
// between features that do not know each other (feature_wiring.h). The features with a folder of
// their own add their entries there.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/kit/kit.h"
#include "game/features/gameplay_features.h"
#include "game/items/views/inventory_page.h"
#include "game/localization/localization.h"
#include "game/online/account_controller.h"
#include "game/online/online_services.h"
#include "game/online/user_service.h"
#include "game/online/views/online_popups.h"
#include "game/run/fx/credit_popup_spawner.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/block_kind_reveal.h"
#include "game/run/screens/galaxy_popup.h"
#include "game/run/screens/planet_completed_popup.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/planet_renderer.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/shell/audio_controller.h"
#include "game/shell/controller_manager.h"
#include "game/shell/cr_multiplier_info_popup.h"
#include "game/shell/feature_wiring.h"
#include "game/shell/game_controller.h"
#include "game/shell/language_select_popup.h"
#include "game/shell/settings_controller.h"
#include "game/skills/views/skills_page.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_modes.h"
#include "game/hud/hud_view.h"
#include "game/hud/run_layout.h"
#include "game/hud/settings_popup.h"
#include "game/weapons/attack.h"
#include "game/weapons/ui/weapon_info_popup.h"
#include "game/weapons/ui/weapon_popups.h"
#include "game/weapons/ui/weapon_row_view.h"

namespace orv {
namespace {

using features::Feature;
using features::GameplayParts;

// The hooks one entry installs, dropped by its teardown.
std::shared_ptr<HookHandles> Held() { return std::make_shared<HookHandles>(); }

// The main tab's page: the weapon list under the planet view (beside it in landscape). The run
// camera draws only into the area the bars and the list leave open, so the planet is never hidden
// behind them, on any phone shape.
class RunViewportFit final : public Component {
 public:
  Ref<ui::RectTransform> List;
  Ref<gameui::GameplayUI> Hud;
  void LateUpdate() override {
    // A mode's scene with a screen of its own draws over the whole screen: a viewport left at the
    // run's area would leave the pixels outside it uncleared.
    if (gameui::GameplayUI::InOverlayMode()) {
      if (Camera* cam = Camera::Main(); cam && (cam->rect.x != 0 || cam->rect.y != 0 || cam->rect.width != 1 || cam->rect.height != 1))
        cam->rect = Rect{0, 0, 1, 1};
      return;
    }
    Transform* parent = List ? List->transform()->parent() : nullptr;
    auto* area = parent ? parent->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
    auto* canvas = Hud ? Hud->GetComponent<ui::RectTransform>() : nullptr;
    if (!area || !canvas) return;
    // While the HUD's skill strip shows between the tab bar and the list, the list gives up its
    // lower part to it, so the planet view keeps its size (in landscape the strip sits under the
    // list, on the right).
    GameObject* strip = Hud->BottomStrip.get();
    auto* strip_rect = strip && strip->activeInHierarchy() ? strip->GetComponent<ui::RectTransform>() : nullptr;
    const bool shown = List->gameObject()->activeInHierarchy() && !Hud->IsMainPageHidden();
    const Rect r = canvas->rect();
    const gameui::RunLayout l =
        gameui::LayOutRun({r.width, r.height}, strip_rect ? strip_rect->sizeDelta().y : 0, shown);
    if (area->anchorMin() != l.list_anchor_min || area->anchorMax() != l.list_anchor_max) area->setAnchors(l.list_anchor_min, l.list_anchor_max);
    if (area->pivot() != l.list_pivot) area->setPivot(l.list_pivot);
    if (area->anchoredPosition() != l.list_pos) area->setAnchoredPosition(l.list_pos);
    if (area->sizeDelta() != l.list_size) area->setSizeDelta(l.list_size);
    if (gameui::IconsUI* icons = Hud->Icons.get())
      if (auto* fit = icons->GetComponent<gameui::IconColumnFit>()) {
        fit->BottomInset = l.icons_bottom_inset;
        fit->RightEdge = l.icons_right_edge;
      }
    if (widgets::MinimapUI* map = Hud->Minimap.get())
      if (auto* m = map->GetComponent<ui::RectTransform>(); m && m->anchoredPosition() != l.minimap_pos) m->setAnchoredPosition(l.minimap_pos);
    if (GameObject* side = Hud->SideWidget.get())
      if (auto* s = side->GetComponent<ui::RectTransform>(); s && s->anchoredPosition() != l.side_pos) s->setAnchoredPosition(l.side_pos);
    if (strip_rect) {
      if (strip_rect->anchorMin() != l.strip_anchor_min || strip_rect->anchorMax() != l.strip_anchor_max)
        strip_rect->setAnchors(l.strip_anchor_min, l.strip_anchor_max);
      if (strip_rect->pivot() != l.strip_pivot) strip_rect->setPivot(l.strip_pivot);
      if (strip_rect->anchoredPosition() != l.strip_pos) strip_rect->setAnchoredPosition(l.strip_pos);
      if (strip_rect->sizeDelta() != l.strip_size) strip_rect->setSizeDelta(l.strip_size);
    }
    Camera* cam = Camera::Main();
    if (cam && (cam->rect.x != l.camera.x || cam->rect.y != l.camera.y || cam->rect.width != l.camera.width ||
                cam->rect.height != l.camera.height))
      cam->rect = l.camera;
  }
};

GameObject* BuildMainPage(weapons::WeaponListPage*& list) {
  auto page = ui::kit::Rect(nullptr, "MainPage");
  page.Fill();
  // Above the tab bar, tall enough for three rows and the unlock row.
  auto area = ui::kit::Panel(page, "WeaponList")
                  .Anchors({0, 0}, {1, 0})
                  .Pivot({0.5f, 0})
                  .Size(-2 * gameui::RunLayout::kMargin, gameui::RunLayout::kListHeight)
                  .Pos(0, gameui::RunLayout::kListBottom);
  list = weapons::WeaponListPage::Build(area.transform());
  ui::kit::Element(list->gameObject()).Fill(ui::Padding{0, 0, 8, 8});
  return page.object();
}

// The settings popup's account block and nickname row reach the online client at call time, so a
// service that is not up yet reads as signed out instead of dangling.
online::AccountController* Account() {
  online::OnlineServices* o = ControllerManager::Online();
  return o ? o->account() : nullptr;
}

void InstallAccountHooks(HookHandles& held) {
  using H = gameui::SettingsPopupHooks;
  auto relay = [](H::Done done) {
    return [done](bool, std::optional<std::string> message) {
      if (done) done(message.value_or(""));
    };
  };
  held += H::DisplayName.Install([] {
    online::UserService* u = ControllerManager::User();
    return u ? u->GetDisplayNickname() : std::string();
  });
  held += H::OpenNicknamePopup.Install([](std::function<void()> done) {
    if (auto* p = gameui::GamePopupController::Instance()) p->Open(online::kNicknamePopup, std::move(done), false);
    else if (done) done();
  });
  held += H::IsLinked.Install([] { auto* a = Account(); return a && a->IsLinked(); });
  held += H::ShouldReconnect.Install([] { auto* a = Account(); return a && a->ShouldReconnect(); });
  held += H::CurrentEmail.Install([] { auto* a = Account(); return a ? a->CurrentEmail() : std::string(); });
  held += H::FormatLastSync.Install([] { auto* a = Account(); return a ? a->FormatLastSync() : std::string(); });
  held += H::SignOut.Install([relay](H::Done done) {
    if (auto* a = Account()) a->SignOut(relay(std::move(done)));
    else if (done) done("");
  });
  held += H::SyncNow.Install([relay](H::Done done) {
    if (auto* a = Account()) a->SyncNow(relay(std::move(done)));
    else if (done) done("");
  });
  held += H::DeleteAccount.Install([relay](H::Done done) {
    if (auto* a = Account()) a->DeleteAccount(relay(std::move(done)));
    else if (done) done("");
  });
  held += H::Reconnect.Install([] {
    if (auto* a = Account())
      a->Reconnect([] {}, [](const std::string& email) { online::ShowAccountPopup(Account(), true, email, {}); });
  });
  held += H::OpenAccountPopup.Install([](bool sign_in, std::function<void()> done) {
    online::ShowAccountPopup(Account(), sign_in, "", std::move(done));
  });
}

void InstallSettingsPopupHooks(HookHandles& held) {
  using H = gameui::SettingsPopupHooks;
  held += H::MusicVolume.Install([] { auto* s = ControllerManager::Settings(); return s ? s->GetSettings().MusicVolume : 1.f; });
  held += H::AudioVolume.Install([] { auto* s = ControllerManager::Settings(); return s ? s->GetSettings().AudioVolume : 1.f; });
  held += H::SetMusicVolume.Install([](float v) { if (auto* s = ControllerManager::Settings()) s->SetMusicVolume(v); });
  held += H::SetAudioVolume.Install([](float v) { if (auto* s = ControllerManager::Settings()) s->SetAudioVolume(v); });
  held += H::ParticlesEnabled.Install([] { auto* s = ControllerManager::Settings(); return !s || s->AreBlockParticlesEnabled(); });
  held += H::SetParticlesEnabled.Install([](bool on) { if (auto* s = ControllerManager::Settings()) s->SetBlockParticlesEnabled(on); });
  held += H::LanguageName.Install([] {
    for (const Loc::LanguageInfo& l : Loc::Languages())
      if (l.Code == Loc::Language()) return std::string(l.NativeName);
    return std::string(Loc::Language());
  });
  held += H::OpenLanguagePicker.Install([] { LanguageSelectPopup::Open({}); });
  InstallAccountHooks(held);
}

ORV_GAMEPLAY_FEATURE(WeaponListPage) {
  return {.name = "weapon-list-page",
          .install = [](GameplayParts& parts) { parts.main_page = BuildMainPage(parts.weapon_list); }};
}

// The HUD hears every planet build; the planet object owns the grid it counts.
// What the minimap reads of the run driver's ship and planet: the ship's cell, its last descent,
// its hull colour and the planet's rim.
widgets::MinimapSource MinimapOf(run::PlanetRenderer* planet) {
  widgets::MinimapSource source;
  run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  if (!planet || !driver || !driver->Ship()) return source;
  if (const run::MiningGrid* grid = planet->Grid())
    source.rim_radius_cells = static_cast<float>(run::PlanetGenerator::DiskRadius(grid->Size(), run::SectorProgress::Current()));
  Ref<run::PlanetRenderer> on(planet);
  Ref<run::ShipView> ship(driver->Ship());
  source.ship_cell = [on, ship]() -> std::optional<Vec2> {
    if (!on || !ship) return std::nullopt;
    return on->WorldToCell(ship->Logic().Position());
  };
  source.final_descent = [ship] { return ship && ship->Logic().FinaleDescending(); };
  source.ship_hull_color = [ship]() -> std::optional<Color> {
    if (!ship || !ship->Hull()) return std::nullopt;
    return ship->Hull()->color;
  };
  return source;
}

ORV_GAMEPLAY_FEATURE(Hud) {
  auto held = Held();
  auto hud = std::make_shared<Ref<gameui::GameplayUI>>();
  return {.name = "hud",
          // The tabs' pages (prestige, skills, inventory, drones) and the weapon list are in the tabs the HUD
          // is built with.
          .after = {"weapon-list-page", "prestige-screens", "skills-screens", "items-screens", "drone-screens", "store-screens"},
          .install =
              [held, hud](GameplayParts& parts) {
                gameui::HudViewOptions options;
                options.main_page = Ref<GameObject>(parts.main_page);
                if (parts.tabs) options.tabs = *parts.tabs;
                parts.hud = gameui::BuildHud(std::move(options));
                *hud = parts.hud;
                *held += run::PlanetCompletionHooks::MainScreenCovered.Install(
                    [] { return gameui::GameplayUI::IsMainScreenCovered(); });
              },
          .on_build =
              [hud](run::PlanetRenderer* planet) {
                if (gameui::GameplayUI* h = hud->get()) h->OnPlanetBuilt(planet ? planet->Grid() : nullptr, planet, MinimapOf(planet));
              },
          .teardown = [held] { held->Clear(); }};
}

ORV_GAMEPLAY_FEATURE(Settings) {
  auto held = Held();
  return {.name = "settings",
          .after = {"hud"},
          .install =
              [held](GameplayParts& parts) {
                InstallSettingsPopupHooks(*held);
                if (parts.popups) *held += parts.popups->Install(gameui::kSettingsPopup, gameui::SettingsPopup::MakeTemplate());
              },
          .teardown = [held] { held->Clear(); }};
}

// The run driver. The weapon upgrade cache re-reads its overrides on `WeaponUpgradesChanged`
// before the driver re-levels its weapons, so its screens (which install the cache) come first.
ORV_GAMEPLAY_FEATURE(Run) {
  auto held = Held();
  return {.name = "run",
          .after = {"hud", "weapon-upgrade-screens"},
          .install =
              [held](GameplayParts& parts) {
                *held += run::PlayerShip::GamePaused.Install([] { return !GameController::IsRunning(); });
                parts.run = run::PlanetMiningSetup::Create();
              },
          .teardown = [held] { held->Clear(); }};
}

ORV_GAMEPLAY_FEATURE(HudInit) {
  return {.name = "hud-init",
          .after = {"hud", "run"},
          .install = [](GameplayParts& parts) {
            if (parts.hud) parts.hud->Init(GameController::Instance);
          }};
}

// The completion popups, the galaxy browser and the special block introduction on the driver.
ORV_GAMEPLAY_FEATURE(RunSideScreens) {
  auto held = Held();
  return {.name = "run-side-screens",
          .after = {"run"},
          .install =
              [held](GameplayParts& parts) {
                if (parts.run) parts.run->gameObject()->AddComponent<run::SpecialBlockIntroController>();
                *held += run::SpecialBlockInfoPopup::PauseGame.Install([] {
                  if (!GameController::Instance || !GameController::IsRunning()) return false;
                  GameController::Instance->PauseGame(true);
                  return true;
                });
                *held += run::SpecialBlockInfoPopup::ResumeGame.Install([] {
                  if (GameController::Instance) GameController::Instance->PauseGame(false);
                });
                *held += run::PlanetCompletedServices::PlayPlanetComplete.Install([] {
                  if (AudioController::Instance) AudioController::Instance->PlayPlanetComplete();
                });
                if (!parts.popups) return;
                *held += run::GalaxyPopup::InstallPopup(*parts.popups);
                *held += run::InstallNoRewardsPopup(*parts.popups);
                *held += run::InstallPlanetCompletedPopups(*parts.popups);
                *held += run::InstallSpecialBlockPopup(*parts.popups);
              },
          .teardown = [held] { held->Clear(); }};
}

// The shell's own popups: the language list and the credit multiplier's breakdown.
ORV_GAMEPLAY_FEATURE(ShellPopups) {
  return {.name = "shell-popups", .install = [](GameplayParts& parts) {
            if (!parts.popups) return;
            LanguageSelectPopup::InstallTemplate(*parts.popups);
            CrMultiplierInfoPopup::InstallTemplate(*parts.popups);
          }};
}

ORV_GAMEPLAY_FEATURE(HudButtons) {
  return {.name = "hud-buttons",
          .after = {"hud", "quests", "battle-pass", "onboarding-offline", "rating"},
          .install = [](GameplayParts& parts) { GateHudColumnButtons(parts.hud); }};
}

ORV_GAMEPLAY_FEATURE(FeatureSeams) {
  auto held = Held();
  return {.name = "feature-seams",
          .after = {"hud-buttons", "prestige-screens", "weapon-upgrade-screens"},
          .install = [held](GameplayParts& parts) { *held = WireFeatureSeams(parts.hud); },
          .teardown = [held] { held->Clear(); }};
}

// The rows resolve the running ship's weapons at call time, so a rebuilt run never leaves them
// pointing at a freed weapon.
const run::PlayerShip* RunningShip() {
  auto* d = run::PlanetMiningSetup::Instance;
  return d && d->Ship() ? &d->Ship()->Logic() : nullptr;
}

ORV_GAMEPLAY_FEATURE(WeaponList) {
  auto held = Held();
  auto list = std::make_shared<Ref<weapons::WeaponListPage>>();
  return {.name = "weapon-list",
          // The rows read onboarding's stage and the HUD's buttons are placed before they show.
          .after = {"weapon-list-page", "hud", "run", "onboarding-offline", "hud-buttons", "feature-seams"},
          .install =
              [held, list](GameplayParts& parts) {
                weapons::WeaponListPage* page = parts.weapon_list;
                *held += weapons::WeaponInfoPopup::ShipProvider.Install(&RunningShip);
                if (parts.popups) *held += weapons::InstallWeaponPopups(*parts.popups);
                if (!page) return;
                *list = page;
                page->ShipProvider = &RunningShip;
                page->FindRuntimeAttack = [](AttackKind kind) -> weapons::Attack* {
                  const run::PlayerShip* ship = RunningShip();
                  if (!ship) return nullptr;
                  for (const auto& w : ship->Attacks())
                    if (auto* a = w ? w->AsAttack() : nullptr; a && a->Kind == kind) return a;
                  return nullptr;
                };
                gameui::GameplayUI* hud = parts.hud;
                page->OnHideRequested = [h = Ref<gameui::GameplayUI>(hud)] {
                  if (h) h->SetMainPageHidden(true);
                };
                page->Init();
                // On the HUD, which stays on while a mode's layout hides the list.
                auto* fit = (hud ? hud->gameObject() : page->gameObject())->AddComponent<RunViewportFit>();
                fit->List = page->GetComponent<ui::RectTransform>();
                fit->Hud = hud;
              },
          .on_build =
              [list](run::PlanetRenderer*) {
                if (weapons::WeaponListPage* page = list->get()) page->RebindAll();
              },
          .teardown = [held] { held->Clear(); }};
}

// Every mode whose layout lays a screen of its own over the run's hides the run's parts under it:
// the wallet bar, the run strip, the icon column and the weapon list.
ORV_GAMEPLAY_FEATURE(OverlayLayouts) {
  return {.name = "overlay-layouts",
          .after = {"hud", "weapon-list"},
          .install =
              [](GameplayParts& parts) {
                gameui::GameplayUI* hud = parts.hud;
                if (!hud) return;
                std::vector<GameObject*> run_parts;
                for (const char* name : {"TopBar", "RunStrip"})
                  if (Transform* t = hud->transform()->Find(name)) run_parts.push_back(t->gameObject());
                if (hud->Icons) run_parts.push_back(hud->Icons->gameObject());
                // The list's area, not the main page: the tab bar shows the page on every switch.
                if (parts.weapon_list)
                  if (Transform* area = parts.weapon_list->transform()->parent()) run_parts.push_back(area->gameObject());
                for (std::size_t i = 0; i < events::kMaxEventModes; ++i) {
                  const auto m = static_cast<events::EventModeId>(i);
                  if (!gameui::HudModes::Is(m, gameui::HudModeEntry::Layout::Overlay)) continue;
                  auto& hide = hud->Layout(m).Hide;
                  for (GameObject* g : run_parts) hide.emplace_back(g);
                }
              }};
}

// "+N CR" pop-ups where blocks pay, under the bars and pages of the HUD.
ORV_GAMEPLAY_FEATURE(CreditPopups) {
  auto spawner = std::make_shared<Ref<run::CreditPopupSpawner>>();
  return {.name = "credit-popups",
          .after = {"hud", "weapon-list"},
          .install =
              [spawner](GameplayParts& parts) {
                if (!parts.hud) return;
                auto* s = ui::CreateUiObject("CreditPopups", parts.hud->transform())->AddComponent<run::CreditPopupSpawner>();
                s->transform()->SetAsFirstSibling();
                if (auto* rt = s->GetComponent<ui::RectTransform>()) rt->Stretch();
                *spawner = s;
              },
          .on_build =
              [spawner](run::PlanetRenderer* planet) {
                run::CreditPopupSpawner* s = spawner->get();
                if (!s) return;
                auto* d = run::PlanetMiningSetup::Instance;
                if (planet && d && d->Rewards()) s->Bind(&planet->Frame(), d->Rewards());
                else s->Unbind();
                // The world's floating texts size their floor in the HUD's reference pixels.
                if (run::FloatingTextManager* texts = run::FloatingTextManager::Instance)
                  texts->ReferenceCanvas = s->GetComponent<ui::RectTransform>()->canvas();
              }};
}

// The inventory page's Skills sub-tab holds the skills page; the HUD's empty skill slots open it.
ORV_GAMEPLAY_FEATURE(InventorySkills) {
  auto held = Held();
  return {.name = "inventory-skills",
          .after = {"items-screens", "skills-screens", "hud"},
          .install =
              [held](GameplayParts& parts) {
                *held += items::InventoryPage::SkillsPage.Install([] { return skills::SkillsPage::Build(); });
                *held += skills::SkillsViewHooks::OpenSkillsPage.Install([hud = Ref<gameui::GameplayUI>(parts.hud)] {
                  gameui::TabBarUI* bar = hud ? hud->TabBar.get() : nullptr;
                  if (!bar) return;
                  bar->OpenTabByTabId(gameui::TabIds::Inventory);
                  if (bar->ActiveTab() != gameui::TabIds::Inventory) return;
                  if (auto* inventory = dynamic_cast<items::InventoryPage*>(bar->GetActivePage())) inventory->OpenSkillsSubTab();
                });
              },
          .teardown = [held] { held->Clear(); }};
}

}  // namespace
}  // namespace orv
