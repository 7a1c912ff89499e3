/*
 * Builds the two kinds of gear card and rebinds them to new data. A shared base makes the rarity
 * background, which is also the button, with a tinted icon on it; each builder then adds its
 * labels and marks and stores references to them in the card component. Screens call SetData or
 * SetBlueprint first and the mark setters afterwards, since binding hides the new mark, and for a
 * blueprint the check too. A tap is forwarded through OnButtonClicked with the card itself, so a
 * listener reads what the card shows at that moment, which matters when a grid reuses its cards.
 */
#include "game/items/views/item_card.h"

#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/items/views/item_art.h"
#include "game/localization/localization.h"

namespace orv::items {
namespace kit = ui::kit;

namespace {
// Skips the call when the object already has the wanted state, so rebinding a card does not switch
// marks off and on again. A missing mark is ignored.
void Show(const Ref<GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// A corner tag with a short word ("New", "Equipped").
GameObject* Tag(kit::Parent card, const char* key, Color color, Vec2 corner, float width) {
  auto tag = kit::Image(card, kit::Theme::Current().PillSprite(), color, "Tag").Anchor(corner).Size(width, 32).Pos(0, 0);
  // Moves the tag 4 units inward from its corner: the top right corner {1, 1} gives {-4, -4}.
  tag.rect()->setAnchoredPosition({corner.x < 0.5f ? 4.f : -4.f, corner.y < 0.5f ? 4.f : -4.f});
  // One line that shrinks, off the pill's rounded ends: a long word wrapped in the tag falls out of it.
  auto label = kit::Label(tag, "", kit::TextStyle::Caption).Fill(ui::Padding{8, 8, 0, 0}).Align(ui::HAlign::Center).FontSize(20)
                   .Wrap(false).AutoSize().Color(kit::Theme::Current().palette.text_on_accent);
  if (label.label()) Loc::Set(*label.label(), key);
  return tag.object();
}

// What both builders need from Base to fill their own component. The pointers belong to the new
// card's object tree; this struct owns nothing.
struct CardParts {
  GameObject* root;
  ui::Image *background, *icon;
  ui::Button* button;
};

CardParts Base(kit::Parent parent, float size, const char* name) {
  // The rarity card is the tap target itself: a plain button without the kit's themed tints, so a
  // grid of cards costs one image each and no per-frame styling.
  auto bg = kit::Image(parent, ItemArt::RarityBackground(ItemRarity::Common), Color::white(), name).Size(size, size);
  auto* button = bg.object()->AddComponent<ui::Button>();
  auto icon = kit::Image(bg, ItemArt::ItemIcon(""), Color::white(), "Icon").Anchor({0.5f, 0.5f}).Size(size * 0.5f, size * 0.5f)
                  .Pos(0, size * 0.02f);
  // The icon lies over the button, so it must not take the pointer itself, or it could catch taps
  // meant for the card.
  if (auto* img = icon.image()) img->raycastTarget = false;
  return {bg.object(), bg.image(), icon.image(), button};
}
}  // namespace

void ItemCardUI::SetData(const InventoryItemData* def, const InventoryItemModel* item) {
  if (!def || !item) return;
  // Rebinding as the grid scrolls: only what changed is drawn again.
  const bool same_look = data_ && data_->Rarity == def->Rarity && data_->Icon == def->Icon;
  // The level counts as unchanged only along with the look. A card that goes from one item to a
  // different looking one at the same level therefore still has its text written.
  const bool same_level = model_ && model_->Level == item->Level && same_look;
  // The definition is kept as a bare pointer, so it has to outlive the card's use of it. The owned
  // item is copied, so the caller's model may be a temporary or sit in a list that is rebuilt
  // later.
  data_ = def;
  model_ = *item;
  if (!same_look) {
    if (auto* bg = BackgroundImage.get()) bg->setSprite(ItemArt::RarityBackground(def->Rarity));
    if (auto* icon = IconImage.get()) {
      icon->setSprite(ItemArt::ItemIcon(def->Icon));
      icon->setColor(ItemArt::RarityColor(def->Rarity));
    }
  }
  if (!same_level)
    if (auto* lv = LevelText.get()) Loc::SetText(*lv, Loc::Get("Common.LevelDot", item->Level));
  // A reused card could still carry the mark of the item it showed before, so a caller that wants
  // it must call SetNew after SetData.
  SetNew(false);
}
void ItemCardUI::SetEquipped(bool on) { Show(EquippedMark, on); }
void ItemCardUI::SetNew(bool on) { Show(NewMark, on); }
void ItemCardUI::SetChecked(bool on) { Show(CheckMark, on); }

void BlueprintCardUI::SetBlueprint(const LegendaryBlueprintModel& bp, const InventoryItemData* produces,
                                   std::int32_t satisfied, std::int32_t required) {
  // Unlike SetData this compares nothing and redraws on each bind. The blueprint is copied, while
  // the produced item stays a pointer owned elsewhere and may be null, in which case the art step
  // is skipped.
  bp_ = bp;
  produces_ = produces;
  if (produces) {
    if (auto* bg = BackgroundImage.get()) bg->setSprite(ItemArt::RarityBackground(produces->Rarity));
    if (auto* icon = IconImage.get()) {
      icon->setSprite(ItemArt::ItemIcon(produces->Icon));
      icon->setColor(ItemArt::RarityColor(produces->Rarity));
    }
  }
  if (auto* t = ProgressText.get()) Loc::SetText(*t, std::to_string(satisfied) + "/" + std::to_string(required));
  // Both marks are cleared here, so a caller sets the check after this call, as the salvage grid
  // does.
  SetNew(false);
  SetChecked(false);
}
void BlueprintCardUI::SetNew(bool on) { Show(NewMark, on); }
void BlueprintCardUI::SetChecked(bool on) { Show(CheckMark, on); }

// The image fills its parent and is what the button is hit through; the caller connects onClick on
// the returned button.
ui::Button* MakeTapArea(kit::Parent parent, Color color, const char* name) {
  auto img = kit::Image(parent, kit::Theme::Current().WhiteSprite(), color, name).Fill();
  return img.object()->AddComponent<ui::Button>();
}

ItemCardUI* BuildItemCard(kit::Parent parent, float size) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  CardParts p = Base(parent, size, "ItemCard");
  auto* card = p.root->AddComponent<ItemCardUI>();
  card->BackgroundImage = p.background;
  card->IconImage = p.icon;
  card->Button = p.button;
  // Level top left, the new tag top right, the equipped strip along the foot.
  auto level = kit::Label(p.root, "", kit::TextStyle::Number).Anchor({0, 1}).Size(size * 0.55f, 32).Pos(8, -4)
                   .Align(ui::HAlign::Left).FontSize(22).Color(pal.text);
  card->LevelText = level.label();
  card->NewMark = Tag(p.root, "Common.New", pal.credits, {1, 1}, 64);
  card->EquippedMark = Tag(p.root, "Common.Equipped", pal.success, {0.5f, 0}, size - 12);
  // The height of 36 is the equipped strip's inset of 4 plus its height of 32, which puts the
  // check just above the strip.
  auto check = kit::Icon(p.root, kIconCheck, 48).Anchor({1, 0}).Pos(-6, 36);
  check.Color(pal.success);
  card->CheckMark = check.object();
  // The marks are built as active objects, so a fresh card has to hide them before its first
  // binding.
  card->SetEquipped(false);
  card->SetNew(false);
  card->SetChecked(false);
  // The card is both the connection's owner and the signal's argument, so listeners connect once
  // and ask the card for its current data.
  p.button->onClick.Connect(card, [card] { card->OnButtonClicked.Emit(card); });
  return card;
}

BlueprintCardUI* BuildBlueprintCard(kit::Parent parent, float size) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  CardParts p = Base(parent, size, "BlueprintCard");
  auto* card = p.root->AddComponent<BlueprintCardUI>();
  card->BackgroundImage = p.background;
  card->IconImage = p.icon;
  card->Button = p.button;
  // A blueprint reads as a plan: the icon dimmed behind a grid of lines.
  if (p.icon) p.icon->transform()->setLocalScale({0.8f, 0.8f, 1});
  // Progress top left, the new tag top right, the blueprint badge along the foot.
  auto badge = kit::Image(p.root, kit::Theme::Current().PillSprite(), pal.action, "Badge").Anchor({0.5f, 0}).Size(size - 12, 30)
                   .Pos(0, 4);
  auto badge_text = kit::Label(badge, "", kit::TextStyle::Caption).Fill(0).Align(ui::HAlign::Center).FontSize(20)
                        .Color(pal.text_on_accent);
  if (badge_text.label()) Loc::Set(*badge_text.label(), "UI.Inventory.BlueprintBadge");
  auto progress = kit::Label(p.root, "", kit::TextStyle::Number).Anchor({0, 1}).Size(size * 0.55f, 32).Pos(8, -4)
                      .Align(ui::HAlign::Left).FontSize(22).Color(pal.text);
  card->ProgressText = progress.label();
  card->NewMark = Tag(p.root, "Common.New", pal.credits, {1, 1}, 64);
  auto check = kit::Icon(p.root, kIconCheck, 48).Anchor({1, 0}).Pos(-6, 36);
  check.Color(pal.success);
  card->CheckMark = check.object();
  card->SetNew(false);
  card->SetChecked(false);
  p.button->onClick.Connect(card, [card] { card->OnButtonClicked.Emit(card); });
  return card;
}

}  // namespace orv::items
