/*
 * Lays the terraform screen's frame, HUD strip and tab bar over the scene and keeps them current.
 * BuildOn makes the frame first, then the tab bar, and lends the strip's gem readout to the
 * scene's screen as a set of callbacks. From then on the frame's late step fits the strip to the
 * screen's shape and tells the session which band is left free for the planet. The strip and the
 * tab bar poll the event on beats of their own, while a change of the gem balance reaches the
 * readout at once through a signal.
 */
#include "game/events/terraform/screens/terraform_hud.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "game/events/framework/collector_badge.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/events/framework/views/tab_caption_size.h"
#include "game/events/framework/window_clock.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"  // the screen's Session() needs it whole
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/monetisation/boost_ads.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {
// The right column's top under the minimap in the corner of a tall screen.
constexpr float kRightTopUnderMap = -(TerraformScreenUI::kMinimapInset + TerraformScreenUI::kMinimapSide + 16);
}  // namespace

// --- screen ---

TerraformScreenFrame* TerraformScreenFrame::Build(GameObject* area, TerraformEvent& event) {
  // The rows callback passes the strip out through this local, because the frame that keeps it is
  // only at hand once BuildInto has returned.
  TerraformGeneratorStripUI* strip = nullptr;
  TerraformScreenFrame* screen = EventScreenFrame::BuildInto<TerraformScreenFrame, TerraformEventHudUI>(
      area, {.canvas = "TerraformFrame", .safe_area = "Safe", .hud = "TerraformHud", .page = "TerraformStationPage"},
      [&](Transform* rows) {
        strip = TerraformGeneratorStripUI::Build(rows, event);
        return true;
      },
      [&](TerraformEventHudUI& hud) { hud.Build(event); });
  screen->strip_ = strip;
  return screen;
}

// The cast holds because Build names TerraformEventHudUI as the strip type of this frame.
TerraformEventHudUI* TerraformScreenFrame::Hud() const { return static_cast<TerraformEventHudUI*>(EventScreenFrame::Strip()); }

TerraformScreenFrame::Parts TerraformScreenFrame::BuildOn(TerraformScreenUI& screen, TerraformEvent& event) {
  Parts parts;
  GameObject* area = screen.SafeArea();
  // Without a safe area both parts stay null, so callers must check each of them before use.
  if (!area) return parts;
  parts.frame = Build(area, event);
  if (parts.frame) {
    // LateUpdate reaches the session through this reference; until it is set, no band limits are
    // sent.
    parts.frame->screen_ = &screen;
    if (TerraformMinimapUI* map = screen.Minimap())
      parts.frame->HoldMinimap(ui::RectTransform::On(map->gameObject()), TerraformScreenUI::kMinimapSide);
  }
  // The tab bar is a child of the safe area, not of the frame, and is built even when the frame is
  // not.
  parts.tabs = TerraformEventTabBar::Build(area->transform());
  TerraformEventHudUI* hud = parts.frame ? parts.frame->Hud() : nullptr;
  if (!hud) return parts;
  // The screen keeps these callbacks and may call them after the strip is gone, so each one tests
  // the reference first and then does nothing, or gives a null target.
  Ref<TerraformEventHudUI> h = hud;
  screen.SetGemReadout({.hold = [h](std::int64_t n) { if (h) h->HoldGems(n); },
                        .release = [h](std::int64_t n) { if (h) h->ReleaseGems(n); },
                        .clear = [h] { if (h) h->ClearHeldGems(); },
                        .target = [h]() -> ui::RectTransform* { return h && h->GemsText ? h->GemsText->rectTransform() : nullptr; }});
  return parts;
}

void TerraformScreenFrame::LateUpdate() {
  EventScreenFrame::LateUpdate();
  // An area without height has not been laid out yet, and its shape would say nothing about the
  // screen.
  if (auto* area = SafeArea() ? ui::RectTransform::On(SafeArea()) : nullptr; area && area->rect().height > 0) {
    const int wide = area->rect().width > area->rect().height ? 1 : 0;
    // wide_ starts at -1, so the first laid-out frame always places the column; after that only a
    // turn between tall and wide does. A square area counts as tall.
    if (TerraformEventHudUI* hud = Hud(); hud && wide != wide_) {
      wide_ = wide;
      hud->PlaceRightColumn(!wide);
    }
  }
  KeepTimerClearOfWallets();
  if (TerraformScreenUI* s = screen_.get())
    if (TerraformSession* session = s->Session()) {
      // Both limits are sent every late frame while a session exists, so the planet's band follows
      // a page or strip that moves or changes size.
      session->SetBandFloor(PageTopOnScreen());
      session->SetBandCeiling(HudFootOnScreen());
    }
}

void TerraformScreenFrame::KeepTimerClearOfWallets() {
  const TerraformEventHudUI* hud = Hud();
  ui::Label* timer = hud ? hud->TimerText.get() : nullptr;
  ui::RectTransform* rect = timer ? timer->rectTransform() : nullptr;
  if (!rect) return;
  // Each pass starts from the full width, so the line widens again as soon as the pills move away
  // or the wallet row is hidden.
  float width = kTimerWidth;
  const gameui::GameplayUI* main = gameui::GameplayUI::Instance;
  ui::RectTransform* row = main ? main->ModeWalletRow.get() : nullptr;
  const float scale = timer->transform()->lossyScale().x;
  // Corners are in world units and the width is in the label's own, so the scale must be positive
  // to divide by.
  if (row && row->gameObject()->activeInHierarchy() && timer->gameObject()->activeInHierarchy() && scale > 0) {
    Vec3 t[4];
    rect->GetWorldCorners(t);
    const float left = t[0].x, bottom = t[0].y, top = t[1].y;
    // The line ends a small gap before the first pill beside it (the row centres its pills).
    const float gap = 8 * scale;
    for (int i = 0; i < row->transform()->childCount(); ++i) {
      GameObject* pill = row->transform()->GetChild(i)->gameObject();
      auto* r = pill->activeSelf() ? ui::RectTransform::On(pill) : nullptr;
      if (!r) continue;
      Vec3 p[4];
      r->GetWorldCorners(p);
      // Corner 0 is the bottom left and corner 1 the top left. A pill wholly below or above the
      // line is passed over, as is one that starts at or left of the line's own start.
      if (p[1].y <= bottom || p[0].y >= top || p[0].x <= left) continue;
      // With the line starting at 20 and a pill at 200, scale 1 gives 200 - 8 - 20 = 172. At scale
      // 0.5 the gap is 4 and the result 352, so the full 216 stands.
      width = std::min(width, (p[0].x - gap - left) / scale);
    }
    // However close a pill stands, the line keeps half its width, 108; a pill at 100 in the
    // example would otherwise leave it 72.
    width = std::max(width, kTimerWidth / 2);
  }
  // Differences up to half a unit are ignored, so rounding in the corners does not resize the
  // label every frame.
  if (std::abs(rect->sizeDelta().x - width) > 0.5f) rect->setSizeDelta({width, rect->sizeDelta().y});
}

float TerraformScreenFrame::HudFootOnScreen() const {
  const TerraformEventHudUI* hud = Hud();
  ui::Canvas* canvas = gameObject()->GetComponentInParent<ui::Canvas>();
  auto* root = canvas ? ui::RectTransform::On(canvas->gameObject()) : nullptr;
  // 1 means that the strip sets no limit, which leaves the session's band ceiling at its
  // configured top.
  if (!hud || !root) return 1;
  Vec3 c[4];
  root->GetWorldCorners(c);
  const float width = c[2].x - c[0].x, height = c[1].y - c[0].y;
  // Written as a negation so that a height that is not a number is turned away too. Wide and
  // square canvases end here as well.
  if (!(height > 0) || width >= height) return 1;
  float foot = 1;
  for (const Ref<ui::Label>& l : {hud->TimerText, hud->GemsText}) {
    const ui::Label* label = l.get();
    // A hidden label takes no room over the scene. With both hidden foot stays 1, and the result
    // is 0.99 after the margin.
    if (!label || !label->gameObject()->activeInHierarchy()) continue;
    Vec3 w[4];
    label->rectTransform()->GetWorldCorners(w);
    // The lower of the two lines wins. On a canvas from 0 to 2000, a label whose bottom is at 1500
    // gives 0.75, and 0.74 is returned.
    foot = std::min(foot, (w[0].y - c[0].y) / height);
  }
  // A little air between the line and the planet's top.
  return std::clamp(foot - 0.01f, 0.1f, 1.0f);
}

// The two constants live in different classes; changing the bar's height of 112 without moving the
// page's bottom from 120 stops the build here.
static_assert(TerraformScreenFrame::kWeaponPageBottom == TerraformEventTabBar::kHeight + 8, "the page stops above the tab bar");

// --- HUD strip ---

void TerraformEventHudUI::PlaceRightColumn(bool under_minimap) {
  // Both buttons hang from the top right corner, so lower means more negative. On a wide screen
  // the multiplier sits at -16 and the collector at -16 - 64 - 8 = -88.
  const float top = under_minimap ? kRightTopUnderMap : -kRightInset;
  if (MultiplierButton) ui::RectTransform::On(MultiplierButton->gameObject())->setAnchoredPosition({-kRightInset, top});
  if (CollectorButton)
    ui::RectTransform::On(CollectorButton->gameObject())->setAnchoredPosition({-kRightInset, top - kRightHeight - kRightGap});
}

// The window's end may already have passed when this is called; a negative remainder is shown as
// zero time.
std::string TerraformHudRules::Timer(double seconds_left) {
  return Loc::Get("Common.EndsIn", EventWindowClock::FormatCountdown(std::max(0.0, seconds_left)));
}

// A negative `held` counts as none, so it can't raise the readout: balance 10 with 15 held shows
// 0, and with -3 held shows 10.
std::int64_t TerraformHudRules::ShownGems(std::int64_t balance, std::int64_t held) {
  return std::max<std::int64_t>(0, balance - std::max<std::int64_t>(0, held));
}

std::string TerraformHudRules::AdBoostText(double multiplier, double seconds_left) {
  return monetisation::AdRoasMode::FormatMult(static_cast<float>(multiplier)) + "  " + EventWindowClock::FormatClock(seconds_left);
}

void TerraformEventHudUI::Build(TerraformEvent& event) {
  event_ = &event;
  // The readers below keep this raw pointer. Update runs the base strip only while Live() holds,
  // so that path does not reach them once the event is gone.
  TerraformEvent* e = &event;
  auto boost = [e](const char* name, bool x5) {
    return EventHudBoost::Timed(
        name, [e, x5] { return static_cast<double>(e->economy().BoostMultiplier(x5)); },
        [e, x5] { return static_cast<double>(e->economy().BoostSecondsLeft(x5)); });
  };
  const TerraformColor theme = e->config()->ThemeColor;
  EventHudStrip::Build(
      // No home button: the scene's camera stays on the planet.
      {.panel = "TerraformPlanetPanel", .track = "AliveTrack", .fill = Color{theme[0], theme[1], theme[2], 1},
       .fill_starts_full = false, .home_key = {}},
      {.title = [e] { return e->config().PlanetName(e->economy().Planet()); },
       .fill = [e] { return static_cast<double>(e->economy().PlanetProgress01()); },
       .bar_text =
           [e] {
             const std::int32_t p = TerraformScreenModels::ProgressPercent(e->economy().PlanetProgress01(), e->economy().PlanetDone());
             return Loc::Get("Events.Terraform.AlivePercent", std::to_string(p));
           },
       .rank = [e] { return e->system().CurrentRank(); },
       .boosts = {boost("BoostX2Text", false), boost("BoostX5Text", true)},
       .has_scene = {},
       .is_home = {},
       .go_home = {}});

  // Under the boosts the Terra Gems and the time left; at the right the multiplier and the
  // collector, clear of the wallet row in the middle.
  const kit::Theme& th = kit::Theme::Current();
  // The left column steps down from kTop: gems at the top, the timer 40 below, the ad boost 76
  // below. The right column starts in its tall-screen place, and the frame's late step moves it if
  // the screen is wide.
  constexpr float kTop = kBoostY - 50, kHeight = kRightHeight, kRightTop = kRightTopUnderMap;
  GemsText = kit::Label(gameObject(), "", kit::TextStyle::Number).Name("GemsText").Anchor({0, 1}).Pivot({0, 1})
                 .Pos(kBoostX, kTop).Size(216, 36).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(th.palette.gems).label();
  TimerText = kit::Label(gameObject(), "", kit::TextStyle::Small).Name("TimerText").Anchor({0, 1}).Pivot({0, 1})
                  .Pos(kBoostX, kTop - 40).Size(TerraformScreenFrame::kTimerWidth, 32).Wrap(false).AutoSize().Color(th.palette.text_muted).label();
  // The ad boost's timer in the left column: a third timer beside the two would run under the minimap.
  AdBoostText = kit::Label(gameObject(), "", kit::TextStyle::Body).Name("AdBoostText").Anchor({0, 1}).Pivot({0, 1})
                    .Pos(kBoostX, kTop - 76).Size(216, 40).Color(th.palette.success).label();
  // Hidden until RefreshExtras finds ad time left.
  AdBoostText->gameObject()->SetActive(false);
  kit::ButtonElement mult = kit::Button(gameObject(), "", kit::Accent::Credits, kit::ButtonKind::Secondary).Name("MultiplierButton");
  mult.Anchor({1, 1}).Pivot({1, 1}).Pos(-kRightInset, kRightTop).Size(kRightWidth, kHeight);
  mult.OnClick([] { TerraformPopups::OpenBoostInfo(); });
  MultiplierButton = mult.button();
  MultiplierText = mult.caption();
  kit::ButtonElement collector = kit::Button(gameObject(), Loc::Get("Events.Terraform.Hud.Collector"), kit::Accent::Gems,
                                             kit::ButtonKind::Secondary)
                                     .Name("CollectorButton");
  collector.Anchor({1, 1}).Pivot({1, 1}).Pos(-kRightInset, kRightTop - kHeight - kRightGap).Size(kRightWidth, kHeight);
  collector.OnClick([] { TerraformPopups::OpenCollector(); });
  CollectorButton = collector.button();
  // The sweep along the button's foot: the collector keeps filling while the player is away.
  kit::ImageElement fill = kit::Image(collector, nullptr, th.palette.gems.WithAlpha(0.55f), "Fill");
  // The sweep lies over the button and must not catch the taps meant for it.
  fill.Dock(ui::RectTransform::Edge::Bottom, 5, 10).Raycast(false);
  fill.FillAmount(0);
  CollectorFill = fill.image();
  if (widgets::NotificationUI* n = BuildButtonBadge(collector)) {
    CollectorBadge = n->gameObject();
    // The badge starts off; RefreshExtras turns it on when the collector is full.
    n->EnableNotification(false);
  }
  // The Terra Gems change at once, not on the strip's beat.
  for (Connection& c : links_) c.Disconnect();
  // Dropping the old links first means that building the strip again leaves one gem connection,
  // not two. OnDestroy cuts it, since the handler uses this object.
  links_.clear();
  links_.push_back(event.economy().GemsChanged.Connect(static_cast<const Object*>(this), [this] { ShowGems(); }));
  // Fills the texts now instead of leaving them empty until the first beat in Update.
  RefreshExtras();
}

void TerraformEventHudUI::HoldGems(std::int64_t amount) {
  if (amount < 1) return;
  // Holds add up, so several flights can be in the air at once. Only the readout changes; the
  // economy's balance is not touched.
  held_ += amount;
  ShowGems();
}

void TerraformEventHudUI::ReleaseGems(std::int64_t amount) {
  if (amount < 1) return;
  // Releasing more than is held stops at 0: after a hold of 5, a release of 8 leaves nothing held
  // and no credit against the next hold.
  held_ = std::max<std::int64_t>(0, held_ - amount);
  ShowGems();
}

void TerraformEventHudUI::ClearHeldGems() {
  // Drops whatever is still held, so the readout jumps to the full balance even if some gems never
  // landed.
  held_ = 0;
  ShowGems();
}

TerraformEvent* TerraformEventHudUI::Live() const {
  // The screen may outlive the event it was built for (a teardown that ends the event first).
  return event_ && TerraformEvent::Instance() == event_ ? event_ : nullptr;
}

void TerraformEventHudUI::ShowGems() {
  // Holds and releases arrive from callbacks at any time, so the event and the label are both
  // checked here and not by the callers.
  if (!Live() || !GemsText) return;
  Loc::SetText(*GemsText, TerraformScreenModels::Gems(event_->config(), TerraformHudRules::ShownGems(event_->economy().Gems(), held_)));
}

void TerraformEventHudUI::Update() {
  // Comes before the base update, whose readers use the event.
  if (!Live()) return;
  EventHudStrip::Update();
  // The sweep runs every frame and comes from the clock and the cycle length alone; it does not
  // show how full the collector is.
  if (ui::Image* f = CollectorFill.get()) f->setFillAmount(::orv::events::CollectorBadge::Sweep(Time::unscaledTimeAsDouble(), FillCycleSeconds));
  const double now = clock ? clock() : Time::realtimeSinceStartup();
  if (now < next_extras_) return;
  // Counted from now, not from the last due time, so a long stall is followed by one refresh and
  // not by a burst of them.
  next_extras_ = now + kExtrasSeconds;
  RefreshExtras();
}

void TerraformEventHudUI::RefreshExtras() {
  if (!Live()) return;
  ShowGems();
  TerraformEconomy& eco = event_->economy();
  const EventWindow w = event_->system().Window();
  if (TimerText) Loc::SetText(*TimerText, TerraformHudRules::Timer(static_cast<double>(w.EndsAt - event_->system().Now())));
  if (MultiplierText) Loc::SetText(*MultiplierText, GameUtilities::FormatMultiplier(eco.PopMultiplier()));
  if (ui::Label* ad = AdBoostText.get()) {
    const double left = eco.AdSecondsLeft();
    // The label is switched only when its state really changes, and its text is written only while
    // time is left.
    if (ad->gameObject()->activeSelf() != (left > 0)) ad->gameObject()->SetActive(left > 0);
    if (left > 0) Loc::SetText(*ad, TerraformHudRules::AdBoostText(eco.AdPopMultiplier(), left));
  }
  const bool full = eco.CollectorFull();
  // Recorded even if the button has no badge object, so CollectorBadgeShown still tells the
  // collector's state.
  badge_on_ = full;
  if (GameObject* go = CollectorBadge.get())
    if (auto* n = go->GetComponent<widgets::NotificationUI>()) n->EnableNotification(full);
}

// --- tab bar ---

TerraformEventTabBar* TerraformEventTabBar::Build(Transform* parent) {
  kit::ImageElement bar = kit::Panel(parent).Name("TerraformTabBar");
  // Anchored to both bottom corners, so a width of 0 means the parent's full width; only the
  // height is a real size.
  bar.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 0).Size(0, kHeight);
  auto* tabs = bar.object()->AddComponent<TerraformEventTabBar>();
  auto* sizes = bar.object()->AddComponent<TabCaptionSize>();
  kit::GroupElement row = kit::Row(bar, 8).Fill(ui::Padding{8, 8, 8, 8}).ControlSize(true, true).Expand(true, true);
  // Each tab's caption key is the shared prefix plus its name, as in "Events.Terraform.Tab.Shop".
  // Every caption also goes to the one TabCaptionSize, so a tab made without this helper would be
  // left out of it.
  auto button = [&](const char* tab, kit::Accent accent, const char* name, auto action) {
    kit::ButtonElement b = kit::Button(row, Loc::Get(std::string("Events.Terraform.Tab.") + tab), accent).Name(name);
    b.OnClick(action);
    sizes->Add(b.caption());
    return b;
  };
  // The handlers may keep `tabs` as a raw pointer because the component sits on the bar that holds
  // the buttons.
  tabs->ShopButton = button("Shop", kit::Accent::Credits, "ShopButton", [tabs] { tabs->OpenShop(); }).button();
  kit::ButtonElement upgrades = button("Upgrades", kit::Accent::Gems, "UpgradesButton", [tabs] { tabs->OpenUpgrades(); });
  tabs->UpgradesButton = upgrades.button();
  if (widgets::NotificationUI* n = BuildButtonBadge(upgrades)) {
    tabs->UpgradesNotification = n->gameObject();
    n->EnableNotification(false);
  }
  tabs->BoostButton = button("Boost", kit::Accent::Success, "BoostButton", [tabs] { tabs->OpenAdBoost(); }).button();
  // Leaving needs no confirmation: the run waits where it is.
  tabs->ExitButton = button("Exit", kit::Accent::Warning, "ExitButton", [] {
                       // The event is looked up at the tap, not when the bar is built, and without
                       // one the tap does nothing.
                       if (TerraformEvent* e = TerraformPopups::Event()) e->events().Leave();
                     }).button();
  return tabs;
}

namespace {

bool CanOpenNow() {
  gameui::GamePopupController* p = gameui::GamePopupController::Instance();
  // The first argument says that a controller exists, the second that a popup is already up;
  // without a controller the second is false.
  return IdleHudRules::CanOpen(p != nullptr, p && p->ActivePopup() != nullptr);
}

}  // namespace

bool TerraformEventTabBar::OpenShop() { return TerraformPopups::OpenShop(); }

bool TerraformEventTabBar::OpenUpgrades() { return TerraformPopups::OpenUpgrades(); }

bool TerraformEventTabBar::OpenAdBoost() {
  TerraformEvent* e = TerraformPopups::Event();
  // A set ad_mode replaces the game's own answer, here and in RefreshBadge alike, so the button's
  // visibility and its tap follow the same source.
  const bool offered = ad_mode ? ad_mode() : monetisation::AdRoasMode::IsActive();
  // The last argument is true when no popup may open now. The event is tested first, as the rule
  // takes it by reference.
  if (!e || !TerraformScreenModels::AdTapOpens(*e, offered, !CanOpenNow())) return false;
  return OpenTerraformAdBoost(*e);
}

double TerraformEventTabBar::Now() const { return clock ? clock() : Time::realtimeSinceStartup(); }

void TerraformEventTabBar::Update() {
  const double now = Now();
  if (now < next_refresh_) return;
  // next_refresh_ starts at 0, so the first update normally refreshes at once, and then every half
  // second.
  next_refresh_ = now + kBadgeSeconds;
  RefreshBadge();
}

void TerraformEventTabBar::RefreshBadge() {
  TerraformEvent* e = TerraformPopups::Event();
  // Without a running event the badge goes off instead of keeping its last state.
  badge_on_ = e && e->economy().AnythingAffordable();
  if (GameObject* go = UpgradesNotification.get())
    if (auto* n = go->GetComponent<widgets::NotificationUI>()) n->EnableNotification(badge_on_);
  // The ad boost's button stands only while the ad mode is on.
  const int boost = (ad_mode ? ad_mode() : monetisation::AdRoasMode::IsActive()) ? 1 : 0;
  // boost_shown_ starts at -1, which matches neither state, so the first refresh always sets the
  // button. Later ones touch it only when the ad mode flips.
  if (boost != boost_shown_ && BoostButton) {
    boost_shown_ = boost;
    BoostButton->gameObject()->SetActive(boost == 1);
  }
}

}  // namespace orv::events
