#include "game/progression/views/prestige_layer_layout.h"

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
  return {balance.label(), go.button(), go.caption(), requirement.label()};
}

PrestigeLayerLayout::Row PrestigeLayerLayout::BuildUpgradeRow(const char* name, kit::Accent accent, Color level_color) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement card = kit::Card(nullptr, name).Size(600, kRowHeight).Preferred(-1, kRowHeight);
  const float right = kRowButtonColumn;
  kit::LabelElement title = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
  title.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + 110), 40).Pos(sp.m, -sp.s);
  title.Align(ui::HAlign::Left).AutoSize();
  kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Small).Name("Level");
  level.Anchor({1, 1}).Size(100, 40).Pos(-(right + sp.s), -sp.s).Align(ui::HAlign::Right).Color(level_color);
  kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
  desc.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(sp.m + right + sp.s), 36).Pos(sp.m, -(sp.s + 42));
  desc.Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(pal.text_muted);
  kit::LabelElement effect = kit::Label(card, "", kit::TextStyle::Number).Name("Effect");
  effect.Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Size(-(sp.m + right + sp.s), 40).Pos(sp.m, sp.s);
  effect.Align(ui::HAlign::Left).AutoSize().Color(pal.action);
  // Secondary, so the currency icon in the price stands out on the dark fill.
  kit::ButtonElement buy = kit::Button(card, "", accent, kit::ButtonKind::Secondary).Name("Upgrade");
  buy.Anchor({1, 0.5f}).Size(right - sp.m, sp.button_height).Pos(-sp.m, 0);
  if (ui::Label* c = buy.caption()) kit::LabelElement(c->gameObject()).FontSize(th.FontSize(kit::TextStyle::Small)).Wrap(false).AutoSize();
  return {card.object(), title.label(), level.label(), desc.label(), effect.label(), buy.caption(), buy.button()};
}

}  // namespace orv::progression
