#include "game/skills/views/skills_page.h"

#include <algorithm>

#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/loadout/loadout_hooks.h"
#include "game/localization/localization.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_icons.h"
#include "game/state/player_data.h"
#include "game/ui/hud/hud_view.h"

namespace orv::skills {
namespace {

namespace kit = ui::kit;

constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;  // the tab bar (the skill bar hides under pages)
constexpr float kSlot = 92;
constexpr float kCardW = 192;
constexpr float kCardH = 156;

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void ShowIcon(ui::Image* icon, SkillKind kind) {
  if (!icon) return;
  SpritePtr s = SkillIcons::For(kind, 96);
  icon->gameObject()->SetActive(s != nullptr);
  if (!s) return;
  icon->setSprite(s);
  icon->setColor(SkillIcons::Tint(kind));
}

}  // namespace

GameObject* SkillsPage::Build(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement page = kit::Box(kit::Parent(parent), pal.backdrop.WithAlpha(0.97f), "SkillsPage");
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  GameObject* go = page.object();
  go->SetActive(false);
  auto* p = go->AddComponent<SkillsPage>();
  kit::ImageElement body = kit::Panel(page, "Body").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});

  kit::LabelElement title = kit::Label(body, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0, 1}).Size(360, 64).Pos(sp.l, -sp.s).Align(ui::HAlign::Left);
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Skills.Title");
  kit::ImageElement pill = kit::Image(body, th.PillSprite(), pal.raised, "Gems").Anchor({1, 1}).Size(200, 60).Pos(-sp.m, -sp.s - 2);
  p->GemsText = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{sp.s, sp.s, 0, 0}).Align(ui::HAlign::Center).Color(pal.gems).label();

  // Slots and cards scroll between the title and the actions where the screen is short.
  kit::ScrollListElement scroll = kit::ScrollList(body);
  scroll.Name("Skills").Fill(ui::Padding{sp.s, sp.s, 92, sp.m + sp.button_height + sp.s});
  kit::GroupElement list = scroll.content();
  list.Spacing(sp.m).ControlSize(true, false).Align(ui::Alignment::UpperCenter);
  // The six equip slots.
  auto slots = kit::Row(list, 10).Preferred(-1, kSlot).Size(0, kSlot);
  slots.Align(ui::Alignment::MiddleCenter).ControlSize(false, false).Expand(false, false);
  for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i) {
    Slot s;
    auto plate = kit::Image(slots, th.ButtonSprite(), pal.raised, "Slot." + std::to_string(i)).Size(kSlot, kSlot).Preferred(kSlot, kSlot);
    plate.image()->setType(ui::ImageType::Sliced);
    plate.Raycast(true);
    s.Plate = plate.image();
    s.Button = plate.object()->AddComponent<ui::Button>();
    auto icon = kit::Image(plate, nullptr, Color::white(), "Icon").Fill(16).Raycast(false).PreserveAspect(true);
    s.Icon = icon.image();
    s.Empty = kit::Icon(plate, kIconPlus, 36).Color(pal.text_muted).object();
    p->Slots.push_back(s);
  }

  // A card per kind, three to a row.
  auto grid = kit::Grid(list, {kCardW, kCardH}, {12, 12}).Preferred(-1, 3 * kCardH + 24).Size(0, 3 * kCardH + 24);
  grid.Align(ui::Alignment::UpperCenter);
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) {
    Card c;
    auto card = kit::Image(grid, th.ButtonSprite(), pal.raised, "Card." + std::to_string(k));
    card.image()->setType(ui::ImageType::Sliced);
    card.Raycast(true);
    c.Plate = card.image();
    c.Button = card.object()->AddComponent<ui::Button>();
    c.Icon = kit::Image(card, nullptr, Color::white(), "Icon").Anchor({0.5f, 1}).Size(56, 56).Pos(0, -10).Raycast(false).PreserveAspect(true).image();
    c.Name = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-12, 30).Pos(0, -68).Align(ui::HAlign::Center).AutoSize().label();
    c.Rarity = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-12, 28).Pos(0, -96).Align(ui::HAlign::Center).AutoSize().label();
    auto track = kit::Image(card, th.PillSprite(), pal.backdrop, "Copies").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 26).Pos(0, 8).Raycast(false);
    auto fill = kit::Box(track, pal.success.WithAlpha(0.8f), "Fill").Fill(ui::Padding{10, 10, 5, 5}).Raycast(false);
    fill.image()->setType(ui::ImageType::Filled);
    fill.image()->setFillMethod(ui::FillMethod::Horizontal);
    c.CopiesFill = fill.image();
    c.Copies = kit::Label(track, "", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.text).label();
    auto eq = kit::Icon(card, kIconCheck, 30).Anchor({1, 1}).Pos(-20, -20).Color(pal.success);
    c.Equipped = eq.object();
    p->Cards.push_back(c);
  }

  // The three actions along the bottom.
  auto actions = kit::Row(body, sp.s).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.m, sp.button_height).Pos(0, sp.m);
  actions.ControlSize(true, true).Expand(true, true);
  auto roll = kit::Button(actions, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Roll");
  p->RollButton = roll.button();
  p->RollText = roll.caption();
  auto upgrade = kit::Button(actions, "", kit::Accent::Success, kit::ButtonKind::Secondary).Name("UpgradeAll");
  if (ui::Label* l = upgrade.caption()) Loc::Set(*l, "Common.UpgradeAll");
  p->UpgradeButton = upgrade.button();
  auto best = kit::Button(actions, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("EquipBest");
  if (ui::Label* l = best.caption()) Loc::Set(*l, "Common.EquipBest");
  p->EquipBestButton = best.button();
  p->UpgradeBadge = kit::Image(upgrade, SpriteFactory::Circle(32), pal.warning, "Badge").Anchor({1, 1}).Size(22, 22).Pos(-8, -8).Raycast(false).object();
  p->EquipBestBadge = kit::Image(best, SpriteFactory::Circle(32), pal.warning, "Badge").Anchor({1, 1}).Size(22, 22).Pos(-8, -8).Raycast(false).object();
  go->SetActive(true);
  p->Refresh();
  return go;
}

void SkillsPage::OnEnable() {
  for (std::size_t i = 0; i < Cards.size(); ++i)
    if (ui::Button* b = Cards[i].Button.get()) Listen(b->onClick, [this, i] { CardTapped(i); });
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (ui::Button* b = Slots[i].Button.get()) Listen(b->onClick, [this, i] { SlotTapped(i); });
  if (ui::Button* b = RollButton.get()) Listen(b->onClick, [this] { Roll(); });
  if (ui::Button* b = UpgradeButton.get()) Listen(b->onClick, [] { PlayerData::UpgradeAllSkills(); });
  if (ui::Button* b = EquipBestButton.get()) Listen(b->onClick, [] {
      if (!PlayerData::IsCurrentEquipBest()) PlayerData::EquipBest();
    });
  Listen(PlayerData::GemsChanged, [this](std::int64_t) { Refresh(); });
  Listen(PlayerData::SkillObtained, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillCountChanged, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillRarityChanged, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillEquipChanged, [this] { Refresh(); });
  Refresh();
}

bool SkillsPage::HasNotification() const {
  return PlayerData::HasAnyPendingSkillUpgrade() || !PlayerData::IsCurrentEquipBest();
}

void SkillsPage::Refresh() {
  const kit::Palette& pal = kit::Theme::Current().palette;
  // Owned first: higher rarity, then more copies, then the lower kind.
  std::vector<SkillState> owned;
  for (const SkillState& s : PlayerData::AllSkillStates())
    if (s.Owned) owned.push_back(s);
  std::stable_sort(owned.begin(), owned.end(), [](const SkillState& a, const SkillState& b) {
    if (a.Rarity != b.Rarity) return a.Rarity > b.Rarity;
    if (a.Count != b.Count) return a.Count > b.Count;
    return a.Kind < b.Kind;
  });
  order_.clear();
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    Card& c = Cards[i];
    const bool has = i < owned.size();
    if (c.Icon) c.Icon->gameObject()->SetActive(has);
    if (c.CopiesFill) c.CopiesFill->transform()->parent()->gameObject()->SetActive(has);
    if (c.Button) c.Button->setInteractable(has);
    if (!has) {
      if (c.Plate) c.Plate->setColor(pal.raised.WithAlpha(0.45f));
      if (c.Name) Loc::Set(*c.Name, "UI.Skills.Unknown");
      if (c.Rarity) c.Rarity->setText("");
      if (c.Equipped) c.Equipped->SetActive(false);
      continue;
    }
    const SkillState& s = owned[i];
    order_.push_back(s.Kind);
    const Color rc = RarityLook::ColorOf(s.Rarity);
    if (c.Plate) c.Plate->setColor(Mix(pal.raised, rc, 0.28f));
    ShowIcon(c.Icon.get(), s.Kind);
    if (c.Name) c.Name->setText(Loc::SkillName(s.Kind));
    if (c.Rarity) {
      c.Rarity->setText(Loc::RarityName(s.Rarity));
      c.Rarity->setColor(rc);
    }
    const std::int32_t need = RarityRules::RequiredCount(static_cast<std::int32_t>(s.Rarity));
    const bool top = RarityRules::IsMax(static_cast<std::int32_t>(s.Rarity)) || need < 1;
    if (c.CopiesFill) c.CopiesFill->setFillAmount(top ? 1.0f : std::clamp(static_cast<float>(s.Count) / static_cast<float>(need), 0.0f, 1.0f));
    if (c.Copies) c.Copies->setText(top ? Loc::Get("UI.Skills.Max") : std::to_string(s.Count) + "/" + std::to_string(need));
    if (c.Equipped) c.Equipped->SetActive(PlayerData::IsSkillEquipped(s.Kind));
  }
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    Slot& sl = Slots[i];
    const auto kind = PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(i));
    if (sl.Empty) sl.Empty->SetActive(!kind);
    if (sl.Icon) sl.Icon->gameObject()->SetActive(kind.has_value());
    if (kind) ShowIcon(sl.Icon.get(), *kind);
    if (sl.Plate)
      sl.Plate->setColor(kind ? Mix(pal.raised, RarityLook::ColorOf(PlayerData::GetSkillState(*kind).Rarity), 0.35f)
                              : pal.raised.WithAlpha(0.6f));
  }
  const std::int64_t price = PlayerData::SkillBuyGemCost;
  if (RollText) Loc::Set(*RollText, "UI.Skills.BuySkill", kit::SpriteTag(kIconGem) + " " + std::to_string(price));
  if (RollButton) RollButton->setInteractable(PlayerData::Gems() >= price);
  if (GemsText) GemsText->setText(kit::SpriteTag(kIconGem) + " " + std::to_string(PlayerData::Gems()));
  if (UpgradeBadge) UpgradeBadge->SetActive(PlayerData::HasAnyPendingSkillUpgrade());
  if (EquipBestBadge) EquipBestBadge->SetActive(!PlayerData::IsCurrentEquipBest());
}

void SkillsPage::CardTapped(std::size_t index) {
  if (index >= order_.size()) return;
  const SkillKind kind = order_[index];
  if (PlayerData::IsSkillEquipped(kind))
    PlayerData::UnequipSkill(kind);
  else
    PlayerData::TryEquipSkill(kind, -1);
}

void SkillsPage::SlotTapped(std::size_t index) {
  if (const auto kind = PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(index))) PlayerData::UnequipSkill(*kind);
}

void SkillsPage::Roll() {
  SkillKind kind;
  bool is_new;
  PlayerData::TryRollSkillBuy(kind, is_new);  // checks, pays and grants in one batch
}

void InstallSkillsScreens(std::vector<gameui::TabData>& tabs) {
  for (const gameui::TabData& t : tabs)
    if (t.TabId == gameui::TabIds::Inventory && t.Page) return;  // another page holds the tab
  gameui::SetTabPage(tabs, gameui::TabIds::Inventory, [] { return SkillsPage::Build(); });
}

}  // namespace orv::skills
