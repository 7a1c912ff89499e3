// The HUD's scenarios: the HUD mid-run over a seeded state, each tab page, and the fade.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/random.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_renderer.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_view.h"
#include "game/hud/settings_popup.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv {

namespace {
// A planet of 340 solid cells, as the run driver hands it over.
std::unique_ptr<run::MiningGrid>& ScenarioGrid() {
  static std::unique_ptr<run::MiningGrid> grid;
  return grid;
}
run::MiningGrid* SeededGrid() {
  constexpr int kSize = 27;
  auto& grid = ScenarioGrid();
  grid = std::make_unique<run::MiningGrid>(kSize);
  // A disc, cut to 340 cells from its outer edge.
  std::vector<double> hp(kSize * kSize, 0.0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if ((x - 13) * (x - 13) + (y - 13) * (y - 13) <= 110) hp[static_cast<std::size_t>(x + y * kSize)] = 10;
  int solid = static_cast<int>(std::count_if(hp.begin(), hp.end(), [](double h) { return h > 0; }));
  for (int i = kSize * kSize - 1; i >= 0 && solid > 340; --i)
    if (hp[static_cast<std::size_t>(i)] > 0) {
      hp[static_cast<std::size_t>(i)] = 0;
      --solid;
    }
  SubtractiveRandom rng(7);
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return grid.get();
}
// Breaks since the planet was built: a crater eaten in from the upper right.
void BreakCells(run::MiningGrid& g, int n) {
  for (int r2 = 0; r2 < 2 * g.Size() * g.Size() && n > 0; ++r2)
    for (int y = 0; y < g.Size() && n > 0; ++y)
      for (int x = 0; x < g.Size() && n > 0; ++x)
        if ((x - 21) * (x - 21) + (y - 20) * (y - 20) == r2 && g.IsSolid(x, y) && g.ForceDestroy(x, y)) --n;
}

void SeedWallets() {
  PlayerData::GrantStartingCredits(BigDouble(1.2345e7));
  PlayerData::AwardGems(1250 - PlayerData::Gems(), "scenario");
  if (PlayerData::Energy() < 73) PlayerData::AwardEnergy(73 - PlayerData::Energy());
  else PlayerData::TrySpendEnergy(PlayerData::Energy() - 73);
  run::SectorProgress::SetCurrent(12);
}

gameui::GameplayUI* MidRunHud() {
  ui::kit::MakeMainCamera();
  SeedWallets();
  // The free chest is ready: the shop tab carries its badge.
  static HookHandle chest_badge;
  chest_badge = gameui::HudTabs::Badge(gameui::TabIds::Shop, {.shown = [] { return true; }});
  gameui::GameplayUI* hud = gameui::BuildHud();
  hud->Init(nullptr);
  run::MiningGrid* grid = SeededGrid();
  hud->OnPlanetBuilt(grid);
  BreakCells(*grid, 57);
  // The planet itself under the HUD, drawn as the run draws it, in the view the HUD leaves open.
  auto* planet = GameObject::Create("ScenarioPlanet")->AddComponent<run::PlanetRenderer>();
  planet->PlanetColor = Color{0.55f, 0.45f, 0.35f, 1};  // rock, as the weapon list's planet stand-in
  // The planet's own object is the followed point: the whole grid in the window.
  planet->Attach(grid, 4.5f, grid->Size(), Ref<Transform>(planet->transform()));
  planet->ViewCamera = Ref<Camera>(Camera::Main());
  planet->Refresh(0);
  return hud;
}
}  // namespace

ORV_SCENARIO(HudMidRun, "hud", "the HUD mid-run over a seeded state: wallets, planet, cells broken, tab bar") {
  SceneManager::Register("Scenario.Hud", [](Scene&) {
    gameui::GameplayUI* hud = MidRunHud();
    hud->TabBar->SetTutorialActive(gameui::TabIds::Drones, true);
  });
  SceneManager::LoadScene("Scenario.Hud");
}

ORV_SCENARIO(HudSettings, "hud-settings", "the settings popup over the HUD, signed in") {
  SceneManager::Register("Scenario.HudSettings", [](Scene&) {
    MidRunHud();
    using H = gameui::SettingsPopupHooks;
    H::MusicVolume = [] { return 0.7f; };
    H::AudioVolume = [] { return 0.f; };
    H::DisplayName = [] { return std::string("StarMiner"); };
    H::LanguageName = [] { return std::string(Loc::CurrentLanguage().NativeName); };
    H::IsLinked = [] { return true; };
    H::CurrentEmail = [] { return std::string("pilot@example.org"); };
    H::FormatLastSync = [] { return Loc::Duration(125); };
    gameui::GamePopupController* popups = gameui::GamePopupController::Create();
    *popups->Field(gameui::kSettingsPopup.id()) = gameui::SettingsPopup::MakeTemplate();
    popups->Open(gameui::kSettingsPopup, {}, false);
  });
  SceneManager::LoadScene("Scenario.HudSettings");
}

ORV_SCENARIO(HudTabComingSoon, "hud-tab-coming-soon",
             "the HUD's tabs without a page shown locked, after a tap on one: the coming-soon toast") {
  SceneManager::Register("Scenario.HudTabComingSoon", [](Scene&) { MidRunHud(); });
  SceneManager::LoadScene("Scenario.HudTabComingSoon");
  gameui::GamePopupController::Create();
  if (auto* hud = gameui::GameplayUI::Instance) hud->TabBar->ElementFor(gameui::TabIds::Upgrades)->Click();
}

}  // namespace orv

namespace orv {
namespace {
// Shows a milestone toast now and again every 2.5 s, so a capture at any moment finds one.
class ToastRepeater final : public Component {
 public:
  gameui::GameplayUI* Hud = nullptr;
  float next = 0;
  void Update() override {
    if (Time::time() < next || !Hud) return;
    next = Time::time() + 2.5f;
    Hud->ShowMilestoneToast(Loc::Get("UI.Hud.MilestonePlanetCleared", 12));
  }
};
}  // namespace

ORV_SCENARIO(HudIcons, "hud-icons", "the HUD mid-run with the icon column: the settings button and stand-in feature and mode buttons") {
  SceneManager::Register("Scenario.HudIcons", [](Scene&) {
    using gameui::IconSlot;
    using gameui::IconsUI;
    // Stand-in entries for three features' slots, held for the scenario's process.
    static HookHandles entries;
    entries.Clear();
    for (IconSlot s : {IconSlot::Head2, IconSlot::Head4, IconSlot::Foot1})
      entries += gameui::HudIcons::Register(s, {.visible = [] { return true; }});
    // The buttons of the mode in the third head slot and of the first and third event slots show;
    // the second one's window is closed.
    gameui::IconsHooks::EventButtonVisible = [](events::EventModeId m) {
      const IconSlot s = IconsUI::SlotOf(m);
      return s == IconSlot::Head3 || s == IconSlot::Event1 || s == IconSlot::Event3;
    };
    gameui::GameplayUI* hud = MidRunHud();
    // Stand-ins for the features' own buttons, in the column's look.
    struct Stand {
      IconSlot slot;
      int glyph;
      std::string caption;
    };
    const Stand stands[] = {{IconSlot::Head2, kIconPlus, "1"},
                            {IconSlot::Head3, kIconPrestige, Loc::Duration(2 * 86400 + 4 * 3600)},
                            {IconSlot::Head4, kIconUpgrade, "12"},
                            {IconSlot::Event1, kIconEnergy, Loc::Duration(5 * 3600 + 12 * 60)},
                            {IconSlot::Event3, kIconCredits, Loc::Duration(86400, 1)},
                            {IconSlot::Event2, kIconPlay, ""},
                            {IconSlot::Foot1, kIconGem, Loc::Duration(3 * 86400, 1)}};
    for (const Stand& s : stands) hud->Icons->SetButton(s.slot, gameui::BuildIconButton(s.glyph, s.caption));
  });
  SceneManager::LoadScene("Scenario.HudIcons");
}

ORV_SCENARIO(HudModeWallets, "hud-mode-wallets", "the HUD in an event mode's layout with that mode's two wallets under the run strip") {
  SceneManager::Register("Scenario.HudModeWallets", [](Scene&) {
    using W = gameui::HudHooks::ModeWallet;
    const ui::kit::Palette& pal = ui::kit::Theme::Current().palette;
    gameui::HudHooks::ModeWallets = [pal](events::EventModeId) {
      return std::vector<W>{{kIconCredits, pal.credits, [] { return std::string("48.2M"); }},
                            {kIconPrestige, pal.gems, [] { return std::string("1,240"); }}};
    };
    gameui::GameplayUI* hud = MidRunHud();
    // The first mode with a screen of its own over the run's.
    for (std::size_t i = 0; i < events::kMaxEventModes; ++i) {
      const auto m = static_cast<events::EventModeId>(i);
      if (!gameui::HudModes::Is(m, gameui::HudModeEntry::Layout::Overlay)) continue;
      hud->SetEventMode(m);
      break;
    }
  });
  SceneManager::LoadScene("Scenario.HudModeWallets");
}

ORV_SCENARIO(MilestoneToast, "milestone-toast", "a milestone toast over the HUD mid-run, shown again every 2.5 s") {
  SceneManager::Register("Scenario.MilestoneToast", [](Scene&) {
    gameui::GameplayUI* hud = MidRunHud();
    auto* repeater = GameObject::Create("ToastRepeater")->AddComponent<ToastRepeater>();
    repeater->Hud = hud;
    repeater->next = 2.0f;
  });
  SceneManager::LoadScene("Scenario.MilestoneToast");
}

}  // namespace orv

namespace orv {
namespace {
// Awards 1000 gems and flies them from mid-screen to the HUD's gem readout every 3 s.
class GemFlyRepeater final : public Component {
 public:
  float next = 0;
  void Update() override {
    if (Time::unscaledTime() < next) return;
    next = Time::unscaledTime() + 3.0f;
    PlayerData::AwardGems(1000, "scenario");
    widgets::GemFlyFx::Play(widgets::GemFlyFx::ScreenCenter(), 1000);
  }
};
}  // namespace

ORV_SCENARIO(HudGemFly, "hud-gem-fly", "a claimed reward's 1000 gems flying into the HUD's gem readout, which climbs as they land") {
  SceneManager::Register("Scenario.HudGemFly", [](Scene&) {
    MidRunHud();
    GameObject::Create("GemFlyRepeater")->AddComponent<GemFlyRepeater>()->next = 2.5f;
  });
  SceneManager::LoadScene("Scenario.HudGemFly");
}

}  // namespace orv
