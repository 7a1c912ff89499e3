/*
 * Lays value rows and cards on a popup's panel once, then refills the same labels on each redraw.
 * A derived popup builds them with BuildTable and BuildCards, or BuildCollector for both, which
 * append to Rows and Cards; its Render then fills them by index through ShowRows and ShowCard. The
 * parts have to be built before Init, which renders at once. After that, watched changes and the
 * clock only set dirty_, and Update turns the flag into a Render. LateUpdate calls LayOut when the
 * room's shape changes, so the first Render runs before any shape is known.
 */
#include "game/events/framework/views/event_panel_popup.h"

#include <algorithm>
#include <cmath>

#include "game/localization/localization.h"
#include "game/ui/scroll_cue.h"

namespace orv::events {

// May run again on the same popup: the old connections go before Subscribe adds new ones,
// otherwise each change would be watched twice.
void EventPanelPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  BindClose();
  Unsubscribe();
  Subscribe();
  Render();
}

void EventPanelPopup::Unsubscribe() {
  for (Connection& c : changed_) c.Disconnect();
  changed_.clear();
}

void EventPanelPopup::Update() {
  EventPopup::Update();
  if (per_second_) {
    // A popup without a clock never gets here, even with per_second_ set. The test is for a
    // different second, not a later one, so a clock set back also redraws.
    if (const auto now = NowSeconds(); now && *now != shown_second_) {
      shown_second_ = *now;
      dirty_ = true;
    }
  }
  if (!dirty_) return;
  // Several changes in one frame cost one redraw.
  dirty_ = false;
  Render();
}

void EventPanelPopup::LateUpdate() {
  if (auto* own = GetComponent<ui::RectTransform>()) {
    const Rect room = own->rect();
    const int wide = room.width > room.height ? 1 : 0;
    // Until the room has a real size shape_ stays at -1, so the first LayOut waits for usable
    // numbers. A square room counts as tall.
    if (room.width > 0 && room.height > 0 && wide != shape_) {
      shape_ = wide;
      LayOut(wide == 1);
    }
  }
  EventPopup::LateUpdate();
}

ui::RectTransform* EventPanelPopup::PanelRect() const {
  ui::Label* title = TitleText.get();
  Transform* panel = title ? title->transform()->parent() : nullptr;
  return panel ? panel->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
}

void EventPanelPopup::OnDestroy() { Unsubscribe(); }

// Captions end and values begin at 62% of the panel's width, with spacing.s kept free on the
// caption's side. Rows go down from `top`: with top 100 and height 52, the third row sits at y
// -204. A second call appends to Rows, so indexes run on.
void EventPanelPopup::BuildTable(kit::ImageElement& panel, float top, int count, float height) {
  const kit::Theme& th = kit::Theme::Current();
  const float inset = th.spacing.xl;
  for (int i = 0; i < count; ++i) {
    const float y = -(top + static_cast<float>(i) * height);
    kit::LabelElement header = kit::Label(panel, "", kit::TextStyle::Body).Name("Header");
    // A gap before the value: a long caption shrinks instead of running into it.
    header.Anchors({0, 1}, {0.62f, 1}).Pivot({0, 1}).Size(-inset - th.spacing.s, height).Pos(inset, y);
    header.Align(ui::HAlign::Left).Color(th.palette.text_muted).AutoSize();
    kit::LabelElement value = kit::Label(panel, "", kit::TextStyle::Body).Name("Value");
    value.Anchors({0.62f, 1}, {1, 1}).Pivot({1, 1}).Size(-inset, height).Pos(-inset, y);
    value.Align(ui::HAlign::Right).AutoSize();
    Rows.push_back({header.label(), value.label()});
  }
}

void EventPanelPopup::BuildCards(kit::ImageElement& panel, float top, float bottom, int count, float height, bool scroll,
                               kit::Accent accent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  kit::GroupElement column = [&] {
    if (!scroll) {
      kit::GroupElement c = kit::Column(panel, sp.s);
      c.Fill(ui::Padding{sp.l, sp.l, top, bottom}).ControlSize(true, false).Expand(true, false);
      return c;
    }
    kit::ScrollListElement list = kit::ScrollList(panel);
    list.Fill(ui::Padding{sp.l, sp.l, top, bottom});
    gameui::AddScrollCue(list.object());
    kit::GroupElement c = list.content();
    // A grid of one column, or of two on a wide screen (LayOutCardColumns).
    GameObject* content = c.object();
    // Removed at once rather than at the end of the frame, so that the column and the grid never
    // arrange the same children together.
    if (auto* column = content->GetComponent<ui::VerticalLayoutGroup>()) DestroyImmediate(column);
    auto* grid = content->AddComponent<ui::GridLayoutGroup>();
    grid->constraint = ui::GridConstraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->spacing = {sp.s, sp.s};
    grid->childAlignment = ui::Alignment::UpperCenter;
    card_grid_ = grid;
    card_height_ = height;
    // The width as built is kept because LayOutCardColumns derives both shapes from it; reading
    // the current width instead would widen the panel further at each turn.
    if (ui::RectTransform* p = panel.rect()) tall_width_ = p->sizeDelta().x;
    LayOutCardColumns(false);
    return c;
  }();
  kit::Parent parent = column;
  constexpr float kButtonWidth = 200;
  for (int i = 0; i < count; ++i) {
    kit::ImageElement card = kit::Card(parent, "Card").Size(560, height).Preferred(-1, height);
    kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
    // The width leaves out the button's column: the text starts at sp.m and stops sp.s short of
    // the button's left edge.
    name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + kButtonWidth + sp.m + sp.s), 40).Pos(sp.m, -sp.s);
    name.Align(ui::HAlign::Left).AutoSize().Color(th.palette.credits);
    kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + kButtonWidth + sp.m + sp.s), 66).Pos(sp.m, -kDescriptionTop);
    desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().AutoSize(scroll).Color(th.palette.text_muted);
    // Two lines at most: a longer text in a list first takes a smaller size, and only past the
    // smallest ends in an ellipsis inside the card.
    if (ui::Label* l = desc.label()) l->setOverflow(ui::TextOverflow::Ellipsis);
    // The contents line runs across the whole card under the button, which keeps to the top.
    kit::LabelElement detail = kit::Label(card, "", kit::TextStyle::Small).Name("Detail");
    // The height 32 and the foot distance 12 are counted again in DescriptionHeight; change them
    // together.
    detail.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-2 * sp.m, 32).Pos(sp.m, 12);
    detail.Align(ui::HAlign::Left).Wrap(false).AutoSize();
    kit::ButtonElement buy = kit::Button(card, "", accent).Name("Buy");
    buy.Anchor({1, 1}).Size(kButtonWidth, sp.button_height).Pos(-sp.m, -sp.s);
    if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).Wrap(false).AutoSize();
    Cards.push_back({card.object(), name.label(), desc.label(), detail.label(), buy.button(), buy.caption()});
  }
}

// Allows sp.l under the last card, so it fits a list built with that bottom padding. No cards
// gives top + sp.l, as the gap count is held at zero.
float EventPanelPopup::CardListPanelHeight(float top, int count) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return top + static_cast<float>(count) * kListCardHeight + static_cast<float>(std::max(0, count - 1)) * sp.s + sp.l;
}

void EventPanelPopup::LayOut(bool wide) { LayOutCardColumns(wide); }

// A card is as wide in two columns as in one; the panel grows instead. If sp.l were 24 and sp.s 8,
// a 640 panel would have 592 cards and turn 1240 wide (2 * 592 + 8 + 48).
void EventPanelPopup::LayOutCardColumns(bool wide) {
  ui::GridLayoutGroup* grid = card_grid_.get();
  if (!grid || tall_width_ <= 0) return;
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const int columns = wide ? 2 : 1;
  const float inner = tall_width_ - 2 * sp.l;
  const float width = columns * inner + (columns - 1) * sp.s + 2 * sp.l;
  if (ui::RectTransform* panel = PanelRect()) panel->setSizeDelta({width, panel->sizeDelta().y});
  grid->constraintCount = columns;
  grid->cellSize = {inner, card_height_};
  grid->SetDirty();
}

// Resizes the card roots as well as the grid's cells, because DescriptionHeight reads the root's
// height and may do so before the grid's next layout. Descriptions already shown keep their old
// height until ShowCard runs again, so call this first.
void EventPanelPopup::SetCardHeight(float height) {
  ui::GridLayoutGroup* grid = card_grid_.get();
  if (!grid || height <= 0 || height == card_height_) return;
  card_height_ = height;
  for (Card& c : Cards)
    if (GameObject* root = c.Root.get())
      if (auto* rt = root->GetComponent<ui::RectTransform>()) rt->setSizeDelta({rt->sizeDelta().x, height});
  grid->cellSize = {grid->cellSize.x, height};
  grid->SetDirty();
}

// Works from the cell width plus the label's negative width offset, not the label's own rectangle,
// which may not be laid out yet. The text's height is divided by one line's and rounded: 60 over
// 20 gives 3. Non-empty text counts as at least one line.
int EventPanelPopup::DescriptionLines(std::size_t card, const std::string& text) {
  ui::Label* l = card < Cards.size() ? Cards[card].Description.get() : nullptr;
  const ui::GridLayoutGroup* grid = card_grid_.get();
  ui::RectTransform* rt = l ? l->rectTransform() : nullptr;
  if (!rt || !grid || text.empty()) return 0;
  const float line = l->GetPreferredValues("X", 0).y;
  if (!(line > 0)) return 0;
  const float height = l->GetPreferredValues(text, grid->cellSize.x + rt->sizeDelta().x).y;
  return std::max(1, static_cast<int>(std::lround(height / line)));
}

// Spare built rows are hidden; entries beyond the built rows are dropped.
void EventPanelPopup::ShowRows(const std::vector<InfoRow>& rows) {
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const bool shown = i < rows.size();
    if (ui::Label* h = Rows[i].Header.get()) {
      h->gameObject()->SetActive(shown);
      if (shown) Loc::SetText(*h, rows[i].header);
    }
    if (ui::Label* v = Rows[i].Value.get()) {
      v->gameObject()->SetActive(shown);
      if (shown) Loc::SetText(*v, rows[i].value);
    }
  }
}

float EventPanelPopup::DescriptionHeight(const Card& c, bool detail_line) {
  GameObject* root = c.Root.get();
  const ui::RectTransform* rt = root ? root->GetComponent<ui::RectTransform>() : nullptr;
  // A card without a usable height is taken as 150 tall.
  const float card = rt && rt->sizeDelta().y > 0 ? rt->sizeDelta().y : 150;
  // With a detail line, 102 of the card is taken, so a 168 card also leaves 66, a 150 card 48, and
  // cards under 136 stop at the floor of 34.
  if (!detail_line) return 66;
  // Under the name (kDescriptionTop) and above the detail line (its 32 and its 12 from the foot).
  return std::max(34.0f, card - kDescriptionTop - 32 - 12 - 4);
}

// Shows the card but never hides one, so a Render with fewer entries than cards has to deactivate
// the rest itself. An index past the built cards is ignored.
void EventPanelPopup::ShowCard(std::size_t i, const std::string& name, const std::string& description,
                             const std::string& detail, const std::string& button, bool interactable) {
  if (i >= Cards.size()) return;
  Card& c = Cards[i];
  if (GameObject* root = c.Root.get()) root->SetActive(true);
  if (ui::Label* l = c.Name.get()) Loc::SetText(*l, name);
  if (ui::Label* l = c.Description.get()) {
    Loc::SetText(*l, description);
    // The description takes the card's height between the name and the detail line under it.
    if (ui::RectTransform* rt = l->rectTransform()) rt->setSizeDelta({rt->sizeDelta().x, DescriptionHeight(c, !detail.empty())});
  }
  if (ui::Label* l = c.Detail.get()) Loc::SetText(*l, detail);
  if (ui::Label* l = c.ButtonText.get()) Loc::SetText(*l, button);
  if (ui::Button* b = c.Button.get()) {
    // An empty caption means the card offers nothing to press, so its button is hidden.
    b->gameObject()->SetActive(!button.empty());
    b->setInteractable(interactable);
  }
}

namespace {
// Shared by BuildCollector and LayOutCollector, so the offer's place under the table agrees in
// both.
constexpr float kCollectorRowH = 56;
float CollectorTop() { return 72 + kit::Theme::Current().spacing.l + kit::Theme::Current().spacing.m; }
}  // namespace

ui::Button* EventPanelPopup::BuildCollector(kit::ImageElement& panel, int rows) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const float top = CollectorTop();
  BuildTable(panel, top, rows, kCollectorRowH);
  // The bottom padding holds the 96 high collect button with sp.l below and above it. The card is
  // not in a scrolling list, so the default LayOut does nothing here and a popup with two shapes
  // calls LayOutCollector from its own.
  BuildCards(panel, top + rows * kCollectorRowH + sp.m, 96 + 2 * sp.l, 1, 150, false, kit::Accent::Gems);
  kit::ButtonElement collect = kit::Button(panel, "", kit::Accent::Success).Name("Collect");
  collect.Anchor({0.5f, 0}).Size(320, 96).Pos(0, sp.l);
  if (ui::Label* l = collect.caption()) Loc::Set(*l, "Common.Collect");
  // Takes effect only if the popup overrides NowSeconds; the default has no clock.
  per_second_ = true;
  return collect.button();
}

// Sets every value for both shapes, so turning back to tall undoes the wide layout. `rows` must be
// the count given to BuildCollector, or the offer lands over the table or too far below it.
void EventPanelPopup::LayOutCollector(bool wide, Vec2 tall_size, Vec2 wide_size, int rows, ui::Button* collect) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  const Vec2 size = wide ? wide_size : tall_size;
  if (ui::RectTransform* panel = PanelRect()) panel->setSizeDelta(size);
  // The table's columns: header then value, across the panel or across its left part (the offer's
  // card takes the wider right part, for its line of contents beside the price).
  constexpr float kWideTable = 0.45f;
  // In the wide shape the captions end at 0.279 of the panel's width (0.62 * 0.45) and the values
  // at 0.45.
  const float split = wide ? 0.62f * kWideTable : 0.62f, end = wide ? kWideTable : 1.0f;
  for (const Row& r : Rows) {
    if (ui::Label* h = r.Header.get()) h->rectTransform()->setAnchors({0, 1}, {split, 1});
    if (ui::Label* v = r.Value.get()) v->rectTransform()->setAnchors({split, 1}, {end, 1});
  }
  const float table_top = CollectorTop(), cards_top = wide ? table_top : table_top + rows * kCollectorRowH + sp.m;
  if (GameObject* card = Cards.empty() ? nullptr : Cards[0].Root.get())
    if (Transform* column = card->transform()->parent())
      if (auto* c = column->gameObject()->GetComponent<ui::RectTransform>()) {
        // The lower offset is kept as built, since it holds the room for the collect button. A
        // 1200 wide panel starts the card at 540 + sp.s.
        c->setOffsetMin({wide ? size.x * kWideTable + sp.s : sp.l, c->offsetMin().y});
        c->setOffsetMax({-sp.l, -cards_top});
      }
  if (auto* r = collect ? collect->GetComponent<ui::RectTransform>() : nullptr) {
    // The wide anchor, 0.725, is the middle of the part right of the table.
    const Vec2 at{wide ? (1 + kWideTable) / 2 : 0.5f, 0};
    r->setAnchors(at, at);
  }
}

}  // namespace orv::events
