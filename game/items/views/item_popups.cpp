/*
 * Builds and runs the gear popups: chest drop rates, item details, salvage into a target item, and
 * crafting from a blueprint. A template function builds the object tree and stores references in
 * the popup component, a handover supplies the data, and Init then connects buttons and fills in
 * the texts. Salvage and crafting keep pending picks by instance id and change player data only on
 * the confirming button; after a change they read the item or listing again instead of patching
 * it. GearPanelFit lays out each panel from its authored positions, in one column or in two when
 * the room is short and wide.
 */
#include "game/items/views/item_popups.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/items/blueprint_system.h"
#include "game/items/chest_service.h"
#include "game/items/item_stat_calculator.h"
#include "game/items/salvage_preview.h"
#include "game/items/views/grid_quick_select_view.h"
#include "game/items/views/item_art.h"
#include "game/items/views/item_card.h"
#include "game/items/views/items_view_hooks.h"
#include "game/items/views/virtual_inventory_grid.h"
#include "game/localization/localization.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/game_popup_controller.h"

namespace orv::items {
namespace kit = ui::kit;
using gameui::GamePopupController;
using gameui::InitOrder;

namespace {
constexpr const char* kOwner = "Items";

// Fits a gear popup's panel to its room. A short room that is wide enough (landscape) gets two
// columns instead of a scaled-down panel: the target's head on the left, the card grid with the
// action buttons on the right, so the type keeps its size and the grid keeps several rows.
class GearPanelFit final : public Component {
 public:
  static constexpr float kMargin = 16, kWideWidth = 1232, kGridTop = 110, kMinWidth = 620;
  // The head column's width, and where the right column starts in the wide panel.
  static constexpr float kColumn = 680, kRightStart = 656;
  // The authored place of one part. Each layout is computed from these values and not from the
  // current ones, so switching between tall and wide many times adds up no drift.
  struct Placed {
    Ref<ui::RectTransform> rect;
    Vec2 pos;   // as authored
    Vec2 size;  // as authored
  };
  // Grid may be null, for a popup without a card list. It is then WideRise that decides whether
  // the two column form is available.
  Ref<ui::RectTransform> Panel, Grid;
  std::vector<Placed> Head, Foot;
  ui::Padding GridInsets;  // as authored
  Vec2 Authored{};
  float MinHeight = 0;  // tall: the head, the footer and a row of cards
  float HeadDepth = 0;  // wide: how far the head reaches down
  // A popup without a grid goes wide too when this is set: the head on the left, the foot's
  // top-anchored parts risen by this much beside it, its bottom-anchored ones (the buttons) kept.
  float WideRise = 0;
  // Take starts counting children here, so MakeShell must set it before the title and the other
  // content are added.
  int Decoration = 0;   // the panel's own first children (its rim and shadow), which never move

  // The room is polled each frame, so a rotated or resized window is picked up without an event.
  // Apply leaves early when the layout still fits.
  void LateUpdate() override { Apply(); }
  void Apply() {
    auto* own = ui::RectTransform::On(gameObject());
    ui::RectTransform* panel = Panel.get();
    if (!own || !panel) return;
    const Rect r = own->rect();
    const Vec2 room{r.width, r.height};
    const bool columns = Grid || WideRise > 0;
    // Wide needs both enough width and too little height for the authored panel. With an authored
    // height of 1120, a room of 1300 by 700 leaves 1268 by 668 inside the margins and goes wide;
    // 1300 by 1200 leaves a height of 1168 and stays tall.
    const bool wide = columns && room.x - 2 * kMargin >= kWideWidth && room.y - 2 * kMargin < Authored.y;
    // The wide form asks for the authored height with the head's depth as the least it may shrink
    // to. In the tall form a panel with a grid may also narrow to kMinWidth, while one without
    // keeps its authored width.
    const gameui::PanelFit fit = wide ? gameui::FitPanel({kWideWidth, Authored.y}, room, kMargin, HeadDepth)
                                      : gameui::FitPanel(Authored, room, kMargin, MinHeight, Grid ? kMinWidth : Authored.x);
    const Vec2 now = panel->sizeDelta();
    // A difference of up to half a unit counts as the same size, which avoids laying out again
    // over rounding. The scale is still applied, because Rescale does nothing while the popup is
    // hidden and has to catch up once it is shown.
    if (laid_out_ && wide == wide_ && std::abs(now.x - fit.size.x) <= 0.5f && std::abs(now.y - fit.size.y) <= 0.5f) {
      Rescale(fit.scale);
      return;
    }
    laid_out_ = true;
    wide_ = wide;
    panel->setSizeDelta(fit.size);
    // Moves the head from the panel's centre to the centre of the left column: at a width of 1232
    // that is 340 - 616 = -276.
    const float head_dx = wide ? kColumn / 2 - fit.size.x / 2 : 0;
    // Moves the foot to the middle of the right column. The shift is (656 - 16) / 2 = 320, so in a
    // panel 1232 wide the centre goes from 616 to 936, halfway between 656 and 1216.
    const float foot_dx = wide ? (kRightStart - kMargin) / 2 : 0;
    // Parts stretched across the panel keep to their column when it is wide.
    auto place = [](ui::RectTransform* rt, const Placed& at, float dx, float dy, float narrower) {
      rt->setAnchoredPosition({at.pos.x + dx, at.pos.y + dy});
      // For a part stretched between two anchors the size delta is relative to the panel's width,
      // so the width lost to the other column is subtracted. A head text with a delta of -64 gets
      // -64 - 552 = -616 in a panel 1232 wide, leaving 616 of its 680 column.
      if (rt->anchorMin().x != rt->anchorMax().x) rt->setSizeDelta({at.size.x - narrower, at.size.y});
    };
    for (const Placed& h : Head)
      if (auto* rt = h.rect.get()) place(rt, h, head_dx, 0, wide ? fit.size.x - kColumn : 0);
    for (const Placed& f : Foot)
      if (auto* rt = f.rect.get()) {
        // Anchors tell the two sorts of foot apart: parts hung from the top edge rise beside the
        // head, while buttons anchored at the bottom stay. With a grid nothing rises.
        const float rise = wide && !Grid && rt->anchorMin().y >= 1 ? WideRise : 0;
        place(rt, f, foot_dx, rise, wide ? kRightStart : 0);
      }
    if (auto* g = Grid.get()) {
      // Padding runs left, right, top, bottom. The salvage insets {24, 24, 496, 150} become {656,
      // 24, 110, 150} when wide, so the grid gains the height the head had used.
      const ui::Padding in = wide ? ui::Padding{kRightStart, GridInsets.right, kGridTop, GridInsets.bottom} : GridInsets;
      // Offsets are measured from the anchors at the panel's corners, so left and bottom go in as
      // they are and right and top are negated.
      g->setOffsetMin({in.left, in.bottom});
      g->setOffsetMax({-in.right, -in.top});
    }
    Rescale(fit.scale);
  }

  // Takes the panel's children as built: the grid, the footer buttons given, and every other one
  // but the title and the close button as the head.
  void Take(ui::RectTransform* panel, ui::RectTransform* grid, ui::Padding insets, std::initializer_list<ui::RectTransform*> foot) {
    // Call this once, after the panel's content has been built and positioned. It records what it
    // finds now, and a child added later would not move with the columns.
    Panel = panel;
    Grid = grid;
    GridInsets = insets;
    for (ui::RectTransform* f : foot)
      if (f) Foot.push_back({Ref<ui::RectTransform>(f), f->anchoredPosition(), f->sizeDelta()});
    Transform* t = panel ? panel->transform() : nullptr;
    // Skips the decoration, and below also the title and close button, which are recognised by
    // object name. Renaming either one would make it part of the head and shift it into the left
    // column.
    for (int i = Decoration; t && i < t->childCount(); ++i) {
      GameObject* c = t->GetChild(i)->gameObject();
      auto* rt = ui::RectTransform::On(c);
      if (!rt || rt == grid || c->name() == "Title" || c->name() == "Close" ||
          std::any_of(foot.begin(), foot.end(), [rt](ui::RectTransform* f) { return f == rt; }))
        continue;
      Head.push_back({Ref<ui::RectTransform>(rt), rt->anchoredPosition(), rt->sizeDelta()});
    }
  }

 private:
  // The panel's own scale belongs to the show motion; a hidden popup keeps the stack's scale of 0.
  void Rescale(float k) {
    // Without a Popup on this object, or while it is hidden, the scale is left alone. The
    // tolerance avoids writing the transform each frame for an unchanged scale.
    if (auto* p = GetComponent<gameui::Popup>(); !p || p->hidden()) return;
    if (std::abs(transform()->localScale().x - k) > 0.001f) transform()->setLocalScale({k, k, 1});
  }
  // The first Apply must place everything even if the size already matches, hence the separate
  // flag next to the last chosen form.
  bool laid_out_ = false, wide_ = false;
};

// What a template goes on building with: the root it returns, the panel to fill, the title to set
// or hide, and the fit to tune.
struct Shell {
  GameObject* root;
  kit::ImageElement panel;
  kit::LabelElement title;
  GearPanelFit* fit;
};

// Makes the frame the popups share: a root filling its parent with the popup component P and the
// fit on it, then the panel with title and close button. The component is handed out through
// `out`, so the template can store its references there.
template <class P>
Shell MakeShell(const char* name, Vec2 size, const char* title_key, P** out) {
  const kit::Theme& th = kit::Theme::Current();
  GameObject* root = ui::CreateUiObject(name);
  kit::Element(root).Fill(0);
  *out = root->AddComponent<P>();
  auto* fit = root->AddComponent<GearPanelFit>();
  fit->Authored = size;
  fit->MinHeight = size.y;  // a panel without a grid has nothing to give up: it scales
  kit::ImageElement panel = kit::Panel(root, "Panel").Size(size);
  // Taken before the title is added, so the count covers just the children the panel came with.
  fit->Decoration = panel.transform()->childCount();
  kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
  title.Dock(ui::RectTransform::Edge::Top, 72, th.spacing.l).Align(ui::HAlign::Center).Color(th.palette.text).AutoSize();
  // The same inset of 96 on both sides keeps the title centred and clear of the close button. In a
  // panel 560 wide it leaves 368, and AutoSize shrinks a longer title into that.
  if (auto* r = title.rect()) {
    r->setOffsetMin({96, r->offsetMin().y});
    r->setOffsetMax({-96, r->offsetMax().y});
  }
  // A null key leaves the title empty, for a popup that hides it or writes it itself.
  if (title_key && title.label()) Loc::Set(*title.label(), title_key);
  fit->Panel = panel.rect();
  kit::CornerCloseButton(panel).OnClick([] { PopupFactory::CloseActivePopup(true); });
  return {root, panel, title, fit};
}

// The result is rich text markup, so it can be joined with plain text in one label, as the salvage
// target's rarity and name are.
std::string Coloured(ItemRarity r, const std::string& text) { return "<color=#" + ItemArt::RarityHex(r) + ">" + text + "</color>"; }

// Changes the colour alone and not whether the button reacts. Callers either pair it with
// setInteractable or check the same condition again in the click handler.
void Tint(ui::Button* b, bool on, Color on_color) {
  if (!b) return;
  if (auto* img = b->gameObject()->GetComponent<ui::Image>()) img->setColor(on ? on_color : kit::Theme::Disabled(on_color));
}

// A text band across the panel with 32 free on each side. The pivot is at the top edge, so y is
// the distance down as a negative number and h extends below it.
kit::LabelElement Text(kit::Parent parent, float y, float h, kit::TextStyle style, Color color) {
  auto l = kit::Label(parent, "", style).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, y).Size(-64, h)
               .Align(ui::HAlign::Center).Wrap().Color(color);
  return l;
}

// A scrolling card grid in `parent` filling `insets`.
VirtualInventoryGrid* MakeGrid(kit::Parent parent, ui::Padding insets) {
  auto scroll = kit::ScrollList(parent).Name("Grid").Fill(insets);
  gameui::AddScrollCue(scroll.object());
  auto* grid = VirtualInventoryGrid::Attach(scroll.object());
  // Cell and spacing make a row pitch of 138, the figure the salvage and blueprint templates add
  // to MinHeight for one row of cards. Change them together.
  grid->layout.Cell = 124;
  grid->layout.Spacing = 14;
  return grid;
}

// Opens a popup from its own template, without going through an installed kind. The handover fills
// in the fields that Init reads. With no controller running the call does nothing.
void OpenOwn(Template templ, std::function<void(gameui::Popup&)> handover) {
  GamePopupController* popups = GamePopupController::Instance();
  if (!popups) return;
  popups->OpenKind(gameui::TemplateRef(std::move(templ)), InitOrder::InitFirst, {}, false, std::move(handover));
}
}  // namespace

// ---- Drop rates

Template ChestRatesInfoPopup::MakeTemplate() {
  return [] {
    const kit::Palette& pal = kit::Theme::Current().palette;
    ChestRatesInfoPopup* p = nullptr;
    // MakeShell sets p, so p must not be used before this call.
    Shell s = MakeShell("ChestRatesInfoPopup", {560, 640}, "Popups.ChestRates.Title", &p);
    p->TitleText = s.title.label();
    static const char* kKeys[] = {"Popups.ChestRates.CommonRatio", "Popups.ChestRates.RareRatio", "Popups.ChestRates.EpicRatio",
                                  "Popups.ChestRates.LegendaryRatio", "Popups.ChestRates.UltimateRatio"};
    // Rows are 88 apart and 72 high, which leaves gaps of 16. The rarity's number picks both the
    // key and the row, so kKeys needs an entry for each rarity, in enum order.
    for (int r = 0; r < kRarityCount; ++r) {
      const float y = -150 - 88.0f * static_cast<float>(r);
      auto row = kit::Image(s.panel, kit::Theme::Current().ButtonSprite(), pal.raised, "Rate").Anchors({0, 1}, {1, 1})
                     .Pivot({0.5f, 1}).Pos(0, y).Size(-64, 72);
      auto name = kit::Label(row, "", kit::TextStyle::Body).Fill(ui::Padding{24, 0, 0, 0}).Align(ui::HAlign::Left)
                      .Color(ItemArt::RarityColor(static_cast<ItemRarity>(r)));
      Loc::Set(*name.label(), kKeys[r]);
      auto value = kit::Label(row, "", kit::TextStyle::Number).Fill(ui::Padding{0, 24, 0, 0}).Align(ui::HAlign::Right)
                       .Color(pal.text);
      // Added in rarity order, because Init matches texts to rates by index.
      p->RateTexts.emplace_back(value.label());
    }
    return s.root;
  };
}

void ChestRatesInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // The chest configuration is asked for only with a catalog active. Otherwise def is null, the
  // title keeps its general text, and Rates is given the null.
  const ChestDefinition* def = ItemCatalog::Active() ? ChestService::Config().Get(Chest) : nullptr;
  if (def && TitleText) Loc::SetText(*TitleText, Loc::ChestName(Chest));
  const auto rates = ChestConfig::Rates(def);
  // Bounded by both lists, so a difference in length leaves rows untouched and does not read past
  // an end.
  for (std::size_t r = 0; r < RateTexts.size() && r < rates.size(); ++r)
    if (auto* t = RateTexts[r].get()) Loc::SetText(*t, ChestConfig::RateText(rates[r]));
}

// ---- Item info

Template ItemInfoPopup::MakeTemplate() {
  return [] {
    const kit::Palette& pal = kit::Theme::Current().palette;
    ItemInfoPopup* p = nullptr;
    Shell s = MakeShell("ItemInfoPopup", {600, 860}, nullptr, &p);
    // The item's name takes the title's place here. The title object is hidden and not destroyed,
    // and Take skips it by name.
    s.title.Active(false);
    ItemArt::Picture(s.panel, 220, {0, -56}, p->BackgroundImage, p->IconImage);
    p->ItemNameText = Text(s.panel, -296, 56, kit::TextStyle::Title, pal.text).label();
    p->RarityText = Text(s.panel, -354, 40, kit::TextStyle::Body, pal.text).label();
    p->LevelText = Text(s.panel, -400, 40, kit::TextStyle::Body, pal.text_muted).label();
    p->MainStatText = Text(s.panel, -462, 48, kit::TextStyle::Number, pal.credits).label();
    p->SubStatText = Text(s.panel, -520, 110, kit::TextStyle::Body, pal.text).label();
    auto equip = kit::Button(s.panel, "", kit::Accent::Action).Anchor({0.5f, 0}).Size(250, 88).Pos(-135, 40);
    auto upgrade = kit::Button(s.panel, "", kit::Accent::Success).Anchor({0.5f, 0}).Size(250, 88).Pos(135, 40);
    p->EquipButton = equip.button();
    p->EquipButtonText = equip.caption();
    p->UpgradeButton = upgrade.button();
    p->UpgradeButtonText = upgrade.caption();
    // Landscape: the picture and name on the left, the stats risen beside them over the buttons.
    s.fit->Take(s.panel.rect(), nullptr, {}, {ui::RectTransform::On(p->MainStatText->gameObject()),
                                            ui::RectTransform::On(p->SubStatText->gameObject()), equip.rect(), upgrade.rect()});
    // The rise is 312: the main stat goes from 462 below the top to 150, and the sub stats from
    // 520 to 208, beside the picture.
    s.fit->WideRise = 462 - 150;
    // The level line, 400 down and 40 high, ends the head at 440. Moving it means changing this
    // number too.
    s.fit->HeadDepth = 440;
    return s.root;
  };
}

void ItemInfoPopup::Open(const InventoryItemData* def, const InventoryItemModel& item) {
  if (!def) return;
  // The owned item is captured by value, because the player's list may change before the popup is
  // built. The definition is captured as a pointer and has to stay valid.
  OpenOwn(MakeTemplate(), [def, item](gameui::Popup& popup) {
    auto& p = dynamic_cast<ItemInfoPopup&>(popup);
    p.ItemData = def;
    p.ItemModel = item;
  });
}

void ItemInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // The buttons are connected to this popup before the first Refresh, which sets their captions,
  // colours and whether upgrade reacts.
  if (EquipButton) kit::Rebind(EquipButton->onClick, this, [this] { OnEquip(); });
  if (UpgradeButton) kit::Rebind(UpgradeButton->onClick, this, [this] { OnUpgrade(); });
  Refresh();
}

void ItemInfoPopup::Refresh() {
  // Without both the definition and the owned item nothing is drawn.
  if (!ItemData || !ItemModel) return;
  // The owned item may have levelled (salvage) or gone (crafted away) since the popup opened.
  if (const auto* now = PlayerData::GetInventoryItem(ItemModel->InstanceId)) ItemModel = *now;
  const ItemRarity r = ItemData->Rarity;
  ItemArt::ShowPicture(ItemData, BackgroundImage.get(), IconImage.get());
  if (auto* t = ItemNameText.get()) Loc::SetText(*t, Coloured(r, Loc::ItemName(ItemData->Id)));
  if (auto* t = RarityText.get()) Loc::SetText(*t, Coloured(r, "[" + Loc::RarityName(r) + "]"));
  if (auto* t = LevelText.get()) Loc::SetText(*t, Loc::Level(ItemModel->Level));
  if (auto* t = MainStatText.get())
    Loc::SetText(*t, ItemStatCalculator::FormatMainStat(ItemStatCalculator::GetMainStat(ItemData, ItemModel->Level)));
  if (auto* t = SubStatText.get()) Loc::SetText(*t, ItemStatCalculator::BuildSubStatText(ItemData));
  // Each item type has one equipped instance, so comparing instance ids tells this very item from
  // another copy of the same kind.
  const bool equipped = PlayerData::GetEquippedItemId(ItemData->Type) == ItemModel->InstanceId;
  const kit::Palette& pal = kit::Theme::Current().palette;
  if (auto* t = EquipButtonText.get()) Loc::Set(*t, equipped ? "Common.Unequip" : "Common.Equip");
  if (auto* img = EquipButton ? EquipButton->gameObject()->GetComponent<ui::Image>() : nullptr)
    img->setColor(equipped ? pal.warning : pal.action);
  const ItemCatalog* cat = ItemCatalog::Active();
  // With no catalog the top level is unknown and the item counts as able to level.
  const bool at_max = cat && ItemModel->Level >= cat->Config.MaxLevel;
  if (auto* t = UpgradeButtonText.get()) Loc::Set(*t, at_max ? "Common.Max" : "Common.Upgrade");
  if (UpgradeButton) UpgradeButton->setInteractable(!at_max);
  Tint(UpgradeButton.get(), !at_max, pal.success);
}

// One button does both jobs: the equipped state is read again at the tap, and the item is then
// removed or put on. Refresh afterwards swaps the caption and colour.
void ItemInfoPopup::OnEquip() {
  if (!ItemData || !ItemModel) return;
  const bool equipped = PlayerData::GetEquippedItemId(ItemData->Type) == ItemModel->InstanceId;
  PlayerData::SetEquippedItem(ItemData->Type, equipped ? std::string() : ItemModel->InstanceId, "manual");
  Refresh();
}

void ItemInfoPopup::OnUpgrade() {
  const ItemCatalog* cat = ItemCatalog::Active();
  // Repeats the limit that Refresh shows on the button, so a call from elsewhere opens no salvage
  // popup for an item at its top level.
  if (!ItemData || !ItemModel || (cat && ItemModel->Level >= cat->Config.MaxLevel)) return;
  // The salvage popup calls back after each upgrade, and this popup may be gone by then. The
  // callback therefore holds a Ref and tests it instead of capturing `this`.
  Ref<ItemInfoPopup> self(this);
  ItemSalvagePopup::Open(ItemData, *ItemModel, [self] {
    if (self) self->Refresh();
  });
}

// ---- Salvage

Template ItemSalvagePopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Palette& pal = th.palette;
    ItemSalvagePopup* p = nullptr;
    Shell s = MakeShell("ItemSalvagePopup", {680, 1120}, "Popups.ItemSalvage.Title", &p);
    ItemArt::Picture(s.panel, 150, {-200, -120}, p->TargetBackgroundImage, p->TargetIconImage);
    auto info = kit::Rect(s.panel, "Target").Anchor({0.5f, 1}).Size(380, 170).Pos(90, -110);
    // Each line keeps to its own band and shrinks there: a wrapped stat would cover the level above it.
    p->TargetNameText = kit::Label(info, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 80)
                            .Align(ui::HAlign::Left).Wrap().AutoSize().Color(pal.text).label();
    p->LevelText = kit::Label(info, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -82)
                       .Size(0, 40).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.text).label();
    p->MainStatText = kit::Label(info, "", kit::TextStyle::Number).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -124)
                          .Size(0, 40).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.credits).label();
    // The experience bar: a track with a fill scaled from its left.
    auto track = kit::Image(s.panel, th.PillSprite(), pal.raised, "XPBar").Anchor({0.5f, 1}).Size(600, 40).Pos(0, -300);
    // The pivot on the left edge makes the horizontal scale act as progress: RefreshTexts sets a
    // scale of 0.25 to show 150 of the 600 wide track.
    auto fill = kit::Image(track, th.PillSprite(), pal.action, "Fill").Anchors({0, 0}, {1, 1}).Pivot({0, 0.5f}).Pos(0, 0).Size(0, 0);
    p->XPFill = fill.image();
    p->XPText = kit::Label(track, "", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.text).label();
    auto hint = kit::Label(s.panel, "", kit::TextStyle::Small).Anchor({0.5f, 1}).Size(600, 36).Pos(0, -352)
                    .Align(ui::HAlign::Center).Color(pal.text_muted);
    Loc::Set(*hint.label(), "Popups.ItemSalvage.SelectHint");
    // Quick picks: all, then each rarity.
    auto options = kit::Rect(s.panel, "Rarities").Anchor({0.5f, 1}).Size(620, 64).Pos(0, -400);
    // Option 0 is All and option i stands for rarity i - 1. List and OnRarityOption count the same
    // way, so the three must agree.
    for (int i = 0; i <= kRarityCount; ++i) {
      const float w = i == 0 ? 84 : 132;
      auto b = kit::Button(options, "", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({0, 0.5f}).Pivot({0, 0.5f})
                   .Size(w, 60).Pos(0, 0);
      if (auto* c = b.caption()) {
        // Narrow insets: five picks share the row, and "Legendary" needs the width.
        kit::LabelElement(c->gameObject()).Fill(ui::Padding{4, 4, 0, 0}).FontSize(22).Wrap(false).AutoSize();
        if (i == 0) Loc::Set(*c, "Popups.ItemSalvage.FilterAll");
        else Loc::SetText(*c, Coloured(static_cast<ItemRarity>(i - 1), Loc::RarityName(static_cast<ItemRarity>(i - 1))));
      }
      // A copy for each button, so the handler keeps its own number.
      const int option = i;
      b.button()->onClick.Connect(p, [p, option] { p->OnRarityOption(option); });
      p->RarityOptions.emplace_back(b.button());
    }
    // Between the quick picks and the grid: the long-press drag picking.
    auto drag = kit::Label(s.panel, "", kit::TextStyle::Small).Anchor({0.5f, 1}).Size(600, 30).Pos(0, -458)
                    .Align(ui::HAlign::Center).Color(pal.text_muted);
    Loc::Set(*drag.label(), "Popups.ItemSalvage.DragHint");
    // The top inset of 496 clears the drag hint, which ends at 458 + 30 = 488; the bottom inset of
    // 150 leaves room for the footer button.
    const ui::Padding grid_insets{24, 24, 496, 150};
    p->Grid = MakeGrid(s.panel, grid_insets);
    auto up = kit::FooterButton(s.panel, kit::Accent::Success, "Upgrade");
    s.fit->Take(s.panel.rect(), ui::RectTransform::On(p->Grid->gameObject()), grid_insets, {up.rect()});
    // The least tall height is 784: the two grid insets plus one row pitch of 138. Without this
    // the shell's default would let the panel scale but give up none of its height.
    s.fit->MinHeight = 496 + 150 + 138;
    s.fit->HeadDepth = 490;
    p->UpgradeButton = up.button();
    p->UpgradeButtonText = up.caption();
    if (p->UpgradeButtonText) Loc::Set(*p->UpgradeButtonText, "Common.Upgrade");
    return s.root;
  };
}

void ItemSalvagePopup::Open(const InventoryItemData* def, const InventoryItemModel& target, std::function<void()> changed) {
  if (!def) return;
  OpenOwn(MakeTemplate(), [def, target, changed](gameui::Popup& popup) {
    auto& p = dynamic_cast<ItemSalvagePopup&>(popup);
    p.TargetData = def;
    p.TargetModel = target;
    // Called after each successful upgrade and not on closing, so the opener stays current while
    // this popup is still up.
    p.OnStateChanged = changed;
  });
}

void ItemSalvagePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (UpgradeButton) kit::Rebind(UpgradeButton->onClick, this, [this] { OnUpgrade(); });
  if (VirtualInventoryGrid* grid = Grid.get()) {
    // The grid takes four callbacks: the first two connect a card's tap when the card is made, the
    // last two fill a card for an index as it comes into view. Connecting in the fill step would
    // add another listener with each reuse.
    grid->Init(
        [this](ItemCardUI* card) {
          card->OnButtonClicked.Connect(this, [this](ItemCardUI* c) {
            if (TapsSuppressed()) return;  // the release of a drag is no tap
            // A card is reused for different entries while scrolling, so its entry is looked up by
            // instance id at the time of the tap and not fixed when it was connected.
            for (std::size_t i = 0; i < fodder_.Items.size(); ++i)
              if (c->Model() && fodder_.Items[i].Item.InstanceId == c->Model()->InstanceId) Toggle(static_cast<int>(i));
          });
        },
        [this](BlueprintCardUI* card) {
          card->OnButtonClicked.Connect(this, [this](BlueprintCardUI* c) {
            if (TapsSuppressed()) return;
            // Flat indices run through the items first and the blueprints after them: with 10
            // items, blueprint 2 is flat index 12. The same numbering serves Toggle, the drag and
            // the rarity picks.
            for (std::size_t i = 0; i < fodder_.Blueprints.size(); ++i)
              if (c->Blueprint() && fodder_.Blueprints[i].Blueprint.InstanceId == c->Blueprint()->InstanceId)
                Toggle(static_cast<int>(fodder_.Items.size() + i));
          });
        },
        [this](ItemCardUI* card, int i) {
          // The index is valid because List passes the sizes of these very lists to SetCounts.
          // Whatever replaces fodder_ must set the counts again.
          const auto& f = fodder_.Items[static_cast<std::size_t>(i)];
          card->SetData(f.Data, &f.Item);
          card->SetEquipped(f.Equipped);
          // The check comes from the set of picked ids, not from the card, so a pick survives
          // scrolling out of view and back.
          card->SetChecked(selected_.contains(f.Item.InstanceId));
        },
        [this](BlueprintCardUI* card, int j) {
          const auto& b = fodder_.Blueprints[static_cast<std::size_t>(j)];
          const ItemCatalog* cat = ItemCatalog::Active();
          card->SetBlueprint(b.Blueprint, b.Produces, BlueprintSystem::CountSatisfiedSlots(cat, &b.Blueprint),
                             BlueprintSystem::RequiredCount(cat, &b.Blueprint));
          card->SetChecked(selected_bps_.contains(b.Blueprint.InstanceId));
        });
    GridQuickSelectView* q = GridQuickSelectView::Attach(gameObject(), grid);
    // Drag picking uses the flat indices as well. Starting on an equipped item is refused, since
    // that item cannot be picked.
    q->Logic.CanStartOn = [this](int i) { return IsSelectable(i); };
    q->Logic.OnStarted = [this](int a) { OnDragStarted(a); };
    q->Logic.OnRangeChanged = [this](int a, int c) { OnDragRange(a, c); };
    q->Logic.OnEnded = [this] { OnDragEnded(); };
    QuickSelect = q;
  }
  // List has to come first: Recompute adds up experience over the listed fodder.
  List();
  Recompute();
}

void ItemSalvagePopup::List() {
  const ItemCatalog* cat = ItemCatalog::Active();
  if (!cat || !TargetData || !TargetModel) return;
  // Replaces the whole listing, so indices and references taken before this call no longer hold.
  // The picks are kept by id and are left alone here.
  fodder_ = InventoryListing::ForSalvage(*cat, *TargetModel, *TargetData);
  if (Grid) Grid->SetCounts(static_cast<int>(fodder_.Items.size()), static_cast<int>(fodder_.Blueprints.size()));
  // Quick picks for the rarities on offer only, side by side after All.
  bool present[kRarityCount] = {};
  // Only what can be picked counts, so a rarity whose sole entry is equipped gets no button.
  // IsSelectable has also checked the range, so the optional from RarityAt holds a value.
  for (int i = 0; i < fodder_.Total(); ++i)
    if (IsSelectable(i)) present[static_cast<int>(*RarityAt(i))] = true;
  // Hidden buttons take no room. All starts at 4 and is 84 wide, so the next visible pick starts
  // at 4 + 84 + 8 = 96 and the one after at 96 + 132 + 8 = 236.
  float x = 4;
  for (std::size_t o = 0; o < RarityOptions.size(); ++o) {
    ui::Button* b = RarityOptions[o].get();
    if (!b) continue;
    const bool on = o == 0 || (o <= static_cast<std::size_t>(kRarityCount) && present[o - 1]);
    b->gameObject()->SetActive(on);
    if (!on) continue;
    ui::RectTransform::On(b->gameObject())->setAnchoredPosition({x, 0});
    x += ui::RectTransform::On(b->gameObject())->sizeDelta().x + 8;
  }
}

// Blueprints in range can be picked; an item can unless it is equipped. Indices out of range are
// refused, which lets callers pass an unchecked index.
bool ItemSalvagePopup::IsSelectable(int flat) const {
  if (flat < 0 || flat >= fodder_.Total()) return false;
  const auto n = static_cast<int>(fodder_.Items.size());
  return flat >= n || !fodder_.Items[static_cast<std::size_t>(flat)].Equipped;
}

bool ItemSalvagePopup::IsSelected(int flat) const {
  const auto n = static_cast<int>(fodder_.Items.size());
  if (flat < 0 || flat >= fodder_.Total()) return false;
  return flat < n ? selected_.contains(fodder_.Items[static_cast<std::size_t>(flat)].Item.InstanceId)
                  : selected_bps_.contains(fodder_.Blueprints[static_cast<std::size_t>(flat - n)].Blueprint.InstanceId);
}

// Out of range gives no value, which compares unequal to each rarity. A blueprint counts by the
// rarity of the item it makes, so Data and Produces must be set for the listed entries.
std::optional<ItemRarity> ItemSalvagePopup::RarityAt(int flat) const {
  const auto n = static_cast<int>(fodder_.Items.size());
  if (flat < 0 || flat >= fodder_.Total()) return std::nullopt;
  return flat < n ? fodder_.Items[static_cast<std::size_t>(flat)].Data->Rarity
                  : fodder_.Blueprints[static_cast<std::size_t>(flat - n)].Produces->Rarity;
}

void ItemSalvagePopup::Toggle(int flat) {
  if (!IsSelectable(flat)) return;
  const auto n = static_cast<int>(fodder_.Items.size());
  // erase returns the number removed; zero means the id was not picked, so it is added.
  auto flip = [](std::set<std::string>& s, const std::string& id) {
    if (!s.erase(id)) s.insert(id);
  };
  if (flat < n) flip(selected_, fodder_.Items[static_cast<std::size_t>(flat)].Item.InstanceId);
  else flip(selected_bps_, fodder_.Blueprints[static_cast<std::size_t>(flat - n)].Blueprint.InstanceId);
  // Redraws the visible cards from the changed sets, then works out the preview again.
  if (Grid) Grid->Refresh();
  Recompute();
}

// Sets one pick and reports whether anything changed, leaving the redraw to the caller so that a
// drag over many cards refreshes once. Clearing is allowed even where picking is not.
bool ItemSalvagePopup::SetSelected(int flat, bool on) {
  if (flat < 0 || flat >= fodder_.Total() || IsSelected(flat) == on || (on && !IsSelectable(flat))) return false;
  const auto n = static_cast<int>(fodder_.Items.size());
  std::set<std::string>& set = flat < n ? selected_ : selected_bps_;
  const std::string& id = flat < n ? fodder_.Items[static_cast<std::size_t>(flat)].Item.InstanceId
                                   : fodder_.Blueprints[static_cast<std::size_t>(flat - n)].Blueprint.InstanceId;
  if (on) set.insert(id);
  else set.erase(id);
  return true;
}

bool ItemSalvagePopup::TapsSuppressed() const {
  const GridQuickSelectView* q = QuickSelect.get();
  return q && q->SuppressElementClicks();
}

void ItemSalvagePopup::OnDragStarted(int) {
  // Keeps the picks as they were at the start of the drag, one flag for each flat index, for
  // OnDragRange to work from.
  std::vector<bool> base(static_cast<std::size_t>(fodder_.Total()));
  for (int i = 0; i < fodder_.Total(); ++i) base[static_cast<std::size_t>(i)] = IsSelected(i);
  drag_baseline_ = std::move(base);
}

void ItemSalvagePopup::OnDragRange(int anchor, int current) {
  // A snapshot whose length differs from the listing belongs to an earlier one, so its flags would
  // land on the wrong entries; the drag is then ignored.
  if (!drag_baseline_ || static_cast<int>(drag_baseline_->size()) != fodder_.Total() || fodder_.Total() < 1) return;
  const int lo = std::min(anchor, current), hi = std::max(anchor, current);
  bool changed = false;
  // Every entry is set from the snapshot, so pulling the drag back restores what it leaves. With
  // only entry 1 picked at the start, a range of 0 to 2 gives 0 and 2; shrinking it to 0 to 1
  // leaves just 0.
  for (int i = 0; i < fodder_.Total(); ++i) {
    const bool was = (*drag_baseline_)[static_cast<std::size_t>(i)];
    // The compound assignment calls SetSelected for each entry. Writing it as `changed ||
    // SetSelected(...)` would stop after the first change.
    changed |= SetSelected(i, i >= lo && i <= hi ? !was : was);
  }
  if (!changed) return;
  if (Grid) Grid->Refresh();
  Recompute();
}

void ItemSalvagePopup::OnDragEnded() { drag_baseline_.reset(); }

// A drag may still be running when the popup hides, so it is cancelled here.
void ItemSalvagePopup::OnHide() {
  if (GridQuickSelectView* q = QuickSelect.get()) q->Cancel();
}

void ItemSalvagePopup::OnRarityOption(int option) {
  // Equipped items never match, so a quick pick can neither select them nor be kept from counting
  // as complete by them.
  auto matches = [&](int flat) { return IsSelectable(flat) && (option == 0 || RarityAt(flat) == static_cast<ItemRarity>(option - 1)); };
  bool any = false, all = true;
  for (int i = 0; i < fodder_.Total(); ++i)
    if (matches(i)) {
      // An empty match must stop below: `all` starts as true and would otherwise claim that
      // everything is picked.
      any = true;
      all = all && IsSelected(i);
    }
  if (!any) return;
  // If all matches are picked this clears them, otherwise it adds the missing ones. With three
  // rare items and one picked, `all` is false and the two unpicked ones are toggled. IsSelected is
  // read before its own entry is toggled, and `all` stays fixed throughout.
  for (int i = 0; i < fodder_.Total(); ++i)
    if (matches(i) && IsSelected(i) == all) Toggle(i);
}

void ItemSalvagePopup::Recompute() {
  const ItemCatalog* cat = ItemCatalog::Active();
  if (!cat || !TargetData || !TargetModel) return;
  // Summed in 64 bits, so many picks together do not overflow the narrower type of a level.
  std::int64_t gained = 0;
  // Walks the listing and not the sets, because rarity and level are found there. An id that is no
  // longer listed adds nothing.
  for (const auto& f : fodder_.Items)
    if (selected_.contains(f.Item.InstanceId))
      gained += cat->Config.GetSalvageXP(static_cast<std::int32_t>(f.Data->Rarity), f.Item.Level);
  for (const auto& b : fodder_.Blueprints)
    if (selected_bps_.contains(b.Blueprint.InstanceId))
      gained += cat->Config.GetBlueprintSalvageXP(static_cast<std::int32_t>(b.Produces->Rarity));
  // Works out where the target would end up with the gained experience, starting from its present
  // level and experience. Nothing is saved; the result feeds the texts and the bar.
  const auto p = SalvagePreview::Of(cat->Config, TargetData->Rarity, TargetModel->Level, TargetModel->CurrentXP, gained);
  preview_level_ = p.Level;
  preview_xp_ = p.XP;
  RefreshTexts();
}

void ItemSalvagePopup::RefreshTexts() {
  const ItemCatalog* cat = ItemCatalog::Active();
  if (!cat || !TargetData || !TargetModel) return;
  const ItemRarity r = TargetData->Rarity;
  ItemArt::ShowPicture(TargetData, TargetBackgroundImage.get(), TargetIconImage.get());
  if (auto* t = TargetNameText.get())
    Loc::SetText(*t, Coloured(r, "[" + Loc::RarityName(r) + "]") + "\n" + Loc::ItemName(TargetData->Id));
  const std::int32_t base = TargetModel->Level;
  std::string level = Loc::Level(base);
  // The rise is shown only when a level is gained: a target at level 3 with a preview of 5 reads
  // (+2).
  if (preview_level_ > base) level += " <color=green>(+" + std::to_string(preview_level_ - base) + ")</color>";
  if (auto* t = LevelText.get()) Loc::SetText(*t, level);
  const float stat = ItemStatCalculator::GetMainStat(TargetData, base);
  std::string main = Loc::Get("Content.Stat.CrMultShort", ItemStatCalculator::Signed2(stat));
  // The main line shows the present stat, and the gain to the previewed level is added in green
  // when it is positive.
  const float delta = ItemStatCalculator::GetMainStat(TargetData, preview_level_) - stat;
  if (preview_level_ > base && delta > 0) main += " <color=green>(" + ItemStatCalculator::Signed2(delta) + "%)</color>";
  if (auto* t = MainStatText.get()) Loc::SetText(*t, main);
  const bool at_max = preview_level_ >= cat->Config.MaxLevel;
  // The requirement is that of the previewed level, since the leftover experience in preview_xp_
  // counts towards the level after it.
  const std::int32_t req = cat->Config.GetRequiredXP(static_cast<std::int32_t>(r), preview_level_);
  // At the top level the bar is full. A requirement below 1 gives an empty bar and avoids dividing
  // by zero; otherwise 150 of 200 gives 0.75.
  const float fill = at_max ? 1.0f : (req < 1 ? 0.0f : std::clamp(static_cast<float>(preview_xp_) / static_cast<float>(req), 0.0f, 1.0f));
  if (auto* f = XPFill.get()) f->transform()->setLocalScale({fill, 1, 1});
  if (auto* t = XPText.get())
    Loc::SetText(*t, at_max ? Loc::Get("Common.Max") : Loc::Get("Popups.ItemSalvage.XpProgress", preview_xp_, req));
  // The target at its top level takes no more: the button reads Max and stays off.
  const bool can = PickedCount() > 0 && TargetModel->Level < cat->Config.MaxLevel;
  // The target's real level decides here, not the previewed one. Picks that would bring it to the
  // top level leave the button lit, so they can still be spent.
  Tint(UpgradeButton.get(), can, kit::Theme::Current().palette.success);
  if (auto* t = UpgradeButtonText.get()) Loc::Set(*t, TargetModel->Level >= cat->Config.MaxLevel ? "Common.Max" : "Common.Upgrade");
}

void ItemSalvagePopup::OnUpgrade() {
  const ItemCatalog* cat = ItemCatalog::Active();
  // The button is only dimmed when nothing is picked, so the click is checked again here.
  if (!cat || !TargetModel || PickedCount() == 0) return;
  // Copied out of the sets in their sorted order. The copies also supply the count reported to the
  // quests.
  const std::vector<std::string> items(selected_.begin(), selected_.end());
  const std::vector<std::string> bps(selected_bps_.begin(), selected_bps_.end());
  // A target at its top level takes nothing (the player state refuses it too).
  if (TargetModel->Level >= cat->Config.MaxLevel) return;
  PlayerData::SalvageItemsInto(TargetModel->InstanceId, items, bps, &cat->Config, cat);
  // Reads the target back from the player's state. If it is no longer there, nothing is reported
  // and the picks are left as they are.
  const auto* now = PlayerData::GetInventoryItem(TargetModel->InstanceId);
  if (!now) return;
  progression::QuestTracker::ReportItemsSalvaged(static_cast<std::int32_t>(items.size() + bps.size()));
  // The new level and experience must be stored before List and Recompute, which work from
  // TargetModel.
  TargetModel = *now;
  // The spent picks are dropped before the listing is rebuilt, so the preview and the button start
  // again from nothing picked.
  selected_.clear();
  selected_bps_.clear();
  List();
  Recompute();
  // Comes last, when this popup is already consistent, because the callback runs the opener's
  // code.
  if (OnStateChanged) OnStateChanged();
}

// ---- Blueprint craft

Template BlueprintInfoPopup::MakeTemplate() {
  return [] {
    const kit::Palette& pal = kit::Theme::Current().palette;
    BlueprintInfoPopup* p = nullptr;
    Shell s = MakeShell("BlueprintInfoPopup", {680, 1160}, "Popups.BlueprintCraft.Title", &p);
    ItemArt::Picture(s.panel, 150, {-200, -120}, p->TargetBackgroundImage, p->TargetIconImage);
    auto info = kit::Rect(s.panel, "Target").Anchor({0.5f, 1}).Size(380, 170).Pos(90, -110);
    p->TargetNameText = kit::Label(info, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 80)
                            .Align(ui::HAlign::Left).Wrap().Color(pal.text).label();
    p->TargetStatText = kit::Label(info, "", kit::TextStyle::Number).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -82)
                            .Size(0, 40).Align(ui::HAlign::Left).Color(pal.credits).label();
    p->TargetSubStatText = kit::Label(info, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -124)
                               .Size(0, 60).Align(ui::HAlign::Left).Wrap().Color(pal.text).label();
    auto desc = kit::Label(s.panel, "", kit::TextStyle::Small).Anchor({0.5f, 1}).Size(600, 64).Pos(0, -292)
                    .Align(ui::HAlign::Center).Wrap().Color(pal.text_muted);
    Loc::Set(*desc.label(), "Popups.BlueprintCraft.Description");
    p->RequiredCountText = kit::Label(s.panel, "", kit::TextStyle::Small).Anchor({0.5f, 1}).Size(600, 36).Pos(0, -356)
                               .Align(ui::HAlign::Center).Color(pal.text).label();
    p->SlotContainer = kit::Rect(s.panel, "Slots").Anchor({0.5f, 1}).Size(620, 160).Pos(0, -400).object();
    // The slot row starts 400 down and is 160 high, ending at 560; the grid begins 20 below that.
    const ui::Padding grid_insets{24, 24, 580, 150};
    p->Grid = MakeGrid(s.panel, grid_insets);
    auto fill = kit::Button(s.panel, "", kit::Accent::Action).Anchor({0.5f, 0}).Size(260, 88).Pos(-140, 40);
    if (auto* c = fill.caption()) Loc::Set(*c, "Popups.BlueprintCraft.AutoFill");
    auto craft = kit::Button(s.panel, "", kit::Accent::Success).Anchor({0.5f, 0}).Size(260, 88).Pos(140, 40);
    if (auto* c = craft.caption()) Loc::Set(*c, "Common.Craft");
    p->AutoFillButton = fill.button();
    p->GetButton = craft.button();
    // Both footer buttons are named here, since a child not listed would be taken for part of the
    // head and move to the left column.
    s.fit->Take(s.panel.rect(), ui::RectTransform::On(p->Grid->gameObject()), grid_insets, {fill.rect(), craft.rect()});
    // The least tall height is 868, made of both insets and one row of cards.
    s.fit->MinHeight = 580 + 150 + 138;
    s.fit->HeadDepth = 590;
    return s.root;
  };
}

void BlueprintInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  const ItemCatalog* cat = ItemCatalog::Active();
  // Without a blueprint, or when the produced item cannot be found, the head keeps its empty
  // texts; slots and buttons are still set up below.
  const InventoryItemData* produced = Blueprint ? BlueprintSystem::ProducedData(cat, &*Blueprint) : nullptr;
  if (GetButton) kit::Rebind(GetButton->onClick, this, [this] { Craft(); });
  if (AutoFillButton) kit::Rebind(AutoFillButton->onClick, this, [this] { AutoFill(); });
  if (produced) {
    ItemArt::ShowPicture(produced, TargetBackgroundImage.get(), TargetIconImage.get());
    if (auto* t = TargetNameText.get())
      Loc::SetText(*t, Coloured(produced->Rarity, Loc::ItemName(produced->Id)) + "\n" +
                           Coloured(produced->Rarity, "[" + Loc::RarityName(produced->Rarity) + "]"));
    // The stat is shown for level 1.
    if (auto* t = TargetStatText.get())
      Loc::SetText(*t, ItemStatCalculator::FormatMainStat(ItemStatCalculator::GetMainStat(produced, 1)));
    if (auto* t = TargetSubStatText.get()) Loc::SetText(*t, ItemStatCalculator::BuildSubStatText(produced));
  }
  if (Grid) {
    // The two blueprint callbacks are empty because ListIngredients gives the grid a blueprint
    // count of zero.
    Grid->Init(
        [this](ItemCardUI* card) {
          card->OnButtonClicked.Connect(this, [this](ItemCardUI* c) {
            // Passes the ids and not the card or its index, as the listing is rebuilt while the
            // tap is handled.
            if (c->Model() && c->Data()) OnIngredient(c->Model()->InstanceId, c->Data()->Id);
          });
        },
        {},
        [this](ItemCardUI* card, int i) {
          // ListIngredients keeps the grid's count equal to the size of this list, which is what
          // makes the index valid.
          const auto& f = ingredients_[static_cast<std::size_t>(i)];
          card->SetData(f.Data, &f.Item);
          // A placed ingredient carries the check; "Equipped" keeps its meaning of the ship's gear.
          card->SetEquipped(false);
          card->SetChecked(Assigned(f.Item.InstanceId));
        },
        {});
  }
  // The order matters: the slots say which items are wanted, so they come before the ingredient
  // list, and the buttons depend on both the slots and what is owned.
  BuildSlots();
  ListIngredients();
  RefreshButtons();
}

// Destroys the slot cards along with the slots, and so also drops the placed ingredients.
// BuildSlots calls it too, to start from an empty row.
void BlueprintInfoPopup::OnHide() {
  for (auto& s : slots_)
    if (s.card) Destroy(s.card->gameObject());
  slots_.clear();
}

void BlueprintInfoPopup::BuildSlots() {
  OnHide();
  const ItemCatalog* cat = ItemCatalog::Active();
  const auto required = Blueprint ? BlueprintSystem::GetRequiredItems(cat, &*Blueprint) : std::vector<const InventoryItemData*>{};
  // The recipe's full size is kept for the counter, which reads for example 2/3.
  required_ = static_cast<std::int32_t>(required.size());
  // A missing recipe is logged and leaves the row without slots. RefreshButtons and Craft both
  // treat that as not craftable.
  if (required.empty()) {
    const InventoryItemData* produced = Blueprint ? BlueprintSystem::ProducedData(cat, &*Blueprint) : nullptr;
    const std::string id = produced ? produced->Id : Blueprint ? Blueprint->ProducesItemId : "?";
    log::Warn(kOwner, "[Blueprint] No recipe for '" + id + "' — add it to the recipes of assets/items/items.json.");
  }
  if (!SlotContainer) return;
  const float size = 136, gap = 14;
  // The gap follows each card but the last: three slots take 3 * 150 - 14 = 436.
  const float width = static_cast<float>(required.size()) * (size + gap) - gap;
  for (std::size_t i = 0; i < required.size(); ++i) {
    Slot s;
    s.RequiredItemId = required[i]->Id;
    s.RequiredData = required[i];
    ItemCardUI* card = BuildItemCard(SlotContainer.get(), size);
    // Centres the row: with three slots the card centres are at -218 + 68 = -150, then 0 and 150.
    ui::RectTransform::On(card->gameObject())->setAnchoredPosition({-width / 2 + size / 2 + static_cast<float>(i) * (size + gap), 0});
    // The handler keeps the slot's index and not a reference, because slots_ may move its elements
    // while it grows.
    const int index = static_cast<int>(i);
    card->OnButtonClicked.Connect(this, [this, index](ItemCardUI*) { OnSlot(index); });
    s.card = card;
    // The wanted item shown dimmed until one is placed.
    auto dim = kit::Image(card->gameObject(), kit::Theme::Current().ButtonSprite(), kit::Theme::Current().palette.dim, "Empty").Fill(4);
    // The dimming lies over the card's button, so it must let taps through for an empty slot to be
    // chosen.
    if (auto* img = dim.image()) img->raycastTarget = false;
    s.empty = dim.object();
    // Stored first and refreshed through slots_.back(), since `s` has been moved from.
    slots_.push_back(std::move(s));
    RefreshSlot(slots_.back());
  }
}

void BlueprintInfoPopup::RefreshSlot(Slot& s) {
  ItemCardUI* card = s.card.get();
  if (!card) return;
  const InventoryItemModel* owned = s.AssignedId.empty() ? nullptr : PlayerData::GetInventoryItem(s.AssignedId);
  const InventoryItemModel shown = owned ? *owned : InventoryItemModel{"", s.RequiredItemId, 1, 0};
  card->SetData(s.RequiredData, &shown);
  // An empty slot names the wanted item where a filled one shows its level.
  if (card->LevelText)
    Loc::SetText(*card->LevelText, owned ? Loc::Get("Common.LevelDot", owned->Level) : Loc::ItemName(s.RequiredItemId));
  if (s.empty) s.empty->SetActive(!owned);
}

bool BlueprintInfoPopup::Assigned(const std::string& instance_id) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.AssignedId == instance_id; });
}

// With an item id the list narrows to that item, for a slot being filled; with an empty one it
// covers what all the slots ask for.
void BlueprintInfoPopup::ListIngredients(const std::string& only_item_id) {
  ingredients_.clear();
  const ItemCatalog* cat = ItemCatalog::Active();
  if (!cat) return;
  // A set, so a recipe asking for the same item twice still lists each owned copy once.
  std::set<std::string> wanted;
  if (!only_item_id.empty()) wanted.insert(only_item_id);
  else
    for (const auto& s : slots_) wanted.insert(s.RequiredItemId);
  for (const auto& item : PlayerData::OwnedInventoryItems()) {
    const auto* d = cat->Data(item.ItemId);
    if (d && wanted.contains(item.ItemId)) ingredients_.push_back({item, d, false});
  }
  // Highest rarity first, then by name, then lowest level first, so the cheapest copy to give up
  // leads its group. The stable sort keeps the player's order among equals.
  std::stable_sort(ingredients_.begin(), ingredients_.end(), [](const ListedItem& a, const ListedItem& b) {
    if (a.Data->Rarity != b.Data->Rarity) return a.Data->Rarity > b.Data->Rarity;
    if (a.Data->DisplayName != b.Data->DisplayName) return a.Data->DisplayName < b.Data->DisplayName;
    return a.Item.Level < b.Item.Level;
  });
  if (Grid) Grid->SetCounts(static_cast<int>(ingredients_.size()), 0);
}

// Tapping an ingredient toggles it: a placed one is taken out, otherwise it goes into the first
// empty slot that asks for its item. When no slot is free, nothing is placed.
void BlueprintInfoPopup::OnIngredient(const std::string& instance_id, const std::string& item_id) {
  bool changed = false;
  for (auto& s : slots_)
    if (s.AssignedId == instance_id) {
      s.AssignedId.clear();
      RefreshSlot(s);
      changed = true;
      break;
    }
  if (!changed)
    for (auto& s : slots_)
      if (s.AssignedId.empty() && s.RequiredItemId == item_id) {
        s.AssignedId = instance_id;
        RefreshSlot(s);
        break;
      }
  // Ends any choosing for one slot and returns the grid to the full list, which also redraws the
  // checks.
  picking_ = -1;
  ListIngredients();
  RefreshButtons();
}

// A filled slot is emptied and the full list comes back. An empty one is marked as being picked
// for, and the grid shows only items that fit it.
void BlueprintInfoPopup::OnSlot(int index) {
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  Slot& s = slots_[static_cast<std::size_t>(index)];
  if (!s.AssignedId.empty()) {
    s.AssignedId.clear();
    RefreshSlot(s);
    picking_ = -1;
    ListIngredients();
  } else {
    picking_ = index;
    ListIngredients(s.RequiredItemId);
  }
  RefreshButtons();
}

void BlueprintInfoPopup::AutoFill() {
  picking_ = -1;
  for (auto& s : slots_) {
    // Ingredients already placed by hand are kept.
    if (!s.AssignedId.empty()) continue;
    // Finds the lowest level copy that is not placed yet; on a tie the first one stays. Writing
    // AssignedId at once matters, as Assigned must see it for the next slot: with copies at levels
    // 5, 2 and 3, two equal slots get the 2 and then the 3.
    const InventoryItemModel* best = nullptr;
    for (const auto& item : PlayerData::OwnedInventoryItems())
      if (item.ItemId == s.RequiredItemId && !Assigned(item.InstanceId) && (!best || item.Level < best->Level)) best = &item;
    if (!best) continue;
    s.AssignedId = best->InstanceId;
    RefreshSlot(s);
  }
  ListIngredients();
  RefreshButtons();
}

void BlueprintInfoPopup::RefreshButtons() {
  const auto placed = std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.AssignedId.empty(); });
  if (auto* t = RequiredCountText.get()) Loc::SetText(*t, std::to_string(placed) + "/" + std::to_string(required_));
  // all_of is true for an empty range, so the test for no slots is needed to keep crafting off
  // when there is no recipe.
  const bool all = !slots_.empty() && std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.AssignedId.empty(); });
  // True when at least one empty slot has an unplaced copy to take, which is exactly when AutoFill
  // would change something.
  bool fillable = false;
  for (const auto& s : slots_) {
    if (!s.AssignedId.empty()) continue;
    for (const auto& item : PlayerData::OwnedInventoryItems())
      fillable = fillable || (item.ItemId == s.RequiredItemId && !Assigned(item.InstanceId));
  }
  const kit::Palette& pal = kit::Theme::Current().palette;
  if (GetButton) GetButton->setInteractable(all);
  Tint(GetButton.get(), all, pal.success);
  if (AutoFillButton) AutoFillButton->setInteractable(fillable);
  Tint(AutoFillButton.get(), fillable, pal.action);
}

void BlueprintInfoPopup::Craft() {
  if (slots_.empty() || !Blueprint) return;
  // The ids go in slot order, which is the order of the recipe's items. One empty slot stops the
  // craft before anything is spent.
  std::vector<std::string> ids;
  for (const auto& s : slots_) {
    if (s.AssignedId.empty()) return;
    ids.push_back(s.AssignedId);
  }
  auto crafted = BlueprintSystem::TryCraft(ItemCatalog::Active(), &*Blueprint, ids);
  // A refused craft leaves the popup open with its slots as they were.
  if (!crafted) return;
  if (ItemsViewHooks::PlayItemReveal) ItemsViewHooks::PlayItemReveal();
  // Both callbacks are copied out before closing, since the popup's members may be gone when the
  // close finishes. The new item is captured by value for the same reason.
  auto on_crafted = OnCrafted;
  Action done = Callback();
  // The crafted item is announced before the popup's completion callback, and both wait for the
  // close to finish.
  PopupFactory::CloseActivePopup(true, [on_crafted, done, item = *crafted] {
    if (on_crafted) on_crafted(item);
    if (done) done();
  });
}

// Registers the two popups that are opened by kind, and returns the handles for the caller to
// hold. Item info and salvage are absent because they open from their own templates.
HookHandles InstallItemPopups(GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(ChestRatesInfoPopup::Kind, ChestRatesInfoPopup::MakeTemplate());
  held += popups.Install(BlueprintInfoPopup::Kind, BlueprintInfoPopup::MakeTemplate());
  return held;
}

// The same two kinds through InstallKept, which gives this function no handles to return. A popup
// added to one list most likely belongs in the other as well.
void InstallItemPopupTemplates(GamePopupController& popups) {
  popups.InstallKept(ChestRatesInfoPopup::Kind, ChestRatesInfoPopup::MakeTemplate());
  popups.InstallKept(BlueprintInfoPopup::Kind, BlueprintInfoPopup::MakeTemplate());
}

// The chest type travels in the handover, since Init needs it for the title and the rates.
void ChestRatesInfoPopup::Open(gameui::GamePopupController& popups, ChestType chest, Action on_complete,
                               bool close_existing) {
  popups.Open(Kind, std::move(on_complete), close_existing, gameui::HandOver(chest));
}

// The blueprint and the callback are taken by value and moved into the handover, so the caller's
// copies need not outlive this call.
void BlueprintInfoPopup::Open(gameui::GamePopupController& popups, LegendaryBlueprintModel blueprint,
                              std::function<void(InventoryItemModel)> on_crafted, Action on_complete,
                              bool close_existing) {
  popups.Open(Kind, std::move(on_complete), close_existing,
              gameui::HandOver(std::move(blueprint), std::move(on_crafted)));
}

const gameui::PopupKind ChestRatesInfoPopup::Kind{"ChestRatesInfoPopup", {.missing = gameui::MissingGroup::Warning}};

const gameui::PopupKind BlueprintInfoPopup::Kind{"BlueprintInfoPopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::items
