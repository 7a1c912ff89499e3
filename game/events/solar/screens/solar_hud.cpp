#include "game/events/solar/screens/solar_hud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_clock_texts.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screen_models.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {

// The outer buttons' centres from the bar's centre at most, and the boost's room: with the boost
// shown the upgrades button moves right, so the boost fits between it and the exit on a narrow bar.
constexpr float kSideX = 255, kBoostX = -75;

gameui::GamePopupController* Popups() { return gameui::GamePopupController::Instance(); }

bool Free() {
  gameui::GamePopupController* p = Popups();
  return SolarHudRules::CanOpen(p != nullptr, p && p->ActivePopup() != nullptr);
}

void Show(ui::Label* label, bool on) {
  if (label && label->gameObject()->activeSelf() != on) label->gameObject()->SetActive(on);
}

}  // namespace

// --- collector button ---

float SolarCollectorButtonUI::FillAt(double unscaled_seconds, float cycle_seconds) {
  if (!(cycle_seconds > 0) || !std::isfinite(unscaled_seconds)) return 0;
  const double t = unscaled_seconds / cycle_seconds;
  return std::clamp(static_cast<float>(t - std::floor(t)), 0.0f, 1.0f);
}

void SolarCollectorButtonUI::Update() {
  if (ui::Image* fill = FillImage.get()) fill->setFillAmount(FillAt(Time::unscaledTime(), FillCycleSeconds));
  SolarEventSystem* s = SolarPopup::Solar();
  const bool full = s && s->economy().collector.IsFull();
  if (drawn_ && full == full_) return;
  drawn_ = true;
  full_ = full;
  if (widgets::NotificationUI* n = Notification.get()) n->EnableNotification(full);
}

void SolarCollectorButtonUI::Open() {
  if (Free()) SolarPopups::OpenIfFree(SolarPopups::Collector);
}

SolarCollectorButtonUI* BuildSolarCollectorButton(kit::Parent parent, float size) {
  const kit::Theme& th = kit::Theme::Current();
  kit::ButtonElement b = kit::Button(parent, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("CollectorButton");
  b.Size(size, size);
  auto* ui = b.object()->AddComponent<SolarCollectorButtonUI>();
  ui->Button = b.button();
  // The ring fills round and round while the collector works.
  kit::ImageElement fill = kit::Image(b, th.KnobSprite(), th.palette.gems.WithAlpha(0.45f), "Fill");
  fill.Anchor({0.5f, 0.5f}).Size(size - 12, size - 12).Raycast(false);
  if (ui::Image* img = fill.image()) {
    img->setType(ui::ImageType::Filled);
    img->setFillMethod(ui::FillMethod::Radial360);
  }
  ui->FillImage = fill.image();
  kit::Icon(b, kIconGem, size * 0.55f).Raycast(false);
  ui->Notification = BuildButtonBadge(b);
  b.OnClick([ui] { ui->Open(); });
  return ui;
}

// --- HUD panel ---

SolarEventHudUI* SolarEventHudUI::Build(kit::Parent parent) {
  const kit::Theme& th = kit::Theme::Current();
  constexpr float kWidth = SolarEventHudUI::kWidth, kPad = 14;
  kit::ImageElement panel = kit::Panel(parent).Name("SolarEventHud");
  panel.Size(kWidth, kHeight);
  auto* hud = panel.object()->AddComponent<SolarEventHudUI>();
  auto label = [&](const char* name, kit::TextStyle style, Color c, Vec2 anchor_min, Vec2 anchor_max, float y, float h,
                   ui::HAlign align) {
    kit::LabelElement l = kit::Label(panel, "", style).Name(name);
    l.Anchors(anchor_min, anchor_max).Pivot({0.5f, 1}).Pos(0, -y).Size(-2 * kPad, h).Align(align).Color(c).Wrap(false).AutoSize();
    return l.label();
  };
  hud->TimerText = label("TimerText", kit::TextStyle::Small, th.palette.text_muted, {0, 1}, {0.62f, 1}, 8, 28, ui::HAlign::Left);
  hud->RankText = label("RankText", kit::TextStyle::Small, th.palette.text, {0.62f, 1}, {1, 1}, 8, 28, ui::HAlign::Right);
  // The stop: its icon, its name, the collector's button at the row's end.
  kit::ImageElement icon = kit::Icon(panel, kIconPlanet, 40).Name("StopIcon");
  icon.Anchor({0, 1}).Pivot({0, 1}).Pos(kPad, -40).Raycast(false);
  hud->StopIcon = icon.image();
  kit::LabelElement stop = kit::Label(panel, "", kit::TextStyle::Title).Name("StopText");
  stop.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Pos(kPad + 48, -38).Size(-(kPad + 48 + 64 + kPad), 44).Align(ui::HAlign::Left)
      .Wrap(false).AutoSize();
  hud->StopText = stop.label();
  kit::Element collector = kit::Rect(panel, "Collector").Anchor({1, 1}).Pivot({1, 1}).Pos(-kPad, -34).Size(56, 56);
  hud->Collector = BuildSolarCollectorButton(collector, 56);
  // The share of the stop's planet broken.
  kit::ImageElement track = kit::Box(panel, th.palette.raised, "StopProgress");
  track.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -94).Size(-2 * kPad, 26);
  kit::ImageElement fill = kit::Box(track, Color{1.0f, 0.72f, 0.26f, 1}, "Fill");
  fill.Anchors({0, 0}, {0, 1}).Size(0, 0);
  hud->StopProgressFill = fill.rect();
  hud->StopProgressText = kit::Label(track, "", kit::TextStyle::Small).Name("StopProgressText").Fill().Align(ui::HAlign::Center)
                              .Color(th.palette.text).label();
  // The credit multiplier in force and the running boosts.
  hud->MultiplierText = label("MultiplierText", kit::TextStyle::Body, th.palette.credits, {0, 1}, {0.34f, 1}, 122, 32,
                              ui::HAlign::Left);
  hud->BoostX2Text = label("BoostX2Text", kit::TextStyle::Body, th.palette.success, {0.34f, 1}, {0.67f, 1}, 122, 32,
                           ui::HAlign::Center);
  hud->BoostX5Text = label("BoostX5Text", kit::TextStyle::Body, th.palette.success, {0.67f, 1}, {1, 1}, 122, 32,
                           ui::HAlign::Right);
  // Board and shop along the foot, half the panel each. Leaving is the tab bar's exit alone: two
  // leave buttons on one screen read as two different ways out.
  constexpr float kGap = 8, kButtonH = 44;
  auto button = [&](int i, const char* key, kit::Accent accent, const char* name, std::function<void()> action) {
    kit::ButtonElement b = kit::Button(panel, Loc::Get(key), accent, kit::ButtonKind::Secondary).Name(name);
    ui::RectTransform* r = b.rect();
    r->setAnchors({i / 2.0f, 0}, {(i + 1) / 2.0f, 0});
    r->setPivot({0.5f, 0});
    r->setOffsetMin({i == 0 ? kPad : kGap / 2, 10});
    r->setOffsetMax({i == 1 ? -kPad : -kGap / 2, 10 + kButtonH});
    b.OnClick(std::move(action));
    return b.button();
  };
  hud->LeaderboardButton = button(0, "Events.Solar.Hud.Board", kit::Accent::Action, "LeaderboardButton", [hud] { hud->OpenBoard(); });
  hud->ShopButton = button(1, "Events.Solar.Hud.Shop", kit::Accent::Gems, "ShopButton", [hud] { hud->OpenShop(); });
  // Enabled before its labels existed: the first frame writes every text.
  hud->Forget();
  return hud;
}

void SolarEventHudUI::LateUpdate() {
  if (!(room_right > 0)) return;
  auto* own = GetComponent<ui::RectTransform>();
  const Transform* up = transform()->parent();
  const auto* parent = up ? ui::RectTransform::On(up->gameObject()) : nullptr;
  if (!own || !parent || !(parent->rect().width > 0)) return;
  const float w = std::clamp(parent->rect().width - room_left - room_right, kMinWidth, kWidth);
  if (std::abs(own->sizeDelta().x - w) > 0.5f) own->setSizeDelta({w, own->sizeDelta().y});
}

double SolarEventHudUI::Now() const { return clock ? clock() : Time::realtimeSinceStartup(); }

void SolarEventHudUI::SetActive(bool on) { gameObject()->SetActive(on); }

void SolarEventHudUI::Forget() {
  last_minutes_ = -1;
  last_stop_ = last_x2_ = last_x5_ = last_percent_ = -1;
  next_rank_refresh_ = 0;
}

void SolarEventHudUI::OnEnable() {
  // Shown again: every text is written on the first frame.
  Forget();
  for (Connection& c : listening_) c.Disconnect();
  listening_.clear();
  SolarEventSystem* s = SolarPopup::Solar();
  if (!s) return;
  listening_.push_back(s->economy().boosts.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->economy().upgrades.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->economy().shop.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->BoardDataReceived.Connect(this, [this](const BoardAnswer*) { RefreshRank(); }));
  Refresh();
}

void SolarEventHudUI::OnDisable() {
  for (Connection& c : listening_) c.Disconnect();
  listening_.clear();
}

void SolarEventHudUI::Refresh() {
  SolarEventSystem* s = SolarPopup::Solar();
  if (!s) return;
  const EventSystem& sys = s->system();
  const EventWindow w = sys.Window();
  const double left = static_cast<double>(std::max<std::int64_t>(0, w.EndsAt - sys.Now()));
  const std::int64_t minutes = EventClockTexts::CountdownMinutes(left);
  if (minutes != last_minutes_ && TimerText) {
    last_minutes_ = minutes;
    Loc::SetText(*TimerText, Loc::Get("Common.EndsIn", EventClockTexts::FormatCountdown(left)));
  }
  const std::int32_t stop = s->CurrentStop();
  if (stop != last_stop_) {
    last_stop_ = stop;
    if (StopText) Loc::SetText(*StopText, s->StopName(stop));
    RefreshMultiplier();
  }
  const double hp = remaining_hp ? remaining_hp()
                                 : SolarScreens::RemainingHp ? SolarScreens::RemainingHp()
                                                             : std::numeric_limits<double>::infinity();
  const double p = s->StopProgress01(hp);
  if (StopProgressFill) StopProgressFill->setAnchors({0, 0}, {static_cast<float>(std::clamp(p, 0.0, 1.0)), 1});
  const std::int32_t percent = SolarScreenModels::ProgressPercent(p);
  if (percent != last_percent_ && StopProgressText) {
    last_percent_ = percent;
    Loc::SetText(*StopProgressText, SolarScreenModels::ProgressText(p));
  }
  RefreshBoost(BoostX2Text.get(), false, last_x2_);
  RefreshBoost(BoostX5Text.get(), true, last_x5_);
  const double now = Now();
  if (now >= next_rank_refresh_) {
    next_rank_refresh_ = now + SolarHudRules::kRankRefreshSeconds;
    RefreshRank();
  }
}

void SolarEventHudUI::RefreshBoost(ui::Label* label, bool x5, std::int32_t& last) {
  SolarEventSystem* s = SolarPopup::Solar();
  if (!s || !label) return;
  const SolarBoosts& b = s->economy().boosts;
  const auto whole = static_cast<std::int32_t>(std::ceil(std::max(0.0f, b.SecondsLeft(x5))));
  if (whole == last) return;
  last = whole;
  Show(label, whole > 0);
  if (whole > 0) Loc::SetText(*label, SolarScreenModels::BoostClock(b.Multiplier(x5), whole));
}

void SolarEventHudUI::RefreshRank() {
  SolarEventSystem* s = SolarPopup::Solar();
  if (s && RankText) Loc::SetText(*RankText, SolarScreenModels::RankLabel(s->system().CurrentRank()));
}

void SolarEventHudUI::RefreshMultiplier() {
  SolarEventSystem* s = SolarPopup::Solar();
  if (s && MultiplierText) Loc::SetText(*MultiplierText, SolarTexts::MultiplierText(s->economy().CreditMultiplier()));
}

void SolarEventHudUI::OpenBoard() {
  if (Free()) EventPopups::Open(EventModeId::Solar, EventPopupRole::Board, {});
}

void SolarEventHudUI::OpenShop() {
  if (Free()) SolarPopups::OpenIfFree(SolarPopups::Shop);
}

// --- tab bar ---

SolarEventTabBar* SolarEventTabBar::Build(Transform* parent, std::function<void(kit::Parent root)> boost) {
  kit::ImageElement bar = kit::Panel(parent).Name("SolarTabBar");
  bar.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 0).Size(0, kHeight);
  auto* tabs = bar.object()->AddComponent<SolarEventTabBar>();
  constexpr float kButtonW = 150, kButtonH = 112, kBoostW = 100;
  auto place = [&](const char* name, float x, float width) {
    return kit::Rect(bar, name).Anchor({0.5f, 0.5f}).Pos(x, 0).Size(width, kButtonH);
  };
  auto button = [&](kit::Element& root, const char* key, kit::Accent accent, const char* name, std::function<void()> action) {
    kit::ButtonElement b = kit::Button(root, Loc::Get(key), accent).Name(name);
    b.Fill();
    b.OnClick(std::move(action));
    return b.button();
  };
  // Exit on the left, upgrades in the middle, shop on the right; the boost's room between exit and
  // upgrades.
  kit::Element exit = place("ExitRoot", -kSideX, kButtonW);
  kit::Element upgrades = place("UpgradesRoot", 0, kButtonW);
  kit::Element shop = place("ShopRoot", kSideX, kButtonW);
  kit::Element boost_root = place("BoostRoot", kBoostX, kBoostW);
  tabs->ShopButton = button(shop, "Events.Solar.Tab.Shop", kit::Accent::Credits, "ShopButton", [tabs] { tabs->OpenShop(); });
  tabs->UpgradesButton =
      button(upgrades, "Events.Solar.Tab.Upgrades", kit::Accent::Gems, "UpgradesButton", [tabs] { tabs->OpenUpgrades(); });
  tabs->ExitButton = button(exit, "Events.Solar.Tab.Exit", kit::Accent::Warning, "ExitButton", [] {
    if (SolarEventSystem* s = SolarPopup::Solar()) s->Leave();
  });
  tabs->ShopButtonRoot = shop.rect();
  tabs->UpgradesButtonRoot = upgrades.rect();
  tabs->ExitButtonRoot = exit.rect();
  tabs->BoostButtonRoot = boost_root.rect();
  if (boost) boost(boost_root);
  tabs->authored_ = true;
  tabs->ApplyLayout();
  return tabs;
}

void SolarEventTabBar::OnEnable() {
  roas_.Disconnect();
  roas_ = monetisation::AdRoasMode::Changed.Connect(this, [this] { ApplyLayout(); });
  ApplyLayout();
}

void SolarEventTabBar::OnDisable() { roas_.Disconnect(); }

void SolarEventTabBar::LateUpdate() {
  const ui::RectTransform* own = GetComponent<ui::RectTransform>();
  if (own && own->rect().width > 0 && own->rect().width != laid_width_) ApplyLayout();
}

void SolarEventTabBar::ApplyLayout() {
  if (!authored_) return;
  ui::RectTransform* bar = GetComponent<ui::RectTransform>();
  const float width = bar && bar->rect().width > 0 ? bar->rect().width : 2 * (kSideX + 105);
  laid_width_ = bar ? bar->rect().width : -1;
  // The authored places, in thirds of the bar (x from its centre).
  const float side = std::min(kSideX, width / 3);
  shop_x_ = side;
  upgrades_x_ = 0;
  if (ui::RectTransform* r = ExitButtonRoot.get()) r->setAnchoredPosition({-side, r->anchoredPosition().y});
  const bool shown = boost_shown ? boost_shown() : monetisation::AdRoasMode::IsActive();
  ui::RectTransform* boost = BoostButtonRoot.get();
  if (boost) boost->gameObject()->SetActive(shown);
  ui::RectTransform* exit = ExitButton ? ExitButton->GetComponent<ui::RectTransform>() : nullptr;
  ui::RectTransform* own = GetComponent<ui::RectTransform>();
  float left = 0, right = 0;
  if (exit && own) {
    // The exit button's corners in the bar's own space.
    Vec3 corners[4];
    exit->GetWorldCorners(corners);
    left = own->transform()->InverseTransformPoint(corners[0]).x;
    right = own->transform()->InverseTransformPoint(corners[2]).x;
  }
  const float shop_w = ShopButtonRoot ? ShopButtonRoot->sizeDelta().x : 0;
  const float boost_right = boost ? boost->anchoredPosition().x + boost->sizeDelta().x / 2 : 0;
  const SolarTabLayout l = SolarTabLayout::Of(shown, shop_x_, upgrades_x_, left, right, boost_right, shop_w);
  auto set_x = [](ui::RectTransform* r, float x) {
    if (r) r->setAnchoredPosition({x, r->anchoredPosition().y});
  };
  set_x(ShopButtonRoot.get(), l.shop_x);
  set_x(UpgradesButtonRoot.get(), l.upgrades_x);
}

void SolarEventTabBar::OpenShop() {
  if (Free()) SolarPopups::OpenIfFree(SolarPopups::Shop);
}

void SolarEventTabBar::OpenUpgrades() {
  if (Free()) SolarPopups::OpenIfFree(SolarPopups::Upgrades);
}

}  // namespace orv::events
