/*
 * Builds the event's HUD in code and keeps it current. Refresh collects the run's, session's and
 * event system's values into one input struct, and the model works out the texts and which of them
 * changed, so labels are rewritten only when needed. Fleet and run signals refresh the ship tabs,
 * while buttons mostly emit hooks that others answer. The weapon strip's height decides where the
 * tabs sit, so the strip is bound before the tabs are placed. Gems won in the session are held
 * back in the model and released as their flight reaches the readout.
 */
#include "game/events/asteroid/views/asteroid_hud_ui.h"

#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_session.h"
#include "game/events/asteroid/views/asteroid_minimap_ui.h"
#include "game/events/asteroid/views/asteroid_mode_session.h"
#include "game/events/asteroid/views/asteroid_screen_ui.h"
#include "game/events/asteroid/views/asteroid_weapon_strip_ui.h"
#include "game/localization/localization.h"
#include "game/state/notation.h"
#include "game/ui/widgets/flying_icon_animator.h"

namespace orv::events {

namespace kit = ui::kit;

// Creates the whole canvas under this object, then binds the child views and fills the labels
// once. The event must outlive the HUD, which keeps its address; the session may be null, and
// Refresh then reports no field.
void AsteroidHudUI::Build(AsteroidEvent& event, AsteroidSession* session) {
  event_ = &event;
  session_ = session;
  const kit::Theme& theme = kit::Theme::Current();
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "AsteroidHud");
  canvas->transform()->SetParent(transform());
  canvas_ = canvas->gameObject();

  // The panel, kept above the band the field is framed in: wallets, multiplier and board; the
  // field, boosts, rank and time; the progress bar with its percentage and cell count.
  auto panel = kit::Panel(canvas).Name("AsteroidPanel").Dock(ui::RectTransform::Edge::Top, 176, 10);
  // Rows placed by hand from the panel's top edge, full width less the side padding.
  auto row_at = [&](float top, float height) {
    // The anchors span the panel, so a width of -36 leaves 18 on each side. Tops count downwards:
    // the row at 96 with height 30 ends at 126, and the progress bar at 132 with height 32 ends at
    // 164, inside the panel's 176.
    return kit::Row(panel, 12).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -top).Size(-36, height);
  };
  auto wallets = row_at(10, 80).ControlSize(true, true).Expand(false, true);
  acr_ = kit::Label(wallets, "", kit::TextStyle::Number).Color(theme.palette.credits).Flexible(1, 0);
  gems_ = kit::Label(wallets, "", kit::TextStyle::Number).Color(theme.palette.gems).Flexible(1, 0);
  auto mult_button = kit::Button(wallets, "x1", kit::Accent::Action, kit::ButtonKind::Secondary).Preferred(130, 80);
  mult_button.OnClick([] { AsteroidHudHooks::OpenBoostInfo.Emit(); });
  // Wraps the button's own caption, so Refresh can change the multiplier without touching the
  // button; a missing caption gives an empty element.
  mult_ = kit::LabelElement(mult_button.caption() ? mult_button.caption()->gameObject() : nullptr);
  auto board = kit::Button(wallets, Loc::Get("Events.Asteroid.Board"), kit::Accent::Action, kit::ButtonKind::Secondary)
                   .Preferred(140, 80);
  board.OnClick([] { AsteroidHudHooks::OpenBoard.Emit(); });
  auto field_row = row_at(96, 30).Expand(false, true);
  field_ = kit::Label(field_row, "", kit::TextStyle::Small).Flexible(1, 0);
  x2_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.success);
  x5_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.success);
  ad_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.action);
  rank_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.text);
  timer_ = kit::Label(field_row, "", kit::TextStyle::Small).Color(theme.palette.text_muted).Align(ui::HAlign::Right);
  auto bar = kit::Box(panel, theme.palette.raised, "ProgressTrack").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -132).Size(-36, 32);
  fill_ = kit::Box(bar, theme.palette.action, "ProgressFill").Fill(3);
  fill_.FillAmount(0);
  percent_ = kit::Label(bar, "", kit::TextStyle::Small).Color(theme.palette.text).Fill().Align(ui::HAlign::Center);
  cells_ = kit::Label(bar, "", kit::TextStyle::Small).Color(theme.palette.text_muted).Fill(ui::Padding{0, 10, 0, 0})
               .Align(ui::HAlign::Right);

  // The feedback layer over the scene (toasts and gold floaters), under the panel and bars.
  auto screen = kit::Rect(canvas, "AsteroidScreen").Fill();
  // Siblings are drawn in order and the panel already exists, so the layer has to be moved to the
  // front of the list to lie beneath it.
  screen.object()->transform()->SetSiblingIndex(0);
  screen_ = screen.object()->AddComponent<AsteroidScreenUI>();
  screen_->Bind(event, session, Camera::Main());

  // The minimap under the panel's right end; a tap shows the whole field.
  auto map = kit::Rect(canvas, "AsteroidMinimap").Anchor({1, 1}).Pos(-16, -196).Size(180, 120);
  minimap_ = map.object()->AddComponent<AsteroidMinimapUI>();
  minimap_->Bind(session);

  // The bottom bar.
  auto bottom = kit::Panel(canvas).Name("AsteroidTabBar").Dock(ui::RectTransform::Edge::Bottom, 120, 12);
  auto buttons = kit::Row(bottom, 16).Padding(14).Fill().Expand(true, true);
  kit::Button(buttons, Loc::Get("Events.Asteroid.Shop"), kit::Accent::Credits).OnClick([] { AsteroidHudHooks::OpenShop.Emit(); });
  kit::Button(buttons, Loc::Get("Events.Asteroid.Upgrades"), kit::Accent::Gems).OnClick([] { AsteroidHudHooks::OpenUpgrades.Emit(); });
  kit::Button(buttons, Loc::Get("Events.Asteroid.Leave"), kit::Accent::Warning, kit::ButtonKind::Secondary)
      .OnClick([] { AsteroidModeSession::Leave(); });

  // The selected ship's weapon strip above the bar, the ship tabs above the strip.
  auto strip = kit::Rect(canvas, "AsteroidWeaponStrip").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 136).Size(-32, 0);
  strip_ = strip.object()->AddComponent<AsteroidWeaponStripUI>();
  auto tabs = kit::Row(canvas, 10).Name("AsteroidShipTabs").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-32, 64)
                  .ControlSize(true, true).Expand(true, true);
  tab_row_ = tabs.object();
  // Tabs are created once, for the ships known now. RefreshTabs later shows or hides these but
  // adds none.
  const auto* ships = event.run().economy.Ships();
  const std::size_t count = ships ? ships->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto ship = static_cast<std::int32_t>(i);
    auto b = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary);
    // The selection changes before the signal goes out, so listeners already find the new ship
    // selected. The index is captured by value because the loop variable is gone by the time of a
    // tap.
    b.OnClick([this, ship] {
      SetSelected(ship);
      AsteroidHudHooks::ShipSelected.Emit(ship);
    });
    ui::Label* l = b.caption();
    auto mark = kit::Box(b, theme.palette.action, "Selected").Anchors({0.15f, 0}, {0.85f, 0}).Pivot({0.5f, 0}).Pos(0, 6)
                    .Size(0, 5);
    tabs_.push_back({b, kit::LabelElement(l ? l->gameObject() : nullptr), mark});
  }
  // These handlers capture this directly, so the connections are kept in links_ and cut in
  // OnDestroy.
  links_.push_back(event.run().FleetChanged.Connect(static_cast<const Object*>(this), [this] { RefreshTabs(); }));
  links_.push_back(event.run().Changed.Connect(static_cast<const Object*>(this), [this] { RefreshTabs(); }));
  // Makes the next Refresh write its texts anew, the multiplier on its button among them.
  links_.push_back(
      event.run().MultiplierChanged.Connect(static_cast<const Object*>(this), [this] { model_.Invalidate(); }));

  if (session) {
    // The session may call these after the HUD is gone, so both handlers go through a Ref and do
    // nothing once it is empty.
    session->hold_gems = [self = Ref<AsteroidHudUI>(this)](std::int64_t g) {
      if (AsteroidHudUI* h = self.get()) h->model_.HoldGems(g);
    };
    session->fly_gems = [self = Ref<AsteroidHudUI>(this)](std::int64_t g) {
      if (AsteroidHudUI* h = self.get()) h->FlyGems(g);
    };
  }
  model_.Invalidate();
  // Bound before RefreshTabs, which places the tabs by the strip's height.
  strip_->Bind(event, session, selected_);
  RefreshTabs();
  Refresh();
}

// Sets the strip, the tabs above it and the minimap for the current shape. It runs on every tab
// refresh as well as on a change of shape, because the strip's height can change with what it
// shows.
void AsteroidHudUI::PlaceTabs() {
  GameObject* row = tab_row_.get();
  AsteroidWeaponStripUI* strip = strip_.get();
  if (!row || !strip) return;
  auto* sr = strip->GetComponent<ui::RectTransform>();
  auto* tr = row->GetComponent<ui::RectTransform>();
  if (!sr || !tr) return;
  // The tabs start 8 above the strip's top: a strip 200 high, based at 136, puts them at 344.
  const float h = strip->Height(), tabs_y = 136 + h + 8;
  // Landscape: the strip and tabs keep to the right, so the field stays in view on the left.
  const Vec2 a = landscape_ ? Vec2{1, 0} : Vec2{0, 0}, b{1, 0};
  const Vec2 pivot = landscape_ ? Vec2{1, 0} : Vec2{0.5f, 0};
  // In portrait the anchors span the canvas and -32 is a margin of 16 on each side; in landscape
  // they meet in the right corner, so the width is absolute.
  const float x = landscape_ ? -16.0f : 0.0f, w = landscape_ ? kLandscapeStripWidth : -32.0f;
  sr->setAnchors(a, b);
  sr->setPivot(pivot);
  sr->setAnchoredPosition({x, 136});
  sr->setSizeDelta({w, h});
  tr->setAnchors(a, b);
  tr->setPivot(pivot);
  tr->setAnchoredPosition({x, tabs_y});
  tr->setSizeDelta({w, 64});
  if (AsteroidMinimapUI* m = minimap_.get())
    if (auto* mr = m->GetComponent<ui::RectTransform>()) {
      // The same corner serves as anchor and pivot, so the 16 of side margin only changes sign
      // between left and right.
      const Vec2 corner = landscape_ ? Vec2{0, 1} : Vec2{1, 1};
      mr->setAnchors(corner, corner);
      mr->setPivot(corner);
      mr->setAnchoredPosition({landscape_ ? 16.0f : -16.0f, -196});
    }
}

// Compares the canvas's width and height on each Refresh but lays out only when the result
// changes. A square canvas counts as portrait. shaped_ forces the first layout, which would
// otherwise be skipped when the shape matches landscape_'s starting value.
void AsteroidHudUI::CheckShape() {
  auto* cr = canvas_ ? canvas_->GetComponent<ui::RectTransform>() : nullptr;
  if (!cr) return;
  const Rect r = cr->rect();
  const bool landscape = r.width > r.height;
  if (landscape == landscape_ && shaped_) return;
  landscape_ = landscape;
  shaped_ = true;
  PlaceTabs();
}

// Sends gems to the readout as flying icons. The total is released exactly once: in parts by the
// flight, or whole when there is no label, no positive amount or no flight.
void AsteroidHudUI::FlyGems(std::int64_t amount) {
  ui::Label* target = GemsLabel();
  const bool flying = target && amount > 0 &&
                      widgets::GemFlyFx::PlayTo(
                          widgets::GemFlyFx::ScreenCenter(), target->rectTransform(), SpriteFactory::Icon(IconKind::Gem, 64, kit::Theme::Current().palette.gems), amount,
                          [self = Ref<AsteroidHudUI>(this)](std::int64_t part) {
                            // Only the part just delivered is released, so the shown number climbs
                            // with the flight. The Ref covers a HUD destroyed while icons are
                            // still in the air.
                            if (AsteroidHudUI* h = self.get()) h->model_.ReleaseGems(part);
                          });
  // Nothing can fly (no canvas for the flight): the readout shows the gems at once.
  if (!flying) model_.ReleaseGems(amount);
}

// Reads all inputs afresh and lets the model decide what to redraw, so calling it often is cheap
// in label changes. Before Build it does nothing.
void AsteroidHudUI::Refresh() {
  if (!event_) return;
  CheckShape();
  AsteroidRun& run = event_->run();
  AsteroidHudModel::Inputs in;
  const EventWindow w = event_->system().Window();
  // A window that is not active counts as 0 seconds left, whatever its times say.
  in.seconds_left = w.IsActive ? w.SecondsLeft(run.NowSeconds()) : 0;
  in.field = event_->state().Field();
  in.field_name = event_->config().FieldName(in.field);
  in.acr = run.economy.Wallet();
  in.gems = run.gems.Balance();
  // Without a session or a field the cell counts and has_field keep their defaults.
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
  // Until the board has loaded, 0 stands for "no rank yet" instead of a rank that is not known.
  in.rank = event_->system().BoardLoaded() ? event_->system().CurrentRank() : 0;
  model_.Update(in);
  // Setting a label's text costs a new text layout, so unchanged values are skipped.
  auto put = [](kit::LabelElement& l, const AsteroidHudModel::Shown<std::string>& s) {
    if (s.changed) l.Text(s.value);
  };
  put(timer_, model_.timer);
  put(field_, model_.field);
  put(acr_, model_.acr);
  // The model holds this one as a number, so the icon and text are put together here and it cannot
  // go through put.
  if (model_.gems.changed) gems_.Text(kit::SpriteTag(kIconGem) + " " + std::to_string(model_.gems.value));
  put(cells_, model_.cells);
  put(percent_, model_.percent);
  put(x2_, model_.x2);
  put(x5_, model_.x5);
  put(ad_, model_.ad);
  put(rank_, model_.rank);
  // The multiplier has no entry of its own in the model and rides on the field text's changed
  // flag. A new multiplier therefore shows only once the model is invalidated, which the
  // MultiplierChanged handler does.
  if (model_.field.changed) mult_.Text(GameUtilities::FormatMultiplier(run.economy.AcrMultiplier()));
  fill_.FillAmount(model_.progress01);
}

// Counts the tabs' own active flags, so the number holds even while a parent is hidden.
int AsteroidHudUI::ShownTabs() const {
  int n = 0;
  for (const Tab& t : tabs_)
    if (GameObject* go = t.button.object(); go && go->activeSelf()) ++n;
  return n;
}

// An owned ship shows its used and total weapon slots, as in "Name  2/4" for two weapons in four
// slots; one not owned gets the locked text.
std::string AsteroidHudUI::TabText(std::int32_t ship) const {
  if (!event_) return {};
  const AsteroidEconomy& e = event_->run().economy;
  const std::string name = event_->config().ShipName(ship);
  if (!e.IsShipOwned(ship)) return Loc::Get("Events.Asteroid.Weapons.ShipTabLocked", name);
  return name + "  " + std::to_string(e.WeaponsOn(ship)) + "/" + std::to_string(e.ShipSlots(ship));
}

// The strip is bound again only for a different ship, which spares a rebuild when the same tab is
// tapped. The tabs refresh either way, after the strip, so they are placed by its new height.
void AsteroidHudUI::SetSelected(std::int32_t ship) {
  selected_ = ship;
  if (AsteroidWeaponStripUI* s = strip_.get(); s && event_ && s->Ship() != ship) s->Bind(*event_, session_, ship);
  RefreshTabs();
}

// Updates the existing tabs' visibility, text, colour and mark, after placing the row. Does
// nothing before Build.
void AsteroidHudUI::RefreshTabs() {
  if (!event_) return;
  PlaceTabs();
  const auto* ships = event_->run().economy.Ships();
  const std::size_t count = ships ? ships->size() : 0;
  const kit::Theme& theme = kit::Theme::Current();
  const Color locked{96 / 255.0f, 96 / 255.0f, 96 / 255.0f, 1};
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
    // Locked wins over selected: a ship not owned stays grey even when picked, and only its mark
    // shows the selection.
    t.label.Text(TabText(ship)).Color(!owned ? locked : ship == selected_ ? theme.palette.action : theme.palette.text);
    if (GameObject* m = t.mark.object()) m->SetActive(ship == selected_);
  }
}

ui::Label* AsteroidHudUI::GemsLabel() const { return gems_.Get<ui::Label>(); }
ui::Label* AsteroidHudUI::CellsLabel() const { return cells_.Get<ui::Label>(); }

void AsteroidHudUI::OnDestroy() {
  // Cut first, so no signal can reach this object while it is being taken apart.
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  // The session's gem handlers check this HUD through a weak reference, and the session may
  // already be gone in the same end of frame: it is not touched here.
  if (AsteroidMinimapUI* m = minimap_.get()) m->Unbind();
  if (AsteroidScreenUI* sc = screen_.get()) sc->Unbind();
  // Goes last, because the minimap and feedback layer sit on this canvas and must be unbound
  // first.
  if (GameObject* c = canvas_.get()) Destroy(c);
}

}  // namespace orv::events
