#include "game/progression/views/prestige_layer_layout.h"

#include <algorithm>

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
  desc.Align(ui::HAlign::Left, ui::VAlign::Top).Wrap().Color(pal.text_muted);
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
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  title.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + 110), 36).Pos(sp.m, -12);
  title.Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({1, 1}).Size(100, 36).Pos(-(right + sp.s), -12).Align(ui::HAlign::Right).Color(level_color);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  // Two lines at most, in the room between the name and the effect line.
  desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + sp.s), 54).Pos(sp.m, -48);
  desc.Align(ui::HAlign::Left).Wrap(true).AutoSize().Color(pal.text_muted);
  kit::LabelElement effect = kit::Label(card, "", kit::TextStyle::Number).Name("Effect");
  effect.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-(sp.m + right + sp.s), 34).Pos(sp.m, sp.xs);
  effect.Align(ui::HAlign::Left).AutoSize().Color(pal.action);
  // Secondary, so the currency icon in the price stands out on the dark fill.
  kit::ButtonElement buy = kit::Button(card, "", accent, kit::ButtonKind::Secondary).Name("Upgrade");
  buy.Anchor({1, 0.5f}).Size(right - sp.m, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap(false).AutoSize();
  return {card.object(), title.label(), level.label(), desc.label(), effect.label(), buy.caption(), buy.button()};
}

bool PrestigeLayerBody::Apply() {
  ui::RectTransform* card = Card.get();
  if (!card) return wide_;
  const Rect rc = card->rect();
  const Vec2 size{rc.width, rc.height};
  if (size == laid_out_size_ && TabsShown == laid_out_tabs_) return wide_;
  laid_out_size_ = size;
  laid_out_tabs_ = TabsShown;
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
  if (ui::RectTransform* t = Title.get()) t->gameObject()->SetActive(!(wide_ && TabsShown));
  if (!wide_) {
    for (std::size_t i = 0; i < tall_.size(); ++i) place(rects[i], tall_[i]);
    if (ui::RectTransform* l = List.get()) l->setOffsetMax({l->offsetMax().x, -list_top});
    return wide_;
  }
  // Left: title and balance, the description, the reset button with its requirement beside it.
  const float k = kSplit;
  const float desc_h = 96;
  const float button_top = sp.s + 72 + desc_h + sp.xs;
  place(Title.get(), {{0, 1}, {0, 1}, {0, 1}, {360, 72}, {sp.l, -sp.s}});
  place(Balance.get(), {{k, 1}, {k, 1}, {1, 1}, {kWideBalanceWidth, 64}, {-sp.m, -20}});
  place(Description.get(), {{0, 1}, {k, 1}, {0, 1}, {-2 * sp.l, desc_h}, {sp.l, -(sp.s + 72)}});
  place(Button.get(), {{0, 1}, {0, 1}, {0, 1}, {260, sp.button_height}, {sp.l, -button_top}});
  place(Requirement.get(), {{0, 1}, {k, 1}, {0, 1}, {-(sp.l + 260 + sp.m + sp.m), sp.button_height},
                            {sp.l + 260 + sp.m, -button_top}});
  // Right: the list and the foot.
  const float top = sp.m;
  const float bottom = sp.s + sp.button_height + sp.s;
  if (ui::RectTransform* l = List.get()) {
    l->setAnchors({k, 0}, {1, 1});
    l->setOffsetMin({0, bottom});
    l->setOffsetMax({-sp.m, -top});
  }
  if (ui::RectTransform* e = Empty.get()) {
    e->setAnchors({k, 0}, {1, 1});
    e->setOffsetMin({sp.m, bottom});
    e->setOffsetMax({-sp.xl, -top});
  }
  place(Foot.get(), {{k, 0}, {1, 0}, {0.5f, 0}, {-sp.m, sp.button_height}, {-sp.m / 2, sp.s}});
  if (ui::RectTransform* t = Tabs.get()) {
    // In the title's row, from the title's left edge to the balance pill.
    constexpr float kTabsHeight = 56;
    const float left = CardInset + sp.l - sp.xs;
    const float right = CardInset + k * size.x - sp.m - kWideBalanceWidth - sp.s;
    t->setAnchors({0, 1}, {0, 1});
    t->setPivot({0, 1});
    t->setSizeDelta({std::max(0.0f, right - left), kTabsHeight});
    t->setAnchoredPosition({left, -(CardInset + sp.s + (72 - kTabsHeight) / 2)});
  }
  return wide_;
}

}  // namespace orv::progression
