#include "game/events/dyson/screens/dyson_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_window.h"
#include "game/events/dyson/scene/dyson_session.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_hud_parts.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {

double Unscaled() { return Time::realtimeSinceStartup(); }

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

}  // namespace

// --- rules ---

std::string DysonHudRules::EnergyText(double energy01) {
  const double e = std::clamp(std::isfinite(energy01) ? energy01 : 0.0, 0.0, 1.0);
  // Whole tenths of a percent, rounded down; the small nudge keeps 0.5 from reading 49.9.
  const auto tenths = static_cast<long long>(std::floor(e * 1000 + 1e-9));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%lld%%", tenths / 10, tenths % 10);
  return buf;
}

// --- screen ---

DysonScreenUI* DysonScreenUI::Build(Transform* parent, DysonEvent& event, DysonSession* scene) {
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "DysonScreen");
  if (parent) canvas->transform()->SetParent(parent);
  auto* screen = canvas->gameObject()->AddComponent<DysonScreenUI>();
  screen->canvas_ = canvas;
  GameObject* safe = kit::Rect(canvas, "SafeArea").Fill().object();
  // The fitter re-applies the device's safe area whenever it changes (a rotation, a notch).
  safe->AddComponent<ui::SafeAreaFitter>();
  screen->safe_ = safe;
  auto* hud = GameObject::Create("DysonHud", safe->transform())->AddComponent<DysonEventHudUI>();
  // The weapon page's room above the tab bar: the mode's rows (its generators) fill it.
  kit::ImageElement page = kit::Panel(safe, "DysonWeaponPage");
  page.Fill(ui::Padding{.left = 16, .right = 16, .top = 0, .bottom = kWeaponPageBottom})
      .Anchors({0, 0}, {1, kWeaponPageShare});
  screen->page_ = ui::RectTransform::On(page.object());
  GameObject* rows = kit::Rect(page, "Rows").Fill(kWeaponPageInset).object();
  if (!EventHudParts::WeaponPage(EventModeId::Dyson, rows->transform())) page.object()->SetActive(false);
  hud->Build(safe, event, scene);
  screen->hud_ = hud;
  if (gameui::GamePopupController* p = Popups()) screen->PlaceUnder(p->popupCanvas.get());
  return screen;
}

static_assert(DysonScreenUI::kWeaponPageBottom == DysonEventTabBar::kHeight + 8, "the page stops above the tab bar");

float DysonScreenUI::WeaponPageTop(Vec2 size) {
  if (size.y <= 0) return kWeaponPageShare;
  const float least = (kWeaponPageBottom + 2 * kWeaponPageInset + kWeaponPageRowsRoom) / size.y;
  return std::clamp(std::max(kWeaponPageShare, least), kWeaponPageShare, 0.6f);
}

void DysonScreenUI::LateUpdate() {
  auto* area = safe_ ? ui::RectTransform::On(safe_.get()) : nullptr;
  if (!area || !page_) return;
  const Rect r = area->rect();
  const float top = WeaponPageTop({r.width, r.height});
  if (top == page_top_) return;
  page_top_ = top;
  page_->setAnchors({0, 0}, {1, top});
  if (DysonEventHudUI* h = hud_.get(); h && h->HomeButton)
    if (auto* home = ui::RectTransform::On(h->HomeButton->gameObject())) home->setAnchors({0.5f, top}, {0.5f, top});
}

void DysonScreenUI::PlaceUnder(const ui::Canvas* popup_canvas) {
  if (!popup_canvas || !canvas_) return;
  canvas_->setSortingOrder(popup_canvas->sortingOrder() - 1);
}

// --- HUD ---

void DysonEventHudUI::Build(GameObject* parent, DysonEvent& event, DysonSession* scene) {
  event_ = &event;
  scene_ = scene;
  const kit::Theme& th = kit::Theme::Current();
  auto* r = gameObject()->GetComponent<ui::RectTransform>();
  if (!r) r = gameObject()->AddComponent<ui::RectTransform>();
  r->setAnchors({0, 0}, {1, 1});
  r->setSizeDelta({0, 0});
  (void)parent;
  // The star panel at the top left: its name, the energy bar with its percentage, the rank.
  kit::ImageElement panel = kit::Panel(gameObject()).Name("DysonStarPanel");
  panel.Anchor({0, 1}).Pivot({0, 1}).Pos(12, -12).Size(420, 150);
  PlanetText = kit::Label(panel, "", kit::TextStyle::Title).Name("PlanetText").Anchors({0, 1}, {1, 1}).Pivot({0, 1})
                   .Pos(18, -10).Size(-36, 44).AutoSize().label();
  kit::ImageElement track = kit::Box(panel, th.palette.raised, "EnergyTrack");
  track.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -60).Size(-36, 32);
  kit::ImageElement fill = kit::Box(track, Color{1.0f, 0.78f, 0.30f, 1}, "EnergyFill");
  fill.Anchors({0, 0}, {1, 1}).Size(0, 0);
  EnergyFill = fill.rect();
  EnergyText = kit::Label(track, "", kit::TextStyle::Small).Name("EnergyText").Fill().Align(ui::HAlign::Center)
                   .Color(th.palette.text).label();
  RankText = kit::Label(panel, "", kit::TextStyle::Body).Name("RankText").Anchors({0, 1}, {1, 1}).Pivot({0, 1})
                 .Pos(18, -100).Size(-36, 40).Color(th.palette.text).label();
  // The boosters under the panel, each shown while it runs.
  BoostX2Text = kit::Label(gameObject(), "", kit::TextStyle::Body).Name("BoostX2Text").Anchor({0, 1}).Pivot({0, 1})
                    .Pos(24, -170).Size(200, 40).Color(th.palette.success).label();
  BoostX5Text = kit::Label(gameObject(), "", kit::TextStyle::Body).Name("BoostX5Text").Anchor({0, 1}).Pivot({0, 1})
                    .Pos(230, -170).Size(200, 40).Color(th.palette.success).label();
  // The home button over the weapon page, in the middle.
  kit::ButtonElement home = kit::Button(gameObject(), Loc::Get("Events.Dyson.Home"), kit::Accent::Action,
                                        kit::ButtonKind::Secondary)
                                .Name("HomeButton");
  home.Anchors({0.5f, DysonScreenUI::kWeaponPageShare}, {0.5f, DysonScreenUI::kWeaponPageShare}).Pivot({0.5f, 0}).Pos(0, 24).Size(220, 80);
  home.OnClick([this] { GoHome(); });
  HomeButton = home.button();
  HomeButton->gameObject()->SetActive(false);
  Refresh();
}

double DysonEventHudUI::Now() const { return clock ? clock() : Unscaled(); }

void DysonEventHudUI::GoHome() {
  if (DysonSession* s = scene_.get()) s->GoHome();
}

void DysonEventHudUI::Update() {
  DysonSession* s = scene_.get();
  const int shown = DysonHudRules::HomeShown(s != nullptr, s && s->IsHome()) ? 1 : 0;
  if (shown != home_shown_ && HomeButton) {
    home_shown_ = shown;
    HomeButton->gameObject()->SetActive(shown == 1);
  }
  const double now = Now();
  if (now < next_refresh_) return;
  next_refresh_ = now + kRefreshSeconds;
  Refresh();
}

void DysonEventHudUI::Refresh() {
  if (!event_) return;
  DysonEventSystem& sys = event_->events();
  const std::int32_t planet = sys.Planet();
  if (PlanetText) Loc::SetText(*PlanetText, event_->config().StarName(planet));
  // The star's energy left: the configured energies against the bucket's drained total.
  DysonSession* s = scene_.get();
  const double e = std::clamp(s ? static_cast<double>(s->EnergyLeft01()) : 1.0, 0.0, 1.0);
  if (EnergyFill) EnergyFill->setAnchors({0, 0}, {static_cast<float>(e), 1});
  if (EnergyText) Loc::SetText(*EnergyText, DysonHudRules::EnergyText(e));
  const std::int32_t rank = sys.system().CurrentRank();
  if (RankText) Loc::SetText(*RankText, Loc::Get("Common.RankLabel", rank > 0 ? std::to_string(rank) : std::string("-")));
  SetBoost(BoostX2Text.get(), false);
  SetBoost(BoostX5Text.get(), true);
}

void DysonEventHudUI::SetBoost(ui::Label* label, bool x5) {
  if (!label || !event_) return;
  const DysonEconomy& eco = event_->economy();
  const bool on = eco.BoostActive(x5);
  if (label->gameObject()->activeSelf() != on) label->gameObject()->SetActive(on);
  if (!on) return;
  const auto& c = event_->config();
  Loc::SetText(*label, DysonHudRules::BoostText(x5 ? c->BoostX5Multiplier : c->BoostX2Multiplier, eco.BoostSecondsLeft(x5)));
}

}  // namespace orv::events
