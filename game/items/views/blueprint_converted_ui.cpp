/*
 * Fills, drives and builds the panel that shows a freshly crafted item. Open sets the picture and
 * name colour, keeps the sub-stat text in a member and hands the two typed texts to Reveal. Apply
 * then copies Reveal's present state into the labels, the picture's alpha and the claim button.
 * SkipPhase moves Reveal on and runs the same Apply, so the progress lives in Reveal and not in
 * the widgets.
 */
#include "game/items/views/blueprint_converted_ui.h"

#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/items/item_stat_calculator.h"
#include "game/items/views/item_art.h"
#include "game/localization/localization.h"

namespace orv::items {
namespace kit = ui::kit;

void BlueprintConvertedUI::Open(const InventoryItemData* def) {
  if (!def) return;
  ItemArt::ShowPicture(def, BackgroundImage.get(), ItemImage.get());
  if (ui::Image* i = ItemImage.get()) i->gameObject()->SetActive(!def->Icon.empty());
  if (ui::Label* t = NameText.get()) t->setColor(ItemArt::RarityColor(def->Rarity));
  // sub_stats_ and Reveal must both be set before the Apply below reads them, or the panel would
  // come up with the previous craft's texts.
  sub_stats_ = ItemStatCalculator::BuildSubStatText(def);
  Reveal.Start(Loc::ItemName(def->Id), ItemStatCalculator::FormatMainStat(ItemStatCalculator::GetMainStat(def, 1)));
  gameObject()->SetActive(true);
  Apply();
}

void BlueprintConvertedUI::Apply() {
  // Plain text while typing: a partly typed markup tag must never be read as one.
  if (ui::Label* t = NameText.get()) Loc::SetPlainText(*t, Reveal.VisibleName());
  if (ui::Label* t = DescriptionText.get()) Loc::SetPlainText(*t, Reveal.VisibleDescription());
  // The sub-stats arrive whole with the picture's fade.
  const bool faded_in = Reveal.CurrentPhase() >= widgets::ClaimReveal::FadeIcon;
  // Emptied until the fade, since the reused label may still hold the last item's text. The
  // comparison above needs the phases declared in the order they run.
  if (ui::Label* t = SubStatText.get()) Loc::SetPlainText(*t, faded_in ? sub_stats_ : std::string());
  if (ui::CanvasGroup* g = ItemCanvasGroup.get()) g->setAlpha(Reveal.IconAlpha());
  if (ClaimButton) ClaimButton->gameObject()->SetActive(Reveal.ClaimShown());
}

BlueprintConvertedUI* BuildBlueprintConvertedUI() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup, "BlueprintConvertedCanvas");
  canvas->setSortingOrder(kit::kPopupSortingOrder - 9);
  kit::ImageElement root = kit::Box(kit::Parent(canvas), pal.backdrop.WithAlpha(0.86f), "BlueprintConverted");
  root.Fill(0).Raycast(true);
  GameObject* go = root.object();
  // Switched off before the component is added, so its references are in place by the time Open
  // first turns it on.
  go->SetActive(false);
  auto* backdrop = go->AddComponent<ui::Button>();
  kit::ImageElement card = kit::Panel(root, "Card").Size(600, 660);  // fits a landscape screen
  auto picture = kit::Rect(card, "Item").Anchor({0.5f, 1}).Size(200, 200).Pos(0, -36);
  // Glow, background and icon all sit under this one group, so a single alpha fades them together.
  auto* group = picture.object()->AddComponent<ui::CanvasGroup>();
  kit::Image(picture, SpriteFactory::Glow(128), pal.credits.WithAlpha(0.22f), "Glow").Fill(-28).Raycast(false);
  Ref<ui::Image> bg, icon;
  ItemArt::Picture(picture, 200, {0, 0}, bg, icon);
  // Stretched across the card, so the width is an offset: 600 - 64 = 536 units. Each text starts
  // below the end of the one before: 254 + 64 = 318, then 324; 324 + 48 = 372, then 380.
  auto name = kit::Label(card, "", kit::TextStyle::Title).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -254).Size(-64, 64)
                  .Align(ui::HAlign::Center).Wrap();
  auto main = kit::Label(card, "", kit::TextStyle::Number).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -324).Size(-64, 48)
                  .Align(ui::HAlign::Center).Color(pal.credits);
  auto subs = kit::Label(card, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, -380).Size(-80, 120)
                  .Align(ui::HAlign::Center, ui::VAlign::Top).Wrap().Color(pal.text);
  auto claim = kit::Button(card, "", kit::Accent::Success).Name("Claim").Anchor({0.5f, 0}).Size(320, 96).Pos(0, 36);
  if (ui::Label* l = claim.caption()) Loc::Set(*l, "UI.BlueprintConverted.Claim");
  auto* ui = go->AddComponent<BlueprintConvertedUI>();
  ui->ItemImage = icon;
  ui->BackgroundImage = bg;
  ui->ItemCanvasGroup = group;
  ui->NameText = name.label();
  ui->DescriptionText = main.label();
  ui->SubStatText = subs.label();
  ui->BackgroundButton = backdrop;
  ui->ClaimButton = claim.button();
  return ui;
}

}  // namespace orv::items
