/*
 * Builds the craft, upgrade and info popups in code and fills them from the drone system. A
 * template creates the object tree, stores the parts in the popup's fields and sets Drone; Init
 * then wires the buttons, subscribes to the system's change signal and runs the first Refresh.
 * Refresh is virtual, so the shared base redraws whichever popup is open. Button taps call the
 * drone system, and the screen is redrawn from its answers rather than edited in place.
 */
#include "game/drones/views/drone_popups.h"

#include <algorithm>

#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_look.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/monetisation/views/offer_open.h"

namespace orv::drones {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

constexpr float kWidth = 640;
// Three rows take 540 of the panel's 640, leaving 100 for gaps and margins. This goes with the
// default of three rows per line, so widening a row or raising that limit needs a wider panel.
constexpr float kRowW = 180, kRowH = 72;

const kit::Theme& Th() { return kit::Theme::Current(); }

// A label that was not built or is already gone is skipped, so the refresh code can set texts
// without checking each one.
void SetText(const Ref<ui::Label>& l, const std::string& text) {
  if (ui::Label* label = l.get()) Loc::SetText(*label, text);
}

void SetButton(const Ref<ui::Button>& b, const Ref<ui::Image>& image, bool on, const Color& accent) {
  if (ui::Button* button = b.get()) button->SetInteractable(on, true);
  if (ui::Image* img = image.get()) img->setColor(on ? accent : Th().palette.raised);
}

}  // namespace

// ---- the cost row --------------------------------------------------------------------------------

GameObject* DroneCostRowUI::Build(Transform* parent) {
  const kit::Palette& pal = Th().palette;
  kit::ImageElement card = kit::Card(parent, "CostRow").Size(kRowW, kRowH).Preferred(kRowW, kRowH);
  auto* row = card.object()->AddComponent<DroneCostRowUI>();
  kit::ImageElement icon = kit::Image(card, SpriteFactory::Hexagon(48), pal.text, "OreIcon").Anchor({0, 0.5f}).Size(34, 34).Pos(10, 0);
  // Two lines right of the badge: the ore's name (or, in cover mode, the omnium that covers it)
  // over held / required.
  kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Small).Name("Ore");
  // The anchors span the card, so the negative width is an inset: 180 - 56 = 124 wide, starting at
  // 50 to clear the badge.
  name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-56, 30).Pos(50, -4).Align(ui::HAlign::Left).AutoSize().Color(pal.text_muted);
  kit::LabelElement amount = kit::Label(card, "", kit::TextStyle::Number).Name("Amount");
  amount.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-56, 34).Pos(50, 4).Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement cover = kit::Label(card, "", kit::TextStyle::Small).Name("Cover");
  // This label occupies the same place as the ore name, so Bind must keep one of the two hidden.
  cover.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-56, 30).Pos(50, -4).Align(ui::HAlign::Left).Wrap(false).AutoSize();
  row->OreIconImage = icon.image();
  row->OreNameText = name.label();
  row->AmountText = amount.label();
  row->CoverText = cover.label();
  return card.object();
}

// Draws one ore line. With 3 held of 10 required the amount reads "3/10", in the warning colour
// unless cover mode is on and the omnium suffices. The affordable flag is the caller's answer for
// the whole cost, so one row cannot look covered while another does not.
void DroneCostRowUI::Bind(SpaceOreType ore, std::int32_t required, bool cover_mode, bool cover_affordable) {
  const kit::Palette& pal = Th().palette;
  if (ui::Image* i = OreIconImage.get()) i->setColor(DroneLook::OreColor(ore));
  SetText(OreNameText, Loc::Get("Content.Ore." + OreName(ore)));
  const std::int32_t have = DroneSystem::GetOreCount(ore);
  const bool ok = have >= required || (cover_mode && cover_affordable);
  if (ui::Label* l = AmountText.get()) {
    Loc::SetText(*l, std::to_string(have) + "/" + std::to_string(required));
    l->setColor(ok ? pal.text : pal.warning);
  }
  // An ore held in full keeps its name even in cover mode, since there is nothing to cover.
  const bool show_cover = cover_mode && have < required;
  if (ui::Label* n = OreNameText.get()) n->gameObject()->SetActive(!show_cover);
  if (ui::Label* c = CoverText.get()) {
    c->gameObject()->SetActive(show_cover);
    if (show_cover) {
      // The missing amount is positive here because show_cover requires have < required. It is
      // widened to 64 bits before the multiplication so that a large cost does not overflow.
      const std::int64_t cost = static_cast<std::int64_t>(required - have) * DroneOmnium::CoverCost(ore);
      Loc::SetText(*c, "+" + std::to_string(cost) + " " + Loc::Get("Content.Ore.Omnium"));
      c->setColor(cover_affordable ? pal.success : pal.warning);
    }
  }
}

// ---- the shared header ---------------------------------------------------------------------------

namespace {

struct Built {
  GameObject* root;
  kit::ImageElement panel;
};

// The panel with the header every drone popup shows; `height` is the panel's.
Built BuildHeader(DroneDetailPopup* popup, const char* name, float height) {
  // The labels are created empty and stored on the popup at the end; RefreshHeader fills them, so
  // a field left out there would stay blank on screen.
  const kit::Theme& th = Th();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  GameObject* root = popup->gameObject();
  kit::Element(root).Fill(0);
  kit::ImageElement panel = kit::Panel(root, "Panel").Size(kWidth, height);
  root->setName(name);
  kit::ButtonElement close = kit::CornerCloseButton(panel);
  kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Name");
  title.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.xl - 40, 64).Pos(0, -sp.m).Align(ui::HAlign::Center).AutoSize();
  kit::LabelElement rarity = kit::Label(panel, "", kit::TextStyle::Small).Name("Rarity");
  rarity.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 32).Pos(0, -(sp.m + 64)).Align(ui::HAlign::Center);
  kit::ImageElement frame = kit::Card(panel, "IconFrame").Anchor({0, 1}).Size(176, 176).Pos(sp.l, -(sp.m + 112));
  kit::ImageElement glow = kit::Image(frame, SpriteFactory::Glow(128, Color::white(), 2.0f), pal.text, "Glow").Fill(8);
  kit::ImageElement icon = kit::Image(frame, nullptr, pal.text, "Icon").Fill(20).PreserveAspect();
  kit::LabelElement level = kit::Label(frame, "", kit::TextStyle::Small).Name("Level");
  level.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(0, 30).Pos(0, 4).Align(ui::HAlign::Center).Color(pal.credits);
  // The stats column starts right of the 176 wide icon frame. Its two text blocks are 84 high with
  // the second 92 lower, so they end at 92 + 84 = 176, level with the frame's bottom edge.
  const float stats_x = sp.l + 176 + sp.m;
  kit::LabelElement main = kit::Label(panel, "", kit::TextStyle::Body).Name("MainStat");
  main.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(stats_x + sp.l), 84).Pos(stats_x, -(sp.m + 112));
  main.Align(ui::HAlign::Left, ui::VAlign::Top).AutoSize().Color(pal.action);
  kit::LabelElement sub = kit::Label(panel, "", kit::TextStyle::Small).Name("SubStats");
  sub.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(stats_x + sp.l), 84).Pos(stats_x, -(sp.m + 112 + 92));
  sub.Align(ui::HAlign::Left, ui::VAlign::Top).AutoSize().Color(pal.text_muted);
  popup->BackgroundImage = glow.image();
  popup->IconImage = icon.image();
  popup->NameText = title.label();
  popup->RarityText = rarity.label();
  popup->LevelText = level.label();
  popup->MainStatText = main.label();
  popup->SubStatText = sub.label();
  popup->CloseButton = close.button();
  return {root, panel};
}

// Where the cost popups' rows, description and button sit from the panel's top.
constexpr float kBodyTop = 24 + 112 + 176 + 24;

// Builds the part below the header for both cost popups. Description and rows hang from the
// panel's top, counter and button from its bottom, so changing the panel's height opens or closes
// the space between them. kBodyTop comes to 336 and is written in literals: moving the header's
// icon frame means changing it as well.
void BuildCostBody(DroneCostPopup* popup, kit::ImageElement panel, const char* description_key) {
  const kit::Theme& th = Th();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 60).Pos(0, -kBodyTop);
  desc.Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().Color(pal.text_muted);
  if (ui::Label* l = desc.label()) Loc::Set(*l, description_key);
  kit::GroupElement top = kit::Row(panel, sp.xs).Name("CostTop");
  top.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kRowH).Pos(0, -(kBodyTop + 68));
  // The container neither resizes nor stretches its children, so rows keep their 180 by 72 size
  // and a short line stays centred.
  top.Align(ui::Alignment::MiddleCenter).ControlSize(false, false).Expand(false, false);
  kit::GroupElement bottom = kit::Row(panel, sp.xs).Name("CostBottom");
  bottom.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, kRowH).Pos(0, -(kBodyTop + 68 + kRowH + sp.xs));
  bottom.Align(ui::Alignment::MiddleCenter).ControlSize(false, false).Expand(false, false);
  // The counter sits just above the button, in space that Refresh adds to the panel's height in
  // cover mode.
  kit::ImageElement counter = kit::Image(panel, th.PillSprite(), pal.raised, "OmniumCounter").Anchor({0.5f, 0}).Size(280, 48);
  counter.Pos(0, sp.l + th.spacing.button_height + sp.s);
  kit::LabelElement count = kit::Label(counter, "", kit::TextStyle::Number).Fill(ui::Padding{sp.s, sp.s, 0, 0});
  count.Align(ui::HAlign::Center).AutoSize().Color(pal.success);
  kit::ButtonElement action = kit::Button(panel, "", kit::Accent::Action).Name("Action");
  action.Anchor({0.5f, 0}).Size(360, th.spacing.button_height).Pos(0, sp.l);
  popup->DescriptionText = desc.label();
  popup->CostContainerTop = top.object();
  popup->CostContainerBottom = bottom.object();
  popup->OmniumCounterRoot = counter.object();
  popup->OmniumCountText = count.label();
  popup->ActionButton = action.button();
  popup->ActionButtonImage = action.Get<ui::Image>();
  popup->ActionButtonText = action.caption();
}

}  // namespace

// Drone and the part fields must be set before this runs, because it ends with the first Refresh.
// That call is virtual and draws the derived popup's content too, so derived versions attach their
// own listeners first and call this one last.
void DroneDetailPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (ui::Button* b = CloseButton.get()) Listen(b->onClick, [this] { Close(); });
  Listen(DroneSystem::Changed(), [this] { Refresh(); });
  Refresh();
}

void DroneDetailPopup::Close() {
  // The stored completion callback is handed to the controller along with the popup. Without a
  // controller neither the close nor the callback happens.
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ClosePopup(this, Callback());
}

// A drone not yet owned has level 0 and is shown with its level 1 stats. The next level of 0 asks
// for plain stats with no upgrade preview.
void DroneDetailPopup::Refresh() { RefreshHeader(std::max(DroneSystem::GetLevel(Drone ? Drone->Id : ""), 1), 0); }

// Fills the header. Level selects the stats shown, and a next_level above 0 adds the comparison,
// so 3 and 4 show the step from level 3 to 4.
void DroneDetailPopup::RefreshHeader(std::int32_t level, std::int32_t next_level) {
  if (!Drone) return;
  const Color colour = DroneLook::RarityColor(Drone->Rarity);
  const std::string hex = DroneLook::Hex(colour);
  if (ui::Image* i = IconImage.get()) {
    i->setSprite(DroneLook::Sprite(Drone->Weapon));
    i->setColor(colour);
  }
  if (ui::Image* g = BackgroundImage.get()) g->setColor(colour.WithAlpha(0.35f));
  SetText(NameText, "<color=#" + hex + ">" + Loc::Get("Content.Drone." + Drone->Id) + "</color>");
  SetText(RarityText, "<color=#" + hex + ">[" + Loc::RarityName(Drone->Rarity) + "]</color>");
  // The owned level is read again because callers raise theirs to at least 1. A drone that is not
  // owned thus gets a blank level label instead of a false level 1.
  const std::int32_t owned = DroneSystem::GetLevel(Drone->Id);
  SetText(LevelText, owned > 0 ? Loc::Get("Common.Level", owned) : std::string());
  SetText(MainStatText, next_level > 0 ? DroneSystem::BuildMainStatText(Drone, level, next_level)
                                       : DroneSystem::BuildMainStatText(Drone, level));
  SetText(SubStatText, DroneSystem::BuildSubStatText(Drone));
}

// ---- craft and upgrade -----------------------------------------------------------------------------

void DroneCostPopup::Init(Action on_complete) {
  // The button has two paths: an enabled click performs the action, while a tap on the disabled
  // button explains what is short.
  if (ui::Button* b = ActionButton.get()) {
    Listen(b->onClick, [this] { OnAction(); });
    Listen(b->onDisabledTap, [this] { OnDisabledTap(); });
  }
  DroneDetailPopup::Init(std::move(on_complete));
}

bool DroneCostPopup::UsesSecondLine() const {
  // With three rows per line, three costs fit on one line and a fourth opens the second. The floor
  // of 1 matters because a negative limit cast to size_t would become huge and suppress the second
  // line.
  return sorted_costs_.size() > static_cast<std::size_t>(std::max(1, MaxLinesPerRow));
}

// Redraws everything from the drone system. The order counts: the costs are rebuilt first, because
// the cover flag, the second line, the rows and the panel height are all derived from them.
void DroneCostPopup::Refresh() {
  if (!Drone) return;
  const bool craft = IsCraft();
  const bool max = !craft && DroneSystem::IsMaxLevel(Drone);
  const std::int32_t level = std::max(DroneSystem::GetLevel(Drone->Id), 1);
  // Crafting shows level 1 and a maxed drone its own level, both without a preview; otherwise a
  // drone at level 3 shows 3 against 4.
  RefreshHeader(craft ? 1 : level, craft || max ? 0 : level + 1);
  // At the maximum level the list stays empty, which hides every row and the second line.
  sorted_costs_.clear();
  if (craft) {
    sorted_costs_ = Drone->CraftCost;
  } else if (!max) {
    DroneSystem::GetUpgradeCost(Drone, sorted_costs_);
  }
  // Rows follow the order of the ore enum. The stable sort keeps entries for the same ore in their
  // original order.
  std::stable_sort(sorted_costs_.begin(), sorted_costs_.end(),
                   [](const DroneOreCost& a, const DroneOreCost& b) { return a.Ore < b.Ore; });
  // One omnium is enough to enter cover mode, even if it cannot pay for everything. In that case
  // cover_ok is false and the rows show their cover price as a warning.
  cover_ = !max && !DroneSystem::CanAfford(sorted_costs_) && DroneOmnium::Count() > 0;
  const bool cover_ok = DroneSystem::CanCover(sorted_costs_);
  const std::size_t per = static_cast<std::size_t>(std::max(1, MaxLinesPerRow));
  const bool two = UsesSecondLine();
  if (GameObject* b = CostContainerBottom.get()) b->SetActive(two);
  if (GameObject* top = CostContainerTop.get()) {
    // Rows are reused between redraws: the pool grows to the longest list seen, and surplus rows
    // are hidden instead of destroyed.
    while (rows_.size() < sorted_costs_.size()) {
      GameObject* row = DroneCostRowUI::Build(top->transform());
      rows_.push_back(row->GetComponent<DroneCostRowUI>());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      DroneCostRowUI* row = rows_[i].get();
      if (!row) continue;
      const bool shown = i < sorted_costs_.size();
      row->gameObject()->SetActive(shown);
      if (!shown) continue;
      // With five costs and three per line, indices 0 to 2 go on top and 3 and 4 below. There is
      // no third line, so whatever exceeds the first line lands in the second; without a bottom
      // container all rows stay on top.
      GameObject* parent = two && i >= per && CostContainerBottom ? CostContainerBottom.get() : top;
      // New rows start in the top container, so reparenting happens just when a row belongs
      // elsewhere.
      if (row->transform()->parent() != parent->transform()) row->transform()->SetParent(parent->transform(), false);
      row->Bind(sorted_costs_[i].Ore, sorted_costs_[i].Amount, cover_, cover_ok);
    }
  }
  // This check counts omnium as payment, so the button can be enabled while the player's own ores
  // fall short.
  const bool enabled = craft ? DroneSystem::CanCraftWithOmnium(Drone) : DroneSystem::CanUpgradeWithOmnium(Drone);
  SetButton(ActionButton, ActionButtonImage, enabled, Th().palette.action);
  if (GameObject* c = OmniumCounterRoot.get()) c->SetActive(cover_);
  // The template sets 612 for one line, 80 for a second and 64 for the counter. Five costs in
  // cover mode give 612 + 80 + 64 = 756. A OneRowHeight of 0 leaves the panel's size alone.
  if (ui::RectTransform* r = ContentTransform.get(); r && OneRowHeight > 0)
    r->setSizeDelta({r->sizeDelta().x, OneRowHeight + (two ? RowLineHeight : 0) + (cover_ ? CounterHeight : 0)});
  SetText(OmniumCountText, Loc::Get("Content.Ore.Omnium") + " " + std::to_string(DroneOmnium::Count()));
  const std::string cover_amount = std::to_string(DroneOmnium::GetCoverCost(sorted_costs_));
  std::string caption;
  // The maximum is tested first, so a finished drone never gets an upgrade caption. In cover mode
  // the caption carries the total omnium price.
  if (max) caption = Loc::Get("Common.Max");
  else if (cover_) caption = Loc::Get(craft ? "Popups.Drone.CraftWithOmnium" : "Popups.Drone.UpgradeWithOmnium", cover_amount);
  else caption = Loc::Get(craft ? "Common.Craft" : "Common.Upgrade");
  SetText(ActionButtonText, caption);
}

void DroneCostPopup::OnAction() {
  if (!Drone) return;
  const bool ok = IsCraft() ? DroneSystem::TryCraft(Drone) : DroneSystem::TryUpgrade(Drone);
  // The system can still refuse after the button was drawn as enabled, so a refusal warns the
  // player and redraws from the current state.
  if (!ok) {
    DronePopups::Warn(Loc::Get("Messages.NotEnoughResources"));
    Refresh();
    return;
  }
  // A craft is done once and closes the popup. An upgrade leaves it open so the player can go on
  // to the next level.
  if (IsCraft()) Close();
}

void DroneCostPopup::OnDisabledTap() {
  if (!Drone) return;
  // The button is also disabled for reasons other than missing ore: a drone already crafted, one
  // not owned yet, or one at its maximum level. Those taps must not report a shortage or open an
  // offer.
  if (IsCraft() ? DroneSystem::IsCrafted(Drone->Id) : (!DroneSystem::IsCrafted(Drone->Id) || DroneSystem::IsMaxLevel(Drone)))
    return;
  if (IsCraft()) {
    DroneSystem::ReportOreShort("drone_craft", Drone->CraftCost);
  } else {
    std::vector<DroneOreCost> cost;
    DroneSystem::GetUpgradeCost(Drone, cost);
    DroneSystem::ReportOreShort("drone_upgrade", cost);
  }
  // Own ores and omnium fall short: the drone-mining offer is the way to more.
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  // The small offer comes first, the large one once the small is owned, and a plain warning when
  // both are. The source string tells a craft from an upgrade.
  if (!PlayerData::HasDroneMiningOffer())
    monetisation::OpenOfferPopup(*popups, OfferPopupKind::DroneMiningOffer, IsCraft() ? "craft_no_omnium" : "upgrade_no_omnium", {}, false);
  else if (!PlayerData::HasLargeDroneMiningOffer())
    monetisation::OpenOfferPopup(*popups, OfferPopupKind::LargeDroneMiningOffer, IsCraft() ? "craft_no_omnium" : "upgrade_no_omnium", {}, false);
  else
    DronePopups::Warn(Loc::Get("Messages.NotEnoughResources"));
}

void DroneCraftPopup::Refresh() {
  // After the craft the popup is closing; it keeps what it showed.
  if (Drone && DroneSystem::IsCrafted(Drone->Id)) return;
  // Drawing again after the craft would show the new drone's level in a popup still titled as a
  // craft.
  DroneCostPopup::Refresh();
}

namespace {
// Description, two lines of rows, the omnium counter and the button, with the theme's gaps.
constexpr float kCostPopupHeight = kBodyTop + 68 + 2 * kRowH + 8 + 16 + 48 + 16 + 88 + 32;

template <class P>
Template CostTemplate(const DroneDefinition* drone, const char* name, const char* description_key) {
  // Nothing is built until the returned function runs. It captures the drone and both strings as
  // plain pointers, so they must stay valid until then; the callers here pass string literals. P
  // has to be a DroneCostPopup, since the body and height fields belong to that class.
  return [drone, name, description_key] {
    GameObject* root = ui::CreateUiObject(name);
    auto* popup = root->AddComponent<P>();
    popup->Drone = drone;
    Built b = BuildHeader(popup, name, kCostPopupHeight);
    BuildCostBody(popup, b.panel, description_key);
    popup->ContentTransform = b.panel.rect();
    // The 8 is the gap between the two lines of rows and the 16 the one beside the counter. Both
    // are also part of kCostPopupHeight, so change them together.
    popup->RowLineHeight = kRowH + 8;
    popup->CounterHeight = 48 + 16;
    // Working back from the full height gives 756 - 80 - 64 = 612, the size with one line and no
    // counter. Refresh adds the other parts when they are shown.
    popup->OneRowHeight = kCostPopupHeight - popup->RowLineHeight - popup->CounterHeight;
    return root;
  };
}
}  // namespace

Template DroneCraftPopup::MakeTemplate(const DroneDefinition* drone) {
  return CostTemplate<DroneCraftPopup>(drone, "DroneCraftPopup", "Popups.Drone.CraftDescription");
}

Template DroneUpgradePopup::MakeTemplate(const DroneDefinition* drone) {
  return CostTemplate<DroneUpgradePopup>(drone, "DroneUpgradePopup", "Popups.Drone.UpgradeDescription");
}

// ---- info ----------------------------------------------------------------------------------------

Template DroneInfoPopup::MakeTemplate(const DroneDefinition* drone, std::function<void(const DroneDefinition*)> on_replace) {
  return [drone, on_replace] {
    const kit::Theme& th = Th();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("DroneInfoPopup");
    auto* popup = root->AddComponent<DroneInfoPopup>();
    popup->Drone = drone;
    popup->OnReplaceRequested = on_replace;
    // The info popup has no cost body: its height is the header plus one row of buttons with the
    // large gap above and below.
    Built b = BuildHeader(popup, "DroneInfoPopup", kBodyTop + sp.button_height + 2 * sp.l);
    kit::GroupElement buttons = kit::Row(b.panel, sp.m).Name("Buttons");
    buttons.Dock(E::Bottom, sp.button_height, sp.l);
    // Both buttons stretch to share the row's width.
    buttons.ControlSize(true, true).Expand(true, true);
    kit::ButtonElement equip = kit::Button(buttons, "", kit::Accent::Action).Name("Equip");
    kit::ButtonElement upgrade = kit::Button(buttons, "", kit::Accent::Credits).Name("Upgrade");
    popup->EquipButton = equip.button();
    popup->EquipButtonText = equip.caption();
    popup->UpgradeButton = upgrade.button();
    popup->UpgradeButtonText = upgrade.caption();
    return root;
  };
}

void DroneInfoPopup::Init(Action on_complete) {
  if (ui::Button* b = EquipButton.get()) Listen(b->onClick, [this] { OnEquip(); });
  if (ui::Button* b = UpgradeButton.get())
    Listen(b->onClick, [this] {
      // The limit is checked again at the click, so a maxed drone cannot open the upgrade popup.
      // This popup is not closed here, and its change listener can pick up the new level.
      if (Drone && !DroneSystem::IsMaxLevel(Drone)) DronePopups::ShowUpgrade(Drone);
    });
  DroneDetailPopup::Init(std::move(on_complete));
}

void DroneInfoPopup::Refresh() {
  if (!Drone) return;
  // The header is drawn by the base version, then the two buttons are set from the equipped and
  // maximum states.
  DroneDetailPopup::Refresh();
  const bool equipped = DroneSystem::IsEquipped(Drone->Id);
  SetText(EquipButtonText, Loc::Get(equipped ? "Common.Unequip" : "Common.Equip"));
  if (ui::Button* b = EquipButton.get())
    if (auto* img = b->GetComponent<ui::Image>()) img->setColor(equipped ? Th().palette.warning : Th().palette.action);
  const bool max = DroneSystem::IsMaxLevel(Drone);
  SetText(UpgradeButtonText, Loc::Get(max ? "Common.Max" : "Common.Upgrade"));
  if (ui::Button* b = UpgradeButton.get()) {
    b->SetInteractable(!max, true);
    if (auto* img = b->GetComponent<ui::Image>()) img->setColor(max ? Th().palette.raised : Th().palette.credits);
  }
}

void DroneInfoPopup::OnEquip() {
  if (!Drone) return;
  // The same button equips and unequips, matching the caption set in Refresh. Neither path closes
  // the popup unless no slot is free.
  if (DroneSystem::IsEquipped(Drone->Id)) {
    DroneSystem::Unequip(Drone->Id);
    return;
  }
  if (DroneSystem::TryEquipFirstFree(Drone->Id)) return;
  // Every slot is taken: close, then let the page ask which drone to replace.
  const DroneDefinition* drone = Drone;
  // The members are copied because the function below runs as part of closing and must not rely on
  // this popup still existing.
  auto replace = OnReplaceRequested;
  Action done = Callback();
  if (auto* popups = gameui::GamePopupController::Instance())
    popups->ClosePopup(this, [drone, replace, done] {
      // This function takes the place of the usual completion callback, so it has to call that
      // callback itself or the opener would not be told. The replace request goes first.
      if (replace) replace(drone);
      if (done) done();
    });
}

// ---- opening -------------------------------------------------------------------------------------

void DronePopups::ShowCraft(const DroneDefinition* drone, std::function<void()> on_complete) {
  // Without a controller or a drone nothing opens, and on_complete is not called either.
  if (auto* popups = gameui::GamePopupController::Instance(); popups && drone)
    popups->ShowPopup(DroneCraftPopup::MakeTemplate(drone), std::move(on_complete), false);
}

void DronePopups::ShowUpgrade(const DroneDefinition* drone) {
  if (auto* popups = gameui::GamePopupController::Instance(); popups && drone)
    popups->ShowPopup(DroneUpgradePopup::MakeTemplate(drone), {}, false);
}

void DronePopups::ShowInfo(const DroneDefinition* drone, std::function<void(const DroneDefinition*)> on_replace) {
  // The replace handler travels inside the template to the popup, which calls it after closing
  // when no slot is free.
  if (auto* popups = gameui::GamePopupController::Instance(); popups && drone)
    popups->ShowPopup(DroneInfoPopup::MakeTemplate(drone, std::move(on_replace)), {}, false);
}

void DronePopups::Warn(const std::string& message) {
  // The message is silently dropped when there is no controller.
  if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(message);
}

}  // namespace orv::drones
