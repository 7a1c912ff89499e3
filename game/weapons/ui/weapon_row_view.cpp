/*
 * Builds and runs the weapon page: one row for each owned weapon, then the unlock row, then the
 * hide row. The page hears unlocks and resets, keeps the rows in owned order and hands each one
 * its kind and the lookups for the runtime weapon and the ship. A row asks its model for text,
 * price and purchase, and copies the answers into widgets. Clicks and hold repeats both end in
 * DoUpgrade, which buys, passes the new level to the runtime weapon and redraws. Credit changes
 * only set a flag, which LateUpdate turns into one button check per frame.
 */
#include "game/weapons/ui/weapon_row_view.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/game_popup_controller.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/ui/unlock_row_model.h"
#include "game/weapons/ui/attack_select_popup.h"
#include "game/weapons/ui/weapon_info_popup.h"
#include "game/weapons/ui/weapon_popups.h"

namespace orv::weapons {

namespace kit = ui::kit;

// ---- hold to repeat ------------------------------------------------------------------------------

void HoldRepeatButton::Awake() { button_ = gameObject()->GetComponent<ui::Button>(); }

// Each repeat leads through Repeated to a purchase, whose redraw can switch the button off. The
// next frame's Tick then sees interactable as false and ends the hold, so buying stops when the
// credits run out.
void HoldRepeatButton::Update() {
  if (!hold.held()) return;
  const bool interactable = !button_ || button_->IsInteractable();
  if (hold.Tick(Time::unscaledDeltaTime(), interactable)) Repeated.Emit();
}

// The scroll view that was sent a begin-drag must also get its end-drag, or it would stay in the
// dragging state. No pointer event is at hand here, so the copy saved by the last drag step is
// sent.
void HoldRepeatButton::OnDisable() {
  hold.Disable();
  if (handed_off_ && scroll_target_) {
    ui::ExecuteEvents::Execute<ui::EndDragHandler>(scroll_target_.get(), [this](ui::EndDragHandler& h) { h.OnEndDrag(scroll_event_); });
  }
  handed_off_ = false;
  scroll_target_ = {};
}

// The press position is the centre of the slop circle that TryHandOff later measures against.
void HoldRepeatButton::OnPointerDown(ui::PointerEventData& e) { hold.PointerDown(e.position); }
void HoldRepeatButton::OnPointerUp(ui::PointerEventData&) { hold.PointerUp(); }

// This button takes the event itself, so it would not travel further up. It is passed on from the
// parent, which lets the scroll view prepare for a drag that may be handed to it later.
void HoldRepeatButton::OnInitializePotentialDrag(ui::PointerEventData& e) {
  if (Transform* p = transform()->parent())
    ui::ExecuteEvents::ExecuteHierarchy<ui::InitializePotentialDragHandler>(
        p->gameObject(), [&e](ui::InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

// Turns a press into a scroll, at most once per drag. With the default slop of 0.1 inch and a
// screen that reports no dpi (read as 160), the pointer has to move more than 16 pixels from the
// press.
void HoldRepeatButton::TryHandOff(ui::PointerEventData& e) {
  if (handed_off_ || !hold.ShouldHandOffDrag(e.position, Input::Dpi())) return;
  // The search starts at the parent because this button handles drags too and would find itself.
  // Without a scrollable ancestor nothing changes and the hold goes on.
  Transform* p = transform()->parent();
  GameObject* target = p ? ui::ExecuteEvents::GetEventHandler<ui::DragHandler>(p->gameObject()) : nullptr;
  if (!target) return;
  // Ends the hold before the scroll starts, so no repeat buys while the list moves.
  hold.PointerUp();
  e.eligibleForClick = false;  // releasing after a scroll buys nothing
  handed_off_ = true;
  scroll_target_ = target;
  scroll_event_ = e;
  ui::ExecuteEvents::Execute<ui::BeginDragHandler>(target, [&e](ui::BeginDragHandler& h) { h.OnBeginDrag(e); });
}

void HoldRepeatButton::OnBeginDrag(ui::PointerEventData& e) { TryHandOff(e); }

// The first drag event can still lie inside the slop circle, so each later one tries again until
// the hand-off succeeds. From then on events are passed to the scroll view.
void HoldRepeatButton::OnDrag(ui::PointerEventData& e) {
  if (!handed_off_) {
    TryHandOff(e);
    return;
  }
  // Kept current for OnDisable, which may have to end the drag without an event of its own.
  scroll_event_ = e;
  if (scroll_target_) ui::ExecuteEvents::Execute<ui::DragHandler>(scroll_target_.get(), [&e](ui::DragHandler& h) { h.OnDrag(e); });
}

// A drag that never left the button sent no begin-drag, so no end-drag is due either.
void HoldRepeatButton::OnEndDrag(ui::PointerEventData& e) {
  if (!handed_off_) return;
  if (scroll_target_)
    ui::ExecuteEvents::Execute<ui::EndDragHandler>(scroll_target_.get(), [&e](ui::EndDragHandler& h) { h.OnEndDrag(e); });
  handed_off_ = false;
  scroll_target_ = {};
}

// ---- weapon row ----------------------------------------------------------------------------------

WeaponRowFit WeaponRowFit::For(float card_width, int stars) {
  // Fits the row's right-hand controls and stars into the card width, giving up space in a fixed
  // order: the upgrade button first, then the info button, then the stars. Each step runs only if
  // the ones before it did not free enough.
  WeaponRowFit fit;
  // At least one star is assumed, so a row without images is measured as if it had one and n is
  // never zero as a divisor.
  const float n = static_cast<float>(std::max(stars, 1));
  auto room = [&] {
    return card_width - kUpgradeRight - fit.upgrade_width - kButtonGap - fit.info_width - kGap - kStarsLeft;
  };
  auto full_stars = [&] { return fit.star_pitch * (n - 1) + fit.star_size; };
  // room() and full_stars() read the current fit on each call. A unit taken off a button adds a
  // unit of room, so subtracting the shortfall closes the gap exactly unless the minimum width
  // stops it.
  if (room() < full_stars()) fit.upgrade_width = std::max(kMinUpgradeWidth, fit.upgrade_width - (full_stars() - room()));
  if (room() < full_stars()) fit.info_width = std::max(kMinInfoWidth, fit.info_width - (full_stars() - room()));
  // Set only after both buttons have their final widths, since the info button sits to the left of
  // the upgrade button.
  fit.info_right = kUpgradeRight + fit.upgrade_width + kButtonGap;
  // One star has no pitch to shrink, and n - 1 would be a division by zero.
  if (stars >= 2 && room() < full_stars()) {
    // First the stars move closer at full size, with the last one ending at the edge of the room.
    // Example: room 132, five stars of 28 give a pitch of (132 - 28) / 4 = 26.
    fit.star_pitch = (room() - fit.star_size) / (n - 1);
    if (fit.star_pitch < fit.star_size + 2) {
      // A gap of 2 is kept between stars, so the stars shrink instead. In the same example 26 is
      // under 30: the size becomes (132 - 8) / 5 = 24.8 and the pitch 26.8, again 132 in all. At
      // the minimum size the stars may run past the room.
      fit.star_size = std::max(kMinStarSize, (room() - 2 * (n - 1)) / n);
      fit.star_pitch = fit.star_size + 2;
    }
  }
  // The progress track reaches from the first star's left edge to the last one's right edge.
  fit.track_width = full_stars();
  return fit;
}

// Creates the widgets and stores them in the row. The row has no weapon yet: until Bind sets
// bound_, Refresh and the button check return without drawing.
WeaponRowView* WeaponRowView::Build(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  const float h = 156;
  kit::ImageElement card = kit::Card(parent, "WeaponRow").Preferred(-1, h);
  auto* row = card.object()->AddComponent<WeaponRowView>();
  // Rows out of the list's view are skipped whole. The upgrade pointer hangs about 35 units below
  // the card (more while its button punches and it scales in); nothing else leaves the card.
  card.object()->AddComponent<ui::MaskCull>()->margin = kRowCullMargin;

  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  name.Anchor({0, 1}).Size(380, 40).Pos(24, -14).Align(ui::HAlign::Left);
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({0, 1}).Size(160, 32).Pos(24, -58).Align(ui::HAlign::Left).Color(pal.text_muted);
  // Milestone stars with the progress to the next one under them.
  for (int i = 0; i < kStarImages; ++i) {
    kit::ImageElement star = kit::Icon(card, kIconPrestige, 28);
    star.Anchor({0, 1}).Pos(168 + 30.f * static_cast<float>(i), -60);
    row->StarImages.push_back(star.Get<ui::Image>());
  }
  kit::ImageElement track = kit::Box(card, pal.raised, "StarTrack");
  // 148 is the span of five stars of 28 at a pitch of 30: 4 * 30 + 28. FitRow replaces it once the
  // card has a width.
  track.Anchor({0, 1}).Size(148, 8).Pos(168, -96);
  row->StarTrack = track.Get<ui::Image>();
  kit::ImageElement fill = kit::Box(track, pal.credits, "StarFill");
  fill.Fill(0).FillAmount(0);
  kit::LabelElement dps = kit::Label(card, "", kit::TextStyle::Number).Name("Dps");
  dps.Anchor({0, 1}).Size(290, 34).Pos(24, -98).Align(ui::HAlign::Left).Color(pal.action);
  // The cooldown along the foot of the row.
  kit::ImageElement cd_track = kit::Box(card, pal.panel, "CooldownTrack");
  cd_track.Anchor({0, 0}).Size(0, 6).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Pos(0, 10);
  // The anchors stretch with the card, so the size is relative to it: -48 leaves 24 free on each
  // side.
  if (auto* r = cd_track.rect()) r->setSizeDelta({-48, 6});
  kit::ImageElement cd = kit::Box(cd_track, pal.action, "Cooldown");
  cd.Fill(0).FillAmount(0);

  kit::ButtonElement info = kit::Button(card, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Info");
  // 272 is the upgrade button's offset of 24 plus its width of 232 plus a gap of 16. FitRow moves
  // the button when the widths change.
  info.Icon(kIconInfo).Anchor({1, 0.5f}).Size(72, 72).Pos(-272, 0);
  kit::ButtonElement up = kit::Button(card, "", kit::Accent::Credits).Name("Upgrade");
  up.Anchor({1, 0.5f}).Size(232, 96).Pos(-24, 0);
  if (auto* b = up.object()) row->Hold = b->AddComponent<HoldRepeatButton>();
  // The pointer: a large arrow under the button, pointing up at it (above it the list's mask would
  // cut it); it scales in and bobs while shown.
  kit::Element holder = kit::Rect(up, "UpgradeTutorial").Anchor({0.5f, 0}).Size(72, 72).Pos(0, -54);
  kit::Icon(holder, kIconPlay, 68).Color(pal.credits).transform()->setRotationZ(90);
  holder.object()->SetActive(false);
  row->UpgradeTutorial = holder.object()->AddComponent<widgets::TutorialUI>();
  row->UpgradeTutorial->moveDistance = 14;

  row->AttackNameText = name.label();
  row->LevelText = level.label();
  row->DmgText = dps.label();
  row->StarFillBar = fill.Get<ui::Image>();
  row->CooldownImage = cd.Get<ui::Image>();
  row->UpgradeButton = up.button();
  row->UpgradeCostText = up.caption();
  row->InfoButton = info.button();
  return row;
}

// Looked up anew on each call, so the row holds no pointer to a weapon the run may replace. Null
// without a resolver or while the run has no such weapon.
Attack* WeaponRowView::Runtime() const { return RuntimeResolver ? RuntimeResolver(model_.Kind()) : nullptr; }

// Also runs on a row kept by RebuildAll. The handlers therefore go through Rebind: a second plain
// connection would buy twice per click. The new model also drops the kept price.
void WeaponRowView::Bind(AttackKind kind, Attack* runtime) {
  model_ = WeaponRowModel(kind);
  bound_ = true;
  if (UpgradeButton) kit::Rebind(UpgradeButton->onClick, this, [this] { OnUpgradeClicked(); });
  if (Hold) kit::Rebind(Hold->Repeated, this, [this] { DoUpgrade(); });
  if (InfoButton) kit::Rebind(InfoButton->onClick, this, [this] {
    if (auto* popups = gameui::GamePopupController::Instance()) OpenWeaponInfoPopup(*popups, Kind(), {}, false);
  });
  // Must follow bound_ = true, since the Refresh it ends with does nothing on an unbound row.
  RebindRuntime(runtime);
}

void WeaponRowView::OnEnable() {
  // The page is hidden and shown with its tab: listening follows, and a shown row redraws.
  Listen(PlayerData::CreditsChanged, [this](BigDouble) { credits_changed_ = true; });
  Listen(PlayerData::AttackLeveledUp, [this](AttackKind k) {
    if (k == model_.Kind()) Refresh();
  });
  Listen(PlayerData::WeaponUpgradesChanged, [this] { Refresh(); });
  Listen(PlayerData::PrestigeUpgradesChanged, [this] { Refresh(); });
  // Catches up on whatever changed while the row was off and not listening.
  Refresh();
}

void WeaponRowView::RebindRuntime(Attack* runtime) {
  if (AttackNameText) {
    // A row bound before the run built its weapon (the list hears a purchase before the ship
    // does) still shows the name a mode on the main run gives the kind.
    std::string name = runtime ? runtime->Name : std::string();
    // The runtime weapon's own name comes first, then the hook's, then the localized name of the
    // kind.
    if (name.empty() && EventWeaponHooks::WeaponName) name = EventWeaponHooks::WeaponName(model_.Kind());
    Loc::SetText(*AttackNameText, name.empty() ? Loc::WeaponName(model_.Kind()) : name);
  }
  Refresh();
}

// Redraws all that depends on the weapon's state except the name, which RebindRuntime sets, and
// the cooldown, which Update moves each frame.
void WeaponRowView::Refresh() {
  if (!bound_) return;
  const std::vector<Color> colors = Laps.Colors(model_.Stars(), static_cast<std::int32_t>(StarImages.size()));
  for (std::size_t i = 0; i < StarImages.size() && i < colors.size(); ++i)
    if (StarImages[i]) StarImages[i]->setColor(colors[i]);
  if (StarFillBar) StarFillBar->setFillAmount(model_.StarProgress01());
  Attack* attack = Runtime();
  // Remembers whether the DPS line was drawn with a real weapon, so Update can redraw once when it
  // appears.
  drew_runtime_ = attack != nullptr;
  const run::PlayerShip* ship = ShipProvider ? ShipProvider() : nullptr;
  // Through Loc, so an Arabic text reads right to left.
  if (DmgText) Loc::SetText(*DmgText, WeaponRowModel::DpsText(attack ? std::optional<double>(attack->EffectiveDps(ship)) : std::nullopt));
  if (LevelText) Loc::SetText(*LevelText, model_.LevelText());
  if (UpgradeCostText) Loc::SetText(*UpgradeCostText, model_.CostText());
  RefreshButtonInteractable();
}

// However often the credits change within a frame, the flag leads to one check here.
void WeaponRowView::LateUpdate() {
  // A row that goes at the end of this frame (its weapon was reset away) is not drawn again.
  if (credits_changed_ && !gameObject()->destroyPending()) RefreshButtonInteractable();
}

// Clearing the flag first lets a full Refresh also settle a pending credit change, so LateUpdate
// does not repeat the work.
void WeaponRowView::RefreshButtonInteractable() {
  credits_changed_ = false;
  if (!bound_) return;
  // The two answers differ at the maximum level: the button is off, yet the label keeps its
  // affordable look.
  const WeaponRowModel::ButtonFace face = model_.Face();
  if (UpgradeButton) UpgradeButton->SetInteractable(face.interactable, true);
  gameui::CostTextTint::Apply(UpgradeCostText.get(), face.affordable_face);
}

// Shared by a click and a hold repeat. A refused purchase leaves the row and its pointer as they
// are.
void WeaponRowView::DoUpgrade() {
  const WeaponRowModel::Purchase p = model_.DoUpgrade();
  if (!p.bought) return;
  if (Attack* a = Runtime()) a->SetLevel(p.new_level);
  if (p.stars_after > p.stars_before && UpgradeButton) kit::Punch(UpgradeButton->transform());
  HideUpgradeTutorial();
  // Comes after SetLevel, so the DPS line is worked out from the runtime weapon at its new level.
  Refresh();
}

// Runs the hint's rules for one frame and carries out the step it answers.
void WeaponRowView::TickUpgradeTutorial(float dt) {
  if (!bound_ || !UpgradeTutorial) return;
  // Only the basic row hints (the hint answers None for the others): the other rows skip pricing
  // their next level and reading the metrics every frame.
  if (model_.Kind() != AttackKind::Basic) return;
  UpgradeHint::Inputs in;
  in.basic_row = true;
  // Without the callback, onboarding counts as not skipped.
  in.onboarding_skipped = OnboardingSkipped && OnboardingSkipped();
  in.shows_so_far = PlayerData::OnboardingWeaponHintShows();
  static const MetricHandle kPlaySeconds("lifetime_playtime_sec");
  static const MetricHandle kWeaponUpgrades("lifetime_weapon_upgrades");
  in.lifetime_play_seconds = Metrics::Get(kPlaySeconds);
  in.lifetime_weapon_upgrades = Metrics::Get(kWeaponUpgrades);
  // Past the hint's window the price does not matter: most frames of a later game skip it.
  if (!Hint.Closed(in)) in.affordable = model_.Affordable();
  switch (Hint.Tick(dt, in)) {
    case UpgradeHint::Step::Show:
      UpgradeTutorial->PlayTutorial();
      // Counted in the player data when the pointer appears, and read back above as shows_so_far,
      // which limits how often it is offered.
      PlayerData::IncrementOnboardingWeaponHintShows();
      break;
    case UpgradeHint::Step::Hide: UpgradeTutorial->StopTutorial(); break;
    case UpgradeHint::Step::None: break;
  }
}

// Visibility is read before Hide() clears it, so the animation is stopped only if it was playing.
// The idle timer restarts in either case.
void WeaponRowView::HideUpgradeTutorial() {
  const bool shown = Hint.visible();
  Hint.Hide();
  if (shown && UpgradeTutorial) UpgradeTutorial->StopTutorial();
}

void WeaponRowView::OnUpgradeClicked() {
  // Releasing the button after a hold also counts as a click. Without this check, each hold would
  // buy one level more than its repeats.
  if (Hold && Hold->ConsumeClickSuppression()) return;  // the hold already bought
  DoUpgrade();
}

// Called every frame, but lays out again only when the card's width differs from the last one
// fitted.
void WeaponRowView::FitRow() {
  ui::RectTransform* card = card_.get();
  if (!card) {
    card = gameObject()->GetComponent<ui::RectTransform>();
    if (!card) return;
    card_ = card;
  }
  const float width = card->rect().width;
  // A width of zero means the card has no layout yet. It is not stored, so a later frame tries
  // again.
  if (width <= 0 || width == fitted_to_) return;
  fitted_to_ = width;
  const WeaponRowFit fit = WeaponRowFit::For(width, static_cast<int>(StarImages.size()));
  if (UpgradeButton)
    if (auto* r = UpgradeButton->GetComponent<ui::RectTransform>()) r->setSizeDelta({fit.upgrade_width, r->sizeDelta().y});
  if (InfoButton)
    if (auto* r = InfoButton->GetComponent<ui::RectTransform>()) {
      r->setSizeDelta({fit.info_width, fit.info_width});
      // Negative because the button is anchored to the card's right edge.
      r->setAnchoredPosition({-fit.info_right, 0});
    }
  for (std::size_t i = 0; i < StarImages.size(); ++i) {
    if (!StarImages[i]) continue;
    if (ui::RectTransform* r = StarImages[i]->rectTransform()) {
      // Example: a star of 20 goes to y = -60 - 4 = -64, so its middle stays at -74, as for a full
      // star of 28.
      r->setSizeDelta({fit.star_size, fit.star_size});
      // Top-left pivot: a smaller star moves down by half the difference to stay on the line.
      r->setAnchoredPosition({WeaponRowFit::kStarsLeft + fit.star_pitch * static_cast<float>(i), -60 - (28 - fit.star_size) / 2});
    }
  }
  if (StarTrack)
    if (ui::RectTransform* r = StarTrack->rectTransform()) r->setSizeDelta({fit.track_width, r->sizeDelta().y});
}

void WeaponRowView::Update() {
  // A row that goes at the end of this frame draws nothing more; the pointer's rules still run
  // (they count its shows in the save).
  const bool going = gameObject()->destroyPending();
  if (!going) FitRow();
  TickUpgradeTutorial(Time::deltaTime());
  if (going || !bound_ || !CooldownImage) return;
  Attack* a = Runtime();
  // A weapon just unlocked gets its row before the run has built it: the row draws again once it
  // is there, or its DPS would read "none" until the next level.
  if (a && !drew_runtime_) Refresh();
  // Without a runtime weapon the bar is empty.
  CooldownImage->setFillAmount(a ? a->CooldownProgress01() : 0.f);
}

// ---- unlock row ----------------------------------------------------------------------------------

UnlockRowView* UnlockRowView::Build(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  kit::ImageElement card = kit::Card(parent, "UnlockRow").Preferred(-1, 120);
  auto* row = card.object()->AddComponent<UnlockRowView>();
  kit::ButtonElement b = kit::Button(card, "", kit::Accent::Credits).Name("Unlock");
  b.Icon(kIconPlus).Fill(ui::Padding{24, 24, 16, 16});
  row->UnlockButton = b.button();
  row->CostText = b.caption();
  (void)th;
  // The handler holds a checked reference, so a click that arrives after the row is gone does
  // nothing.
  Ref<UnlockRowView> self(row);
  if (row->UnlockButton)
    row->UnlockButton->onClick.Connect([self] {
      if (self) self->OnButtonClicked();
    });
  return row;
}

void UnlockRowView::OnEnable() {
  Listen(PlayerData::CreditsChanged, [this](BigDouble) { credits_changed_ = true; });
  Listen(PlayerData::AttackUnlocked, [this](AttackKind) { Refresh(); });
  Listen(PlayerData::SupernovaWeaponsChanged, [this] { Refresh(); });
  Listen(PlayerData::ExoticWeaponsChanged, [this] { Refresh(); });
  Refresh();
}

// Switches the row off when there is nothing to show, but does not switch it on. RebuildAll does
// that before calling here.
void UnlockRowView::Refresh() {
  if (!UnlockRowModel::Visible()) {
    gameObject()->SetActive(false);
    return;
  }
  if (CostText) Loc::SetText(*CostText, UnlockRowModel::CostText());
  RefreshButtonInteractable();
}

void UnlockRowView::LateUpdate() {
  if (credits_changed_) RefreshButtonInteractable();
}

void UnlockRowView::RefreshButtonInteractable() {
  credits_changed_ = false;
  // One answer drives both the button and the tint, since this row has no maximum level at which
  // they could differ.
  const bool on = UnlockRowModel::ButtonInteractable(price_);
  if (UnlockButton) UnlockButton->SetInteractable(on, true);
  gameui::CostTextTint::Apply(CostText.get(), on);
}

// The model decides what a tap means: either the ship upgrades popup opens here, or the request
// goes to the page, which opens the weapon choice.
void UnlockRowView::OnButtonClicked() {
  if (UnlockRowModel::OnTap() == UnlockRowModel::Tap::OpenSolarShipUpgrades) {
    auto* popups = gameui::GamePopupController::Instance();
    // A tap while another popup is open is dropped rather than queued.
    if (popups && !popups->ActivePopup()) {
      popups->Open(kEventShipUpgradesPopup, {}, false);
    }
    return;
  }
  UnlockRequested.Emit();
}

// ---- hide row ------------------------------------------------------------------------------------

HideRowView* HideRowView::Build(Transform* parent) {
  kit::Element holder = kit::Rect(parent, "HideRow");
  holder.Preferred(-1, 96);
  auto* row = holder.object()->AddComponent<HideRowView>();
  kit::ButtonElement b = kit::Button(holder, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Hide");
  b.Anchor({0.5f, 0.5f}).Size(320, 80);
  row->Button = b.button();
  row->HideLabelText = b.caption();
  // Takes a text key, unlike the SetText calls above, which take finished text.
  if (row->HideLabelText) Loc::Set(*row->HideLabelText, row->HideLabelKey);
  Ref<HideRowView> self(row);
  if (row->Button)
    row->Button->onClick.Connect([self] {
      if (self) self->Clicked.Emit();
    });
  return row;
}

// ---- the page ------------------------------------------------------------------------------------

WeaponListPage* WeaponListPage::Build(Transform* parent) {
  kit::ScrollListElement list = kit::ScrollList(parent);
  list.Name("WeaponList");
  auto* page = list.object()->AddComponent<WeaponListPage>();
  kit::GroupElement content = list.content();
  content.Padding(ui::Padding{16, 16, 8, 8}).Spacing(12).ControlSize(true, true);
  page->ElementsParent = content.transform();
  return page;
}

// May be called again: old connections are dropped first and the hide row is built only once. The
// weapon and ship lookups should be set before, because AddRow assigns them to the rows.
void WeaponListPage::Init() {
  for (auto& c : connections_) c.Disconnect();
  connections_.clear();
  Ref<WeaponListPage> self(this);
  connections_.push_back(PlayerData::AttackUnlocked.Connect([self](AttackKind k) {
    if (self) self->OnAttackUnlocked(k);
  }));
  connections_.push_back(PlayerData::AttacksReset.Connect([self] {
    if (self) self->RebuildAll();
  }));
  connections_.push_back(OnboardingChanged.Connect([self] {
    if (self) self->ApplyHideUIOnboarding();
  }));
  SpawnHideRow();
  RebuildAll();
}

void WeaponListPage::OnDestroy() {
  for (auto& c : connections_) c.Disconnect();
  connections_.clear();
}

// Matches the rows to the owned weapons. Example: with rows A, B, C and only A owned, A is bound
// again while B and C are retired.
void WeaponListPage::RebuildAll() {
  std::vector<Ref<WeaponRowView>> old = std::move(ordered_);
  ordered_.clear();
  // Without a parent no row can be placed, so the old rows and the unlock row are destroyed at
  // once.
  if (!ElementsParent) {
    for (auto& r : old)
      if (r) Destroy(r->gameObject());
    if (unlock_) Destroy(unlock_->gameObject());
    unlock_ = {};
    return;
  }
  // A kind still owned keeps its row, bound again as a new row would be: building a row's tree is
  // most of the cost, and a prestige (in its own frame) keeps the starter weapon.
  for (const AttackState& s : PlayerData::GetOwnedAttacksOrdered()) {
    auto kept = std::find_if(old.begin(), old.end(), [&](const Ref<WeaponRowView>& r) { return r && r->Kind() == s.Kind; });
    if (kept == old.end()) {
      SpawnElement(s.Kind);
      continue;
    }
    WeaponRowView* row = kept->get();
    // Emptied so that the loop over the leftovers below does not retire a row still in use.
    kept->reset();
    // Each kept row moves to the end in turn, which puts the rows on screen in the owned order.
    row->transform()->SetAsLastSibling();
    // A kept row may still show its pointer, while a new one starts hidden with a fresh timer.
    row->HideUpgradeTutorial();
    AddRow(row, s.Kind);
  }
  // Off the list at once; deleting their trees waits for a quieter frame than a prestige's.
  for (auto& r : old)
    if (r) Retire(r->gameObject());
  if (UnlockRowView* u = unlock_.get()) {
    // Hidden while every weapon was unlocked; shown again (and listening) like a new row.
    u->gameObject()->SetActive(true);
    // Needed even if the row was already on, as switching it on then triggers no redraw. It may
    // hide the row again at once.
    u->Refresh();
  } else {
    SpawnUnlockRow();
  }
  // The rows moved to the end now lie behind the unlock and hide rows, so these go last again.
  KeepTailLast();
}

// The order of the two calls matters: the hide row moves second and so ends up below the unlock
// row.
void WeaponListPage::KeepTailLast() {
  if (unlock_) unlock_->transform()->SetAsLastSibling();
  if (hide_) hide_->transform()->SetAsLastSibling();
}

void WeaponListPage::SpawnHideRow() {
  if (hide_ || !ElementsParent) return;
  HideRowView* h = HideRowView::Build(ElementsParent.get());
  hide_ = h;
  Ref<WeaponListPage> self(this);
  h->Clicked.Connect([self] {
    if (self && self->OnHideRequested) self->OnHideRequested();
  });
  KeepTailLast();
  ApplyHideUIOnboarding();
}

void WeaponListPage::ApplyHideUIOnboarding() {
  // Hidden up to and including stage 5 and shown from stage 6, or whenever no stage callback is
  // set.
  if (hide_) hide_->gameObject()->SetActive(!OnboardingStage || OnboardingStage() > 5);
}

// Gives the existing rows the run's current weapons without rebuilding widgets. A kind the run
// lacks is bound to null and shows the DPS placeholder.
void WeaponListPage::RebindAll() {
  for (auto& r : ordered_)
    if (r) r->RebindRuntime(FindRuntimeAttack ? FindRuntimeAttack(r->Kind()) : nullptr);
}

void WeaponListPage::SpawnElement(AttackKind kind) {
  if (!ElementsParent) return;
  AddRow(WeaponRowView::Build(ElementsParent.get()), kind);
  KeepTailLast();
}

void WeaponListPage::AddRow(WeaponRowView* row, AttackKind kind) {
  row->RuntimeResolver = FindRuntimeAttack;
  row->ShipProvider = ShipProvider;
  row->Bind(kind, FindRuntimeAttack ? FindRuntimeAttack(kind) : nullptr);
  // The list follows the order of adding, and RebuildAll and OnAttackUnlocked search it by kind.
  ordered_.emplace_back(row);
}

void WeaponListPage::SpawnUnlockRow() {
  if (!ElementsParent) return;
  UnlockRowView* u = UnlockRowView::Build(ElementsParent.get());
  unlock_ = u;
  Ref<WeaponListPage> self(this);
  u->UnlockRequested.Connect([self] {
    if (self) self->OnUnlockRequested();
  });
  KeepTailLast();
  // Fills in the price, or hides the new row straight away if there is nothing to unlock.
  u->Refresh();
}

void WeaponListPage::OnAttackUnlocked(AttackKind kind) {
  // A kind that already has a row gets no second one.
  const bool has = std::any_of(ordered_.begin(), ordered_.end(), [kind](const Ref<WeaponRowView>& r) { return r && r->Kind() == kind; });
  if (!has) SpawnElement(kind);
  KeepTailLast();
  // The unlock changes what this row offers next, or leaves it nothing to show.
  if (unlock_) unlock_->Refresh();
}

void WeaponListPage::OnUnlockRequested() {
  auto* popups = gameui::GamePopupController::Instance();
  if (popups && !popups->ActivePopup()) OpenAttackSelectPopup(*popups, {}, false);
}


}  // namespace orv::weapons
