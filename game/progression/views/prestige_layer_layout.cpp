#include "game/progression/views/prestige_layer_layout.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "game/localization/localization.h"

namespace orv::progression {

namespace kit = ui::kit;

PrestigeLayerLayout::Header PrestigeLayerLayout::BuildHeader(kit::Parent card, const HeaderSpec& spec) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0, 1}).Size(360, 72).Pos(sp.l, -sp.s).Align(ui::HAlign::Left);
  if (ui::Label* l = title.label()) Loc::Set(*l, spec.title_key);
  kit::ImageElement pill = kit::Image(card, th.PillSprite(), pal.raised, "Balance").Anchor({1, 1}).Size(248, 64).Pos(-sp.m, -20);
  kit::LabelElement balance = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{sp.s, sp.s, 0, 0});
  balance.Align(ui::HAlign::Center).AutoSize().Color(spec.balance_color);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * sp.l, 64).Pos(0, -(sp.s + 72));
  // Two lines on the reference width; a narrower card (a 9:19.5 phone) shrinks them to fit.
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().AutoSize().Color(pal.text_muted);
  if (ui::Label* l = desc.label()) Loc::Set(*l, spec.description_key);

  constexpr float kButtonWidth = 260;
  kit::ButtonElement go = kit::Button(card, "", spec.accent).Name(spec.button_name);
  go.Anchor({0, 1}).Size(kButtonWidth, sp.button_height).Pos(sp.l, -kButtonRowTop);
  if (ui::Label* l = go.caption()) Loc::Set(*l, spec.button_key);
  kit::LabelElement requirement = kit::Label(card, "", kit::TextStyle::Small).Name("Requirement");
  requirement.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.l + kButtonWidth + sp.m + sp.l), sp.button_height);
  requirement.Pos(sp.l + kButtonWidth + sp.m, -kButtonRowTop).Align(ui::HAlign::Left).Wrap().Color(pal.warning);
  return {balance.label(), go.button(), go.caption(), requirement.label(), title.rect(), pill.rect(), desc.rect()};
}

PrestigeLayerBody* PrestigeLayerLayout::AddBody(ui::RectTransform* card, const Header& head) {
  if (!card) return nullptr;
  auto* body = card->gameObject()->AddComponent<PrestigeLayerBody>();
  auto rect_of = [](const Component* c) { return c ? c->gameObject()->GetComponent<ui::RectTransform>() : nullptr; };
  body->Card = card;
  body->Title = head.title_rect;
  body->Balance = head.balance_rect;
  body->Description = head.description_rect;
  body->Button = rect_of(head.button);
  body->Requirement = rect_of(head.requirement);
  return body;
}

PrestigeLayerLayout::Row PrestigeLayerLayout::BuildUpgradeRow(const char* name, kit::Accent accent, Color level_color) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(nullptr, name).Size(600, kRowHeight).Preferred(-1, kRowHeight);
  const float right = kRowButtonColumn;
  // The texts start sp.s in and end sp.xs short of the button's column: the one-line descriptions
  // take every unit of the row they can.
  const float left = sp.s;
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  title.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(left + right + 110), 36).Pos(left, -12);
  title.Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({1, 1}).Size(100, 36).Pos(-(right + sp.s), -12).Align(ui::HAlign::Right).Color(level_color);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  // Two lines at most, in the room between the name and the effect line.
  desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(left + right + sp.xs), 54).Pos(left, -48);
  desc.Align(ui::HAlign::Left).Wrap(true).AutoSize().Color(pal.text_muted);
  kit::LabelElement effect = kit::Label(card, "", kit::TextStyle::Number).Name("Effect");
  effect.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-(left + right + sp.xs), 34).Pos(left, sp.xs);
  effect.Align(ui::HAlign::Left).AutoSize().Color(pal.action);
  // Secondary, so the currency icon in the price stands out on the dark fill.
  kit::ButtonElement buy = kit::Button(card, "", accent, kit::ButtonKind::Secondary).Name("Upgrade");
  buy.Anchor({1, 0.5f}).Size(right - sp.m, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap(false).AutoSize();
  return {card.object(), title.label(), level.label(), desc.label(), effect.label(), buy.caption(), buy.button()};
}

PrestigeLayerLayout::RowFit PrestigeLayerLayout::FitRows(float room, int rows, float row, float gap) {
  const RowFit as_given{row, gap};
  if (rows <= 0 || row <= 0) return as_given;
  const float step = row + gap;
  if (rows * step - gap <= room) return as_given;  // every row shows
  const int full = static_cast<int>((room + gap) / step);
  if (full < 1 || room - full * step >= kMinPeek) return as_given;
  // Each of the `full` rows above the cut one gives up its share of what the cut row lacks.
  const float need = (full * step - (room - kMinPeek)) / full;
  const float from_gap = std::max(0.f, gap - kMinRowGap);
  if (need > from_gap + kMaxRowGive) return as_given;
  const float g = gap - std::min(need, from_gap);
  return {row - std::max(0.f, need - from_gap), g};
}

int PrestigeLayerBody::RowCount() const {
  const ui::RectTransform* list = List.get();
  const ui::ScrollView* scroll = list ? list->GetComponent<ui::ScrollView>() : nullptr;
  const ui::RectTransform* content = scroll ? scroll->content() : nullptr;
  if (!content) return 0;
  int n = 0;
  for (int i = 0; i < content->transform()->childCount(); ++i) n += content->transform()->GetChild(i)->gameObject()->activeSelf();
  return n;
}

bool PrestigeLayerBody::Apply() {
  ui::RectTransform* card = Card.get();
  Transform* page = card ? card->transform()->parent() : nullptr;
  auto* page_rect = page ? ui::RectTransform::On(page->gameObject()) : nullptr;
  if (!card || !page_rect) return wide_;
  // The card's size as built (its margins to the page then), so the choice does not follow the
  // wide layout's own margins.
  if (!has_tall_card_) {
    tall_card_ = {card->anchorMin(), card->anchorMax(), card->pivot(), card->sizeDelta(), card->anchoredPosition()};
    has_tall_card_ = true;
  }
  const Rect rp = page_rect->rect();
  const Vec2 size{rp.width + tall_card_.size_delta.x, rp.height + tall_card_.size_delta.y};
  const int rows = RowCount();
  if (size == laid_out_size_ && TabsShown == laid_out_tabs_ && rows == laid_out_rows_) return wide_;
  laid_out_size_ = size;
  laid_out_tabs_ = TabsShown;
  laid_out_rows_ = rows;
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  ui::RectTransform* rects[] = {Title.get(), Balance.get(), Description.get(), Button.get(),
                                Requirement.get(), List.get(), Foot.get(), Empty.get(), Tabs.get()};
  if (tall_.empty())
    for (ui::RectTransform* r : rects)
      tall_.push_back(r ? Placement{r->anchorMin(), r->anchorMax(), r->pivot(), r->sizeDelta(), r->anchoredPosition()}
                        : Placement{});
  // Wide once the tall layout would leave the list less than one row.
  const float list_top = TabsShown ? ListTopWithTabs : ListTopAlone;
  wide_ = size.x > size.y && size.y < list_top + PrestigeLayerLayout::kRowHeight + sp.button_height + 2 * sp.m;
  auto place = [](ui::RectTransform* r, const Placement& p) {
    if (!r) return;
    r->setAnchors(p.anchor_min, p.anchor_max);
    r->setPivot(p.pivot);
    r->setSizeDelta(p.size_delta);
    r->setAnchoredPosition(p.position);
  };
  // The list fills its room; its rows close up where that lets the cut row show (set on the rows
  // each frame, as the page rebuilds them).
  auto peek = [&] {
    if (ui::RectTransform* l = List.get())
      row_fit_ = PrestigeLayerLayout::FitRows(l->rect().height, rows, PrestigeLayerLayout::kRowHeight, sp.xs);
  };
  if (ui::RectTransform* t = Title.get()) t->gameObject()->SetActive(!(wide_ && TabsShown));
  if (!wide_) {
    place(card, tall_card_);
    for (std::size_t i = 0; i < tall_.size(); ++i) place(rects[i], tall_[i]);
    if (ui::RectTransform* l = List.get()) l->setOffsetMax({l->offsetMax().x, -list_top});
    peek();
    return wide_;
  }
  // Narrower margins above and below the card: on a landscape screen every unit of height is
  // another part of a row.
  const float inset_y = -tall_card_.size_delta.y / 2;
  place(card, {tall_card_.anchor_min, tall_card_.anchor_max, tall_card_.pivot,
               {tall_card_.size_delta.x, -2 * kWideCardInsetY}, tall_card_.position});
  // Left: title and balance, the description, the reset button with its requirement beside it.
  const float k = kSplit;
  const float desc_h = 96;
  place(Title.get(), {{0, 1}, {0, 1}, {0, 1}, {360, 72}, {sp.l, -sp.s}});
  place(Balance.get(), {{k, 1}, {k, 1}, {1, 1}, {kWideBalanceWidth, 64}, {-sp.m, -20}});
  place(Description.get(), {{0, 1}, {k, 1}, {0, 1}, {-2 * sp.l, desc_h}, {sp.l, -(sp.s + 72)}});
  // The reset button and its requirement on the foot's line, so the card's bottom row lines up.
  place(Button.get(), {{0, 0}, {0, 0}, {0, 0}, {260, sp.button_height}, {sp.l, sp.s}});
  place(Requirement.get(), {{0, 0}, {k, 0}, {0, 0}, {-(sp.l + 260 + sp.m + sp.m), sp.button_height},
                            {sp.l + 260 + sp.m, sp.s}});
  // Right: the list, with the foot under it; where the left column has the height, the foot
  // stands there over the reset button and the list takes the whole right column.
  const float card_h = rp.height - 2 * kWideCardInsetY;
  const bool foot_left = Foot && card_h >= sp.s + 72 + desc_h + 2 * (sp.button_height + sp.s) + sp.xs;
  const float top = sp.xs;
  const float bottom = foot_left ? sp.s : sp.s + sp.button_height + sp.xs;
  if (ui::RectTransform* l = List.get()) {
    l->setAnchors({k, 0}, {1, 1});
    l->setOffsetMin({0, bottom});
    l->setOffsetMax({-sp.m, -top});
  }
  peek();
  if (ui::RectTransform* e = Empty.get()) {
    e->setAnchors({k, 0}, {1, 1});
    e->setOffsetMin({sp.m, bottom});
    e->setOffsetMax({-sp.xl, -top});
  }
  if (foot_left)
    place(Foot.get(), {{0, 0}, {k, 0}, {0, 0}, {-(sp.l + sp.m), sp.button_height}, {sp.l, 2 * sp.s + sp.button_height}});
  else
    place(Foot.get(), {{k, 0}, {1, 0}, {0.5f, 0}, {-sp.m, sp.button_height}, {-sp.m / 2, sp.s}});
  if (ui::RectTransform* t = Tabs.get()) {
    // In the title's row, from the title's left edge to the balance pill.
    constexpr float kTabsHeight = 56;
    const float left = CardInset + sp.l - sp.xs;
    const float right = CardInset + k * size.x - sp.m - kWideBalanceWidth - sp.s;
    t->setAnchors({0, 1}, {0, 1});
    t->setPivot({0, 1});
    t->setSizeDelta({std::max(0.0f, right - left), kTabsHeight});
    // The card's top sits kWideCardInsetY under the page's (CardInset is its built margin).
    const float card_top = CardInset > 0 ? CardInset - (inset_y - kWideCardInsetY) : 0;
    t->setAnchoredPosition({left, -(card_top + sp.s + (72 - kTabsHeight) / 2)});
  }
  return wide_;
}

void PrestigeLayerBody::ApplyRowFit() {
  ui::RectTransform* l = List.get();
  auto* scroll = l ? l->GetComponent<ui::ScrollView>() : nullptr;
  ui::RectTransform* content = scroll ? scroll->content() : nullptr;
  if (!content || row_fit_.row <= 0) return;
  if (auto* group = content->GetComponent<ui::VerticalLayoutGroup>(); group && group->spacing != row_fit_.gap) {
    group->spacing = row_fit_.gap;
    group->SetDirty();
  }
  for (int i = 0; i < content->transform()->childCount(); ++i) {
    auto* le = content->transform()->GetChild(i)->gameObject()->GetComponent<ui::LayoutElement>();
    if (!le || le->preferredHeight == row_fit_.row) continue;
    le->preferredHeight = row_fit_.row;
    le->Changed();
  }
}

float PrestigeLayerBody::OneLineSize(const std::vector<ui::Label*>& labels, float lo, float hi) {
  float size = hi;
  for (ui::Label* t : labels) {
    const ui::RectTransform* r = t->rectTransform();
    const float room = r ? r->rect().width : 0;
    const float wide = t->GetPreferredValues(t->text(), 0).x;  // unwrapped, at the label's own size
    if (room <= 1 || wide <= 0 || t->fontSize() <= 0) continue;
    // Type scales linearly with its size; a little kept back for rounding at the smaller size.
    size = std::min(size, t->fontSize() * room / wide * 0.98f);
  }
  return size >= lo ? size : 0;
}

void PrestigeLayerBody::ShareTitleSize() {
  ui::RectTransform* l = List.get();
  auto* scroll = l ? l->GetComponent<ui::ScrollView>() : nullptr;
  ui::RectTransform* content = scroll ? scroll->content() : nullptr;
  if (!content) return;
  const kit::Theme& th = kit::Theme::Current();
  const struct {
    const char* name;
    kit::TextStyle style;
  } parts[] = {{"Name", kit::TextStyle::Body}, {"Description", kit::TextStyle::Small}};
  std::vector<ui::Label*> labels[std::size(parts)];
  std::size_t key = 0;
  auto mix = [&key](std::size_t h) { key ^= h + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2); };
  for (int i = 0; i < content->transform()->childCount(); ++i) {
    Transform* row = content->transform()->GetChild(i);
    if (!row->gameObject()->activeSelf()) continue;
    for (std::size_t k = 0; k < std::size(parts); ++k) {
      Transform* t = row->Find(parts[k].name);
      auto* label = t ? t->gameObject()->GetComponent<ui::Label>() : nullptr;
      if (!label) continue;
      labels[k].push_back(label);
      mix(std::hash<std::string>{}(label->text()));
      const ui::RectTransform* r = label->rectTransform();
      mix(std::hash<float>{}(r ? r->rect().width : 0));
    }
  }
  mix(labels[0].size());
  if (key == titles_key_) return;
  titles_key_ = key;
  // Each part at the smallest size any row's text fits at, so no row's line stands apart. The
  // descriptions keep to one line while every one of them fits on one at a readable size: a
  // single row wrapping onto a second line would stand apart as much.
  for (std::size_t k = 0; k < std::size(parts); ++k) {
    const float lo = th.type.minimum, hi = th.FontSize(parts[k].style);
    float shared = hi;
    for (ui::Label* t : labels[k]) {
      t->setAutoSizeRange(lo, hi);
      shared = std::min(shared, t->activeFontSize());
    }
    if (parts[k].style == kit::TextStyle::Small)
      if (const float one_line = OneLineSize(labels[k], lo, hi); one_line > 0) shared = one_line;
    for (ui::Label* t : labels[k]) t->setAutoSizeRange(lo, shared);
  }
}

}  // namespace orv::progression
