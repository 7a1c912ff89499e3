/*
 * Draws the star sky as one mesh inside a scroll list and shows the selected star or zenith in a
 * panel with an unlock button. A tap on the sky is hit-tested by the graphic, emitted as a
 * selection and stored by the view, whose Refresh then updates the mesh, plates, panel, badge and
 * pointer together. Purchases go through SatelliteSystem, whose Changed signal leads back to the
 * same Refresh. Build makes the widgets once and leaves them inactive; Open must run before Focus,
 * since it gives the graphic its config and layout. Positions in the sky are held in layout units
 * and multiplied by the graphic's scale.
 */
#include "game/satellites/views/astronomy_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/layout.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/satellite_texts.h"
#include "game/satellites/views/satellite_look.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/seams/satellite_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/scroll_cue.h"

namespace orv::satellites {

namespace {

namespace kit = ui::kit;
const kit::Theme& Th() { return kit::Theme::Current(); }

const Color kLabelOpen = SkyStyle::Rgb(0x58C0C0);
const Color kLabelLocked = SkyStyle::Rgb(0x5A5A5A);
const Color kZenithOpen = SkyStyle::Rgb(0xB39DFF);
const Color kStatusWarning = SkyStyle::Rgb(0xF06A6A);

// The returned word is a part of the localization key: ShipDamage leads to
// "UI.Satellites.Effect.ShipDamage" for the name and the same key with ".Desc" for the
// description. Renaming one here breaks both lookups.
const char* EffectKey(SkyStarEffect e) {
  switch (e) {
    case SkyStarEffect::Satellite: return "Satellite";
    case SkyStarEffect::SatelliteDamage: return "SatelliteDamage";
    case SkyStarEffect::ShipDamage: return "ShipDamage";
    case SkyStarEffect::ObservatoryIncome: return "ObservatoryIncome";
    case SkyStarEffect::SatelliteCredits: return "SatelliteCredits";
  }
  // Reached only by a value outside the cases above, which then reads as the Satellite effect.
  return "Satellite";
}
std::string EffectName(SkyStarEffect e) { return Loc::Get(std::string("UI.Satellites.Effect.") + EffectKey(e)); }
std::string EffectDescription(SkyStarEffect e) {
  return Loc::Get(std::string("UI.Satellites.Effect.") + EffectKey(e) + ".Desc");
}
// A null constellation gives an empty string, so callers can pass on the result of a failed
// lookup.
std::string ConstellationName(const SkyConstellation* c) { return c ? Loc::Get("Content.Constellation." + c->Id) : ""; }
std::string ConstellationCaps(const SkyConstellation* c) {
  return c ? Loc::UpperOutsideTags(ConstellationName(c), Loc::CasingCulture()) : "";
}
// The id is checked against the config first, so an unknown one gives an empty name and no lookup
// of a text key.
std::string SatelliteName(const SatelliteConfig& cfg, const std::string& id) {
  return cfg.GetSatellite(id) ? Loc::Get("Content.Satellite." + id) : "";
}

void SetText(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}

// Takes a position from the parent's top-left corner with y growing downwards, so y = 20 is stored
// as -20. Both anchors sit on that corner, which makes sizeDelta the plain size; ApplyLayout
// relies on both facts when it reads a rect back.
void Place(ui::RectTransform* rt, float x, float y, float w, float h) {
  if (!rt) return;
  rt->setAnchors({0, 1}, {0, 1});
  rt->setPivot({0, 1});
  rt->setAnchoredPosition({x, -y});
  rt->setSizeDelta({w, h});
}

}  // namespace

// ---- sky graphic --------------------------------------------------------------------------------

void SatelliteSkyGraphic::Build(const SatelliteConfig* config) {
  config_ = config;
  layout_.reset();
  if (config) layout_.emplace(*config);
  // A negative width switches off Relayout's unchanged-width test, so a new config is laid out
  // even at the same width.
  built_width_ = -1;
  Relayout();
}

// Fits the sky to the rect's width and derives the height from it: a rect twice SkyLayout::Width
// wide gets scale 2 and a height of twice Height().
void SatelliteSkyGraphic::Relayout() {
  ui::RectTransform* rt = Rect.get();
  if (!layout_ || !rt) return;
  const float width = rt->rect().width;
  // The rect has no usable width before its first layout pass; Update tries again on the next
  // frame.
  if (width <= 1) return;
  // Update calls this each frame, so an unchanged width must stop here or the mesh would be
  // rebuilt and LayoutChanged emitted every time. The tolerance is relative: at width 600, a
  // change below 0.0006 is ignored.
  if (built_width_ > 0 && std::fabs(width - built_width_) < built_width_ * 1e-6f) return;
  built_width_ = width;
  scale_ = width / SkyLayout::Width;
  rt->setSizeDelta({rt->sizeDelta().x, scale_ * layout_->Height()});
  Refresh();
  LayoutChanged.Emit();
}

// The view passes its selection on each refresh, so an equal one must return early or a refresh
// would cut a running flash short. A different one ends the flash, which belonged to the star
// selected before.
void SatelliteSkyGraphic::SetSelection(SkySelection selection) {
  if (selection == selected_) return;
  selected_ = selection;
  ClearFlash();
  Refresh();
}

// Only marks the mesh dirty; the drawing is done in Populate when the graphic asks for its
// vertices.
void SatelliteSkyGraphic::Refresh() {
  if (ui::UiMeshGraphic* g = Graphic.get()) g->MarkDirty();
}

Vec2 SatelliteSkyGraphic::ToLocal(Vec2 p) const {
  const ui::RectTransform* rt = Rect.get();
  // The rect's origin is its bottom-left corner, so adding the height gives the top-left one, from
  // which the layout is measured. Populate and Tap use the same corner and scale; all three must
  // agree or plates and taps drift away from the drawn stars.
  const ::orv::Rect r = rt ? rt->rect() : ::orv::Rect{};
  return SkyDraw::ToLocal({r.x, r.y + r.height}, scale_, p);
}

// Rebuilds the whole mesh from the star states read at this moment, so a change of state shows
// only after a Refresh.
void SatelliteSkyGraphic::Populate(ui::UiMeshBuilder& b, const ::orv::Rect& r) {
  mesh_.Clear();
  if (!config_ || !layout_) return;
  SkyDraw::Build(mesh_, *config_, *layout_, {r.x, r.y + r.height}, scale_, SystemSkyStates(), selected_, blocked_);
  // The vertices come in fours, one quad each: eight of them give q = 0 and q = 4. A tail of fewer
  // than four is skipped.
  for (std::size_t q = 0; q + 3 < mesh_.vertices.size(); q += 4) {
    // Only the first index is kept, as the next three vertices follow it directly. Each quad
    // becomes the triangles 0-1-2 and 0-2-3.
    const int a = b.AddVertex(mesh_.vertices[q].p, mesh_.vertices[q].c);
    b.AddVertex(mesh_.vertices[q + 1].p, mesh_.vertices[q + 1].c);
    b.AddVertex(mesh_.vertices[q + 2].p, mesh_.vertices[q + 2].c);
    b.AddVertex(mesh_.vertices[q + 3].p, mesh_.vertices[q + 3].c);
    b.AddTriangle(a, a + 1, a + 2);
    b.AddTriangle(a, a + 2, a + 3);
  }
}

void SatelliteSkyGraphic::Tap(Vec2 local) {
  if (!config_ || !layout_) return;
  const ui::RectTransform* rt = Rect.get();
  const ::orv::Rect r = rt ? rt->rect() : ::orv::Rect{};
  const SkySelection hit = SkyDraw::HitTest(*config_, *layout_, {r.x, r.y + r.height}, scale_, local);
  // A tap on empty sky emits nothing, so the current selection stays.
  if (!hit.IsNone()) SelectionTapped.Emit(hit);
}

// Starts the blink over whatever blocks the selection and tells the caller whether there was
// anything to flag. A running flash is cleared first, so a repeated tap starts it again from the
// beginning.
bool SatelliteSkyGraphic::FlashBlockedPath(SkySelection selection) {
  ClearFlash();
  if (!config_ || !layout_) return false;
  if (!SkyRules::FlagBlocked(*config_, SystemSkyStates(), selection, blocked_)) {
    // FlagBlocked was handed blocked_ to fill, so it is emptied here to keep marks out of the next
    // mesh.
    blocked_ = {};
    return false;
  }
  // Unscaled time keeps the blink running while the game's time scale is zero.
  blocked_start_ = Time::unscaledTime();
  blocked_.pulse = 0;
  Refresh();
  return true;
}

void SatelliteSkyGraphic::ClearFlash() {
  // A negative start means no flash is running. With no marks left either, there is nothing to
  // redraw.
  if (blocked_start_ < 0 && !blocked_.Any()) return;
  blocked_ = {};
  blocked_start_ = -1;
  Refresh();
}

void SatelliteSkyGraphic::Update() {
  Relayout();
  if (blocked_start_ < 0) return;
  const float elapsed = Time::unscaledTime() - blocked_start_;
  if (elapsed >= BlockedBlinkSeconds * BlockedBlinks) {
    ClearFlash();
    return;
  }
  // The squared sine goes 0, 1, 0 over one BlockedBlinkSeconds: halfway through, the angle is half
  // of pi and the pulse is 1. Ending after a whole number of blinks therefore stops at 0, without
  // a jump.
  const float s = std::sin(3.14159265f * elapsed / BlockedBlinkSeconds);
  blocked_.pulse = s * s;
  Refresh();
}

// Update stops while the object is disabled, so a flash left on would still show its marks when
// the sky comes back.
void SatelliteSkyGraphic::OnDisable() { ClearFlash(); }

// ---- view ---------------------------------------------------------------------------------------

AstronomyView* AstronomyView::Build(Transform* parent) {
  const kit::Theme& th = Th();
  const kit::Palette& pal = th.palette;
  kit::ImageElement panel = kit::Box(parent, pal.backdrop, "AstronomyView").Fill(0);
  panel.Raycast(true);
  auto* v = panel.object()->AddComponent<AstronomyView>();
  v->root_rect_ = panel.rect();
  // The callbacks hold this Ref and test it on each call, so one that fires after the view is
  // destroyed does nothing.
  Ref<AstronomyView> self(v);

  kit::Element header = kit::Rect(panel, "Header");
  v->header_rect_ = header.rect();
  kit::ButtonElement back = kit::Button(header, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Back");
  back.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(150, 0).Pos(0, 0);
  if (ui::Label* l = back.caption()) Loc::Set(*l, "Common.Back");
  back.OnClick([self] {
    if (AstronomyView* view = self.get()) view->BackRequested.Emit();
  });
  // The title stretches across the header less 170 on each side: 150 for the back button or the
  // currency pill, and 20 of gap.
  kit::LabelElement title = kit::Label(header, "", kit::TextStyle::Title).Anchors({0, 0}, {1, 1}).Size(-2 * 170, 0);
  title.Align(ui::HAlign::Center).Wrap(false).AutoSize();
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Satellites.AstronomyTitle");
  kit::ImageElement pill = kit::Image(header, th.PillSprite(), pal.raised, "Currency").Anchors({1, 0}, {1, 1}).Pivot({1, 0.5f});
  pill.Size(150, -12).Pos(0, 0);
  // The currency's one glyph, as the shop, the satellites panel and the event rewards show it.
  kit::Icon(pill, kIconSatelliteCurrency, 28).Anchor({0, 0.5f}).Pos(22, 0);
  kit::LabelElement currency = kit::Label(pill, "0", kit::TextStyle::Number).Fill(ui::Padding{40, 10, 0, 0});
  currency.Align(ui::HAlign::Center).Wrap(false).AutoSize().Color(pal.text);
  v->currency_ = currency.label();
  v->back_ = back.button();

  kit::ScrollListElement list = kit::ScrollList(panel);
  gameui::AddScrollCue(list.object());
  v->scroll_rect_ = list.rect();
  v->scroll_ = list.scroll();
  kit::GroupElement content = list.content();
  content.Spacing(0).Padding(ui::Padding{0, 0, 0, 0});
  kit::Element sky = kit::Rect(content, "Sky");
  // A starting size only; ApplyLayout and Update replace it with the width of the list and the
  // scaled height of the layout.
  sky.Preferred(480, 600);
  auto* mesh = sky.object()->AddComponent<ui::UiMeshGraphic>();
  mesh->raycastTarget = true;
  auto* graphic = sky.object()->AddComponent<SatelliteSkyGraphic>();
  graphic->Graphic = mesh;
  graphic->Rect = sky.rect();
  Ref<SatelliteSkyGraphic> g(graphic);
  mesh->populate = [g](ui::UiMeshBuilder& b, const Rect& r) {
    if (SatelliteSkyGraphic* s = g.get()) s->Populate(b, r);
  };
  auto* touch = sky.object()->AddComponent<ui::PointerListener>();
  // Uses the point where the press began, not where it was released, so a finger that slides
  // slightly still picks the star it went down on.
  touch->onClick.Connect(static_cast<const Object*>(graphic), [g](ui::PointerEventData& e) {
    SatelliteSkyGraphic* s = g.get();
    if (!s || !s->Rect) return;
    const ui::Canvas* canvas = s->Graphic ? s->Graphic->canvas() : nullptr;
    // An overlay canvas has no camera in its coordinates, so null is passed for it; the other
    // modes need the canvas's own camera.
    const Camera* cam = canvas && canvas->EffectiveMode() != ui::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
    Vec2 local;
    if (ui::ScreenPointToLocalPointInRectangle(s->Rect.get(), e.pressPosition, cam, &local)) s->Tap(local);
  });
  graphic->SelectionTapped.Connect(static_cast<const Object*>(v), [self](SkySelection sel) {
    if (AstronomyView* view = self.get()) view->OnSkyTapped(sel);
  });
  // Plates are placed in scaled units, so each change of scale has to move and resize them.
  graphic->LayoutChanged.Connect(static_cast<const Object*>(v), [self] {
    if (AstronomyView* view = self.get()) view->PlacePlates();
  });
  v->sky_ = graphic;
  v->plate_parent_ = sky.transform();

  // The observatory over the sky's top-right corner, badged while it has currency to collect.
  kit::ButtonElement obs = kit::Button(panel, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Observatory");
  if (ui::Label* l = obs.caption()) Loc::Set(*l, "UI.Satellites.Observatory");
  obs.OnClick([self] {
    if (AstronomyView* view = self.get()) view->OnObservatoryClicked();
  });
  v->observatory_ = obs.button();
  v->observatory_rect_ = obs.rect();
  v->observatory_badge_ = SatelliteLook::Badge(obs);

  kit::ImageElement info = kit::Panel(panel, "Info");
  v->info_rect_ = info.rect();
  kit::LabelElement star_title = kit::Label(info, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
  star_title.Size(-2 * th.spacing.m, 44).Pos(0, -th.spacing.s).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.text);
  kit::LabelElement star_desc = kit::Label(info, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
  star_desc.Size(-2 * th.spacing.m, 72).Pos(0, -(th.spacing.s + 46)).Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().AutoSize();
  star_desc.Color(pal.text_muted);
  kit::LabelElement status = kit::Label(info, "", kit::TextStyle::Small).Anchors({0, 0}, {0.5f, 0}).Pivot({0, 0});
  status.Size(-th.spacing.m, 64).Pos(th.spacing.m, th.spacing.s).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.action);
  kit::ButtonElement unlock = kit::Button(info, "", kit::Accent::Gems).Name("Unlock");
  unlock.Anchor({1, 0}).Pivot({1, 0}).Size(280, 72).Pos(-th.spacing.m, th.spacing.s);
  unlock.OnClick([self] {
    if (AstronomyView* view = self.get()) view->OnUnlockClicked();
  });
  // A disabled button still reports taps here, which lets the view show what stands in the way of
  // the purchase.
  unlock.OnDisabledTap([self] {
    if (AstronomyView* view = self.get()) view->OnUnlockDisabledTap();
  });
  v->star_title_ = star_title.label();
  v->star_desc_ = star_desc.label();
  v->star_status_ = status.label();
  v->unlock_ = unlock.button();
  v->unlock_text_ = unlock.caption();
  // Onboarding's pointer at the first star's unlock, above the button.
  v->unlock_pointer_ = widgets::BuildTutorialPointer(unlock.transform(), {0.5f, 1}, {0, 48}, widgets::PointerDirection::Down, 56);
  if (widgets::TutorialUI* p = v->unlock_pointer_.get()) p->HideWhilePageOpen = false;

  panel.Active(false);
  return v;
}

// Runs its work once, guarded by built_. Without a config built_ stays false, Refresh does
// nothing, and the next Open tries again. The map is keyed by the address of each constellation
// inside the config, not by its id.
void AstronomyView::BuildPlates() {
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (built_ || !cfg || !plate_parent_) return;
  // One plate per constellation and one for the zenith, children of the sky so they scroll with it.
  auto plate = [&](const std::string& name) {
    kit::LabelElement l = kit::Label(plate_parent_.get(), "", kit::TextStyle::Caption).Name(name);
    // PlacePlates positions these by hand, so the layout system must leave them alone.
    l.Align(ui::HAlign::Center).Wrap(false).AutoSize().IgnoreLayout();
    return Plate{l.rect(), l.label()};
  };
  for (const SkyConstellation& c : cfg->Data().Constellations) plates_[&c] = plate("Plate." + c.Id);
  zenith_plate_ = plate("Plate.Zenith");
  built_ = true;
}

void AstronomyView::Open() {
  open_ = true;
  gameObject()->SetActive(true);
  BuildPlates();
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  // The default is chosen only once, so closing and reopening the view keeps the player's
  // selection.
  if (!selection_chosen_ && cfg) {
    selection_ = SkyRules::DefaultSelection(*cfg, SystemSkyStates());
    selection_chosen_ = true;
  }
  if (SatelliteSkyGraphic* s = sky_.get()) s->Build(cfg);
  // No real size is within half a unit of -1, so ApplyLayout cannot take its early return and
  // places everything again.
  laid_out_ = {-1, -1};
  ApplyLayout();
  // Forces the rects to their real sizes now. Relayout needs the sky's width for its scale, and
  // PlacePlates needs that scale.
  if (ui::RectTransform* r = root_rect_.get()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
  if (SatelliteSkyGraphic* s = sky_.get()) s->Relayout();
  PlacePlates();
  if (ui::ScrollView* sv = scroll_.get()) {
    sv->StopMovement();
    sv->setVerticalNormalizedPosition(std::clamp(SatelliteSystem::SkyScroll(), 0.0f, 1.0f));
  }
  pending_normalized_ = std::clamp(SatelliteSystem::SkyScroll(), 0.0f, 1.0f);
  // A negative pending_y_ tells Update to repeat the saved scroll position; Focus sets a real y,
  // which then takes precedence.
  pending_y_ = -1;
  pending_frames_ = 3;
  // Dropping the old connection first keeps a second Open without a Close from refreshing twice
  // per change.
  changed_.Disconnect();
  changed_ = SatelliteSystem::Changed.Connect([this] { Refresh(); });
  Refresh();
}

void AstronomyView::Close() {
  if (!open_) return;
  open_ = false;
  changed_.Disconnect();
  // Must follow open_ = false: RefreshPointer shows the pointer only for an open view, so this
  // call hides it.
  RefreshPointer();
  // A view whose plates were never built has no meaningful position, so it must not overwrite the
  // saved one.
  if (ui::ScrollView* sv = scroll_.get(); sv && built_)
    SatelliteSystem::SetSkyScroll(std::clamp(sv->verticalNormalizedPosition(), 0.0f, 1.0f));
  gameObject()->SetActive(false);
}

// The Changed callback holds a raw this, so it must be cut before the view goes away.
void AstronomyView::OnDestroy() { changed_.Disconnect(); }

// Selects the next star in the constellation, or its entry star when there is no next one, and
// scrolls it to the middle. With no star at all the selection is left as it was.
void AstronomyView::Focus(const SkyConstellation* c) {
  SatelliteSkyGraphic* s = sky_.get();
  if (!c || !s || !s->Layout()) return;
  const SkyStar* star = SkyRules::NextIn(c, SystemSkyStates());
  if (!star) star = SkyRules::EntryOf(c);
  if (!star) return;
  selection_ = SkySelection::Of(star);
  if (ui::RectTransform* r = root_rect_.get()) ui::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
  pending_y_ = s->Layout()->StarPosition(c, *star).y;
  pending_frames_ = 3;
  ScrollToLayoutY(pending_y_);
  Refresh();
}

// Centres a height given in layout units in the viewport, as far as the ends of the list allow.
void AstronomyView::ScrollToLayoutY(float y) {
  SatelliteSkyGraphic* s = sky_.get();
  ui::ScrollView* sv = scroll_.get();
  if (!s || !sv || !s->Layout()) return;
  const float c = s->Scale() * s->Layout()->Height();
  const ui::RectTransform* view = sv->viewport() ? sv->viewport() : scroll_rect_.get();
  const float v = view ? view->rect().height : 0;
  // A sky that fits in the viewport has nothing to scroll, and c - v would be zero or negative in
  // the division below.
  if (c <= v + 1) return;
  sv->StopMovement();
  // With c = 2000, v = 800 and a star at a scaled 1000, t is (1000 - 400) / 1200 = 0.5. The scroll
  // position counts from the bottom, hence 1 - t; a star at 100 gives 1.25, clamped to 1, the top.
  const float t = (s->Scale() * y - v / 2) / (c - v);
  sv->setVerticalNormalizedPosition(std::clamp(1 - t, 0.0f, 1.0f));
}

void AstronomyView::OnObservatoryClicked() {
  if (auto* popups = gameui::GamePopupController::Instance()) {
    InstallSatellitePopupTemplates(*popups);
    popups->Open(ObservatoryPopup::Kind, {}, false);
  }
}

// Also moves the next poll forward, so a refresh for another reason restarts the wait. Polling
// from Update means the badge does not depend on the Changed signal alone.
void AstronomyView::RefreshBadge() {
  next_poll_ = Time::unscaledTime() + BadgePollSeconds;
  if (widgets::NotificationUI* b = observatory_badge_.get()) b->EnableNotification(SatelliteSystem::ShouldNotifyObservatory());
}

void AstronomyView::RefreshPointer() {
  widgets::TutorialUI* p = unlock_pointer_.get();
  if (!p) return;
  // Only for an open star of the first constellation, while onboarding asks for it.
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  // With the zenith or nothing selected there is no star, so c stays null and the pointer is
  // hidden.
  const SkyConstellation* c = cfg && selection_.Star ? cfg->ConstellationOf(selection_.Star) : nullptr;
  const bool first = c && &cfg->Data().Constellations.front() == c;
  // The hook may be unset, so it is tested before it is called.
  const bool on = open_ && first && SatelliteSystem::GetState(selection_.Star) == SkyStarState::Open &&
                  SatelliteHooks::ShouldPointSatellites && SatelliteHooks::ShouldPointSatellites();
  widgets::ShowPointer(p->gameObject(), on);
}

void AstronomyView::OnSkyTapped(SkySelection selection) {
  selection_ = selection;
  Refresh();
}

void AstronomyView::OnUnlockClicked() {
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (!cfg) return;
  // A zenith purchase leaves the selection on the zenith, so it can be bought again with another
  // tap.
  if (selection_.Zenith) {
    SatelliteSystem::TryBuyZenith();
    return;
  }
  if (!selection_.Star) return;
  const SkyStar* star = selection_.Star;
  const SkyConstellation* completed = nullptr;
  // A refused unlock changes nothing here, and completed stays unused.
  if (!SatelliteSystem::TryUnlockStar(star, &completed)) return;
  // The states are read again after the unlock, so the choice of the next star already counts the
  // one just bought.
  selection_ = SkyRules::AfterPurchase(*cfg, SystemSkyStates(), star, completed);
  Refresh();
  if (completed)
    if (auto* popups = gameui::GamePopupController::Instance()) {
      InstallSatellitePopupTemplates(*popups);
      if (const SatelliteDefinition* sat = cfg->GetSatellite(completed->SatelliteId)) ShowSatelliteInfoPopup(sat, nullptr);
    }
}

// Status text and sky flash together, and only if something was flagged; otherwise the tap has no
// visible effect.
void AstronomyView::OnUnlockDisabledTap() {
  SatelliteSkyGraphic* s = sky_.get();
  if (!s || !s->FlashBlockedPath(selection_)) return;
  if (ui::Label* l = star_status_.get()) l->setColor(kStatusWarning);
  // Update restores the colour after this moment. The sky's blink runs on its own clock.
  flash_until_ = Time::unscaledTime() + 0.9f;
}

// The one place that brings the view in line with the selection and the saved state; taps,
// purchases, Focus and the Changed signal all end here.
void AstronomyView::Refresh() {
  if (!built_) return;
  SetText(currency_, std::to_string(SatelliteSystem::Currency()));
  if (SatelliteSkyGraphic* s = sky_.get()) {
    s->SetSelection(selection_);
    // SetSelection returns early for an unchanged selection, so this call is what redraws a star
    // whose state has changed.
    s->Refresh();
  }
  PlacePlates();
  RefreshPanel();
  RefreshBadge();
  RefreshPointer();
}

void AstronomyView::PlacePlates() {
  SatelliteSkyGraphic* s = sky_.get();
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (!s || !s->Layout() || !cfg) return;
  const float scale = s->Scale();
  // Takes its point in layout units. The plate is 260 by 22 in those units and is multiplied by
  // the scale, while the anchored position comes from ToLocal.
  auto put = [&](Plate& p, const std::string& text, Color colour, Vec2 layout_point) {
    ui::RectTransform* rt = p.rect.get();
    if (!rt) return;
    SetText(p.text, text);
    if (ui::Label* l = p.text.get()) {
      l->setColor(colour);
      // The text grows with the sky but not below 20: scale 1.2 would give 18 and is raised to 20,
      // scale 2 gives 30.
      l->setFontSize(std::max(20.0f, 15.0f * scale));
      l->setAutoSizeRange(std::min(l->fontSizeMin(), l->fontSize()), l->fontSize());  // shrink only: plates alike
    }
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({260 * scale, 22 * scale});
    // Slid clear of the dashed links by the text's own width; a plate too wide to clear them on
    // one line puts its status under its name.
    const SkyLayout& layout = *s->Layout();
    // Text is measured in canvas units and the links in layout units, so sizes are divided by the
    // scale; the floor of 0.01 avoids a division by zero before the first layout.
    const float to_layout = 1.0f / std::max(scale, 0.01f);
    ui::Label* l = p.text.get();
    // At scale 2 a text 200 wide has a half width of 50. The cap of 130 is half the plate's width,
    // and also stands in when there is no label.
    Vec2 half{l ? std::min(130.0f, l->preferredWidth() * 0.5f * to_layout) : 130.0f, 8};
    Vec2 at = layout.ClearOfLinks(layout_point, half);
    // The localized text marks the break between name and status with two spaces; a translation
    // without them stays on one line.
    const std::size_t split = text.find("  ");
    if (l && layout.HitsLink(at, half) && split != std::string::npos) {
      std::string two = text;
      two.replace(split, 2, "\n");
      const Vec2 size = l->GetPreferredValues(two, 0);
      const Vec2 half_two{std::min(130.0f, size.x * 0.5f * to_layout), size.y * 0.5f * to_layout};
      // With half.y = 8 and half_two.y = 15 the centre moves down by 7, so the top edge stays 8
      // above the layout point.
      const Vec2 centre{layout_point.x, layout_point.y + half_two.y - half.y};  // the first line stays put
      const Vec2 moved = layout.ClearOfLinks(centre, half_two);
      // The second line is used only if it really clears the links; otherwise the plate keeps its
      // one line and the spot found for that.
      if (!layout.HitsLink(moved, half_two)) {
        SetText(p.text, two);
        rt->setSizeDelta({260 * scale, size.y + 4 * scale});
        at = moved;
      }
    }
    rt->setAnchoredPosition(s->ToLocal(at));
  };
  for (auto& [c, plate] : plates_) {
    std::string text;
    Color colour = kLabelLocked;
    // Complete is tested before open, so a finished constellation gets its rarity colour and not
    // the progress text.
    if (SatelliteSystem::IsComplete(c)) {
      text = Loc::Get("UI.Satellites.Sky.LabelComplete", ConstellationCaps(c));
      colour = SatelliteLook::RarityColor(c->Rarity);
    } else if (SatelliteSystem::IsOpen(c)) {
      text = Loc::Get("UI.Satellites.Sky.LabelProgress", ConstellationCaps(c), SatelliteSystem::MainStarsUnlocked(c),
                      cfg->MainStarCount(c));
      colour = kLabelOpen;
    } else {
      text = Loc::Get("UI.Satellites.Sky.LabelLocked", ConstellationCaps(c));
    }
    put(plate, text, colour, s->Layout()->LabelPosition(c));
  }
  put(zenith_plate_, Loc::Get("UI.Satellites.Sky.Zenith"), SatelliteSystem::IsZenithOpen() ? kZenithOpen : kLabelLocked,
      s->Layout()->ZenithLabelPosition());
}

// Shows a price, or the free text for a cost below 1. With 25 in hand and a cost of 40 the text
// turns red and the button is disabled; when usable is false but the price is affordable, it is
// disabled in the normal colour.
void AstronomyView::PriceButton(std::int64_t cost, bool usable) {
  const bool affordable = cost < 1 || SatelliteSystem::CanAfford(cost);
  SetText(unlock_text_, cost < 1 ? Loc::Get("UI.Satellites.Star.UnlockFree")
                                 : Loc::Get("UI.Satellites.Star.UnlockWithCost", std::to_string(cost)));
  if (ui::Label* l = unlock_text_.get()) l->setColor(affordable ? Th().palette.text_on_accent : kStatusWarning);
  if (ui::Button* b = unlock_.get()) b->SetInteractable(usable && affordable, true);
}

// Shows a state in place of a price. The button is disabled, so a tap on it arrives at
// OnUnlockDisabledTap.
void AstronomyView::StateButton(const std::string& key) {
  SetText(unlock_text_, Loc::Get(key));
  if (ui::Label* l = unlock_text_.get()) l->setColor(Th().palette.text_on_accent);
  if (ui::Button* b = unlock_.get()) b->SetInteractable(false, true);
}

// Handles an empty selection and the zenith first and returns, because the rest reads the selected
// star without a null test.
void AstronomyView::RefreshPanel() {
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (!cfg) return;
  if (selection_.IsNone()) {
    SetText(star_title_, Loc::Get("UI.Satellites.Star.TapTitle"));
    SetText(star_desc_, Loc::Get("UI.Satellites.Star.TapDesc"));
    SetText(star_status_, "");
    StateButton("UI.Satellites.Star.Unlock");
    return;
  }
  if (selection_.Zenith) {
    const SkyZenith& z = cfg->Data().Zenith;
    SetText(star_title_, Loc::Get("UI.Satellites.Star.EffectLine", EffectName(SkyStarEffect::SatelliteDamage),
                                  SatelliteTexts::Percent(z.Value)));
    const SkyConstellation* opener = cfg->GetConstellation(z.OpensAfter);
    SetText(star_desc_, SatelliteSystem::IsZenithOpen() ? Loc::Get("UI.Satellites.Zenith.Desc")
                                                        : Loc::Get("UI.Satellites.Zenith.Locked", ConstellationName(opener)));
    SetText(star_status_, Loc::Get("UI.Satellites.Zenith.Count", SatelliteSystem::ZenithCount()));
    PriceButton(SatelliteSystem::ZenithCost(), SatelliteSystem::IsZenithOpen());
    return;
  }
  const SkyStar* star = selection_.Star;
  const SkyConstellation* c = cfg->ConstellationOf(star);
  // Being first outranks the keystone test below, so all stars of the first constellation share
  // the satellite's title and differ only in whether it is in orbit.
  const bool first = c && !cfg->Data().Constellations.empty() && &cfg->Data().Constellations.front() == c;
  const SkyStarState state = SatelliteSystem::GetState(star);
  const SatelliteDefinition* sat = c ? cfg->GetSatellite(c->SatelliteId) : nullptr;
  if (first) {
    const std::string name = c ? SatelliteName(*cfg, c->SatelliteId) : "";
    SetText(star_title_, Loc::Get("UI.Satellites.Star.FirstTitle", name));
    SetText(star_desc_, Loc::Get(state == SkyStarState::Unlocked ? "UI.Satellites.Star.FirstInOrbit" : "UI.Satellites.Star.FirstDesc", name));
  } else if (star->Kind == SkyStarKind::Keystone && sat) {
    SetText(star_title_, Loc::Get("UI.Satellites.Star.NewSatellite", SatelliteName(*cfg, sat->Id)));
    SetText(star_desc_, Loc::Get("UI.Satellites.Star.SatelliteLine", Loc::RarityName(static_cast<Rarity>(sat->Rarity)),
                                 SatelliteTexts::Percent(sat->DamageSharePercent)));
  } else {
    SetText(star_title_, Loc::Get("UI.Satellites.Star.EffectLine", EffectName(star->Effect), SatelliteTexts::Percent(star->Value)));
    SetText(star_desc_, EffectDescription(star->Effect));
  }
  const std::string progress =
      c ? Loc::Get("UI.Satellites.Star.Progress", SatelliteSystem::MainStarsUnlocked(c), cfg->MainStarCount(c)) : "";
  if (state == SkyStarState::Unlocked) {
    SetText(star_status_, progress);
    StateButton("UI.Satellites.Star.Unlocked");
  } else if (state == SkyStarState::Open) {
    SetText(star_status_, progress);
    PriceButton(star->Cost, true);
  } else {
    // A locked star gives one of two reasons: its constellation is open and earlier stars are
    // missing, or the constellation is closed and the ones that open it are named. An empty
    // OpenedBy leaves the status blank.
    std::string reason;
    if (c && SatelliteSystem::IsOpen(c)) {
      reason = Loc::Get("UI.Satellites.Star.NeedStarsBefore");
    } else if (c) {
      std::vector<std::string> names;
      for (const std::string& id : c->OpenedBy) names.push_back(ConstellationName(cfg->GetConstellation(id)));
      if (names.size() == 1) {
        reason = Loc::Get("UI.Satellites.Star.NeedOne", names[0]);
      } else if (names.size() >= 2) {
        std::string head;
        // Joins all names but the last: for A, B and C the head is "A, B" and the text gets C as
        // its second argument.
        for (std::size_t i = 0; i + 1 < names.size(); ++i) head += (i ? ", " : "") + names[i];
        reason = Loc::Get("UI.Satellites.Star.NeedTwo", head, names.back());
      }
    }
    SetText(star_status_, reason);
    // The price stays visible on a locked star, but the button cannot buy.
    PriceButton(star->Cost, false);
  }
}

void AstronomyView::ApplyLayout() {
  ui::RectTransform* root = root_rect_.get();
  if (!root) return;
  const Vec2 size = root->size();
  // Called on each frame while open, so it stops here unless the root's size has changed by at
  // least half a unit.
  if (std::fabs(size.x - laid_out_.x) < 0.5f && std::fabs(size.y - laid_out_.y) < 0.5f) return;
  laid_out_ = size;
  const float m = Th().spacing.m, W = size.x, H = size.y, header = 72;
  // The two-column form needs a width above 1.1 times the height: at a height of 900, 1000 is wide
  // and 980 is not.
  const bool wide = W > H * 1.1f;
  if (!wide) {
    Place(header_rect_.get(), m, m, W - 2 * m, header);
    const float info_h = 230;
    // The sky gets the height left after both margins, the header, the info panel and the two
    // gaps.
    Place(scroll_rect_.get(), m, m + header + Th().spacing.s, W - 2 * m, H - 2 * m - header - info_h - 2 * Th().spacing.s);
    Place(info_rect_.get(), m, H - m - info_h, W - 2 * m, info_h);
  } else {
    // The sky takes half the width up to 620: a root 1000 wide gives 500, one 1600 wide gives 620.
    // The same expression appears twice more below and must change with this one.
    const float sky_w = std::min(W * 0.5f, 620.0f);
    Place(scroll_rect_.get(), m, m, sky_w, H - 2 * m);
    const float x = m + sky_w + Th().spacing.l, cw = W - x - m;
    Place(header_rect_.get(), x, m, cw, header);
    Place(info_rect_.get(), x, m + header + Th().spacing.l, cw, 260);
  }
  if (ui::RectTransform* sr = scroll_rect_.get(); sr && observatory_rect_) {
    constexpr float kObsW = 250, kObsH = 64;
    if (wide) {
      // The column's free space under the star panel.
      const float x = m + std::min(W * 0.5f, 620.0f) + Th().spacing.l;
      // Adds up the header, the info panel's height of 260 and the gaps around it, so a change to
      // that height has to be made here too.
      Place(observatory_rect_.get(), x, m + header + 2 * Th().spacing.l + 260, kObsW, kObsH);
    } else {
      // Over the sky's top-right corner, inset so the badge stays inside it.
      const Vec2 pos = sr->anchoredPosition(), sz = sr->sizeDelta();
      // Reads back what Place stored for the list, so the list must be placed first; the minus
      // sign turns the stored y into a distance from the top again.
      Place(observatory_rect_.get(), pos.x + sz.x - kObsW - Th().spacing.m, -pos.y + Th().spacing.m, kObsW, kObsH);
    }
  }
  if (SatelliteSkyGraphic* s = sky_.get()) {
    if (ui::RectTransform* sky_rect = s->Rect.get()) {
      const float w = (wide ? std::min(W * 0.5f, 620.0f) : W - 2 * m) - 8;
      // Keeps the layout's proportions, so the list knows the sky's height before the graphic has
      // scaled itself; 600 serves until there is a layout.
      ui::kit::Element(sky_rect->gameObject()).Preferred(w, s->Layout() ? w / SkyLayout::Width * s->Layout()->Height() : 600);
    }
  }
}

void AstronomyView::Update() {
  if (!open_) return;
  ApplyLayout();
  if (Time::unscaledTime() >= next_poll_) RefreshBadge();
  if (SatelliteSkyGraphic* s = sky_.get(); s && s->Layout()) {
    const float h = s->Scale() * s->Layout()->Height();
    // Keeps the height the list reserves in step with the height the graphic draws. The half-unit
    // tolerance avoids asking for a new layout on each frame.
    if (ui::RectTransform* sky_rect = s->Rect.get(); sky_rect && std::fabs(sky_rect->rect().height - h) > 0.5f)
      ui::kit::Element(sky_rect->gameObject()).Preferred(sky_rect->rect().width, h);
  }
  // The scroll view knows the sky's height only after its layout pass: repeat the asked scroll for
  // the first frames after opening.
  if (pending_frames_ > 0) {
    // The count runs out after three frames, and from then on the player's own scrolling is left
    // alone.
    --pending_frames_;
    if (pending_y_ >= 0)
      ScrollToLayoutY(pending_y_);
    else if (ui::ScrollView* sv = scroll_.get(); sv && pending_normalized_ >= 0)
      sv->setVerticalNormalizedPosition(pending_normalized_);
  }
  // A negative value means no warning is showing. The colour goes back to the one Build gave the
  // status label.
  if (flash_until_ >= 0 && Time::unscaledTime() >= flash_until_) {
    flash_until_ = -1;
    if (ui::Label* l = star_status_.get()) l->setColor(Th().palette.action);
  }
}

}  // namespace orv::satellites
