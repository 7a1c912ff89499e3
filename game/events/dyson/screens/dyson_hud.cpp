/*
 * Builds the Dyson event's screen and feeds its HUD. DysonScreenUI::Build has the framework lay
 * out the frame, then hands the new HUD strip to DysonEventHudUI::Build, which gives it callbacks
 * instead of values, so the strip reads event and session state when it calls them. Once the frame
 * stands, LateUpdate fits the weapon page to its generator rows, and AddMinimap places the map by
 * the sizes in DysonMinimapPlace.
 */
#include "game/events/dyson/screens/dyson_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/scene/dyson_minimap.h"
#include "game/events/dyson/scene/dyson_session.h"
#include "game/events/framework/views/event_hud_parts.h"

namespace orv::events {

// --- rules ---

std::string DysonHudRules::EnergyText(double energy01) {
  // NaN and infinities count as 0, since clamp would let NaN through to the integer cast below.
  const double e = std::clamp(std::isfinite(energy01) ? energy01 : 0.0, 0.0, 1.0);
  // Whole tenths of a percent, rounded down; the small nudge keeps 0.5 from reading 49.9.
  const auto tenths = static_cast<long long>(std::floor(e * 1000 + 1e-9));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%lld%%", tenths / 10, tenths % 10);
  return buf;
}

// --- screen ---

DysonScreenUI* DysonScreenUI::Build(Transform* parent, DysonEvent& event, DysonSession* scene) {
  return EventScreenFrame::Build<DysonScreenUI, DysonEventHudUI>(
      parent, {.canvas = "DysonScreen", .safe_area = "SafeArea", .hud = "DysonHud", .page = "DysonWeaponPage"},
      [](Transform* rows) { return EventHudParts::WeaponPage(EventModeId::Dyson, rows) != nullptr; },
      [&](DysonEventHudUI& hud) { hud.Build(event, scene); });
}

DysonEventHudUI* DysonScreenUI::Hud() const { return static_cast<DysonEventHudUI*>(Strip()); }

// Pivot and anchor are both the top right corner, so the negative offsets move the map inwards by
// the margin. HoldMinimap passes it to the frame with its full side.
GameObject* DysonScreenUI::AddMinimap(DysonSession* scene) {
  constexpr float s = DysonMinimapPlace::kSide, m = DysonMinimapPlace::kMargin;
  GameObject* map = kit::Rect(SafeArea(), "DysonMinimap").Anchor({1, 1}).Pivot({1, 1}).Size(s, s).Pos(-m, -m).object();
  map->AddComponent<DysonMinimapUI>()->Bind(scene);
  HoldMinimap(ui::RectTransform::On(map), s);
  return map;
}

void DysonScreenUI::LateUpdate() {
  // The rows come from the weapon page's hook, laid when the frame was built.
  if (!strip_sought_)
    if (ui::RectTransform* page = Page()) {
      // Set even if no strip is found, so the child search runs once; while there is no page, the
      // next frame tries again.
      strip_sought_ = true;
      strip_ = page->gameObject()->GetComponentInChildren<DysonGeneratorStripUI>(true);
    }
  if (DysonGeneratorStripUI* strip = strip_.get()) FitPageTo(strip->Height());
  EventScreenFrame::LateUpdate();
}

float DysonScreenUI::TallMinimapSide(float width, float) const { return DysonMinimapPlace::Side(width); }

float DysonMinimapPlace::Side(float width) {
  // The margin counts twice: once between panel and map, once at the screen's edge.
  const float room = width - EventHudStrip::PanelRight - 2 * kMargin;
  return std::clamp(room, kMinSide, kSide);
}

// The two constants are declared apart; changing the tab bar's height alone stops the build here.
static_assert(DysonScreenUI::kWeaponPageBottom == DysonEventTabBar::kHeight + 8, "the page stops above the tab bar");

// --- HUD ---

void DysonEventHudUI::Build(DysonEvent& event, DysonSession* scene) {
  // The callbacks outlive this call, so they hold the event by pointer and it must outlive the
  // strip. The session is held by a Ref and checked at each use; without one the bar reads full.
  DysonEvent* e = &event;
  Ref<DysonSession> s = scene;
  // The star's energy left: the configured energies against the bucket's drained total.
  auto energy = [s] { return std::clamp(s ? static_cast<double>(s->EnergyLeft01()) : 1.0, 0.0, 1.0); };
  auto boost = [e](const char* name, bool x5) {
    return EventHudBoost::Timed(
        name, [e, x5] { return static_cast<double>(x5 ? e->config()->BoostX5Multiplier : e->config()->BoostX2Multiplier); },
        [e, x5] { return static_cast<double>(e->economy().BoostSecondsLeft(x5)); });
  };
  EventHudStrip::Build({.panel = "DysonStarPanel", .track = "EnergyTrack", .fill = Color{1.0f, 0.78f, 0.30f, 1},
                        .fill_starts_full = true, .home_key = "Events.Dyson.Home"},
                       {.title = [e] { return e->config().StarName(e->events().Planet()); },
                        .fill = energy,
                        .bar_text = [energy] { return DysonHudRules::EnergyText(energy()); },
                        .rank = [e] { return e->events().system().CurrentRank(); },
                        .boosts = {boost("BoostX2Text", false), boost("BoostX5Text", true)},
                        .has_scene = [s] { return s.get() != nullptr; },
                        .is_home = [s] { return s && s->IsHome(); },
                        .go_home = [s] {
                          if (DysonSession* live = s.get()) live->GoHome();
                        }});
}

}  // namespace orv::events
