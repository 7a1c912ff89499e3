/*
 * Puts the exoplanet parts into the framework's screen frame and feeds its HUD strip. Build
 * creates the planet rows and the strip through callbacks; after that LateUpdate measures the page
 * and the wallets each frame and hands the free band between them to the scene's view. The strip
 * holds no figures of its own here: its callbacks read the event and the session whenever they are
 * called.
 */
#include "game/events/exoplanet/screens/exoplanet_hud.h"

#include <algorithm>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/hud/gameplay_ui.h"
#include "game/localization/localization.h"

namespace orv::events {

// --- screen ---

ExoplanetScreenUI* ExoplanetScreenUI::Build(Transform* parent, ExoplanetEvent& event, ExoplanetSession* scene) {
  // Filled by the rows callback while the frame's Build runs, since the strip cannot exist before
  // its parent does; it is read only after Build returns.
  ExoplanetGeneratorStripUI* strip = nullptr;
  ExoplanetScreenUI* screen = EventScreenFrame::Build<ExoplanetScreenUI, ExoplanetEventHudUI>(
      parent, {.canvas = "ExoplanetScreen", .safe_area = "Safe", .hud = "ExoplanetHud", .page = "ExoplanetWeaponPage"},
      [&](Transform* rows) {
        strip = ExoplanetGeneratorStripUI::Build(rows, event);
        return true;
      },
      [&](ExoplanetEventHudUI& hud) { hud.Build(event, scene); });
  screen->strip_ = strip;
  screen->scene_ = scene;
  return screen;
}

void ExoplanetScreenUI::LateUpdate() {
  // The rows' height goes in before the frame's step and the band limits are read after it, so the
  // camera gets this frame's layout.
  if (ExoplanetGeneratorStripUI* strip = strip_.get()) FitPageTo(strip->Height());
  EventScreenFrame::LateUpdate();
  // Until the session is ready nothing is passed on, and a new view keeps its full band of 0 to 1.
  if (ExoplanetSession* s = scene_.get(); s && s->Ready()) {
    s->Model().view().SetBandFloor(PageTopOnScreen());
    s->Model().view().SetBandCeiling(WalletsFootOnScreen());
  }
}

float ExoplanetScreenUI::WalletsFootOnScreen() const {
  const gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
  ui::RectTransform* row = hud ? hud->ModeWalletRow.get() : nullptr;
  auto* root = hud ? ui::RectTransform::On(hud->gameObject()) : nullptr;
  if (!row || !root || !row->gameObject()->activeInHierarchy()) return 1;
  Vec3 c[4], p[4];
  root->GetWorldCorners(c);
  row->GetWorldCorners(p);
  const float height = c[1].y - c[0].y;
  // Written as a negation so that a NaN height also ends here, as well as a canvas with no height
  // yet, before the division.
  if (!(height > 0)) return 1;
  // The row's lower edge as a share of the canvas height: a canvas from 0 to 1280 with the row's
  // foot at 1152 gives 0.9.
  return std::clamp((p[0].y - c[0].y) / height, 0.0f, 1.0f);
}

ExoplanetEventHudUI* ExoplanetScreenUI::Hud() const { return static_cast<ExoplanetEventHudUI*>(EventScreenFrame::Strip()); }

static_assert(ExoplanetScreenUI::kWeaponPageBottom == ExoplanetEventTabBar::kHeight + 8, "the page stops above the tab bar");

// --- HUD strip ---

void ExoplanetEventHudUI::Build(ExoplanetEvent& event, ExoplanetSession* scene) {
  // The callbacks keep this plain pointer, so the event must outlive the strip.
  ExoplanetEvent* e = &event;
  Ref<ExoplanetSession> s = scene;
  auto ready = [s] { return s && s->Ready(); };
  auto boost = [e](const char* name, bool x5) {
    return EventHudBoost::Timed(
        name, [e, x5] { return static_cast<double>(x5 ? e->config()->BoostX5Multiplier : e->config()->BoostX2Multiplier); },
        [e, x5] { return static_cast<double>(e->economy().BoostSecondsLeft(x5)); });
  };
  EventHudStrip::Build(
      {.panel = "ExoplanetSystemPanel", .track = "PlanetsTrack", .fill = Color{91 / 255.f, 184 / 255.f, 227 / 255.f, 1},
       .fill_starts_full = false, .home_key = "Events.Exoplanet.Hud.Home"},
      {.title = [] { return Loc::Get("Events.Exoplanet.Hud.MySystem"); },
       .fill = [e] { return ExoplanetHudRules::PlanetsFill(e->events().PlanetsBuilt(), e->economy().GeneratorCount()); },
       .bar_text = [e] { return ExoplanetHudRules::PlanetsText(e->events().PlanetsBuilt(), e->economy().GeneratorCount()); },
       // The rank the scene shows for the own system (it moves there), else the board's.
       .rank = [e, s, ready] { return ready() ? s->ShownRank() : e->system().CurrentRank(); },
       .boosts = {boost("BoostX2Text", false), boost("BoostX5Text", true)},
       .has_scene = ready,
       .is_home = [s] { return s && s->IsHome(); },
       .go_home = [s, ready] {
         if (ready()) s->GoHome();
       }});
}

}  // namespace orv::events
