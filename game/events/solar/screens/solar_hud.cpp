#include "game/events/solar/screens/solar_hud.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "game/events/framework/collector_badge.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/window_clock.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screen_models.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/events/solar/screens/solar_stop_icons.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/state/economy.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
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
  return CollectorBadge::Sweep(unscaled_seconds, cycle_seconds);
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
  kit::ImageElement panel = kit::Panel(parent).Name("SolarEventHud");
  panel.Size(kWidth, kHeight);
  auto* hud = panel.object()->AddComponent<SolarEventHudUI>();
  auto label = [&](const char* name, kit::TextStyle style, Color c, ui::HAlign align) {
    return kit::Label(panel, "", style).Name(name).Align(align).Color(c).Wrap(false).AutoSize().label();
  };
  hud->TimerText = label("TimerText", kit::TextStyle::Small, th.palette.text_muted, ui::HAlign::Left);
  hud->RankText = label("RankText", kit::TextStyle::Small, th.palette.text, ui::HAlign::Right);
  // The stop: its icon, its name, the collector's button at the row's end.
  kit::ImageElement icon = kit::Icon(panel, kIconPlanet, 40).Name("StopIcon");
  icon.Raycast(false);
  hud->StopIcon = icon.image();
  hud->StopText = kit::Label(panel, "", kit::TextStyle::Title).Name("StopText").Align(ui::HAlign::Left).Wrap(false).AutoSize().label();
  kit::Element collector = kit::Rect(panel, "Collector").Size(56, 56);
  hud->collector_root_ = collector.rect();
  hud->Collector = BuildSolarCollectorButton(collector, 56);
  // The share of the stop's planet broken.
  kit::ImageElement track = kit::Box(panel, th.palette.raised, "StopProgress");
  hud->progress_track_ = track.rect();
  kit::ImageElement fill = kit::Box(track, Color{1.0f, 0.72f, 0.26f, 1}, "Fill");
  fill.Anchors({0, 0}, {0, 1}).Size(0, 0);
  hud->StopProgressFill = fill.rect();
  hud->StopProgressText = kit::Label(track, "", kit::TextStyle::Small).Name("StopProgressText").Fill().Align(ui::HAlign::Center)
                              .Color(th.palette.text).label();
  // The credit multiplier in force and the running boosts.
  hud->MultiplierText = label("MultiplierText", kit::TextStyle::Body, th.palette.credits, ui::HAlign::Left);
  hud->BoostX2Text = label("BoostX2Text", kit::TextStyle::Body, th.palette.success, ui::HAlign::Center);
  hud->BoostX5Text = label("BoostX5Text", kit::TextStyle::Body, th.palette.success, ui::HAlign::Right);
  // Board and shop side by side. Leaving is the tab bar's exit alone: two leave buttons on one
  // screen read as two different ways out.
  auto button = [&](const char* key, kit::Accent accent, const char* name, std::function<void()> action) {
    kit::ButtonElement b = kit::Button(panel, Loc::Get(key), accent, kit::ButtonKind::Secondary).Name(name);
    b.OnClick(std::move(action));
    return b.button();
  };
  hud->LeaderboardButton = button("Events.Solar.Hud.Board", kit::Accent::Action, "LeaderboardButton", [hud] { hud->OpenBoard(); });
  hud->ShopButton = button("Events.Solar.Hud.Shop", kit::Accent::Gems, "ShopButton", [hud] { hud->OpenShop(); });
  hud->Arrange(false);
  // Enabled before its labels existed: the first frame writes every text.
  hud->Forget();
  return hud;
}

void SolarEventHudUI::Arrange(bool wide) {
  constexpr float kPad = 14, kGap = 8, kButtonH = 44;
  // The tall form is one column; the wide one puts the stop in the left column (up to `split`)
  // and the rank, the multiplier, the boosts and the buttons in the right one.
  const float split = wide ? 0.55f : 1.0f;
  const float right = wide ? split : 0.0f, right_w = 1.0f - right;
  auto at = [](ui::RectTransform* r, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
    if (!r) return;
    r->setAnchors(amin, amax);
    r->setPivot(pivot);
    r->setAnchoredPosition(pos);
    r->setSizeDelta(size);
  };
  auto rect = [](const auto& ref) { return ref ? ref->template GetComponent<ui::RectTransform>() : nullptr; };
  // A text row from the top: its columns' share of the width, its top and its height.
  auto row = [&](const auto& ref, float from, float to, float y, float h) {
    at(rect(ref), {from, 1}, {to, 1}, {0.5f, 1}, {0, -y}, {-2 * kPad, h});
  };
  row(TimerText, 0, wide ? split : 0.62f, 8, 28);
  if (wide) {
    row(MultiplierText, right, right + 0.3f * right_w, 8, 28);
    row(RankText, right + 0.3f * right_w, 1, 8, 28);
    row(BoostX2Text, right, right + 0.5f * right_w, 42, 32);
    row(BoostX5Text, right + 0.5f * right_w, 1, 42, 32);
  } else {
    row(RankText, 0.62f, 1, 8, 28);
    row(MultiplierText, 0, 0.34f, 122, 32);
    row(BoostX2Text, 0.34f, 0.67f, 122, 32);
    row(BoostX5Text, 0.67f, 1, 122, 32);
  }
  at(rect(StopIcon), {0, 1}, {0, 1}, {0, 1}, {kPad, -40}, {40, 40});
  at(rect(StopText), {0, 1}, {split, 1}, {0, 1}, {kPad + 48, -38}, {-(kPad + 48 + 64 + kPad), 44});
  at(collector_root_.get(), {split, 1}, {split, 1}, {1, 1}, {-kPad, -34}, {56, 56});
  at(progress_track_.get(), {0, 1}, {split, 1}, {0.5f, 1}, {0, -94}, {-2 * kPad, 26});
  // The buttons along the foot: half the panel each, or half the right column.
  for (int i = 0; i < 2; ++i) {
    ui::RectTransform* r = rect(i == 0 ? LeaderboardButton : ShopButton);
    if (!r) continue;
    const float half = right_w / 2;
    r->setAnchors({right + i * half, 0}, {right + (i + 1) * half, 0});
    r->setPivot({0.5f, 0});
    r->setOffsetMin({i == 0 && !wide ? kPad : kGap / 2, 10});
    r->setOffsetMax({i == 1 ? -kPad : -kGap / 2, 10 + kButtonH});
  }
}

void SolarEventHudUI::LateUpdate() {
  // Only the panel the HUD's layout placed follows the screen's shape.
  if (!(room_right > 0)) return;
  auto* own = GetComponent<ui::RectTransform>();
  const Transform* up = transform()->parent();
  const auto* parent = up ? ui::RectTransform::On(up->gameObject()) : nullptr;
  if (!own || !parent || !(parent->rect().width > 0)) return;
  const Rect area = parent->rect();
  const bool wide = area.width > area.height;
  if (wide_ != wide) {
    wide_ = wide;
    Arrange(wide);
    if (wide) {
      own->setAnchors({0, 0}, {0, 0});
      own->setPivot({0, 0});
      own->setAnchoredPosition({kWideMargin, (SolarEventTabBar::kHeight - kWideHeight) / 2});
      // Drawn over the bar whose band it shares.
      transform()->SetAsLastSibling();
    } else {
      own->setAnchors({0, 1}, {0, 1});
      own->setPivot({0, 1});
      own->setAnchoredPosition(tall_pos);
    }
  }
  const float w = wide ? std::clamp(area.width * 0.45f, kWideMinWidth, kWideWidth)
                       : std::clamp(area.width - room_left - room_right, kMinWidth, kWidth);
  const Vec2 size{w, wide ? kWideHeight : kHeight};
  if (std::abs(own->sizeDelta().x - size.x) > 0.5f || own->sizeDelta().y != size.y) own->setSizeDelta(size);
  if (SolarEventTabBar* bar = tab_bar.get()) bar->SetLeftRoom(wide ? w + 2 * kWideMargin : 0);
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
  // The mode runs without skills: their strip goes while the panel shows, so the weapon list
  // takes its room instead of leaving a hole where the strip was.
  if (auto* hud = GetComponentInParent<gameui::GameplayUI>(); hud && hud->BottomStrip) {
    strip_ = hud->BottomStrip;
    strip_was_shown_ = strip_->activeSelf();
    strip_->SetActive(false);
  }
  for (Connection& c : listening_) c.Disconnect();
  listening_.clear();
  SolarEventSystem* s = SolarPopup::Solar();
  if (!s) return;
  listening_.push_back(s->economy().boosts.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->economy().upgrades.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->economy().shop.Changed.Connect(this, [this] { RefreshMultiplier(); }));
  listening_.push_back(s->BoardDataReceived.Connect(this, [this](const BoardAnswer*) { RefreshRank(); }));
  // The ad boost's factor is the main data's.
  listening_.push_back(PlayerData::BoostChanged.Connect(this, [this] { RefreshMultiplier(); }));
  Refresh();
}

void SolarEventHudUI::OnDisable() {
  for (Connection& c : listening_) c.Disconnect();
  listening_.clear();
  if (GameObject* strip = strip_.get(); strip && strip_was_shown_) strip->SetActive(true);
  strip_.reset();
}

void SolarEventHudUI::Refresh() {
  SolarEventSystem* s = SolarPopup::Solar();
  if (!s) return;
  const EventSystem& sys = s->system();
  const EventWindow w = sys.Window();
  const double left = static_cast<double>(std::max<std::int64_t>(0, w.EndsAt - sys.Now()));
  const std::int64_t minutes = EventWindowClock::CountdownMinutes(left);
  if (minutes != last_minutes_ && TimerText) {
    last_minutes_ = minutes;
    Loc::SetText(*TimerText, Loc::Get("Common.EndsIn", EventWindowClock::FormatCountdown(left)));
  }
  const std::int32_t stop = s->CurrentStop();
  if (stop != last_stop_) {
    last_stop_ = stop;
    if (StopText) Loc::SetText(*StopText, s->StopName(stop));
    // The stop's own planet; a stage the configuration does not name has none.
    if (ui::Image* icon = StopIcon.get()) {
      SpritePtr picture = SolarStopIcons::Get(s->config(), stop);
      if (picture) {
        icon->setSprite(picture);
        icon->setColor(Color::white());
      }
      if (icon->gameObject()->activeSelf() != (picture != nullptr)) icon->gameObject()->SetActive(picture != nullptr);
    }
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
  // The factor the run pays the stop's credits with, as the run strip shows it: the mode's shop,
  // ship upgrade and boost factors and the ad boost's.
  if (s && MultiplierText) Loc::SetText(*MultiplierText, SolarTexts::MultiplierText(CreditEconomy::EventCreditMultiplier()));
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
  kit::Element area = kit::Rect(bar, "Buttons").Fill();
  tabs->ButtonsArea = area.rect();
  auto place = [&](const char* name, float x, float width) {
    return kit::Rect(area, name).Anchor({0.5f, 0.5f}).Pos(x, 0).Size(width, kButtonH);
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
  const ui::RectTransform* own = ButtonsArea ? ButtonsArea.get() : GetComponent<ui::RectTransform>();
  if (own && own->rect().width > 0 && own->rect().width != laid_width_) ApplyLayout();
}

void SolarEventTabBar::SetLeftRoom(float width) {
  ui::RectTransform* area = ButtonsArea.get();
  const float room = std::max(0.0f, width);
  if (!area || area->offsetMin().x == room) return;
  area->setOffsetMin({room, area->offsetMin().y});
  ApplyLayout();
}

void SolarEventTabBar::ApplyLayout() {
  if (!authored_) return;
  // Laid out in the buttons' span, which is the whole bar unless the wide panel shares it.
  ui::RectTransform* bar = ButtonsArea ? ButtonsArea.get() : GetComponent<ui::RectTransform>();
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
  ui::RectTransform* own = bar;
  float left = 0, right = 0;
  if (exit && own) {
    // The exit button's corners in the buttons' span's own space.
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
