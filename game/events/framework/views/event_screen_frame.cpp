/*
 * Lays a mode's HUD over its scene and keeps the layout fitted as the screen changes. The header's
 * build templates fix the order: canvas, safe area, rows page, the strip's contents, then sorting
 * under the popups, with later steps using references the earlier ones stored. From then on the
 * strip pulls its values from the mode's callbacks on a timer, while the frame's late update works
 * out the page's height, moves the home button with it and places the minimap last, because its
 * place depends on that height.
 */
#include "game/events/framework/views/event_screen_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/localization/localization.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

namespace kit = ui::kit;

// The multiplier is asked each time the text is made, so a change shows while the boost runs;
// without a callback it counts as 1.
EventHudBoost EventHudBoost::Timed(std::string name, std::function<double()> multiplier, std::function<double()> seconds_left) {
  return {.name = std::move(name),
          .seconds_left = std::move(seconds_left),
          .text = [m = std::move(multiplier)](double seconds) { return IdleHudRules::BoostText(m ? m() : 1.0, seconds); }};
}

// --- HUD strip ---

void EventHudStrip::Build(const EventHudLook& look, EventHudCounters counters) {
  counters_ = std::move(counters);
  home_key_ = look.home_key;
  const kit::Theme& th = kit::Theme::Current();
  auto* r = gameObject()->GetComponent<ui::RectTransform>();
  if (!r) r = gameObject()->AddComponent<ui::RectTransform>();
  r->setAnchors({0, 0}, {1, 1});
  r->setSizeDelta({0, 0});
  // The panel at the top left: the title, the bar with its text, the rank.
  kit::ImageElement panel = kit::Panel(gameObject()).Name(look.panel);
  panel.Anchor({0, 1}).Pivot({0, 1}).Pos(kPanelInset, -kPanelInset).Size(kPanelWidth, 150);
  PlanetText = kit::Label(panel, "", kit::TextStyle::Title).Name("PlanetText").Anchors({0, 1}, {1, 1}).Pivot({0, 1})
                   .Pos(18, -10).Size(-36, 44).AutoSize().label();
  kit::ImageElement track = kit::Box(panel, th.palette.raised, look.track);
  track.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -60).Size(-36, 32);
  kit::ImageElement fill = kit::Box(track, look.fill, "EnergyFill");
  // The bar's share is its right anchor with no size of its own, so Refresh only has to move that
  // anchor and the fill follows the track's width.
  fill.Anchors({0, 0}, {look.fill_starts_full ? 1.0f : 0.0f, 1}).Size(0, 0);
  EnergyFill = fill.rect();
  EnergyText = kit::Label(track, "", kit::TextStyle::Small).Name("EnergyText").Fill().Align(ui::HAlign::Center)
                   .Color(th.palette.text).label();
  RankText = kit::Label(panel, "", kit::TextStyle::Body).Name("RankText").Anchors({0, 1}, {1, 1}).Pivot({0, 1})
                 .Pos(18, -100).Size(-36, 40).Color(th.palette.text).label();
  // The boosts under the panel, each shown while it runs.
  BoostTexts.clear();
  // Label i belongs to boost i, a pairing Refresh relies on. The first stands at x 24, the second
  // at 24 + 206 = 230.
  for (std::size_t i = 0; i < counters_.boosts.size(); ++i)
    BoostTexts.push_back(kit::Label(gameObject(), "", kit::TextStyle::Body).Name(counters_.boosts[i].name).Anchor({0, 1})
                             .Pivot({0, 1}).Pos(kBoostX + kBoostPitch * static_cast<float>(i), kBoostY).Size(200, 40)
                             .Color(th.palette.success).label());
  BoostX2Text = BoostTexts.size() > 0 ? BoostTexts[0] : Ref<ui::Label>();
  BoostX5Text = BoostTexts.size() > 1 ? BoostTexts[1] : Ref<ui::Label>();
  // The home button over the weapon page, in the middle.
  if (!home_key_.empty()) {
    kit::ButtonElement home =
        kit::Button(gameObject(), Loc::Get(home_key_), kit::Accent::Action, kit::ButtonKind::Secondary).Name("HomeButton");
    const float top = EventScreenFrame::kWeaponPageShare;
    // Anchored at the page's top edge with its pivot at the bottom, so it floats 24 units above
    // the page; LateUpdate moves the anchors when the page's height changes.
    home.Anchors({0.5f, top}, {0.5f, top}).Pivot({0.5f, 0}).Pos(0, 24).Size(220, 80);
    home.OnClick([this] { GoHome(); });
    HomeButton = home.button();
    HomeText = home.caption();
    // Hidden until Update has asked the scene; the initial -1 in home_shown_ makes the first
    // answer count as a change.
    HomeButton->gameObject()->SetActive(false);
  }
  Refresh();
}

double EventHudStrip::Now() const { return clock ? clock() : Time::realtimeSinceStartup(); }

void EventHudStrip::GoHome() {
  if (counters_.go_home) counters_.go_home();
}

void EventHudStrip::Update() {
  const bool scene = counters_.has_scene && counters_.has_scene();
  // The camera is asked about only while a scene is up; with no scene the rule gets false for
  // both.
  const int shown = IdleHudRules::HomeShown(scene, scene && counters_.is_home && counters_.is_home()) ? 1 : 0;
  if (shown != home_shown_ && HomeButton) {
    home_shown_ = shown;
    HomeButton->gameObject()->SetActive(shown == 1);
  }
  const double now = Now();
  // Only the texts and the bar wait for the timer; the home button above is checked on every
  // update.
  if (now < next_refresh_) return;
  next_refresh_ = now + kRefreshSeconds;
  Refresh();
}

void EventHudStrip::Refresh() {
  // Set on every refresh, so a change of language shows.
  if (PlanetText && counters_.title) Loc::SetText(*PlanetText, counters_.title());
  if (HomeText) Loc::SetText(*HomeText, Loc::Get(home_key_));
  if (EnergyFill && counters_.fill) {
    const double f = counters_.fill();
    // Checked for finiteness before the clamp, because a NaN would pass through it into the
    // anchors. A share of 0.35 puts the right anchor at 0.35; a NaN or an infinity shows an empty
    // bar.
    EnergyFill->setAnchors({0, 0}, {static_cast<float>(std::clamp(std::isfinite(f) ? f : 0.0, 0.0, 1.0)), 1});
  }
  if (EnergyText && counters_.bar_text) Loc::SetText(*EnergyText, counters_.bar_text());
  if (RankText && counters_.rank) {
    const std::int32_t rank = counters_.rank();
    Loc::SetText(*RankText, Loc::Get("Common.RankLabel", rank > 0 ? std::to_string(rank) : std::string("-")));
  }
  for (std::size_t i = 0; i < BoostTexts.size() && i < counters_.boosts.size(); ++i) {
    ui::Label* label = BoostTexts[i].get();
    const EventHudBoost& b = counters_.boosts[i];
    if (!label) continue;
    const double seconds = b.seconds_left ? b.seconds_left() : 0;
    const bool on = seconds > 0;
    // Toggled only on a change, and the text is written only while the timer runs, so an ended
    // boost is just hidden.
    if (label->gameObject()->activeSelf() != on) label->gameObject()->SetActive(on);
    if (on && b.text) Loc::SetText(*label, b.text(seconds));
  }
}

// --- frame ---

GameObject* EventScreenFrame::NewCanvas(Transform* parent, const EventScreenNames& names) {
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, names.canvas);
  if (parent) canvas->transform()->SetParent(parent, false);
  return canvas->gameObject();
}

GameObject* EventScreenFrame::NewArea(GameObject* area, const EventScreenNames& names) {
  return kit::Rect(kit::Parent(area), names.canvas).Fill().object();
}

GameObject* EventScreenFrame::LaySafeArea(const EventScreenNames& names) {
  // Looks on the same object, so the screen component has to have been added to the canvas object
  // itself.
  canvas_ = gameObject()->GetComponent<ui::Canvas>();
  GameObject* safe = kit::Rect(canvas_.get(), names.safe_area).Fill().object();
  // The fitter re-applies the device's safe area whenever it changes (a rotation, a notch).
  safe->AddComponent<ui::SafeAreaFitter>();
  safe_ = safe;
  return safe;
}

void EventScreenFrame::LayPage(const EventScreenNames& names, const std::function<bool(Transform* rows)>& rows) {
  // The weapon page's room above the tab bar: the mode's rows fill it.
  kit::ImageElement page = kit::Panel(safe_.get(), names.page);
  page.Fill(ui::Padding{.left = 16, .right = 16, .top = 0, .bottom = kWeaponPageBottom}).Anchors({0, 0}, {1, kWeaponPageShare});
  page_ = ui::RectTransform::On(page.object());
  GameObject* inset = kit::Rect(page, "Rows").Fill(kWeaponPageInset).object();
  // With no rows the page object stays but is inactive, which PageTopOnScreen reports as 0.
  if (!rows || !rows(inset->transform())) page.object()->SetActive(false);
}

void EventScreenFrame::Finish(EventHudStrip* hud) {
  hud_ = hud;
  if (gameui::GamePopupController* p = gameui::GamePopupController::Instance()) PlaceUnder(p->popupCanvas.get());
}

// The room for two rows is 120 + 24 + 190 = 334 units. At a height of 1920 that is 0.17, so the
// usual 0.42 holds; at 720 it is 0.464, which wins; at 500 it would be 0.668 and is cut to 0.6.
// Given a rows height of 100 at 1920, the need is 244 / 1920 = 0.127, and the page shrinks only to
// the two-row 0.174.
float EventScreenFrame::WeaponPageTop(Vec2 size, float rows_height) {
  if (size.y <= 0) return kWeaponPageShare;
  const float least = (kWeaponPageBottom + 2 * kWeaponPageInset + kWeaponPageRowsRoom) / size.y;
  const float top = std::clamp(std::max(kWeaponPageShare, least), kWeaponPageShare, 0.6f);
  if (!(rows_height >= 0)) return top;
  const float needed = (kWeaponPageBottom + 2 * kWeaponPageInset + rows_height) / size.y;
  return std::min(top, std::max(least, needed));
}

void EventScreenFrame::LateUpdate() {
  auto* area = safe_ ? ui::RectTransform::On(safe_.get()) : nullptr;
  if (!area || !page_) return;
  const Rect r = area->rect();
  const float top = WeaponPageTop({r.width, r.height}, rows_height_);
  // Starts equal to the share LayPage anchored the page at, so nothing is touched until the result
  // differs.
  if (top != page_top_) {
    page_top_ = top;
    page_->setAnchors({0, 0}, {1, top});
    // The home button keeps its place just over the page.
    if (EventHudStrip* h = hud_.get(); h && h->HomeButton)
      if (auto* home = ui::RectTransform::On(h->HomeButton->gameObject())) home->setAnchors({0.5f, top}, {0.5f, top});
  }
  // Comes after the page's update, since the minimap is centred on the new height.
  PlaceMinimap({r.width, r.height});
}

// A square area counts as tall. For a wide 1920 x 1080 area with the page at 0.42 and a side of
// 300, the room is 453.6 - 120 = 333.6; the map keeps its 300, sits at y 120 + 16.8 = 136.8, and
// the rows give up 16 + 300 + 16 = 332 at the right.
EventScreenFrame::MinimapPlace EventScreenFrame::MinimapPlaceFor(Vec2 size, float page_top, float side, float tall_side) {
  if (size.x <= size.y) return {{1, 1}, {-kMinimapEdge, -kMinimapEdge}, tall_side};
  // Beside the rows, centred on the page's height above the tab bar.
  const float room = size.y * page_top - kWeaponPageBottom;
  // Never below half the side, even if the room is smaller; the offset is then held at 0, so the
  // map still starts above the tab bar.
  const float fits = std::clamp(room - 2 * kWeaponPageInset, side / 2, side);
  return {{1, 0}, {-kMinimapEdge, kWeaponPageBottom + std::max(0.0f, (room - fits) / 2)}, fits, kMinimapEdge + fits + kMinimapEdge};
}

void EventScreenFrame::HoldMinimap(ui::RectTransform* map, float side) {
  minimap_ = map;
  minimap_side_ = side;
  // No real size equals this, so the next placement can't be skipped as unchanged, even for a new
  // map in an unchanged area.
  minimap_laid_for_ = {-1, -1};
  if (auto* area = safe_ ? ui::RectTransform::On(safe_.get()) : nullptr) PlaceMinimap({area->rect().width, area->rect().height});
}

void EventScreenFrame::PlaceMinimap(Vec2 size) {
  ui::RectTransform* map = minimap_.get();
  if (!map || !page_ || size.x <= 0 || size.y <= 0) return;
  // Visibility is part of what is compared, so hiding or showing the map lays the page out again
  // at an unchanged size.
  const bool shown = map->gameObject()->activeSelf();
  if (size == minimap_laid_for_ && page_top_ == minimap_page_top_ && shown == minimap_shown_) return;
  minimap_laid_for_ = size;
  minimap_page_top_ = page_top_;
  minimap_shown_ = shown;
  // A hidden minimap takes no room from the rows.
  if (!shown) return page_->setOffsetMax({-MinimapPlace{}.page_right, page_->offsetMax().y});
  const MinimapPlace at = MinimapPlaceFor(size, page_top_, minimap_side_, TallMinimapSide(size.x, minimap_side_));
  // Anchor and pivot are the same corner, so the position is simply the map's offset from that
  // corner of the area.
  map->setAnchors(at.anchor, at.anchor);
  map->setPivot(at.anchor);
  map->setSizeDelta({at.size, at.size});
  map->setAnchoredPosition(at.pos);
  page_->setOffsetMax({-at.page_right, page_->offsetMax().y});
}

// Converts the page's share of the safe area into a share of the whole canvas. With a canvas from
// 0 to 1000, a safe area from 50 to 950 and a page at 0.42, the result is (50 + 378) / 1000 =
// 0.428.
float EventScreenFrame::PageTopOnScreen() const {
  auto* area = safe_ ? ui::RectTransform::On(safe_.get()) : nullptr;
  auto* root = canvas_ ? ui::RectTransform::On(canvas_->gameObject()) : nullptr;
  if (!area || !root || !page_ || !page_->gameObject()->activeInHierarchy()) return 0;
  Vec3 a[4], c[4];
  area->GetWorldCorners(a);
  root->GetWorldCorners(c);
  const float height = c[1].y - c[0].y;
  if (!(height > 0)) return 0;
  return std::clamp((a[0].y + page_top_ * (a[1].y - a[0].y) - c[0].y) / height, 0.0f, 1.0f);
}

void EventScreenFrame::AdoptCanvas() {
  // Makes PlaceUnder leave the borrowed canvas's sorting order alone when Finish calls it.
  own_canvas_ = false;
  canvas_ = gameObject()->GetComponentInParent<ui::Canvas>();
}

void EventScreenFrame::PlaceUnder(const ui::Canvas* popup_canvas) {
  if (!popup_canvas || !canvas_ || !own_canvas_) return;
  canvas_->setSortingOrder(popup_canvas->sortingOrder() - 1);
}

}  // namespace orv::events
