/*
 * Builds the Drones tab's page and runs it: equip slots, a grid of drone cards, the Satellites
 * panel behind a selector, and the mining and astronomy views on top. Build creates the objects,
 * Init connects the listeners once, and Update keeps the layout fitted to the page's size. Slots
 * and cards only draw their state and emit Clicked; the page decides what a tap means and calls
 * DroneSystem, whose Changed signal brings it back to RefreshMainRoot. Two modes, replacing a
 * slot's drone and picking a drone for a slot, exclude each other and share one hint strip.
 */
#include "game/drones/views/drones_page.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/scroll_view.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_look.h"
#include "game/drones/views/drone_popups.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/hud/hud_view.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/satellites_panel.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/rect_place.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/page_insets.h"

namespace orv::drones {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

// The HUD's bars above and below the pages (the same frame as the other tabs).
constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;
constexpr float kSlotW = 196, kSlotH = 236;
constexpr float kCardH = 196;
// The least height a card is squeezed to, in the tall layout and the wide one alike.
constexpr float kMinCardH = 150;
constexpr float kMinSlotH = 166;  // the picture at its least (56) over the name and level
constexpr int kColumns = 4;
constexpr float kSlotsTop = 96;
// The offsets stack up: 96 + 236 + 12 puts the hint at 344 and the list at 400. ApplyLayout
// repeats these sums with the shortened slot height, so the 12 and the 56 must stay the same in
// both places.
constexpr float kHintTop = kSlotsTop + kSlotH + 12;
constexpr float kListTop = kHintTop + 56;
constexpr float kTabsHeight = 52;
constexpr float kWideTabsWidth = 280;

const kit::Theme& Th() { return kit::Theme::Current(); }

// This helper and Show do nothing when the Ref has no target, so the refresh code can call them
// without testing first.
void SetText(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}
void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}

// A drone's picture: a soft glow under the sprite, both in the rarity colour.
void DronePicture(kit::Parent parent, float size, Ref<ui::Image>& glow, Ref<ui::Image>& icon) {
  // The glow is created before the icon and so is drawn beneath it. Its 1.3 times size, 145.6 for
  // a picture of 112, is repeated in ApplyLayout, which resizes both.
  kit::ImageElement g = kit::Image(parent, SpriteFactory::Glow(128, Color::white(), 2.0f), Color::white(), "Glow");
  g.Anchor({0.5f, 0.5f}).Size(size * 1.3f, size * 1.3f);
  kit::ImageElement i = kit::Image(parent, nullptr, Color::white(), "Icon").Anchor({0.5f, 0.5f}).Size(size, size).PreserveAspect();
  glow = g.image();
  icon = i.image();
}

// Without a definition both images are hidden. A dimmed picture keeps its icon, darkened to 45%
// (blue to 50%), and loses its glow: white becomes 0.45, 0.45, 0.5.
void PaintPicture(const DroneDefinition* def, const Ref<ui::Image>& glow, const Ref<ui::Image>& icon, bool dim) {
  const Color c = def ? DroneLook::RarityColor(def->Rarity) : Color::white();
  const Color shown = dim ? Color{c.r * 0.45f, c.g * 0.45f, c.b * 0.5f, 1} : c;
  if (ui::Image* i = icon.get()) {
    i->gameObject()->SetActive(def != nullptr);
    if (def) {
      i->setSprite(DroneLook::Sprite(def->Weapon));
      i->setColor(shown);
    }
  }
  if (ui::Image* g = glow.get()) {
    g->gameObject()->SetActive(def != nullptr && !dim);
    g->setColor(c.WithAlpha(0.35f));
  }
}

}  // namespace

// ---- a slot --------------------------------------------------------------------------------------

DroneEquipSlotUI* DroneEquipSlotUI::Build(Transform* parent, std::int32_t slot) {
  const kit::Theme& th = Th();
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(parent, "Slot" + std::to_string(slot + 1)).Preferred(kSlotW, kSlotH);
  // The card itself has to take raycasts, since the button that makes the whole slot tappable sits
  // on it.
  card.Raycast(true);
  auto* ui_slot = card.object()->AddComponent<DroneEquipSlotUI>();
  ui_slot->SlotIndex = slot;
  auto* button = card.object()->AddComponent<ui::Button>();
  kit::ImageElement highlight = kit::Image(card, SpriteFactory::RoundedOutline(th.spacing.panel_radius, 4), pal.action, "ReplaceHighlight");
  // The negative inset lets the outline reach 2 units beyond the card on each side.
  highlight.Fill(-2);
  highlight.Active(false);
  kit::LabelElement label = kit::Label(card, "", kit::TextStyle::Small).Name("SlotLabel");
  label.Dock(E::Top, 32, 8).Align(ui::HAlign::Center).Color(pal.text_muted);
  // Slot indices count from 0 and the label from 1, so index 2 reads as slot 3.
  if (ui::Label* l = label.label()) Loc::Set(*l, "UI.Drones.Slot", slot + 1);

  // The filled, empty, locked and buy states share this area, 40 below the top to leave room for
  // the slot's label. Refresh shows exactly one of the four.
  kit::Element filled = kit::Rect(card, "Filled").Fill(ui::Padding{0, 0, 40, 0});
  DronePicture(filled, 112, ui_slot->GlowImage, ui_slot->IconImage);
  // Starting offsets only: ApplyLayout sets the size and position of both images again once the
  // slot's height is known.
  if (ui::Image* i = ui_slot->IconImage.get()) kit::ImageElement(i->gameObject()).Pos(0, 18);
  if (ui::Image* g = ui_slot->GlowImage.get()) kit::ImageElement(g->gameObject()).Pos(0, 18);
  kit::LabelElement name = kit::Label(filled, "", kit::TextStyle::Small).Name("Name");
  name.Dock(E::Bottom, 30, 40).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement level = kit::Label(filled, "", kit::TextStyle::Small).Name("Level");
  level.Dock(E::Bottom, 30, 10).Align(ui::HAlign::Center).Color(pal.credits);

  kit::Element empty = kit::Rect(card, "Empty").Fill(ui::Padding{0, 0, 40, 0});
  kit::Icon(empty, kIconPlus, 72).Anchor({0.5f, 0.5f}).Pos(0, 16).Color(pal.action.WithAlpha(0.8f));
  kit::LabelElement empty_text = kit::Label(empty, "", kit::TextStyle::Small).Name("EmptyText");
  empty_text.Dock(E::Bottom, 30, 24).Align(ui::HAlign::Center).Color(pal.text_muted);
  if (ui::Label* l = empty_text.label()) Loc::Set(*l, "UI.Drones.EmptySlot");

  kit::Element locked = kit::Rect(card, "Locked").Fill(ui::Padding{0, 0, 40, 0});
  kit::Icon(locked, kIconLock, 72).Anchor({0.5f, 0.5f}).Pos(0, 16).Color(pal.text_muted.WithAlpha(0.6f));
  kit::LabelElement locked_text = kit::Label(locked, "", kit::TextStyle::Small).Name("LockedText");
  locked_text.Dock(E::Bottom, 30, 24).Align(ui::HAlign::Center).Color(pal.text_muted);
  if (ui::Label* l = locked_text.label()) Loc::Set(*l, "UI.Drones.LockedSlot");

  kit::Element buy = kit::Rect(card, "Buy").Fill(ui::Padding{0, 0, 40, 0});
  kit::Icon(buy, kIconLock, 64).Anchor({0.5f, 0.5f}).Pos(0, 28).Color(pal.gems);
  kit::ImageElement pill = kit::Image(buy, th.PillSprite(), pal.raised, "Price").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0});
  pill.Size(-24, 52).Pos(0, 16);
  kit::LabelElement cost = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{8, 8, 0, 0});
  cost.Align(ui::HAlign::Center).AutoSize();

  ui_slot->LevelText = level.label();
  ui_slot->NameText = name.label();
  ui_slot->BuyCostText = cost.label();
  ui_slot->EmptyState = empty.object();
  ui_slot->FilledState = filled.object();
  ui_slot->LockedOverlay = locked.object();
  ui_slot->BuyOverlay = buy.object();
  ui_slot->ReplaceHighlight = highlight.object();
  ui_slot->Button = button;
  // The handler goes through a Ref and tests it, so a click that comes after the slot is gone
  // emits nothing.
  Ref<DroneEquipSlotUI> self(ui_slot);
  button->onClick.Connect(static_cast<const Object*>(ui_slot), [self] {
    if (self) self->Clicked.Emit(self.get());
  });
  return ui_slot;
}

// Reads the slot's state anew from DroneSystem and stores it in IsLocked, IsBuyable and
// EquippedDefinition. The page's click handling relies on these stored values, so they are as
// fresh as the last Refresh.
void DroneEquipSlotUI::Refresh() {
  IsLocked = !DroneSystem::IsSlotUnlocked(SlotIndex);
  // Of the locked slots only the next one is for sale. With one slot open, index 1 shows a price
  // and index 2 a plain lock.
  IsBuyable = IsLocked && SlotIndex == DroneSystem::NextLockedSlot();
  // A locked slot counts as empty whatever the save holds for it, so no drone is drawn or opened
  // from it.
  EquippedDefinition = IsLocked ? nullptr : DroneSystem::GetEquippedDefinition(SlotIndex);
  Show(LockedOverlay, IsLocked && !IsBuyable);
  Show(BuyOverlay, IsBuyable);
  Show(FilledState, !IsLocked && EquippedDefinition);
  Show(EmptyState, !IsLocked && !EquippedDefinition);
  PaintPicture(EquippedDefinition, GlowImage, IconImage, false);
  if (EquippedDefinition) {
    SetText(LevelText, Loc::Get("Common.LevelDot", DroneSystem::GetLevel(EquippedDefinition->Id)));
    SetText(NameText, Loc::Get("Content.Drone." + EquippedDefinition->Id));
  } else {
    SetText(LevelText, "");
    SetText(NameText, "");
  }
  RefreshBuyState();
}

// Needs IsBuyable from Refresh. A slot for sale can be pressed only while the gems cover its cost,
// an exact match included; otherwise the price turns to the warning colour. An open slot can be
// pressed, and a locked one that is not for sale cannot.
void DroneEquipSlotUI::RefreshBuyState() {
  ui::Button* b = Button.get();
  if (IsBuyable) {
    const std::int32_t cost = DroneSystem::GetSlotGemCost(SlotIndex);
    const bool afford = PlayerData::Gems() >= cost;
    if (ui::Label* l = BuyCostText.get()) {
      Loc::Set(*l, "UI.Drones.SlotUnlockCost", kit::SpriteTag(kIconGem) + std::to_string(cost));
      l->setColor(afford ? Th().palette.gems : Th().palette.warning);
    }
    if (b) b->SetInteractable(afford, true);
  } else if (b) {
    b->SetInteractable(!IsLocked, true);
  }
}

void DroneEquipSlotUI::SetReplaceHighlight(bool on) { Show(ReplaceHighlight, on); }

void DroneEquipSlotUI::PlayBump() { kit::Punch(transform()); }

// ---- a card --------------------------------------------------------------------------------------

DroneElementUI* DroneElementUI::Build(Transform* parent) {
  const kit::Theme& th = Th();
  const kit::Palette& pal = th.palette;
  // Starting size; SizeCards replaces it with the width and height ApplyLayout works out.
  kit::ImageElement card = kit::Card(parent, "DroneCard").Size(148, kCardH).Preferred(148, kCardH);
  card.Raycast(true);
  auto* el = card.object()->AddComponent<DroneElementUI>();
  auto* button = card.object()->AddComponent<ui::Button>();
  kit::ImageElement strip = kit::Image(card, th.PillSprite(), pal.text, "Rarity").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
  strip.Size(-32, 6).Pos(0, -8);
  kit::Element picture = kit::Rect(card, "Picture").Fill(ui::Padding{0, 0, 16, 48});
  DronePicture(picture, 96, el->GlowImage, el->IconImage);
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Small).Name("Name");
  name.Dock(E::Bottom, 30, 12).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({0, 1}).Size(80, 28).Pos(10, -18).Align(ui::HAlign::Left).Color(pal.credits);
  // Lock, badge and tick share the top right corner. Refresh shows the lock only for a drone that
  // is neither crafted nor flagged as craftable, so it never meets either of the other two.
  kit::ImageElement lock = kit::Icon(card, kIconLock, 40).Anchor({1, 1}).Pos(-8, -16).Color(pal.text_muted);
  kit::ImageElement badge = kit::Image(card, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(26, 26).Pos(-6, -6);
  kit::ImageElement equipped = kit::Icon(card, kIconCheck, 36).Anchor({1, 1}).Pos(-10, -18).Color(pal.success);
  el->RarityStrip = strip.image();
  el->NameText = name.label();
  el->LevelText = level.label();
  el->LockedOverlay = lock.object();
  el->Notification = badge.object();
  el->EquippedBadge = equipped.object();
  el->Button = button;
  Ref<DroneElementUI> self(el);
  button->onClick.Connect(static_cast<const Object*>(el), [self] {
    if (self) self->Clicked.Emit(self.get());
  });
  return el;
}

void DroneElementUI::Bind(const DroneDefinition* def) {
  // Keeps the pointer and not a copy, so the definition must outlive the card.
  Definition = def;
  Refresh();
}

void DroneElementUI::Refresh() {
  if (!Definition) return;
  crafted_ = DroneSystem::IsCrafted(Definition->Id);
  // An equipped id counts only when the drone is also crafted, so the tick cannot appear on a
  // dimmed card.
  equipped_ = crafted_ && DroneSystem::IsEquipped(Definition->Id);
  PaintPicture(Definition, GlowImage, IconImage, !crafted_);
  if (ui::Image* s = RarityStrip.get()) s->setColor(DroneLook::RarityColor(Definition->Rarity));
  SetText(NameText, Loc::Get("Content.Drone." + Definition->Id));
  SetText(LevelText, crafted_ ? Loc::Get("Common.LevelDot", DroneSystem::GetLevel(Definition->Id)) : std::string());
  Show(LockedOverlay, !crafted_ && !DroneSystem::ShouldNotifyCraftable(Definition));
  Show(Notification, DroneSystem::ShouldNotifyCraftable(Definition));
  Show(EquippedBadge, equipped_);
  // Applied again with the mode unchanged, because crafted_ or equipped_ may have just changed and
  // Pressable depends on both.
  SetSlotPickMode(slot_pick_);
}

// Outside the pick mode a card can be pressed whatever its state, since an uncrafted one opens the
// craft popup. In the mode only a crafted drone that sits in no slot is a valid choice.
bool DroneElementUI::Pressable() const { return !slot_pick_ || (crafted_ && !equipped_); }

void DroneElementUI::SetSlotPickMode(bool on) {
  // Stored before Pressable is called, which reads it.
  slot_pick_ = on;
  if (ui::Button* b = Button.get()) b->SetInteractable(Pressable(), true);
  kit::ImageElement(gameObject()).Alpha(Pressable() ? 1.0f : 0.45f);
}

// ---- the page ------------------------------------------------------------------------------------

GameObject* DronesPage::Build() {
  const kit::Theme& th = Th();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement page = kit::Box(nullptr, pal.backdrop.WithAlpha(0.97f), "DronesPage");
  // The insets keep the page between the HUD's bars: 132 + 96 = 228 from the top and 148 from the
  // bottom.
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  // Under the top bar only, in landscape.
  page.object()->AddComponent<gameui::PageInsetFit>();
  auto* p = page.object()->AddComponent<DronesPage>();
  // The selector over the body: Drones and Satellites.
  constexpr float kTabsH = kTabsHeight;
  kit::GroupElement tabs = kit::Row(page, sp.s).Name("SubTabs");
  // With the anchors stretched from side to side, the width given is a difference from the
  // parent's. Minus two margins leaves one margin on either side, and the other full-width rows on
  // this page use the same form.
  tabs.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, kTabsH).Pos(0, -sp.m);
  tabs.ControlSize(true, false).Expand(true, false);
  kit::ButtonElement drones_tab = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("DronesTab");
  drones_tab.Size(0, kTabsH);
  if (ui::Label* l = drones_tab.caption()) Loc::Set(*l, "UI.Drones.Tab");
  kit::ButtonElement satellites_tab = kit::Button(tabs, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("SatellitesTab");
  satellites_tab.Size(0, kTabsH);
  if (ui::Label* l = satellites_tab.caption()) Loc::Set(*l, "UI.Satellites.Tab");
  kit::ImageElement satellites_badge = kit::Image(satellites_tab, th.KnobSprite(), pal.warning, "Badge").Anchor({1, 1}).Size(26, 26).Pos(-8, -8);
  satellites_badge.Active(false);
  // The top inset is margin, selector row and gap, the same sum as tall_body_top in ApplyLayout.
  // Both views get it, so switching between them does not move the frame.
  const ui::Padding body_padding{sp.m, sp.m, sp.m + kTabsH + sp.s, sp.m};
  kit::ImageElement card = kit::Panel(page, "Body").Fill(body_padding);
  satellites::SatellitesPanel* satellites_panel = satellites::SatellitesPanel::Build(page.transform());
  kit::Element(satellites_panel->gameObject()).Fill(body_padding);
  satellites_panel->gameObject()->SetActive(false);
  // Drawn over the body, so it can sit in the body's title row in the wide layout.
  tabs.transform()->SetSiblingIndex(static_cast<int>(page.transform()->childCount()) - 1);
  p->TabsRect = tabs.rect();
  p->SatellitesRect = kit::Element(satellites_panel->gameObject()).rect();
  p->DronesTabButton = drones_tab.button();
  p->SatellitesTabButton = satellites_tab.button();
  p->SatellitesTabText = satellites_tab.caption();
  p->SatellitesTabBadge = satellites_badge.object();
  p->DronesRoot = card.object();
  p->SatellitesRoot = satellites_panel->gameObject();

  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0, 1}).Size(320, 72).Pos(sp.l, -sp.s).Align(ui::HAlign::Left).AutoSize();
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Drones.Title");
  kit::ImageElement pill = kit::Image(card, th.PillSprite(), pal.raised, "Omnium").Anchor({1, 1}).Size(260, 60).Pos(-sp.m, -22);
  kit::ImageElement gem = kit::Image(pill, SpriteFactory::Hexagon(48), DroneLook::OreColor(SpaceOreType::Omnium), "OmniumIcon");
  gem.Anchor({0, 0.5f}).Size(34, 34).Pos(14, 0);
  kit::LabelElement omnium = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{56, sp.s, 0, 0});
  omnium.Align(ui::HAlign::Center).AutoSize().Color(pal.text);

  kit::ButtonElement mine = kit::Button(card, "", kit::Accent::Gems).Name("Mine");
  if (ui::Label* l = mine.caption()) Loc::Set(*l, "UI.Drones.MiningOpen");
  p->MiningButton = mine.button();
  p->MiningButtonRect = mine.rect();
  DroneMiningOfferButton* offer = DroneMiningOfferButton::Build(card);
  // The layout follows this button's own active flag: ApplyLayout makes room for it while it
  // shows.
  p->MiningOffer = offer;
  p->MiningOfferRect = offer->GetComponent<ui::RectTransform>();

  kit::GroupElement slots = kit::Row(card, sp.s).Name("Slots");
  slots.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, kSlotH).Pos(0, -kSlotsTop);
  slots.ControlSize(true, true).Expand(true, true);
  // The index handed over becomes SlotIndex, which SlotAt and DroneSystem use to name the slot.
  for (std::int32_t i = 0; i < 3; ++i) p->EquipSlots.push_back(DroneEquipSlotUI::Build(slots.transform(), i));

  // The mode hint with its cancel button, over the collection's heading.
  kit::Element replace = kit::Rect(card, "ReplaceMode").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1});
  replace.Size(-2 * sp.m, 48).Pos(0, -kHintTop);
  kit::LabelElement hint = kit::Label(replace, "", kit::TextStyle::Small).Name("Hint");
  hint.Fill(ui::Padding{0, 180, 0, 0}).Align(ui::HAlign::Left).AutoSize().Color(pal.action);
  kit::ButtonElement cancel = kit::Button(replace, "", kit::Accent::Warning, kit::ButtonKind::Secondary).Name("Cancel");
  cancel.Anchor({1, 0.5f}).Size(168, 48);
  if (ui::Label* c = cancel.caption()) {
    Loc::Set(*c, "Common.Cancel");
    c->setFontSize(th.FontSize(kit::TextStyle::Small));
  }
  replace.Active(false);
  kit::LabelElement heading = kit::Label(card, "", kit::TextStyle::Small).Name("CollectionHeading");
  heading.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.m, 48).Pos(0, -kHintTop).Align(ui::HAlign::Left).Color(pal.text_muted);
  if (ui::Label* l = heading.label()) Loc::Set(*l, "UI.Drones.Collection");

  kit::ScrollListElement list = kit::ScrollList(card);
  p->ListCue = gameui::AddScrollCue(list.object());
  // The bottom inset leaves room for quick equip, which stands one margin above the edge, and a
  // small gap over it.
  list.Fill(ui::Padding{sp.m, sp.m, kListTop, sp.s + sp.button_height + sp.m});
  kit::GroupElement content = list.content();
  content.Spacing(sp.xs).Padding(ui::Padding{0, 0, 0, 0});

  kit::ButtonElement quick = kit::Button(card, "", kit::Accent::Action).Name("QuickEquip");
  quick.Anchor({0.5f, 0}).Size(360, sp.button_height).Pos(0, sp.m);
  if (ui::Label* l = quick.caption()) Loc::Set(*l, "UI.Drones.QuickEquip");

  // A full-area catcher over the list while a slot waits for its drone: a tap outside the
  // pressable cards leaves the mode.
  kit::ImageElement overlay = kit::Box(card, pal.dim.WithAlpha(0.0f), "SlotPickOverlay").Fill(0);
  // Fully transparent, yet it takes raycasts while active. The button has no transition because
  // there is nothing visible to tint.
  overlay.Raycast(true).Active(false);
  auto* overlay_button = overlay.object()->AddComponent<ui::Button>();
  overlay_button->transition = ui::Transition::None;
  // First among the card's children, so it is drawn beneath them and gets the taps that cards,
  // slots and buttons leave.
  overlay.transform()->SetSiblingIndex(0);

  p->BodyRect = card.rect();
  p->TitleRect = title.rect();
  p->OmniumRect = pill.rect();
  p->SlotsRect = slots.rect();
  p->HintRect = replace.rect();
  p->HeadingRect = heading.rect();
  p->ListRect = list.rect();
  p->QuickEquipRect = quick.rect();
  p->DroneListContent = content.transform();
  p->QuickEquipButton = quick.button();
  p->SlotPickOverlay = overlay.object();
  p->ReplaceModeRoot = replace.object();
  p->ReplaceModeCancelButton = cancel.button();
  p->ReplaceModeHint = hint.label();
  p->OmniumText = omnium.label();
  p->TitleText = title.label();
  // Both views hang on the page and not on the body, and are built after the selector was moved to
  // the end, so that they come out over body and selector when opened.
  p->MiningView = DroneMiningView::Build(page.transform());
  p->Astronomy = satellites::AstronomyView::Build(page.transform());
  Ref<DronesPage> self(p);
  overlay_button->onClick.Connect(static_cast<const Object*>(p), [self] {
    if (self) self->ExitSlotPickMode();
  });
  return page.object();
}

void DronesPage::Init(GameController*) {
  // A second call would connect the handlers again and make one tap act twice.
  if (initialised_) return;
  initialised_ = true;
  for (const auto& s : EquipSlots)
    if (DroneEquipSlotUI* slot = s.get()) Listen(slot->Clicked, [this](DroneEquipSlotUI* c) { OnSlotClicked(c); });
  if (ui::Button* b = QuickEquipButton.get()) Listen(b->onClick, [this] { OnQuickEquipClicked(); });
  if (ui::Button* b = MiningButton.get()) Listen(b->onClick, [this] { OpenMining(); });
  if (DroneMiningView* v = MiningView.get()) Listen(v->BackRequested, [this] { CloseMining(); });
  if (satellites::AstronomyView* a = Astronomy.get()) Listen(a->BackRequested, [this] { CloseAstronomy(); });
  if (auto* panel = SatellitesRoot ? SatellitesRoot->GetComponent<satellites::SatellitesPanel>() : nullptr)
    Listen(panel->AstronomyRequested, [this](const satellites::SkyConstellation* c) { OpenAstronomy(c); });
  if (ui::Button* b = ReplaceModeCancelButton.get()) Listen(b->onClick, [this] { ExitReplaceMode(); });
  // A hidden page skips the work. It misses nothing, as OnPageShown refreshes it in full. The gem
  // and satellite listeners below test the same way.
  Listen(DroneSystem::Changed(), [this] {
    if (gameObject()->activeInHierarchy()) RefreshMainRoot();
  });
  // Gems affect only whether the next slot is affordable, so the cards are left alone.
  Listen(PlayerData::GemsChanged, [this](std::int64_t) {
    if (gameObject()->activeInHierarchy()) RefreshSlots();
  });
  Show(ReplaceModeRoot, false);
  // Follows the hiding of the strip, because ApplyModeHint decides by whether the strip is active.
  ApplyModeHint();
  Show(SlotPickOverlay, false);
  if (ui::Button* b = DronesTabButton.get()) Listen(b->onClick, [this] { ShowView(DronesPageView::Drones); });
  if (ui::Button* b = SatellitesTabButton.get())
    Listen(b->onClick, [this] {
      // The tab stays pressable while satellites are locked, so that a tap can tell the player
      // which galaxy opens them. Without a config the message names galaxy 3.
      if (satellites::SatelliteSystem::IsUnlocked()) {
        ShowView(DronesPageView::Satellites);
        return;
      }
      const satellites::SatelliteConfig* config = satellites::SatelliteSystem::Config();
      const std::int32_t galaxy = config ? config->Data().UnlockGalaxy : 3;
      if (auto* popups = gameui::GamePopupController::Instance())
        popups->ShowWarning(Loc::Get("Messages.SatellitesNotUnlocked", galaxy));
    });
  Listen(satellites::SatelliteSystem::Changed, [this] {
    if (gameObject()->activeInHierarchy()) ApplyTabSelector();
  });
  ApplyTabSelector();
}

// Switches between the two bodies. A request for Satellites while they are locked turns into
// Drones, so the caller need not check. Asking for the view already shown leaves a running mode
// alone but still refreshes the view.
void DronesPage::ShowView(DronesPageView view) {
  if (view == DronesPageView::Satellites && !satellites::SatelliteSystem::IsUnlocked()) view = DronesPageView::Drones;
  if (view != view_) {
    ExitReplaceMode();
    ExitSlotPickMode();
  }
  // Set before ApplyTabSelector runs below, which reads view_ for the colours and calls back here
  // if it finds Satellites locked.
  view_ = view;
  Show(DronesRoot, view == DronesPageView::Drones);
  if (auto* panel = SatellitesRoot ? SatellitesRoot->GetComponent<satellites::SatellitesPanel>() : nullptr) {
    if (view == DronesPageView::Satellites) {
      panel->Show();
      panel->Refresh();
    } else if (SatellitesRoot->activeSelf()) {
      panel->Hide();
    }
  }
  if (view == DronesPageView::Drones) RefreshMainRoot();
  ApplyTabSelector();
}

// Also the guard for satellites becoming locked while their view is open. ShowView(Drones) then
// sets view_ and calls this method again, which passes the test and paints the tabs. The outer
// call can therefore return at once, and the recursion ends after one round.
void DronesPage::ApplyTabSelector() {
  const bool unlocked = satellites::SatelliteSystem::IsUnlocked();
  if (!unlocked && view_ == DronesPageView::Satellites) {
    ShowView(DronesPageView::Drones);
    return;
  }
  const kit::Palette& pal = Th().palette;
  // The open view's tab in the action colour, the other muted, a locked one greyed.
  auto caption = [](ui::Button* b) { return b ? b->gameObject()->GetComponentInChildren<ui::Label>() : nullptr; };
  if (ui::Label* l = caption(DronesTabButton.get())) l->setColor(view_ == DronesPageView::Drones ? pal.action : pal.text_muted);
  if (ui::Label* l = SatellitesTabText.get())
    l->setColor(!unlocked ? kit::Theme::Disabled(pal.text_muted) : view_ == DronesPageView::Satellites ? pal.action : pal.text_muted);
  // While satellites are locked their badge stays off, even if they have something to report.
  Show(SatellitesTabBadge, unlocked && satellites::SatelliteSystem::HasAnyNotification());
}

void DronesPage::OnPageShown() {
  DroneSystem::MarkDronesPageOpened();
  // Comes before the refresh, so the omnium figure shown already includes whatever the reconciling
  // changes.
  DroneOmnium::ReconcileOfferOmnium(true);
  RefreshMainRoot();
}

// Leaves both modes and closes both views, so the page comes back in its plain state and no
// pending drone or slot outlives the visit.
void DronesPage::OnPageHidden() {
  ExitReplaceMode();
  ExitSlotPickMode();
  CloseMining();
  CloseAstronomy();
}

void DronesPage::OpenAstronomy(const satellites::SkyConstellation* focus) {
  satellites::AstronomyView* a = Astronomy.get();
  if (!a) return;
  a->Open();
  a->Focus(focus);
}

void DronesPage::CloseAstronomy() {
  if (satellites::AstronomyView* a = Astronomy.get()) a->Close();
}

void DronesPage::OpenMining() {
  if (DroneMiningView* v = MiningView.get()) v->Open();
}

void DronesPage::CloseMining() {
  if (DroneMiningView* v = MiningView.get()) v->Close();
  // The figures under the mining view may have changed while it was open. The test matters because
  // OnPageHidden also comes through here.
  if (gameObject()->activeInHierarchy()) RefreshMainRoot();
}

// Mirrors the badges inside the page: satellites count only once they are unlocked, so the tab
// does not point at something the player cannot open.
bool DronesPage::HasNotification() const {
  return DroneSystem::HasAnyNotification() ||
         (satellites::SatelliteSystem::IsUnlocked() && satellites::SatelliteSystem::HasAnyNotification());
}

// Chooses between the tall layout and the wide one, places the parts, sizes cards and pictures,
// and returns whether the layout is wide. Update calls it on every frame, and it does nothing
// until the body's size or the offer button's visibility changes.
bool DronesPage::ApplyLayout() {
  ui::RectTransform* body = BodyRect.get();
  if (!body) return wide_;
  const Rect rc = body->rect();
  const Vec2 size{rc.width, rc.height};
  const bool offer = MiningOffer && MiningOffer->gameObject()->activeSelf();
  // Moving the body's top edge below changes its own height, so a switch of layout brings one more
  // pass with the new size. That pass reaches the same choice, because tall_h does not change, and
  // then it settles.
  if (size == laid_out_size_ && offer == offer_laid_out_) return wide_;
  const kit::Spacing& sp = Th().spacing;
  // The body's height as the tall layout gives it (under the selector's row), whichever layout
  // it has now: the choice must not depend on itself.
  const float tall_body_top = sp.m + kTabsHeight + sp.s;
  // The offset is the negative top inset, so subtracting it adds back what the present layout
  // takes. Suppose the tall inset is 100 and the wide one 20: a tall body of 700 gives 700 + 100 -
  // 100, and the same body when wide, 780, gives 780 + 20 - 100. Both are 700.
  const float tall_h = size.y - body->offsetMax().y - tall_body_top;
  // Nothing to fit before the page's frame has its size (a layout chosen then would be undone a
  // frame later, the list's content left scrolled).
  if (size.x <= 0 || tall_h <= 0) return wide_;
  // A negative width means that nothing has been laid out yet.
  const bool first = laid_out_size_.x < 0;
  laid_out_size_ = size;
  offer_laid_out_ = offer;
  // Side by side once the tall layout's list would be shorter than one row of cards, on a page
  // at least twice as wide as tall (a landscape phone's is five times). A near-square page (3:4)
  // keeps the tall layout with its rows shortened instead: side by side its slots stood a third
  // as wide as tall, their names broke letter by letter and the selector ran under quick equip.
  constexpr float kSplit = 0.46f, kWideQuickW = 220;
  // The list's top and one full card make 400 + 196 = 596, and the quick equip button and two
  // margins come on top.
  const float tall_needs = kListTop + kCardH + sp.button_height + 2 * sp.m;
  // Both conditions must hold. At a tall height of 400, a body 1000 wide goes side by side, while
  // one 700 wide is under twice the height and stays tall and squeezed.
  const bool wide = tall_h < tall_needs && size.x >= 2 * tall_h;
  const bool relaid = first || wide != wide_;
  wide_ = wide;
  const auto place = gameui::PlaceRect;
  // The selector: a row over the body when tall; in the wide layout it takes the title's place in
  // the body's title row (it names the view already), which gives the slots that row's height.
  const float body_top = wide_ ? sp.m : tall_body_top;
  // Worked out and not read from the rect, which still has the old height at this point.
  const float body_h = tall_h + tall_body_top - body_top;  // once the offsets below apply
  for (ui::RectTransform* r : {body, SatellitesRect.get()})
    if (r) r->setOffsetMax({-sp.m, -body_top});
  if (TitleRect) TitleRect->gameObject()->SetActive(!wide_);
  if (!wide_) place(TabsRect.get(), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, kTabsHeight}, {0, -sp.m});
  else place(TabsRect.get(), {0, 1}, {0, 1}, {0, 1}, {kWideTabsWidth, kTabsHeight}, {sp.m + sp.m, -(sp.m + sp.xs + 10)});
  const float tab_font = Th().FontSize(wide_ ? kit::TextStyle::Small : kit::TextStyle::Body);
  for (ui::Button* b : {DronesTabButton.get(), SatellitesTabButton.get()})
    if (ui::Label* l = b ? b->gameObject()->GetComponentInChildren<ui::Label>() : nullptr) l->setFontSize(tab_font);
  float list_h = kCardH;  // the wide list's height
  // A short tall page takes what it lacks from the slots' row first, then from the cards.
  const float squeeze = wide_ ? 0 : std::max(0.0f, tall_needs - tall_h);
  // The slots give way by at most 236 - 166 = 70. A squeeze of 40 makes them 196 and leaves the
  // cards at 196. A squeeze of 100 makes them 166, and the cards lose the other 30 and become 166
  // too. Cards stop at 150.
  const float slot_h = kSlotH - std::min(squeeze, kSlotH - kMinSlotH);
  const float tall_card_h = std::max(kMinCardH, kCardH - (squeeze - (kSlotH - slot_h)));
  // The rows below move up with the shortened slots: at a slot height of 166 the hint stands at
  // 274 and the list at 330, instead of 344 and 400.
  const float hint_top = kSlotsTop + slot_h + 12, list_top = hint_top + 56;
  if (!wide_) {
    // The title takes what the omnium and Mine leave of the row (a tall phone's row is short).
    constexpr float kOmniumW = 200, kMineW = 150;
    if (ui::RectTransform* r = TitleRect.get()) {
      r->setAnchors({0, 1}, {1, 1});
      r->setPivot({0, 1});
      r->setOffsetMin({sp.l, -(sp.s + 72)});
      // The right inset adds up the omnium pill, Mine and the gaps around them, so a change to
      // either width moves the title's end too.
      r->setOffsetMax({-(sp.m + kOmniumW + sp.s + kMineW + sp.s), -sp.s});
    }
    place(OmniumRect.get(), {1, 1}, {1, 1}, {1, 1}, {kOmniumW, 60}, {-sp.m, -22});
    place(MiningButtonRect.get(), {1, 1}, {1, 1}, {1, 1}, {kMineW, 60}, {-(sp.m + kOmniumW + sp.s), -22});
    place(SlotsRect.get(), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, slot_h}, {0, -kSlotsTop});
    place(HintRect.get(), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, 48}, {0, -hint_top});
    place(HeadingRect.get(), {0, 1}, {1, 1}, {0.5f, 1}, {-2 * sp.m, 48}, {0, -hint_top});
    // Quick equip moves left to make room for the offer's button.
    place(QuickEquipRect.get(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {360, sp.button_height}, {offer ? -(140 + sp.s) / 2.0f : 0, sp.m});
    place(MiningOfferRect.get(), {1, 0}, {1, 0}, {1, 0}, {140, sp.button_height}, {-sp.m, sp.m});
    if (ui::RectTransform* l = ListRect.get()) {
      l->setAnchors({0, 0}, {1, 1});
      l->setOffsetMin({sp.m, sp.s + sp.button_height + sp.m});
      l->setOffsetMax({-sp.m, -list_top});
    }
  } else {
    // Left: the title with quick equip beside it, then the slots; right: omnium, the heading or
    // hint, and the list.
    const float wide_slot_h = std::max(140.0f, body_h - (72 + sp.s) - sp.s);
    place(TitleRect.get(), {0, 1}, {0, 1}, {0, 1}, {320, 72}, {sp.l, -sp.xs});
    place(SlotsRect.get(), {0, 1}, {kSplit, 1}, {0.5f, 1}, {-2 * sp.m, wide_slot_h}, {0, -(72 + sp.s)});
    place(QuickEquipRect.get(), {kSplit, 1}, {kSplit, 1}, {1, 1}, {kWideQuickW, 64}, {-sp.m, -sp.xs - 4});
    // The head row of the right column, from the right: omnium, Mine, the offer's button while it
    // shows, then the heading in what is left. The list takes the whole height under it, so its
    // row of cards shows whole.
    constexpr float kOmniumW = 180, kMineW = 130, kOfferW = 150, kMinHeadingW = 120;
    place(OmniumRect.get(), {1, 1}, {1, 1}, {1, 1}, {kOmniumW, 56}, {-sp.m, -sp.s});
    place(MiningButtonRect.get(), {1, 1}, {1, 1}, {1, 1}, {kMineW, 56}, {-(sp.m + kOmniumW + sp.s), -sp.s});
    const float buttons = kOmniumW + sp.s + kMineW + sp.s;
    // A column too narrow for the offer in its head row keeps it under the list.
    const bool offer_in_head = offer && size.x * (1 - kSplit) - sp.m >= buttons + kOfferW + sp.s + kMinHeadingW;
    const bool offer_at_foot = offer && !offer_in_head;
    if (offer_at_foot) place(MiningOfferRect.get(), {1, 0}, {1, 0}, {1, 0}, {220, 56}, {-sp.m, sp.s});
    else place(MiningOfferRect.get(), {1, 1}, {1, 1}, {1, 1}, {kOfferW, 56}, {-(sp.m + buttons), -sp.s});
    // What the heading must leave free on its right. The offer's 150 and its gap count only while
    // the button stands in this row.
    const float head_right = sp.m + buttons + (offer_in_head ? kOfferW + sp.s : 0);
    if (ui::RectTransform* r = HeadingRect.get()) {
      r->setAnchors({kSplit, 1}, {1, 1});
      r->setPivot({0, 1});
      r->setOffsetMin({0, -(sp.s + 56)});
      r->setOffsetMax({-head_right, -sp.s});
    }
    // The mode hint needs a row's width: it takes the left column's head (selector and quick
    // equip) while a mode is on.
    place(HintRect.get(), {0, 1}, {kSplit, 1}, {0.5f, 1}, {-2 * sp.m, 64}, {0, -(sp.xs + 4)});
    if (ui::RectTransform* l = ListRect.get()) {
      l->setAnchors({kSplit, 0}, {1, 1});
      // An offer button at the foot lifts the list by its height of 56 and a gap on each side of
      // it.
      l->setOffsetMin({0, offer_at_foot ? sp.s + 56 + sp.s : sp.s});
      l->setOffsetMax({-sp.m, -(56 + 2 * sp.s)});
    }
    // The body's height less the list's two insets set just above, so the three expressions have
    // to change together.
    list_h = body_h - (56 + 2 * sp.s) - (offer_at_foot ? sp.s + 56 + sp.s : sp.s);
  }
  // Four cards fill the list's width.
  const float list_w = wide_ ? size.x * (1 - kSplit) - sp.m : size.x - 2 * sp.m;
  // The width left after three gaps and 4 spare units is split by four and held between 100 and
  // 200: 640 gives cards of 160, while 900 would give 225 and is cut to 200.
  card_w_ = std::clamp((list_w - (kColumns - 1) * sp.xs - 4) / kColumns, 100.0f, 200.0f);
  // A short list (landscape) shows one whole row of cards, a little shorter where it must.
  card_h_ = wide_ ? std::clamp(list_h, kMinCardH, kCardH) : tall_card_h;
  // There, and on a squeezed tall page, the row fills the list: a short cue, so the cards' names
  // under it stay readable.
  if (ListCue) ListCue->Height = wide_ || squeeze > 0 ? 24 : 56;
  // Run again because wide_ may have changed, and with it which parts the hint covers.
  ApplyModeHint();
  SizeCards();
  // A list that changed its shape starts at its top: the offset it had in the other shape could
  // leave its first row above the view for the spring's time.
  if (relaid)
    if (auto* view = ListRect ? ListRect->GetComponent<ui::ScrollView>() : nullptr) {
      view->StopMovement();
      view->setVerticalNormalizedPosition(1);
    }
  // The slots' pictures follow the slot's height.
  const float slots_h = SlotsRect ? SlotsRect->sizeDelta().y : kSlotH;
  // Of the slot's height 124 goes to the texts and their spacing. A slot of 236 gets a picture of
  // 112 lifted by 32; a slot of 166 would leave 42, so the picture stays at 56 and is lifted by
  // 39, clear of the name line.
  const float pic = std::clamp(slots_h - 124, 56.0f, 112.0f);
  // Centred over the name and level lines at the slot's foot (the picture's area starts under
  // the slot's label).
  const float lift = std::max(18.0f, 74 + pic / 2 - (slots_h - 40) / 2);
  for (const auto& s : EquipSlots)
    if (DroneEquipSlotUI* slot = s.get())
      for (const Ref<ui::Image>& img : {slot->IconImage, slot->GlowImage})
        if (ui::Image* i = img.get())
          if (auto* r = i->GetComponent<ui::RectTransform>()) {
            // The glow keeps the ratio to the icon that DronePicture gave it.
            const float k = img.get() == slot->GlowImage.get() ? 1.3f : 1.0f;
            r->setSizeDelta({pic * k, pic * k});
            r->setAnchoredPosition({0, lift});
          }
  return wide_;
}

void DronesPage::Update() {
  // Runs before the time check, so a resized page or an offer button that appears is laid out on
  // the next frame and not up to a second later.
  ApplyLayout();
  // Badges that follow ores and time, not only change events: at most once a second.
  if (Time::unscaledTime() < next_poll_) return;
  // Unscaled time keeps the polling going when the game's time is slowed or stopped.
  next_poll_ = Time::unscaledTime() + 1;
  for (const auto& c : cards_)
    if (DroneElementUI* card = c.get()) card->Refresh();
  ApplyTabSelector();
}

void DronesPage::OnDestroy() { cards_.clear(); }

// Works from two facts, whether the strip is active and whether the layout is wide, so it has to
// be called after either one changes. It also brings back what an earlier state hid, so repeated
// calls do no harm.
void DronesPage::ApplyModeHint() {
  const bool on = ReplaceModeRoot && ReplaceModeRoot->activeSelf();
  // The hint stands where the collection's heading is (tall) or the selector and quick equip are
  // (wide); what it covers steps aside while it shows.
  if (HeadingRect) HeadingRect->gameObject()->SetActive(!(on && !wide_));
  for (const Ref<ui::RectTransform>& r : {TabsRect, QuickEquipRect})
    if (r) r->gameObject()->SetActive(!(on && wide_));
}

void DronesPage::SizeCards() {
  for (const auto& c : cards_)
    if (DroneElementUI* card = c.get()) {
      // The rows do not control their children's size, so each card is sized directly.
      if (auto* r = card->GetComponent<ui::RectTransform>()) r->setSizeDelta({card_w_, card_h_});
      // The preferred size is kept equal to the real one, and the row takes the card's height,
      // because the list stacks its rows. The -1 sets no width for the row.
      kit::ImageElement(card->gameObject()).Preferred(card_w_, card_h_);
      if (Transform* row = card->transform()->parent()) kit::Element(row->gameObject()).Preferred(-1, card_h_);
    }
}

void DronesPage::BuildCards() {
  if (built_) return;
  const DroneConfig* cfg = DroneSystem::Config();
  Transform* content = DroneListContent.get();
  if (!cfg || !content) return;
  // Set only after the config and the list are found, so a call that comes too early is tried
  // again at the next refresh.
  built_ = true;
  const kit::Spacing& sp = Th().spacing;
  kit::GroupElement row;
  // Starting with a full row makes the first drone open one. Nine drones give rows of 4, 4 and 1;
  // a definition without an id is skipped and takes up no place.
  int in_row = kColumns;
  for (const DroneDefinition& d : cfg->Drones) {
    if (d.Id.empty()) continue;
    if (in_row == kColumns) {
      row = kit::Row(content, sp.xs).Name("Row");
      row.Preferred(-1, kCardH).ControlSize(false, false).Align(ui::Alignment::MiddleLeft);
      in_row = 0;
    }
    DroneElementUI* card = DroneElementUI::Build(row.transform());
    // The address points into the config's own list, hence the loop by reference. The cards hold
    // it for as long as they live, so that config must stay alive with them.
    card->Bind(&d);
    Listen(card->Clicked, [this](DroneElementUI* c) { OnElementClicked(c); });
    cards_.push_back(card);
    ++in_row;
  }
  // Uses the card size ApplyLayout stored. New cards would otherwise keep their starting size,
  // since ApplyLayout returns early while nothing has changed.
  SizeCards();
}

DroneEquipSlotUI* DronesPage::SlotAt(std::int32_t slot) const {
  for (const auto& s : EquipSlots)
    if (s && s->SlotIndex == slot) return s.get();
  return nullptr;
}

void DronesPage::RefreshSlots() {
  for (const auto& s : EquipSlots)
    if (DroneEquipSlotUI* slot = s.get()) {
      slot->Refresh();
      // Only filled slots are outlined, though OnSlotClicked lets an open empty slot take the
      // drone as well.
      slot->SetReplaceHighlight(replace_mode_ && !slot->IsLocked && slot->EquippedDefinition);
    }
}

// Redraws the Drones view from the current state. The layout comes first because BuildCards needs
// its card size, and the cards must exist before the loop below refreshes them.
void DronesPage::RefreshMainRoot() {
  ApplyLayout();
  BuildCards();
  RefreshSlots();
  for (const auto& c : cards_)
    if (DroneElementUI* card = c.get()) {
      card->Refresh();
      card->SetSlotPickMode(slot_pick_mode_);
    }
  SetText(OmniumText, std::to_string(DroneOmnium::Count()));
}

void DronesPage::OnSlotClicked(DroneEquipSlotUI* slot) {
  if (!slot) return;
  if (replace_mode_) {
    if (slot->IsLocked) return;
    // Copied out because ExitReplaceMode clears it. The mode ends before the equip, so a refresh
    // set off by EquipAt draws no replace outlines.
    const DroneDefinition* drone = pending_drone_;
    ExitReplaceMode();
    if (drone && DroneSystem::EquipAt(drone->Id, slot->SlotIndex)) slot->PlayBump();
    return;
  }
  // While a drone is being picked, taps on the slots are ignored.
  if (slot_pick_mode_) return;
  if (!slot->IsLocked) {
    if (slot->EquippedDefinition) {
      OpenInfo(slot->EquippedDefinition);
    } else if (DroneSystem::HasUnequippedCrafted()) {
      EnterSlotPickMode(slot->SlotIndex);
    } else {
      // Two reasons for having nothing to offer: every crafted drone already sits in a slot, or
      // none has been crafted yet.
      DronePopups::Warn(Loc::Get(DroneSystem::HasAnyCrafted() ? "Messages.NoDroneToEquip" : "Messages.NoDrones"));
    }
    return;
  }
  // TryUnlockNextSlot takes no index. It opens the tapped slot because IsBuyable is set on the
  // next locked one alone.
  if (slot->IsBuyable && DroneSystem::TryUnlockNextSlot()) slot->PlayBump();
}

void DronesPage::OnElementClicked(DroneElementUI* card) {
  if (!card || !card->Definition) return;
  const DroneDefinition* def = card->Definition;
  if (slot_pick_mode_) {
    // Copied out because ExitSlotPickMode resets it to -1.
    const std::int32_t slot = pending_slot_;
    ExitSlotPickMode();
    // Tested again against DroneSystem, as the state may have moved on since the card last decided
    // whether it can be pressed.
    if (DroneSystem::IsCrafted(def->Id) && !DroneSystem::IsEquipped(def->Id) && DroneSystem::EquipAt(def->Id, slot))
      if (DroneEquipSlotUI* s = SlotAt(slot)) s->PlayBump();
    return;
  }
  if (replace_mode_) return;
  if (DroneSystem::IsCrafted(def->Id)) {
    OpenInfo(def);
  } else {
    // Marked before the popup opens, so the badge that drew the player here does not keep asking
    // for attention.
    DroneSystem::MarkCraftableSeen(def);
    DronePopups::ShowCraft(def);
  }
}

void DronesPage::OpenInfo(const DroneDefinition* def) {
  // The popup keeps this callback and may outlast the page, so the page is reached through a Ref
  // that is tested before use.
  Ref<DronesPage> self(this);
  DronePopups::ShowInfo(def, [self](const DroneDefinition* d) {
    if (self) self->EnterReplaceMode(d);
  });
}

void DronesPage::OnQuickEquipClicked() {
  // Both modes end first, so no pending choice is left over after the slots have been filled
  // another way.
  ExitReplaceMode();
  ExitSlotPickMode();
  if (!DroneSystem::HasAnyCrafted()) {
    DronePopups::Warn(Loc::Get("Messages.NoDrones"));
    return;
  }
  if (!DroneSystem::EquipBest()) return;
  // Bumps each open slot that holds a drone, whether or not its drone has just changed.
  for (const auto& s : EquipSlots)
    if (DroneEquipSlotUI* slot = s.get(); slot && !slot->IsLocked && slot->EquippedDefinition) slot->PlayBump();
}

void DronesPage::EnterReplaceMode(const DroneDefinition* drone) {
  // Comes first because leaving the pick mode hides the shared strip, which is shown again below.
  ExitSlotPickMode();
  replace_mode_ = true;
  pending_drone_ = drone;
  Show(ReplaceModeRoot, true);
  ApplyModeHint();
  SetText(ReplaceModeHint, Loc::Get("UI.Drones.ReplaceHint", drone ? Loc::Get("Content.Drone." + drone->Id) : std::string()));
  // Puts the outlines on the filled slots, which needs replace_mode_ to be set already.
  RefreshSlots();
}

void DronesPage::ExitReplaceMode() {
  replace_mode_ = false;
  pending_drone_ = nullptr;
  Show(ReplaceModeRoot, false);
  ApplyModeHint();
  // Clears the outlines directly, without reading the slots' state again.
  for (const auto& s : EquipSlots)
    if (DroneEquipSlotUI* slot = s.get()) slot->SetReplaceHighlight(false);
}

void DronesPage::EnterSlotPickMode(std::int32_t slot) {
  // Hides the shared strip, so it has to come before the strip is shown for this mode.
  ExitReplaceMode();
  slot_pick_mode_ = true;
  pending_slot_ = slot;
  Show(SlotPickOverlay, true);
  Show(ReplaceModeRoot, true);
  ApplyModeHint();
  SetText(ReplaceModeHint, Loc::Get("UI.Drones.PickHint", slot + 1));
  for (const auto& c : cards_)
    if (DroneElementUI* card = c.get()) card->SetSlotPickMode(true);
}

void DronesPage::ExitSlotPickMode() {
  // Remembered because the strip is shared: it is hidden only if this mode was on and the replace
  // mode is not using it.
  const bool was = slot_pick_mode_;
  slot_pick_mode_ = false;
  // No slot has the index -1, so SlotAt would find nothing for it.
  pending_slot_ = -1;
  Show(SlotPickOverlay, false);
  if (was && !replace_mode_) Show(ReplaceModeRoot, false);
  ApplyModeHint();
  for (const auto& c : cards_)
    if (DroneElementUI* card = c.get()) card->SetSlotPickMode(false);
}

void InstallDroneScreens(std::vector<gameui::TabData>& tabs) {
  // Stores a builder and not a page, so the page is created when the HUD asks for it. The tabs
  // therefore need this call before the HUD is built from them.
  gameui::SetTabPage(tabs, gameui::TabIds::Drones, [] { return DronesPage::Build(); });
}

}  // namespace orv::drones
