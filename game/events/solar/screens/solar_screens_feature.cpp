// The solar event's screens in the gameplay scene's feature list: its shared screens' traits and
// its own popups, its button in the HUD's icon column (shown while its window runs), the solar
// layout of the main run's HUD (gem readout, panel, tab bar), the HUD's readouts of the stop and
// the solar gems, the stop-completed popup and the gem flights of the run's stop completion.
#include <limits>
#include <memory>

#include "game/events/framework/views/event_button_ui.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/events/solar/scene/solar_mode_session.h"
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/mining_grid.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/planet_renderer.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/hud/tab_bar_ui.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {
namespace {

constexpr int kFlightIcons = 10;

struct SolarScreenParts {
  Ref<run::PlanetRenderer> renderer;
  Ref<gameui::GameplayUI> hud;
  SolarHudLayout layout;
};

ORV_GAMEPLAY_FEATURE(SolarScreensFeature) {
  auto held = std::make_shared<HookHandles>();
  auto changed = std::make_shared<Connection>();
  auto parts_of = std::make_shared<SolarScreenParts>();
  return {.name = "solar-screens",
          .after = {"event-modes", "solar-mode"},
          .install =
              [held, changed, parts_of](features::GameplayParts& parts) {
                if (parts.popups) {
                  *held += SolarScreens::InstallTemplates(*parts.popups);
                  *held += SolarPopups::InstallTemplates(*parts.popups);
                }
                SolarEventSystem* solar = SolarEventSystem::Instance();
                if (!solar) return;
                SolarScreens::Install(*solar, nullptr);
                SolarPopups::Install(*solar, nullptr);
                *held += SolarScreens::Completing.Install([run = Ref<run::PlanetMiningSetup>(parts.run)] {
                  return run && run->IsCompletionRunning();
                });
                *held += SolarScreens::RemainingHp.Install([parts_of] {
                  run::PlanetRenderer* r = parts_of->renderer.get();
                  const run::MiningGrid* g = r ? r->Grid() : nullptr;
                  return g ? g->TotalHp() : std::numeric_limits<double>::infinity();
                });
                *held += SolarBoostInfoPopup::AdBoost.Install([] { return static_cast<double>(PlayerData::EventAdCreditBoostMultiplier()); });
                *held += gameui::IconsHooks::EventButtonVisible.Install(EventModeId::Solar, [] {
                  SolarEventSystem* s = SolarPopup::Solar();
                  return s && s->IsButtonVisible();
                });
                *changed = solar->StateChanged.Connect([] { gameui::IconsHooks::EventStateChanged.Emit(EventModeId::Solar); });
                // The run's stop completion: the gems held back from the readout until they fly.
                auto fly = [parts_of](std::int64_t gems, Vec2 from, bool held_already) {
                  if (widgets::GemFlyFx::PlayEventGems(from, gems, kFlightIcons, held_already)) return;
                  if (held_already)
                    if (gameui::GameplayUI* h = parts_of->hud.get()) h->ReleaseEventGems(gems);
                };
                *held += EventModeHooks::HoldEventGems.Install([parts_of](std::int64_t gems) {
                  if (gameui::GameplayUI* h = parts_of->hud.get()) h->HoldEventGems(gems);
                });
                *held += EventModeHooks::ShowStopPopup.Install([](std::int64_t, EventModeHooks::Action closed) {
                  return SolarPopups::OpenStopCompleted(std::move(closed));
                });
                *held += EventModeHooks::PlayEventGemFlight.Install(
                    [fly](std::int64_t gems) { fly(gems, widgets::GemFlyFx::ScreenCenter(), true); });
                *held += SolarStopCompletedPopup::FlyGems.Install([fly](std::int64_t gems, Vec2 from) { fly(gems, from, true); });
                *held += SolarStopCompletedPopup::ReleaseGems.Install([parts_of](std::int64_t gems) {
                  if (gameui::GameplayUI* h = parts_of->hud.get()) h->ReleaseEventGems(gems);
                });
                *held += SolarCollectorPopup::FlyGems.Install([fly](std::int64_t gems, Vec2 from) { fly(gems, from, false); });
                // The collector greets the player on entry when it holds gems.
                *held += SolarModeSession::ShowCollector.Install([] { SolarPopups::OpenIfFree(SolarPopups::Collector); });
                if (!parts.hud) return;
                parts_of->hud = parts.hud;
                if (parts.hud->Icons) {
                  gameui::IconsUI* column = parts.hud->Icons.get();
                  if (EventButtonUI* b = BuildEventButton(column->transform(), EventModeId::Solar))
                    column->SetButton(gameui::IconsUI::SlotOf(EventModeId::Solar), b->gameObject());
                }
                parts_of->layout = SolarHudLayout::Build(*parts.hud);
                // The run's texts rise from the stop's planet just under the panel: they stop at
                // its foot rather than going on under it.
                *held += run::FloatingTextManager::TextCeiling.Install([parts_of](float x, float y) {
                  GameObject* panel = parts_of->layout.panel.get();
                  auto* r = panel && panel->activeInHierarchy() ? ui::RectTransform::On(panel) : nullptr;
                  if (!r) return std::numeric_limits<float>::infinity();
                  Vec3 c[4];
                  r->GetWorldCorners(c);
                  const bool under = x >= c[0].x && x <= c[2].x && y <= c[0].y;
                  return under ? c[0].y : std::numeric_limits<float>::infinity();
                });
                // A text rising from the planet's foot starts over the page below the view (the
                // weapon list) rather than cut at its top.
                *held += run::FloatingTextManager::TextFloor.Install([parts_of](float x, float y) {
                  gameui::GameplayUI* h = parts_of->hud.get();
                  gameui::TabBarUI* bar = h ? h->TabBar.get() : nullptr;
                  gameui::TabPageBase* page = bar ? (bar->GetActivePage() ? bar->GetActivePage() : bar->MainPage.get()) : nullptr;
                  auto* r = page && page->gameObject()->activeInHierarchy() ? ui::RectTransform::On(page->gameObject()) : nullptr;
                  if (!r) return -std::numeric_limits<float>::infinity();
                  Vec3 c[4];
                  r->GetWorldCorners(c);
                  const bool over = x >= c[0].x && x <= c[2].x && y >= c[0].y;
                  return over ? c[1].y : -std::numeric_limits<float>::infinity();
                });
              },
          .on_build = [parts_of](run::PlanetRenderer* renderer) { parts_of->renderer = renderer; },
          .teardown =
              [held, changed, parts_of] {
                changed->Disconnect();
                held->Clear();
                parts_of->layout.Destroy();
                parts_of->renderer.reset();
                parts_of->hud.reset();
                SolarPopups::Uninstall();
              }};
}

}  // namespace
}  // namespace orv::events
