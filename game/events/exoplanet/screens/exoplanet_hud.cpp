#include "game/events/exoplanet/screens/exoplanet_hud.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"
#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {

double Unscaled() { return Time::realtimeSinceStartup(); }

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

}  // namespace

// --- screen ---

ExoplanetScreenUI* ExoplanetScreenUI::Build(Transform* parent, ExoplanetEvent& event, ExoplanetSession* scene) {
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "ExoplanetScreen");
  if (parent) canvas->transform()->SetParent(parent, false);
  auto* screen = canvas->gameObject()->AddComponent<ExoplanetScreenUI>();
  screen->canvas_ = canvas;
  GameObject* safe = kit::Rect(canvas, "Safe").Fill().object();
  // The fitter re-applies the device's safe area whenever it changes (a rotation, a notch).
  safe->AddComponent<ui::SafeAreaFitter>();
  screen->safe_ = safe;
  auto* hud = GameObject::Create("ExoplanetHud", safe->transform())->AddComponent<ExoplanetEventHudUI>();
  // The weapon page's room above the tab bar: the planet rows fill it.
  kit::ImageElement page = kit::Panel(safe, "ExoplanetWeaponPage");
  page.Fill(ui::Padding{.left = 16, .right = 16, .top = 0, .bottom = kWeaponPageBottom}).Anchors({0, 0}, {1, kWeaponPageShare});
  screen->page_ = ui::RectTransform::On(page.object());
  GameObject* rows = kit::Rect(page, "Rows").Fill(kWeaponPageInset).object();
  screen->strip_ = ExoplanetGeneratorStripUI::Build(rows->transform(), event);
  hud->Build(event, scene);
  screen->hud_ = hud;
  if (gameui::GamePopupController* p = Popups()) screen->PlaceUnder(p->popupCanvas.get());
  return screen;
}

static_assert(ExoplanetScreenUI::kWeaponPageBottom == ExoplanetEventTabBar::kHeight + 8, "the page stops above the tab bar");

float ExoplanetScreenUI::WeaponPageTop(Vec2 size) {
  if (size.y <= 0) return kWeaponPageShare;
  const float least = (kWeaponPageBottom + 2 * kWeaponPageInset + kWeaponPageRowsRoom) / size.y;
  return std::clamp(std::max(kWeaponPageShare, least), kWeaponPageShare, 0.6f);
}

void ExoplanetScreenUI::LateUpdate() {
  auto* area = safe_ ? ui::RectTransform::On(safe_.get()) : nullptr;
  if (!area || !page_) return;
  const Rect r = area->rect();
  const float top = WeaponPageTop({r.width, r.height});
  if (top == page_top_) return;
  page_top_ = top;
  page_->setAnchors({0, 0}, {1, top});
  if (ExoplanetEventHudUI* h = hud_.get(); h && h->HomeButton)
    if (auto* home = ui::RectTransform::On(h->HomeButton->gameObject())) home->setAnchors({0.5f, top}, {0.5f, top});
}

void ExoplanetScreenUI::PlaceUnder(const ui::Canvas* popup_canvas) {
  if (!popup_canvas || !canvas_) return;
  canvas_->setSortingOrder(popup_canvas->sortingOrder() - 1);
}

// --- HUD strip ---

void ExoplanetEventHudUI::Build(ExoplanetEvent& event, ExoplanetSession* scene) {
  event_ = &event;
  scene_ = scene;
  const kit::Theme& th = kit::Theme::Current();
  auto* r = gameObject()->GetComponent<ui::RectTransform>();
  if (!r) r = gameObject()->AddComponent<ui::RectTransform>();
  r->setAnchors({0, 0}, {1, 1});
  r->setSizeDelta({0, 0});
  // The own system's panel at the top left: its title, the planets bar with its count, the rank.
  kit::ImageElement panel = kit::Panel(gameObject()).Name("ExoplanetSystemPanel");
  panel.Anchor({0, 1}).Pivot({0, 1}).Pos(12, -12).Size(420, 150);
  PlanetText = kit::Label(panel, "", kit::TextStyle::Title).Name("PlanetText").Anchors({0, 1}, {1, 1}).Pivot({0, 1})
                   .Pos(18, -10).Size(-36, 44).AutoSize().label();
  kit::ImageElement track = kit::Box(panel, th.palette.raised, "PlanetsTrack");
  track.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -60).Size(-36, 32);
  kit::ImageElement fill = kit::Box(track, Color{91 / 255.f, 184 / 255.f, 227 / 255.f, 1}, "EnergyFill");
  fill.Anchors({0, 0}, {0, 1}).Size(0, 0);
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
  kit::ButtonElement home = kit::Button(gameObject(), Loc::Get("Events.Exoplanet.Hud.Home"), kit::Accent::Action,
                                        kit::ButtonKind::Secondary)
                                .Name("HomeButton");
  const float top = ExoplanetScreenUI::kWeaponPageShare;
  home.Anchors({0.5f, top}, {0.5f, top}).Pivot({0.5f, 0}).Pos(0, 24).Size(220, 80);
  home.OnClick([this] { GoHome(); });
  HomeButton = home.button();
  HomeText = home.caption();
  HomeButton->gameObject()->SetActive(false);
  Refresh();
}

double ExoplanetEventHudUI::Now() const { return clock ? clock() : Unscaled(); }

void ExoplanetEventHudUI::GoHome() {
  if (ExoplanetSession* s = scene_.get(); s && s->Ready()) s->GoHome();
}

void ExoplanetEventHudUI::Update() {
  ExoplanetSession* s = scene_.get();
  const int shown = ExoplanetHudRules::HomeShown(s != nullptr && s->Ready(), s && s->IsHome()) ? 1 : 0;
  if (shown != home_shown_ && HomeButton) {
    home_shown_ = shown;
    HomeButton->gameObject()->SetActive(shown == 1);
  }
  const double now = Now();
  if (now < next_refresh_) return;
  next_refresh_ = now + kRefreshSeconds;
  Refresh();
}

void ExoplanetEventHudUI::Refresh() {
  if (!event_) return;
  // Set on every refresh, so a change of language shows.
  if (PlanetText) Loc::SetText(*PlanetText, Loc::Get("Events.Exoplanet.Hud.MySystem"));
  if (HomeText) Loc::SetText(*HomeText, Loc::Get("Events.Exoplanet.Hud.Home"));
  const ExoplanetEconomy& eco = event_->economy();
  const std::int32_t count = eco.GeneratorCount(), built = event_->events().PlanetsBuilt();
  if (EnergyFill) EnergyFill->setAnchors({0, 0}, {ExoplanetHudRules::PlanetsFill(built, count), 1});
  if (EnergyText) Loc::SetText(*EnergyText, ExoplanetHudRules::PlanetsText(built, count));
  // The rank the scene shows for the own system (it moves there), else the board's.
  ExoplanetSession* s = scene_.get();
  const std::int32_t rank = s && s->Ready() ? s->ShownRank() : event_->system().CurrentRank();
  if (RankText) Loc::SetText(*RankText, Loc::Get("Common.RankLabel", rank > 0 ? std::to_string(rank) : std::string("-")));
  SetBoost(BoostX2Text.get(), false);
  SetBoost(BoostX5Text.get(), true);
}

void ExoplanetEventHudUI::SetBoost(ui::Label* label, bool x5) {
  if (!label || !event_) return;
  const ExoplanetEconomy& eco = event_->economy();
  const bool on = eco.BoostActive(x5);
  if (label->gameObject()->activeSelf() != on) label->gameObject()->SetActive(on);
  if (!on) return;
  const auto& c = event_->config();
  Loc::SetText(*label, ExoplanetHudRules::BoostText(x5 ? c->BoostX5Multiplier : c->BoostX2Multiplier, eco.BoostSecondsLeft(x5)));
}

}  // namespace orv::events
