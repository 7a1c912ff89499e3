/*
 * Builds the satellites page once and then keeps it in step with the game by redrawing from state
 * read afresh. Build creates the fixed widgets and leaves them inactive; Show connects the signals
 * and runs Refresh, which also creates the cards as soon as a configuration exists. A tap goes to
 * model_, which answers with a PanelAction, and Apply turns that into a popup, a toast, an
 * animation or the pick overlay. Pick mode is shared between the model and the overlay, so it is
 * left through SetPickMode, which updates both. Hide ends pick mode and drops the connections
 * until the next Show.
 */
#include "game/satellites/views/satellites_panel.h"

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/satellite_look.h"
#include "game/satellites/views/panel_fit.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/widgets/pointers.h"

namespace orv::satellites {

namespace kit = ui::kit;

namespace {
constexpr Color kLockedTint{0.45f, 0.45f, 0.45f, 1};
// Three cards take 600 of the 720 wide content before their gaps, so a wider card or a fourth
// column needs a new layout.
constexpr float kSlotSize = 196, kCardW = 200, kCardH = 236, kFigure = 150;
// The rounded ends of a tag's pill, kept clear of its text.
constexpr float kPillEnd = 12;
const Color kOwnedName{189 / 255.f, 189 / 255.f, 189 / 255.f, 1};
const Color kLockedName{90 / 255.f, 90 / 255.f, 90 / 255.f, 1};

// Scales only the colour channels and keeps alpha, so a darkened background stays as opaque as
// before: a channel of 0.8 at 0.35 becomes 0.28.
Color Dim(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Does nothing when the object is already gone, so callers need no check of their own.
void SetActive(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}

// Replaces the figure's children instead of updating them, so it can be called on every refresh
// without stacking copies. A null satellite just leaves the figure empty.
void Redraw(const Ref<GameObject>& figure, const SatelliteDefinition* s, const Color& tint, float size,
            const Color& shade = Color::white()) {
  GameObject* f = figure.get();
  if (!f) return;
  // Goes from the last child to the first, so the remaining indices stay valid even if a child
  // leaves the list at once.
  for (int i = f->transform()->childCount() - 1; i >= 0; --i) Destroy(f->transform()->GetChild(i)->gameObject());
  if (s) SatelliteLook::BuildUi(f, s->Weapon, tint, size, shade);
}


// Takes a localization key, not finished text. Without a popup controller the message is dropped.
void Toast(const std::string& key) {
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(Loc::Get(key));
}
}  // namespace

SatellitesPanel* SatellitesPanel::Build(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  GameObject* root = ui::CreateUiObject("SatellitesPanel", parent);
  kit::Element(root).Fill(0);
  auto* panel = root->AddComponent<SatellitesPanel>();
  // Laid out for the portrait reference from the top; shrunk evenly where the page is shorter.
  constexpr float kContentHeight = 1080;


  // The slot-pick overlay lies behind the grid, so only the cards stay tappable above it.
  kit::ButtonElement overlay = kit::Button(root, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("SlotPickOverlay");
  overlay.Fill(0);
  if (ui::Image* img = overlay.object()->GetComponent<ui::Image>()) img->setColor(th.palette.dim);
  // A tap on the dimmed area cancels the pick without equipping anything.
  overlay.OnClick([panel] { panel->SetPickMode(false); });
  overlay.Active(false);
  panel->overlay_ = overlay.object();
  GameObject* content = ui::CreateUiObject("Content", root->transform());
  kit::Element(content).Anchor({0.5f, 1}).Size(720, kContentHeight);
  auto* fit = content->AddComponent<PanelFit>();
  fit->ContentHeight = kContentHeight;
  fit->ContentWidth = 720;
  fit->Padding = 12;
  kit::LabelElement title = kit::Label(content, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0.5f, 1}).Size(660, 60).Pos(0, -sp.m);
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Satellites.Title");
  kit::LabelElement currency = kit::Label(content, "", kit::TextStyle::Number).Name("Currency");
  currency.Anchor({0.5f, 1}).Size(660, 44).Pos(0, -sp.m - 64).Color(th.palette.action);
  panel->currency_ = currency.label();

  for (int i = 0; i < 3; ++i) {
    SlotView v;
    // Centres the row on the middle slot: indices 0, 1 and 2 give minus one step, 0 and plus one
    // step, a step being 196 plus the gap.
    const float x = (static_cast<float>(i) - 1) * (kSlotSize + sp.m);
    kit::ButtonElement slot = kit::Button(content, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Slot" + std::to_string(i + 1));
    slot.Anchor({0.5f, 1}).Size(kSlotSize, kSlotSize).Pos(x, -170);
    // The index is captured by value because the loop variable is gone by the time of the click.
    // It counts from 0, while the object name and the caption count from 1.
    slot.OnClick([panel, i] { panel->OnSlotClicked(i); });
    kit::LabelElement caption = kit::Label(content, "", kit::TextStyle::Small).Name("SlotCaption");
    caption.Anchor({0.5f, 1}).Size(kSlotSize, 36).Pos(x, -170 - kSlotSize - sp.xs).Color(th.palette.text_muted);
    if (ui::Label* l = caption.label()) Loc::Set(*l, "UI.Drones.Slot", i + 1);
    GameObject* figure = ui::CreateUiObject("Figure", slot.transform());
    kit::Element(figure).Fill(0);
    // The figure, the plus, the lock and the buy group are all built up front on top of each
    // other; RefreshSlots chooses between them by the slot's look.
    GameObject* empty = kit::Icon(slot, kIconPlus, 64).Anchor({0.5f, 0.5f}).Color(th.palette.text_muted).object();
    GameObject* locked = kit::Icon(slot, kIconLock, 64).Anchor({0.5f, 0.5f}).Color(th.palette.text_muted).object();
    kit::Element buy(ui::CreateUiObject("Buy", slot.transform()));
    buy.Fill(0);
    kit::Icon(buy, kIconLock, 52).Anchor({0.5f, 0.5f}).Pos(0, 26).Color(th.palette.gems);
    kit::LabelElement cost = kit::Label(buy, "", kit::TextStyle::Small).Name("Cost");
    cost.Anchor({0.5f, 0}).Size(kSlotSize - 16, 44).Pos(0, sp.s).Color(th.palette.gems);
    v.root = slot.object();
    v.background = slot.object()->GetComponent<ui::Image>();
    v.button = slot.button();
    v.figure = figure;
    v.empty = empty;
    v.locked = locked;
    v.buy = buy.object();
    v.cost = cost.label();
    panel->slots_.push_back(std::move(v));
  }

  // Comes to -426: the slots start at -170, are 196 tall, and the last 60 leave room for the 36
  // high captions under them.
  const float buttons_y = -170 - kSlotSize - 60;
  kit::ButtonElement quick = kit::Button(content, "", kit::Accent::Action, kit::ButtonKind::Primary).Name("QuickEquip");
  // Two buttons 300 wide, centred 166 to either side of the middle, leave 32 between them.
  quick.Anchor({0.5f, 1}).Size(300, sp.button_height).Pos(-166, buttons_y);
  if (ui::Label* c = quick.caption()) Loc::Set(*c, "UI.Drones.QuickEquip");
  quick.OnClick([panel] { panel->OnQuickEquipClicked(); });
  kit::ButtonElement astronomy = kit::Button(content, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Astronomy");
  astronomy.Anchor({0.5f, 1}).Size(300, sp.button_height).Pos(166, buttons_y);
  if (ui::Label* c = astronomy.caption()) Loc::Set(*c, "UI.Satellites.Astronomy");
  astronomy.OnClick([panel] { panel->OnAstronomyClicked(); });
  panel->quick_equip_ = quick.button();
  panel->astronomy_ = astronomy.button();
  panel->quick_badge_ = SatelliteLook::Badge(quick);
  panel->astronomy_badge_ = SatelliteLook::Badge(astronomy);

  kit::GroupElement grid = kit::Grid(content, {kCardW, kCardH}, {sp.m, sp.m}).Name("Grid");
  // Room for three columns and two rows, six cards in all. A longer satellite list needs a larger
  // area here and a larger content height above.
  grid.Anchor({0.5f, 1}).Size(3 * kCardW + 2 * sp.m, 2 * kCardH + sp.m).Pos(0, buttons_y - sp.button_height - sp.l);
  panel->grid_ = grid.object();
  root->SetActive(false);
  return panel;
}

// Runs on every Refresh but builds the cards only once. Without a configuration it returns with no
// cards, so a later Refresh tries again.
void SatellitesPanel::BuildGrid() {
  const SatelliteConfig* cfg = SatelliteSystem::Config();
  if (!cfg || !cards_.empty() || !grid_) return;
  const kit::Theme& th = kit::Theme::Current();
  for (const SatelliteDefinition& s : cfg->Data().Satellites) {
    CardView v;
    // Points into the configuration's own list, so that list must outlive the cards and must not
    // be changed under them.
    v.satellite = &s;
    // Equals the position this card gets in the push_back below. The click handler keeps the index
    // and not a pointer to the view, because the vector may move its elements as it grows.
    const std::size_t index = cards_.size();
    kit::ButtonElement card = kit::Button(grid_.get(), "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Card_" + s.Id);
    card.OnClick([this, index] { OnCardClicked(index); });
    GameObject* figure = ui::CreateUiObject("Figure", card.transform());
    kit::Element(figure).Anchor({0.5f, 1}).Size(kFigure, kFigure).Pos(0, -16);
    kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Small).Name("Name");
    // One line that shrinks: a name wrapped in a narrow card breaks inside a word.
    name.Anchor({0.5f, 0}).Size(kCardW - 16, 56).Pos(0, 10).Wrap(false).AutoSize();
    if (ui::Label* l = name.label()) Loc::SetText(*l, Loc::SatelliteName(s.Id));
    GameObject* locked = kit::Icon(card, kIconLock, 44).Anchor({1, 1}).Pos(-12, -12).Color(th.palette.warning).object();
    kit::ImageElement tag = kit::Image(card, th.KnobSprite(), th.palette.success, "NewTag").Anchor({0, 1}).Size(84, 34).Pos(10, -10);
    kit::Label(tag, "", kit::TextStyle::Caption).Fill(ui::Padding{kPillEnd, kPillEnd, 0, 0}).Align(ui::HAlign::Center).Wrap(false).AutoSize()
        .Color(th.palette.text_on_accent).Text(Loc::Get("Common.New"));
    // The pill spans the card, its text kept off the rounded ends.
    kit::ImageElement badge = kit::Image(card, th.KnobSprite(), th.palette.action, "EquippedBadge").Anchor({0, 1}).Size(kCardW - 20, 34).Pos(10, -10);
    kit::Label(badge, "", kit::TextStyle::Caption).Fill(ui::Padding{kPillEnd, kPillEnd, 0, 0}).Align(ui::HAlign::Center).Wrap(false).AutoSize()
        .Color(th.palette.text_on_accent).Text(Loc::Get("Common.Equipped"));
    v.root = card.object();
    v.background = card.object()->GetComponent<ui::Image>();
    v.button = card.button();
    v.figure = figure;
    v.name = name.label();
    v.locked = locked;
    v.new_tag = tag.object();
    v.equipped_badge = badge.object();
    cards_.push_back(std::move(v));
  }
}

// Nothing is left to do here: Build has made the widgets and Show does the first refresh.
void SatellitesPanel::Init() {}

void SatellitesPanel::Show() {
  gameObject()->SetActive(true);
  // The object can be active while a parent page is hidden. Changes are then skipped, and the
  // Refresh in the next Show catches up.
  changed_ = SatelliteSystem::Changed.Connect(this, [this] {
    if (gameObject()->activeInHierarchy()) Refresh();
  });
  // Gems matter only to the slot prices, so the cards are left alone. The amount sent is ignored
  // because RefreshSlots reads the balance itself.
  gems_ = PlayerData::GemsChanged.Connect(this, [this](std::int64_t) {
    if (gameObject()->activeInHierarchy()) RefreshSlots();
  });
  // Marked before the Refresh below, so that the redraw already reads the state of an opened tab.
  SatelliteSystem::MarkSatellitesTabOpened();
  Refresh();
}

void SatellitesPanel::Hide() {
  // Ends a pending pick first, so the panel does not come back with the overlay up and a satellite
  // still waiting for a slot.
  SetPickMode(false);
  changed_.Disconnect();
  gems_.Disconnect();
  gameObject()->SetActive(false);
}

void SatellitesPanel::Refresh() {
  // Counts full redraws only; slot updates after a gem change and badge polls are not included.
  ++refreshes_;
  BuildGrid();
  if (ui::Label* l = currency_.get())
    Loc::SetText(*l, kit::SpriteTag(kIconSatelliteCurrency) + " " + fmt::Format(SatelliteSystem::Currency(), "N0"));
  RefreshSlots();
  RefreshCards();
  RefreshBadges();
}

void SatellitesPanel::RefreshSlots() {
  const kit::Theme& th = kit::Theme::Current();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    SlotView& v = slots_[i];
    const SlotState s = SatellitesPanelModel::Slot(static_cast<int>(i), PlayerData::Gems());
    // Each of the four parts is tied to a different look, so at most one of them is visible in a
    // slot.
    SetActive(v.empty, s.look == SlotState::Look::Empty);
    SetActive(v.locked, s.look == SlotState::Look::Locked);
    SetActive(v.buy, s.look == SlotState::Look::Buyable);
    SetActive(v.figure, s.look == SlotState::Look::Filled);
    // Without a satellite the old figure is not destroyed, only hidden by its look above; the next
    // Redraw clears it before drawing the new one.
    if (s.satellite) {
      const Color rarity = SatelliteLook::RarityColor(s.satellite->Rarity);
      Redraw(v.figure, s.satellite, rarity, kSlotSize * 0.8f);
      if (ui::Image* bg = v.background.get()) bg->setColor(Dim(rarity, 0.35f));
    } else if (ui::Image* bg = v.background.get()) {
      bg->setColor(th.palette.raised);
    }
    // The price is written only while the slot is for sale, since the group that holds it is
    // hidden otherwise. The colour shows whether the gems suffice, but whether the slot can be
    // tapped is the model's separate answer.
    if (ui::Label* cost = v.cost.get(); cost && s.look == SlotState::Look::Buyable) {
      Loc::Set(*cost, "UI.Satellites.SlotUnlockCost", kit::SpriteTag(kIconGem) + fmt::Format(s.price, "N0"));
      cost->setColor(s.affordable ? th.palette.gems : th.palette.warning);
    }
    if (ui::Button* b = v.button.get()) b->SetInteractable(s.interactable, true);
  }
}

void SatellitesPanel::RefreshCards() {
  for (CardView& v : cards_) {
    // Asked of this panel's own model and not of a static function as the slots are, so the cards
    // have to be redrawn when the model's mode changes.
    const CardState c = model_.Card(*v.satellite);
    const Color rarity = SatelliteLook::RarityColor(v.satellite->Rarity);
    const Color tint = c.owned ? Color::white() : kLockedTint;
    Redraw(v.figure, v.satellite, rarity, kFigure, tint);
    // A locked card keeps its rarity hue at half the brightness of an owned one, 0.15 against 0.3.
    if (ui::Image* bg = v.background.get()) bg->setColor(Dim(rarity, c.owned ? 0.3f : 0.15f));
    if (ui::Label* n = v.name.get()) n->setColor(c.owned ? kOwnedName : kLockedName);
    SetActive(v.locked, !c.owned);
    SetActive(v.equipped_badge, c.equipped);
    SetActive(v.new_tag, c.is_new);
    if (ui::Button* b = v.button.get()) b->SetInteractable(c.interactable, true);
  }
}

void SatellitesPanel::RefreshBadges() {
  // Every call moves the next poll a second ahead, so a refresh by signal also delays it. Unscaled
  // time keeps the poll running when game time is slowed or stopped.
  next_poll_ = Time::unscaledTime() + 1;
  if (auto* b = quick_badge_.get()) b->EnableNotification(SatelliteSystem::ShouldNotifyQuickEquip());
  if (auto* b = astronomy_badge_.get()) b->EnableNotification(SatelliteSystem::ShouldNotifyObservatory());
}

void SatellitesPanel::Update() {
  // Rereads the notifications about once a second while the panel is updated, even when no signal
  // arrives.
  if (Time::unscaledTime() >= next_poll_) RefreshBadges();
}

void SatellitesPanel::OnDestroy() {
  // The handlers capture this panel, so they must be disconnected even if it is destroyed without
  // a Hide.
  changed_.Disconnect();
  gems_.Disconnect();
}

void SatellitesPanel::SetPickMode(bool on) {
  // Only leaving is reported to the model. Entering starts there, with the tap that answered
  // StartPick, so turning the mode on here just shows the overlay.
  if (!on) model_.LeavePickMode();
  SetActive(overlay_, on);
  RefreshCards();
}

// Shows the outcome of a tap. Purchases and equips are not carried out here, so Bought and
// Equipped only bounce the slot concerned.
void SatellitesPanel::Apply(const PanelAction& a) {
  using K = PanelAction::Kind;
  switch (a.kind) {
    case K::OpenInfo:
      ShowSatelliteInfoPopup(a.satellite, [this](const SatelliteDefinition* s) {
        const SatelliteConfig* cfg = SatelliteSystem::Config();
        // Emits null when there is no configuration to look the constellation up in.
        AstronomyRequested.Emit(cfg ? cfg->ConstellationOf(s) : nullptr);
      });
      break;
    case K::StartPick: SetPickMode(true); break;
    case K::Toast: Toast(a.toast_key); break;
    case K::Bought:
    case K::Equipped:
      // The range check lets an action without a valid slot pass with no animation.
      if (a.slot >= 0 && a.slot < static_cast<int>(slots_.size())) kit::Punch(slots_[a.slot].root->transform());
      break;
    // Bounces every slot that holds a satellite after the equip: with the first and third filled,
    // those two move and the second stays still.
    case K::QuickEquipped:
      for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        if (SatelliteSystem::GetEquippedDefinition(i)) kit::Punch(slots_[i].root->transform());
      break;
    case K::None: break;
  }
}

void SatellitesPanel::OnSlotClicked(int slot) { Apply(model_.TapSlot(slot)); }

void SatellitesPanel::OnCardClicked(std::size_t card) {
  if (card >= cards_.size()) return;
  // Read before the tap, because the tap may change the mode and the overlay has to come down
  // whenever it was up.
  const bool picking = model_.InPickMode();
  const PanelAction a = model_.TapCard(*cards_[card].satellite);
  // Any card tapped during a pick ends it, whatever the result, and the overlay is gone before
  // Apply shows that result.
  if (picking) SetPickMode(false);
  Apply(a);
}

void SatellitesPanel::OnQuickEquipClicked() { Apply(SatellitesPanelModel::TapQuickEquip()); }

void SatellitesPanel::OnAstronomyClicked() {
  // A listener takes over the request; null means no particular constellation. The popup below is
  // only the fallback.
  if (!AstronomyRequested.empty()) {
    AstronomyRequested.Emit(nullptr);
    return;
  }
  if (auto* popups = gameui::GamePopupController::Instance()) {
    // The templates are put in before Open, so the observatory's kind is known to this controller
    // when it is asked for.
    InstallSatellitePopupTemplates(*popups);
    popups->Open(ObservatoryPopup::Kind, {}, false);
  }
}

}  // namespace orv::satellites
