/*
 * Builds the popup that lists one weapon's upgrades, and the rows in it. SetInput must give the
 * weapon before Init, which writes the title and makes one bound row for each upgrade definition.
 * What a row shows follows PrestigeSystem::WeaponSlotState: negative is locked, 0 is open to buy
 * at the next price, 1 is bought. A click only asks PrestigeSystem to buy; the rows redraw when
 * WeaponUpgradesChanged fires, and a change of points rechecks just the button and the price's
 * tint.
 */
#include "game/progression/views/weapon_upgrades/weapon_upgrade_info_popup.h"

#include <utility>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/widgets/pointers.h"

namespace orv::progression {

namespace kit = ui::kit;

namespace {

// Sizes both the row card and the list, so the two change together. The offsets inside the row are
// fixed numbers and have to be checked against a new height.
constexpr float kRowH = 132;

// Kinds without a name (values no kind has) key by their number.
std::string KindName(AttackKind kind) {
  const std::string_view name = AttackKindName(kind);
  return name.empty() ? std::to_string(static_cast<std::int32_t>(kind)) : std::string(name);
}

}  // namespace

// ---- row -----------------------------------------------------------------------------------------

std::string WeaponUpgradeInfoElementUI::DescriptionKey(AttackKind kind, std::int32_t param) {
  // Damage and attack speed share one text across all weapons. Any other parameter has a text per
  // weapon, so its key also carries the kind's name.
  const std::string name(WeaponParamName(param));
  if (param == static_cast<std::int32_t>(WeaponParamId::Damage) ||
      param == static_cast<std::int32_t>(WeaponParamId::AttackSpeed))
    return "Content.WeaponUpgrade." + name + ".Desc";
  return "Content.WeaponUpgrade." + KindName(kind) + "." + name + ".Desc";
}

void WeaponUpgradeInfoElementUI::Bind(AttackKind kind, std::int32_t index) {
  kind_ = kind;
  index_ = index;
  // Sprite and colour are read before the first Refresh, which may replace the sprite and fade the
  // colour; Refresh works from these stored values.
  if (ButtonImage) button_default_sprite_ = ButtonImage->sprite();
  if (BackgroundImage) background_color_ = BackgroundImage->color();
  const auto* d = PrestigeSystem::WeaponUpgradeDef(kind, index);
  if (NameText) {
    // Without a definition the row is numbered from 1, so index 0 reads as 1, and its description
    // is empty.
    if (d) Loc::SetText(*NameText, Loc::Get("Content.WeaponUpgrade." + std::string(WeaponParamName(d->Param)) + ".Name"));
    else Loc::Set(*NameText, "UI.Prestige.UnnamedUpgrade", index + 1);
  }
  if (DescriptionText) Loc::SetText(*DescriptionText, d ? Loc::Get(DescriptionKey(kind, d->Param)) : std::string());
  if (EffectText) Loc::SetPlainText(*EffectText, WeaponMetaEffects::WeaponUpgradeEffectText(kind, index));
  Ref<WeaponUpgradeInfoElementUI> self(this);
  if (UpgradeButton) {
    kit::Rebind(UpgradeButton->onClick, this, [this] { OnBuyClicked(); });
    // Connecting again would run the handler twice for one tap. The handler reads kind_ and index_
    // when it runs, so one connection is enough.
    if (!bound_) {
      UpgradeButton->onDisabledTap.Connect([self] {
        if (self) self->OnBuyShortTap();
      });
    }
  }
  if (!bound_) {
    // Points change only what can be afforded, while a purchase can also change a slot's state and
    // so needs the full redraw.
    Listen(PlayerData::PrestigeChanged, [this](std::int64_t) { RefreshButtonInteractable(); });
    Listen(PlayerData::WeaponUpgradesChanged, [this] { Refresh(); });
  }
  bound_ = true;
  Refresh();
}

void WeaponUpgradeInfoElementUI::Refresh() {
  const kit::Palette& pal = kit::Theme::Current().palette;
  const std::int32_t state = PrestigeSystem::WeaponSlotState(kind_, index_);
  const bool locked = state < 0;
  if (BackgroundImage) {
    if (SpritePtr s = locked ? LockedBackgroundSprite : UnlockedBackgroundSprite) BackgroundImage->setSprite(s);
    // Without authored sprites a locked row is drawn receded.
    Color c = background_color_;
    // Starts from the stored colour and not the image's current one, or repeated refreshes would
    // add up: an alpha of 1 gives 0.55 each time instead of 0.55, then 0.3025.
    if (locked) c.a *= 0.55f;
    BackgroundImage->setColor(c);
  }
  if (LockedOverlay) LockedOverlay->SetActive(locked);
  if (UpgradeButton) UpgradeButton->gameObject()->SetActive(!locked);
  if (CostText) CostText->gameObject()->SetActive(!locked);
  if (ButtonImage) ButtonImage->setSprite(state == 1 && UpgradedFrameSprite ? UpgradedFrameSprite : button_default_sprite_);
  // A locked row's text is left as it is, since the label is hidden; the refresh that unlocks the
  // row writes it.
  if (CostText) {
    if (state == 1) Loc::SetText(*CostText, kit::SpriteTag(kIconCheck) + " " + Loc::Get("UI.Prestige.Upgraded"));
    else if (state == 0)
      Loc::Set(*CostText, "UI.Prestige.UpgradeWithCost", PrestigeCostText(PrestigeSystem::NextWeaponUpgradeCost(kind_)));
  }
  if (EffectText) EffectText->setColor(locked ? pal.text_muted : pal.action);
  RefreshButtonInteractable();
  if (UpgradeTutorial) {
    UpgradeTutorial->HideWhilePageOpen = false;
    // An unset hook counts as no. The pointer is stopped as well as started here, so it leaves the
    // row once the hook no longer names it.
    const bool point = WeaponUpgradeHooks.point_weapon_slot && WeaponUpgradeHooks.point_weapon_slot(kind_, index_);
    if (point) UpgradeTutorial->PlayTutorial();
    else UpgradeTutorial->StopTutorial();
  }
}

void WeaponUpgradeInfoElementUI::RefreshButtonInteractable() {
  const std::int32_t state = PrestigeSystem::WeaponSlotState(kind_, index_);
  // A balance equal to the price is enough. With 40 points and a price of 50 the button is
  // disabled and the price tinted as short; a bought row is disabled too, but keeps its normal
  // tint.
  const bool affordable = state == 0 && PlayerData::Prestige() >= PrestigeSystem::NextWeaponUpgradeCost(kind_);
  if (UpgradeButton) UpgradeButton->setInteractable(affordable);
  // Only the next upgrade's price is ever shown as out of reach.
  if (CostText) gameui::CostTextTint::Apply(CostText.get(), state != 0 || affordable);
}

void WeaponUpgradeInfoElementUI::OnBuyClicked() {
  // Every refusal shows the same message, whatever its cause.
  if (!PrestigeSystem::TryBuyWeaponUpgrade(kind_, index_)) ShowNotEnoughPrestige();
}

void WeaponUpgradeInfoElementUI::OnBuyShortTap() {
  // Bought rows have a disabled button as well, so their taps also arrive here. Only a row in
  // state 0, disabled for want of points, is reported.
  if (PrestigeSystem::WeaponSlotState(kind_, index_) != 0) return;
  if (WeaponUpgradeHooks.currency_short)
    WeaponUpgradeHooks.currency_short("weapon_meta", PrestigeSystem::NextWeaponUpgradeCost(kind_), PlayerData::Prestige());
}

// ---- list popup ----------------------------------------------------------------------------------

Template WeaponUpgradeInfoPopup::MakeTemplate() {
  // The theme is read inside the lambda, so each build uses the theme current at that moment.
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("WeaponUpgradeInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<WeaponUpgradeInfoPopup>();

    // Room for seven rows: 7 * 132 = 924, plus the six gaps between them. Further rows are reached
    // by scrolling.
    const float title_h = 72, list_h = 7 * kRowH + 6 * sp.xs;
    // Adds up the same parts as `top` and `bottom` below, so at full height exactly list_h is left
    // for the list.
    const float h = sp.l + title_h + sp.s + list_h + sp.l + sp.button_height + sp.l;
    const Vec2 size{656, h};
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(size);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, title_h, sp.l).Color(pal.gems).AutoSize();
    popup->CloseButton = kit::CornerCloseButton(panel).button();
    kit::ScrollListElement list = kit::ScrollList(panel).Name("Upgrades");
    gameui::AddScrollCue(list.object());
    // The list takes what the panel loses on a short screen (a landscape one): it scrolls, and its
    // rows keep their type size.
    const float top = sp.l + title_h + sp.s, bottom = sp.l + sp.button_height + sp.l;
    list.Fill(ui::Padding{sp.m, sp.m, top, bottom});
    // The panel never shrinks below its fixed parts plus two rows with their gaps, 264 + 2 *
    // sp.xs.
    gameui::FitPanelToRoom(root, panel.rect(), size)->MinHeight = top + bottom + 2 * (kRowH + sp.xs);
    kit::GroupElement content = list.content();
    content.Spacing(sp.xs);
    popup->ElementsParent = content.transform();
    kit::ButtonElement done = kit::FooterButton(panel, kit::Accent::Action, "Done");
    if (ui::Label* caption = done.caption()) Loc::Set(*caption, "Common.Close");
    Ref<WeaponUpgradeInfoPopup> self(popup);
    done.OnClick([self] {
      if (self) self->OnCloseClicked();
    });

    // Runs later, from BuildList, when the outer locals are gone; it therefore captures nothing
    // and fetches the theme itself.
    popup->ElementPrefab = [] {
      const kit::Theme& t = kit::Theme::Current();
      const kit::Spacing& s = t.spacing;
      const kit::Palette& p = t.palette;
      kit::ImageElement card = kit::Card(kit::Parent(nullptr), "UpgradeRow").Preferred(-1, kRowH);
      auto* row = card.object()->AddComponent<WeaponUpgradeInfoElementUI>();
      const float right_w = 236;
      kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
      name.Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Size(-(right_w + 2 * s.m), 40).Pos(s.m, -14).Align(ui::HAlign::Left);
      kit::LabelElement desc = kit::Label(card, "", kit::TextStyle::Small).Name("Description");
      // The name ends at 14 + 40 = 54 from the top, so the description starts at 56 and has 132 -
      // 56 - 12 = 64 of height.
      desc.Anchors({0, 0}, {1, 1}).Fill(ui::Padding{s.m, right_w + s.m, 56, 12})
          .Align(ui::HAlign::Left, ui::VAlign::Top)
          .Wrap()
          .Color(p.text_muted);
      kit::LabelElement effect = kit::Label(card, "", kit::TextStyle::Number).Name("Effect");
      effect.Anchor({1, 1}).Size(right_w - s.s, 40).Pos(-s.m, -12).Align(ui::HAlign::Center).Color(p.action);
      // Secondary, so the violet prestige icon in the price stays visible.
      kit::ButtonElement buy = kit::Button(card, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Buy");
      buy.Anchor({1, 0}).Size(right_w - s.s, 64).Pos(-s.m, 14);
      // Takes the same place as the buy button; Refresh shows one or the other.
      kit::Element lock = kit::Rect(card, "Locked").Anchor({1, 0}).Size(right_w - s.s, 64).Pos(-s.m, 14);
      kit::Icon(lock, kIconLock, 40).Anchor({0.5f, 0.5f}).Color(p.warning);
      row->UpgradeButton = buy.button();
      row->ButtonImage = buy.Get<ui::Image>();
      row->CostText = buy.caption();
      row->NameText = name.label();
      row->DescriptionText = desc.label();
      row->EffectText = effect.label();
      row->LockedOverlay = lock.object();
      row->BackgroundImage = card.image();
      // A child of the button, so the pointer is hidden along with it on a locked row.
      kit::Element holder = kit::Rect(buy, "Pointer").Anchor({0, 0.5f}).Size(48, 48).Pos(-52, 0);
      kit::Icon(holder, kIconPlay, 48).Fill(0).Color(p.credits);
      row->UpgradeTutorial = holder.object()->AddComponent<widgets::TutorialUI>();
      return card.object();
    };
    popup->TitleText = title.label();
    return root;
  };
}

void WeaponUpgradeInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  if (TitleText) Loc::SetText(*TitleText, PrestigeSystem::WeaponDisplayName(Weapon));
  BuildList();
}

void WeaponUpgradeInfoPopup::BuildList() {
  for (auto& r : spawned_)
    if (r) {
      // Hidden first, so an old row is out of sight whenever its destruction takes effect.
      r->gameObject()->SetActive(false);
      Destroy(r->gameObject());
    }
  spawned_.clear();
  if (!ElementPrefab || !ElementsParent) return;
  const std::int32_t n = PrestigeSystem::WeaponUpgradeDefCount(Weapon);
  for (std::int32_t i = 0; i < n; ++i) {
    auto* row = InstantiateAs<WeaponUpgradeInfoElementUI>(ElementPrefab, ElementsParent.get());
    // A row that fails to build is skipped, so a position in spawned_ need not equal the upgrade's
    // index; use the row's index().
    if (!row) continue;
    row->Bind(Weapon, i);
    spawned_.emplace_back(row);
  }
}

// Both the corner button and the footer button end here, and the callback given to Init is passed
// on to the factory.
void WeaponUpgradeInfoPopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

const gameui::PopupKind WeaponUpgradeInfoPopup::Kind{"WeaponUpgradeInfoPopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::progression
