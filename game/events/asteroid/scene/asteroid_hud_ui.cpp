/*
 * Builds the asteroid HUD's widgets once, then feeds them every frame from the run, the event and
 * the session. Refresh checks the canvas shape, asks the cadence what is due, fills the model's
 * inputs and writes the texts the model flags as changed. A new canvas size, a fleet change or a
 * new selection ends in PlaceTabs, which positions the widgets, lays out the bar and tells the
 * session which part of the view is open. Build has to run first, as the refreshing methods return
 * early until the event is set.
 */
#include "game/events/asteroid/scene/asteroid_hud_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/asteroid/screens/asteroid_collector_button_ui.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/asteroid/scene/asteroid_look.h"
#include "game/events/asteroid/scene/asteroid_minimap_ui.h"
#include "game/events/asteroid/scene/asteroid_mode_session.h"
#include "game/events/asteroid/scene/asteroid_rewarded_ad_offer_ui.h"
#include "game/events/asteroid/scene/asteroid_screen_ui.h"
#include "game/events/asteroid/scene/asteroid_weapon_strip_ui.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/state/notation.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/pointers.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {

// The strip starts 136 units up: the bar's 12 margin and 112 height, then another 12 of space.
constexpr float kTabsHeight = 64, kStripBottom = AsteroidHudUI::kBarHeight + 24, kBarPad = 8, kBarGap = 8;
constexpr float kMinimapW = 180, kMinimapH = 120, kCollectorSize = 88, kPortraitSide = 16;

// A null object or one without a rect is ignored, so callers can pass what a weak reference
// returns. Between stretched anchors a negative size is an inset: a width of -32 with a centred
// pivot leaves 16 on each side.
void Place(GameObject* go, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto* r = go ? go->GetComponent<ui::RectTransform>() : nullptr;
  if (!r) return;
  r->setAnchors(anchor_min, anchor_max);
  r->setPivot(pivot);
  r->setAnchoredPosition(pos);
  r->setSizeDelta(size);
}

void PlaceX(const kit::ButtonElement& b, float x) {
  if (auto* r = b.object() ? b.object()->GetComponent<ui::RectTransform>() : nullptr)
    r->setAnchoredPosition({x, r->anchoredPosition().y});
}

}  // namespace

// Meant to run once, since tabs and links are appended to their lists. The order of the sections
// is also the layering on the canvas: what is made later lies over what was made before.
void AsteroidHudUI::Build(AsteroidEvent& event, AsteroidSession* session) {
  event_ = &event;
  session_ = session;
  const kit::Theme& theme = kit::Theme::Current();
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "AsteroidHud");
  canvas->transform()->SetParent(transform());
  canvas_ = canvas->gameObject();

  // The feedback layer over the scene (toasts and gold floaters), under the panel and bars.
  auto screen = kit::Rect(canvas, "AsteroidScreen").Fill();
  screen_ = screen.object()->AddComponent<AsteroidScreenUI>();
  screen_->Bind(event, session, Camera::Main());
  // The rewarded-ad pickup flies over the field, under the panel and bars.
  pickup_ = AsteroidRewardedAdOfferUI::Build(canvas, event, session, Time::realtimeSinceStartup());

  // The panel: wallets, multiplier and board; the field's icon and name, boosts, rank and time;
  // the progress bar with its percentage and cell count.
  panel_ = kit::Panel(canvas).Name("AsteroidPanel");
  // Rows hang from the panel's top edge, with `top` as the distance down; the width of -36 leaves
  // 18 units at each side.
  auto row_at = [&](float top, float height) {
    return kit::Row(panel_, 12).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -top).Size(-36, height);
  };
  auto wallets = row_at(10, 80).ControlSize(true, true).Expand(false, true);
  acr_ = kit::Label(wallets, "", kit::TextStyle::Number).Color(theme.palette.credits).Flexible(1, 0);
  gems_ = kit::Label(wallets, "", kit::TextStyle::Number).Color(theme.palette.gems).Flexible(1, 0);
  auto mult_button = kit::Button(wallets, "x1", kit::Accent::Action, kit::ButtonKind::Secondary).Preferred(130, 80);
  mult_button.OnClick([] { AsteroidHudHooks::OpenBoostInfo.Emit(); });
  // Wraps the button's own caption, so Refresh can rewrite the multiplier in place.
  mult_ = kit::LabelElement(mult_button.caption() ? mult_button.caption()->gameObject() : nullptr);
  auto board = kit::Button(wallets, Loc::Get("Events.Asteroid.Board"), kit::Accent::Action, kit::ButtonKind::Secondary)
                   .Preferred(140, 80);
  board.OnClick([] { AsteroidHudHooks::OpenBoard.Emit(); });
  auto field_row = row_at(96, 30).ControlSize(true, true).Expand(false, true);
  field_icon_ = kit::Image(field_row, nullptr, Color::white(), "FieldIcon").Preferred(30, 30).PreserveAspect();
  field_ = kit::Label(field_row, "", kit::TextStyle::Small).Flexible(1, 0);
  x2_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.success);
  x5_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.success);
  ad_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.action);
  rank_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.text);
  timer_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.text_muted).Align(ui::HAlign::Right);
  auto bar = kit::Box(panel_, theme.palette.raised, "ProgressTrack").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -132).Size(-36, 32);
  fill_ = kit::Box(bar, theme.palette.action, "ProgressFill").Fill(3);
  fill_.FillAmount(0);
  percent_ = kit::Label(bar, "", kit::TextStyle::Small).Color(theme.palette.text).Fill().Align(ui::HAlign::Center);
  cells_ = kit::Label(bar, "", kit::TextStyle::Small).Color(theme.palette.text_muted).Fill(ui::Padding{0, 10, 0, 0})
               .Align(ui::HAlign::Right);

  // The minimap (a tap shows the whole field) and the collector beside it.
  auto map = kit::Rect(canvas, "AsteroidMinimap").Size(kMinimapW, kMinimapH);
  minimap_ = map.object()->AddComponent<AsteroidMinimapUI>();
  minimap_->Bind(session);
  if (AsteroidCollectorButtonUI* c = BuildCollectorButton(canvas, event.config()->GemSpriteIndex)) collector_ = c->gameObject();

  BuildBar(canvas);

  // The selected ship's weapon strip above the bar, the ship tabs above the strip.
  auto strip = kit::Rect(canvas, "AsteroidWeaponStrip");
  strip_ = strip.object()->AddComponent<AsteroidWeaponStripUI>();
  auto tabs = kit::Row(canvas, 10).Name("AsteroidShipTabs").ControlSize(true, true).Expand(true, true);
  tab_row_ = tabs.object();
  const auto* ships = event.run().economy.Ships();
  // Tabs are made for the ships listed now, and a tab's position in tabs_ is its ship's index.
  // RefreshTabs depends on that match and only shows, hides and relabels these tabs.
  const std::size_t count = ships ? ships->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto ship = static_cast<std::int32_t>(i);
    auto b = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary);
    b.OnClick([this, ship] {
      // The selection changes before the signal goes out, so a listener that asks Selected() gets
      // the new ship.
      SetSelected(ship);
      AsteroidHudHooks::ShipSelected.Emit(ship);
    });
    ui::Label* l = b.caption();
    auto mark = kit::Box(b, theme.palette.action, "Selected").Anchors({0.15f, 0}, {0.85f, 0}).Pivot({0.5f, 0}).Pos(0, 6)
                    .Size(0, 5);
    tabs_.push_back({b, kit::LabelElement(l ? l->gameObject() : nullptr), mark});
  }
  // The handlers capture a plain `this`, so every connection is kept in links_ for OnDestroy to
  // cut.
  const auto* self = static_cast<const Object*>(this);
  links_.push_back(event.run().FleetChanged.Connect(self, [this] { RefreshTabs(); }));
  links_.push_back(event.run().Changed.Connect(self, [this] { RefreshTabs(); }));
  // Only marks the text as stale; several changes before the next Refresh cost one rewrite.
  links_.push_back(event.run().MultiplierChanged.Connect(self, [this] { mult_dirty_ = true; }));
  // Board data (and any other change of the event's state) brings the rank up to date.
  links_.push_back(event.system().Changed.Connect(self, [this] { cadence_.BoardArrived(); }));
  links_.push_back(monetisation::AdRoasMode::Changed.Connect(self, [this] { LayOutBar(); }));

  if (session) {
    // Holding makes the wallets due at once. Otherwise the readout could include the held gems for
    // up to a tenth of a second before dropping back.
    session->hold_gems = [self = Ref<AsteroidHudUI>(this)](std::int64_t g) {
      if (AsteroidHudUI* h = self.get()) {
        h->model_.HoldGems(g);
        h->cadence_.WalletNow();
      }
    };
    session->fly_gems = [self = Ref<AsteroidHudUI>(this)](std::int64_t g) {
      if (AsteroidHudUI* h = self.get()) h->FlyGems(g);
    };
  }
  // These two belong together. An invalidated model reads the wallets and the rank whatever is
  // due, but Refresh fills those inputs only when the cadence says so; without the reset the
  // forced pass could show zeros.
  model_.Invalidate();
  cadence_.Reset();
  // The strip is bound before the tabs are refreshed, because placing them asks the strip for its
  // height.
  strip_->Bind(event, session, selected_);
  RefreshTabs();
  Refresh();
}

// Needs event_ set, as the boost button is built from it. The buttons get only their centre
// anchors here; LayOutBar gives them sizes and x positions.
void AsteroidHudUI::BuildBar(kit::Parent canvas) {
  bar_ = kit::Panel(canvas).Name("AsteroidTabBar");
  leave_ = kit::Button(bar_, Loc::Get("Events.Asteroid.Leave"), kit::Accent::Warning, kit::ButtonKind::Secondary)
               .Name("ExitButton").Anchor({0.5f, 0.5f});
  leave_.OnClick([] { AsteroidModeSession::Leave(); });
  upgrades_ = kit::Button(bar_, Loc::Get("Events.Asteroid.Upgrades"), kit::Accent::Gems).Name("UpgradesButton").Anchor({0.5f, 0.5f});
  upgrades_.OnClick([] { AsteroidHudHooks::OpenUpgrades.Emit(); });
  if (widgets::NotificationUI* n = BuildButtonBadge(upgrades_)) badge_ = n->gameObject();
  shop_ = kit::Button(bar_, Loc::Get("Events.Asteroid.Shop"), kit::Accent::Credits).Name("ShopButton").Anchor({0.5f, 0.5f});
  shop_.OnClick([] { AsteroidHudHooks::OpenShop.Emit(); });
  boost_ = AsteroidBoostAdButtonUI::Build(bar_, *event_, 110, kBarHeight - 2 * kBarPad);
}

void AsteroidHudUI::LayOutBar() {
  if (!bar_.object()) return;
  // Three equal buttons flush with the bar's ends; in the ad-ROAS mode the boost button fills the
  // room between the exit button and the moved upgrades button (the bar's rule keeps the shop
  // where it is and puts the upgrades midway between the boost and the shop).
  const float inner = std::max(300.0f, landscape_ ? kColumnWidth : canvas_size_.x - 2 * kMargin);
  // The buttons leave the boost button at least kBoostWidth between the exit and the upgrades.
  constexpr float kBoostWidth = 130;
  // The buttons grow with the bar up to 180 units, reached at an inner width of 710; beyond that
  // the extra room goes to the boost button.
  const float w = std::min(180.0f, (inner - 2 * kBarPad - 3 * kBarGap - kBoostWidth) / 3), h = kBarHeight - 2 * kBarPad;
  const float exit_x = -(inner / 2 - kBarPad - w / 2);
  const float shop_left = -exit_x - w / 2;
  // The room between exit and shop is 2 * shop_left; the upgrades button and three gaps come off
  // it and the boost button gets the rest. In the 600 unit column w is (600 - 16 - 24 - 130) / 3 =
  // 143.3 and shop_left is 148.7, so the boost button is 297.3 - 143.3 - 24 = 130 wide. Centred at
  // -75.7, it stands one 8 unit gap from the exit button.
  const float boost_w = std::max(60.0f, 2 * shop_left - w - 3 * kBarGap), boost_x = (-w - kBarGap) / 2;
  bar_authored_ = {.exit_x = exit_x, .shop_x = -exit_x, .upgrades_x = 0, .boost_x = boost_x, .shop_width = w,
                   .boost_width = boost_w};
  bar_layout_ = AsteroidTabBarLayout::For(bar_authored_, monetisation::AdRoasMode::IsActive());
  leave_.Size(w, h);
  shop_.Size(w, h);
  upgrades_.Size(w, h);
  PlaceX(leave_, exit_x);
  PlaceX(shop_, bar_layout_.shop_x);
  PlaceX(upgrades_, bar_layout_.upgrades_x);
  if (AsteroidBoostAdButtonUI* b = boost_.get()) {
    GameObject* go = b->gameObject();
    go->SetActive(bar_layout_.boost_shown);
    Place(go, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {boost_x, 0}, {boost_w, h});
  }
}

// Stacks the strip and the tabs upward from the bar, then lays out the bar and frames the field,
// so callers need only this one call. With a strip 100 high the tabs start at 136 + 100 + 8 = 244
// and the stack ends at 308, or at 244 when no tab is shown.
void AsteroidHudUI::PlaceTabs() {
  GameObject* row = tab_row_.get();
  AsteroidWeaponStripUI* strip = strip_.get();
  if (!row || !strip) return;
  const float h = strip->Height(), tabs_y = kStripBottom + h + 8;
  const bool tabs_shown = ShownTabs() > 0;
  const float stack_top = tabs_y + (tabs_shown ? kTabsHeight : 0);
  if (landscape_) {
    // A column on the right: the bar at its foot, the strip and tabs above, the minimap and the
    // collector at its top; the panel keeps to the left of it.
    const Vec2 br{1, 0}, tr{1, 1};
    Place(bar_.object(), br, br, br, {-kMargin, kMargin}, {kColumnWidth, kBarHeight});
    Place(strip->gameObject(), br, br, br, {-kMargin, kStripBottom}, {kColumnWidth, h});
    Place(row, br, br, br, {-kMargin, tabs_y}, {kColumnWidth, kTabsHeight});
    // The inset is 600 + 24 + 10 = 634, so a panel starting at 10 ends 624 from the right edge, 12
    // short of the column.
    Place(panel_.object(), {0, 1}, {1, 1}, {0, 1}, {10, -10}, {-(kColumnWidth + 2 * kMargin + 10), kPanelHeight});
    Place(minimap_ ? minimap_->gameObject() : nullptr, tr, tr, tr, {-kMargin, -10}, {kMinimapW, kMinimapH});
    Place(collector_.get(), tr, tr, tr, {-kMargin - kMinimapW - kMargin, -10}, {kCollectorSize, kCollectorSize});
    // Half of the column and its margin, 306 units to the left, centres the toasts on the part of
    // the screen beside the column.
    if (screen_) screen_->SetToastPlace({0.5f, 1}, -(kPanelHeight + 60), -(kColumnWidth + kMargin) / 2);
  } else {
    const Vec2 b0{0, 0}, b1{1, 0}, foot{0.5f, 0}, tr{1, 1};
    Place(bar_.object(), b0, b1, foot, {0, kMargin}, {-2 * kMargin, kBarHeight});
    Place(strip->gameObject(), b0, b1, foot, {0, kStripBottom}, {-32, h});
    Place(row, b0, b1, foot, {0, tabs_y}, {-32, kTabsHeight});
    Place(panel_.object(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, kPanelHeight});
    Place(minimap_ ? minimap_->gameObject() : nullptr, tr, tr, tr, {-kPortraitSide, -(kPanelHeight + 20)}, {kMinimapW, kMinimapH});
    // The collector hangs under the minimap here, 176 + 20 + 120 + 12 = 328 units below the top
    // edge, instead of beside it as in landscape.
    Place(collector_.get(), tr, tr, tr, {-kPortraitSide, -(kPanelHeight + 20 + kMinimapH + 12)},
          {kCollectorSize, kCollectorSize});
    if (screen_) screen_->SetToastPlace({0.5f, 0}, stack_top + 24, 0);
  }
  LayOutBar();
  FrameField(stack_top);
}

void AsteroidHudUI::FrameField(float stack_top) {
  // The field is framed in what the HUD leaves open: beside the column and under the panel in
  // landscape; between the panel and the stack of tabs, strip and bar in portrait, within the
  // configured band.
  const float w = canvas_size_.x, h = canvas_size_.y;
  // Build places the tabs before the canvas has been measured; the zero size stops here rather
  // than being divided by below.
  if (!session_ || !event_ || w <= 0 || h <= 0) return;
  // View edges are fractions of the canvas, with heights counted from the bottom: on a canvas 1080
  // high the panel's foot is (1080 - 176 - 24) / 1080 = 0.815.
  const float panel_foot = (h - kPanelHeight - 2 * kMargin) / h;
  if (landscape_) {
    // On a canvas 1920 wide the right edge is (1920 - 600 - 24) / 1920 = 0.675, level with the
    // panel's right end.
    session_->SetViewArea(0, (w - kColumnWidth - 2 * kMargin) / w, kMargin / h, panel_foot);
    return;
  }
  // The minimap and the collector button stand at the right under the panel: the view keeps to
  // their left, so the rock in work is never under them.
  const AsteroidEventConfig& c = event_->config();
  // The higher of the two bottoms and the lower of the two tops win, so the configured band can
  // narrow the open area but not extend it under the panel or the stack.
  session_->SetViewArea(0, (w - kPortraitSide - kMinimapW - kMargin) / w,
                        std::max(c->ViewBottomScreenY, (stack_top + kMargin) / h), std::min(c->ViewTopScreenY, panel_foot));
}

void AsteroidHudUI::CheckShape() {
  auto* cr = canvas_ ? canvas_->GetComponent<ui::RectTransform>() : nullptr;
  if (!cr) return;
  const Rect r = cr->rect();
  const bool landscape = r.width > r.height;
  // Runs on every Refresh, so an unchanged size must end here or the whole layout would be redone
  // each frame. The shaped_ flag lets the first measurement through whatever its size; a square
  // canvas counts as portrait.
  if (shaped_ && canvas_size_.x == r.width && canvas_size_.y == r.height) return;
  // Size and orientation are stored before PlaceTabs, since it, LayOutBar and FrameField read them
  // from the members.
  canvas_size_ = {r.width, r.height};
  landscape_ = landscape;
  shaped_ = true;
  PlaceTabs();
}

// Expects the amount to have been held already; landing gems only lower the hold and do not touch
// the wallet. Without a label or with an amount of zero or less no flight is started.
void AsteroidHudUI::FlyGems(std::int64_t amount) {
  ui::Label* target = GemsLabel();
  const std::int32_t glyph = event_ ? event_->config()->GemSpriteIndex : kIconCrystal;
  const bool flying = target && amount > 0 &&
                      widgets::GemFlyFx::PlayTo(
                          widgets::GemFlyFx::ScreenCenter(), target->rectTransform(), kit::Theme::Current().IconSprite(glyph),
                          amount, [self = Ref<AsteroidHudUI>(this)](std::int64_t part) {
                            // Gems are released in parts as they land: with 50 held, a part of 20
                            // leaves 30 held back. The flight may outlast this HUD, hence the weak
                            // reference.
                            if (AsteroidHudUI* h = self.get()) {
                              h->model_.ReleaseGems(part);
                              h->cadence_.WalletNow();
                            }
                          });
  // Nothing can fly (no canvas for the flight): the readout shows the gems at once.
  if (!flying) model_.ReleaseGems(amount);
  cadence_.WalletNow();
}

void AsteroidHudUI::Refresh() {
  if (!event_) return;
  // Comes before the values, so a resized canvas is laid out in the same frame.
  CheckShape();
  const double now = clock_override >= 0 ? clock_override : Time::unscaledTimeAsDouble();
  const AsteroidHudCadence::Due due = cadence_.Frame(now);
  AsteroidRun& run = event_->run();
  AsteroidHudModel::Inputs in;
  const EventWindow w = event_->system().Window();
  // Outside an active window the timer gets zero seconds.
  in.seconds_left = w.IsActive ? w.SecondsLeft(run.NowSeconds()) : 0;
  in.field = event_->state().Field();
  in.field_name = event_->config().FieldName(in.field);
  // When the wallets are not due these inputs stay at their defaults, and the model leaves its
  // last values alone.
  if (due.wallet) {
    in.acr = run.economy.Wallet();
    in.gems = run.gems.Balance();
  }
  // Without a session or a field has_field stays false, which keeps the last cell count and
  // empties the progress bar.
  if (AsteroidField* f = session_ ? session_->Field() : nullptr) {
    in.has_field = true;
    in.completing = session_->IsCompleting();
    in.total_cells = f->TotalCells();
    in.solid_cells = f->SolidCount();
  }
  in.x2_seconds = run.boosts.SecondsLeft(false);
  in.x5_seconds = run.boosts.SecondsLeft(true);
  in.x2_mult = run.boosts.Multiplier(false);
  in.x5_mult = run.boosts.Multiplier(true);
  in.ad_seconds = run.ad_boost.SecondsLeft();
  in.ad_mult = run.ad_boost.AcrMultiplier();
  // Until the board has loaded the rank counts as 0, which the model shows as "-".
  if (due.rank) in.rank = event_->system().BoardLoaded() ? event_->system().CurrentRank() : 0;
  model_.Update(in, due);
  auto put = [](kit::LabelElement& l, const AsteroidHudModel::Shown<std::string>& s) {
    if (s.changed) l.Text(s.value);
  };
  put(timer_, model_.timer);
  put(field_, model_.field);
  put(acr_, model_.acr);
  // The model keeps the gems as a number, so the formatting happens here and only after a change.
  if (model_.gems.changed) gems_.Text(run.gems.Format(model_.gems.value));
  put(cells_, model_.cells);
  put(percent_, model_.percent);
  put(x2_, model_.x2);
  put(x5_, model_.x5);
  put(ad_, model_.ad);
  put(rank_, model_.rank);
  // A forced update flags the field even when its number is the same; icon_field_ avoids looking
  // the icon up again. A field without an icon hides the image.
  if (model_.field.changed && icon_field_ != in.field) {
    icon_field_ = in.field;
    SpritePtr icon = AsteroidLook::FieldIcon(event_->config(), in.field);
    field_icon_.Sprite(icon);
    if (GameObject* go = field_icon_.object()) go->SetActive(icon != nullptr);
  }
  // The multiplier is not part of the model: it is rewritten when the run signals a change or the
  // field's text changes.
  if (model_.field.changed || mult_dirty_) {
    mult_dirty_ = false;
    mult_.Text(GameUtilities::FormatMultiplier(run.economy.AcrMultiplier()));
  }
  fill_.FillAmount(model_.progress01);
  if (due.badge) {
    // Looks through what can be bought, so it follows the badge's half-second period instead of
    // running every frame.
    badge_on_ = AsteroidScreenModels::AnythingAffordable(run);
    if (GameObject* b = badge_.get())
      if (auto* n = b->GetComponent<widgets::NotificationUI>()) n->EnableNotification(badge_on_);
  }
}

// Counts each tab's own active flag, so the result does not depend on whether the row or canvas
// above it is active.
int AsteroidHudUI::ShownTabs() const {
  int n = 0;
  for (const Tab& t : tabs_)
    if (GameObject* go = t.button.object(); go && go->activeSelf()) ++n;
  return n;
}

// An owned ship shows its used and total slots, so 2 weapons on a ship with 4 slots read "2/4"
// after the name; one not owned gets the locked text instead.
std::string AsteroidHudUI::TabText(std::int32_t ship) const {
  if (!event_) return {};
  const AsteroidEconomy& e = event_->run().economy;
  const std::string name = event_->config().ShipName(ship);
  if (!e.IsShipOwned(ship)) return Loc::Get("Events.Asteroid.Weapons.ShipTabLocked", name);
  return name + "  " + std::to_string(e.WeaponsOn(ship)) + "/" + std::to_string(e.ShipSlots(ship));
}

void AsteroidHudUI::SetSelected(std::int32_t ship) {
  selected_ = ship;
  // Rebinds only when the strip shows another ship. This comes before RefreshTabs, whose placing
  // then uses the height of the newly bound strip.
  if (AsteroidWeaponStripUI* s = strip_.get(); s && event_ && s->Ship() != ship) s->Bind(*event_, session_, ship);
  RefreshTabs();
}

void AsteroidHudUI::RefreshTabs() {
  if (!event_) return;
  const auto* ships = event_->run().economy.Ships();
  const std::size_t count = ships ? ships->size() : 0;
  const kit::Theme& theme = kit::Theme::Current();
  const Color locked{96 / 255.0f, 96 / 255.0f, 96 / 255.0f, 1};
  // Walks the tabs rather than the ships, so a tab whose index is past the end of the current list
  // is hidden.
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    Tab& t = tabs_[i];
    GameObject* go = t.button.object();
    if (!go) continue;
    // One ship (the solo fleet) needs no tabs.
    const bool shown = count > 1 && i < count;
    go->SetActive(shown);
    if (!shown) continue;
    const auto ship = static_cast<std::int32_t>(i);
    const bool owned = event_->run().economy.IsShipOwned(ship);
    t.label.Text(TabText(ship)).Color(!owned ? locked : ship == selected_ ? theme.palette.action : theme.palette.text);
    if (GameObject* m = t.mark.object()) m->SetActive(ship == selected_);
  }
  // Comes last, because the height of the stack depends on the tabs just shown or hidden.
  PlaceTabs();
}

ui::Label* AsteroidHudUI::GemsLabel() const { return gems_.Get<ui::Label>(); }
ui::Label* AsteroidHudUI::CellsLabel() const { return cells_.Get<ui::Label>(); }

void AsteroidHudUI::OnDestroy() {
  // Cut first, so no signal from the run, the event or the ad mode reaches a HUD being torn down.
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  // The session's gem handlers check this HUD through a weak reference, and the session may
  // already be gone in the same end of frame: it is not touched here.
  if (AsteroidMinimapUI* m = minimap_.get()) m->Unbind();
  // Like the minimap, this was bound to the session in Build and is released from it before the
  // canvas holding both is destroyed.
  if (AsteroidScreenUI* sc = screen_.get()) sc->Unbind();
  if (GameObject* c = canvas_.get()) Destroy(c);
}

}  // namespace orv::events
