/*
 * Builds the weapon grid popup in code and keeps it in step with the player's prestige points and
 * weapon levels. MakeTemplate lays out the panel and stores the parts in the popup's fields; Init
 * then wires the buttons, listens to two PlayerData events and fills the grid. Taps go to
 * PrestigeSystem or open the info popup, and the click handlers redraw no price or card
 * themselves: that happens when the events arrive. Update runs beside this and adapts the name
 * size and the column count to the room on screen. The cards hold no link to the popup beyond the
 * callback given to Bind.
 */
#include "game/progression/views/weapon_upgrades/weapon_upgrade_popup.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/layout.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/weapon_upgrades/weapon_upgrade_info_popup.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/widgets/pointers.h"

namespace orv::progression {

namespace kit = ui::kit;

namespace {

// The height and the gap serve both layouts; the wide one changes only the card width and the
// column count.
constexpr float kCardW = 288, kCardH = 136, kGap = 16;
// The wide layout: five columns of narrower cards.
constexpr int kWideColumns = 5;
constexpr float kWideCardW = 216;

// A bobbing pointer over `parent`, stopped until the chain asks for it.
widgets::TutorialUI* MakePointer(kit::Parent parent, Vec2 anchor, Vec2 offset) {
  kit::Element holder = kit::Rect(parent, "Pointer").Anchor(anchor).Size(56, 56).Pos(offset.x, offset.y);
  kit::Icon(holder, kIconPlay, 56).Fill(0).Color(kit::Theme::Current().palette.credits);
  auto* t = holder.object()->AddComponent<widgets::TutorialUI>();
  t->HideWhilePageOpen = false;
  return t;
}

// A null pointer is accepted, so callers pass Tutorial.get() or SummonTutorial.get() without a
// check of their own.
void SetPointer(widgets::TutorialUI* t, bool on) {
  if (!t) return;
  // Pointers in these popups stay visible while a page is open underneath.
  t->HideWhilePageOpen = false;
  if (on) t->PlayTutorial();
  else t->StopTutorial();
}

}  // namespace

// Asks the hook anew on each call and stores nothing. The answer may change between a refresh and
// a tap, so the click handlers ask again instead of relying on what the button shows.
bool FreeWeaponSummonOffered() {
  return WeaponUpgradeHooks.free_weapon_summon && WeaponUpgradeHooks.free_weapon_summon();
}

std::string PrestigeCostText(std::int64_t cost) { return std::to_string(cost) + kit::SpriteTag(kIconPrestige); }

void ShowNotEnoughPrestige() {
  if (auto* popups = gameui::GamePopupController::Instance())
    popups->ShowWarning(Loc::Get("Messages.NotEnoughPrestige"), gameui::WarningUI::AnimationType::AnchorMove);
}

// ---- card ----------------------------------------------------------------------------------------

void WeaponUpgradeElementUI::Bind(AttackKind kind, std::int32_t order_index, std::function<void(AttackKind)> on_clicked) {
  kind_ = kind;
  order_index_ = order_index;
  on_clicked_ = std::move(on_clicked);
  if (NameText) Loc::SetText(*NameText, PrestigeSystem::WeaponDisplayName(kind));
  if (Button) kit::Rebind(Button->onClick, this, [this] { OnButtonClicked(); });
  Refresh();
}

// The overlay and the button follow the same unlock test, so a covered card is also a disabled
// one. The name is left alone here because it is set once in Bind.
void WeaponUpgradeElementUI::Refresh() {
  const bool revealed = PrestigeSystem::IsWeaponUnlocked(order_index_);
  if (LockedOverlay) LockedOverlay->SetActive(!revealed);
  if (Button) Button->setInteractable(revealed);
  if (LevelText) Loc::Set(*LevelText, "Common.LevelDot", PrestigeSystem::WeaponDisplayLevel(kind_, order_index_));
}

// The unlock test is repeated because this method is public and can be called without going
// through the disabled button.
void WeaponUpgradeElementUI::OnButtonClicked() {
  if (PrestigeSystem::IsWeaponUnlocked(order_index_) && on_clicked_) on_clicked_(kind_);
}

void WeaponUpgradeElementUI::SetTutorial(bool on) { SetPointer(Tutorial.get(), on); }

// ---- grid popup ----------------------------------------------------------------------------------

Template WeaponUpgradePopup::MakeTemplate() {
  // Nothing is built here: the returned function makes a new popup object when it is called, and
  // reads the theme at that moment.
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("WeaponUpgradePopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<WeaponUpgradePopup>();

    const float title_h = 72, points_h = 40;
    // Ten cards in two columns make five rows with four gaps: 5 * 136 + 4 * 16 = 744.
    const float grid_h = 5 * kCardH + 4 * kGap;
    const float h = sp.l + title_h + points_h + sp.s + grid_h + sp.l + sp.button_height + sp.l;
    const Vec2 size{2 * kCardW + kGap + 2 * sp.m, h};
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(size);
    kit::LabelElement title = kit::Label(panel, "", kit::TextStyle::Title).Name("Title");
    title.Dock(ui::RectTransform::Edge::Top, title_h, sp.l).Color(pal.gems).AutoSize();
    popup->CloseButton = kit::CornerCloseButton(panel).button();
    kit::LabelElement points = kit::Label(panel, "", kit::TextStyle::Number).Name("Points");
    points.Dock(ui::RectTransform::Edge::Top, points_h, sp.l + title_h).Color(pal.gems);
    popup->PointsText = points.label();

    // The grid scrolls where the panel gets shorter (a landscape screen), at its own type size.
    const float top = sp.l + title_h + points_h + sp.s, bottom = sp.l + sp.button_height + sp.l;
    kit::GroupElement rows = gameui::ScrollingRows(panel, top, bottom, sp.m, 0);
    // This preferred height must equal the grid's share of the panel height h. Update subtracts it
    // from the authored height to learn what the title, points and foot take up.
    kit::GroupElement grid = kit::Grid(rows, {kCardW, kCardH}, {kGap, kGap}).Name("Grid").Preferred(-1, grid_h);
    // At the least, the panel shows one row, the gap and half of the next row: 136 + 16 + 68 = 220
    // between the header and the foot.
    gameui::FitPanelToRoom(root, panel.rect(), size)->MinHeight = top + bottom + kCardH + kGap + kCardH / 2;
    popup->GridParent = grid.transform();

    // Secondary: the prestige icon is violet and would vanish on a filled violet button.
    kit::ButtonElement summon = kit::Button(panel, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("Summon");
    summon.Anchor({0.5f, 0}).Size(460, sp.button_height).Pos(0, sp.l);
    popup->SummonButton = summon.button();
    popup->SummonCostText = summon.caption();
    popup->SummonTutorial = MakePointer(summon, {1, 0.5f}, {64, 0});

    // One card, built without a parent; BuildGrid instantiates it under GridParent. Its fields are
    // filled here, and Bind later adds the weapon.
    popup->ElementPrefab = [] {
      const kit::Theme& t = kit::Theme::Current();
      const kit::Palette& p = t.palette;
      kit::ButtonElement card = kit::Button(kit::Parent(nullptr), "", kit::Accent::Gems, kit::ButtonKind::Secondary);
      card.Name("WeaponCard").Size(kCardW, kCardH);
      auto* ui = card.object()->AddComponent<WeaponUpgradeElementUI>();
      // The button's own caption is switched off, as the card has separate name and level labels.
      if (ui::Label* c = card.caption()) c->gameObject()->SetActive(false);
      kit::LabelElement name = kit::Label(card, "", kit::TextStyle::Body).Name("Name");
      name.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-2 * t.spacing.s, 44).Pos(0, -22).AutoSize().Align(ui::HAlign::Center);
      kit::LabelElement level = kit::Label(card, "", kit::TextStyle::Number).Name("Level");
      level.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * t.spacing.s, 40).Pos(0, 22).Color(p.gems);
      // The lock covers the card of a weapon still to be revealed.
      kit::ImageElement lock = kit::Box(card, Color{p.panel.r, p.panel.g, p.panel.b, 0.5f}, "Locked");
      lock.Fill(t.spacing.rim);
      kit::Icon(lock, kIconLock, 40).Anchor({1, 0}).Pos(-20, 20).Color(p.warning);
      ui->Button = card.button();
      ui->NameText = name.label();
      ui->LevelText = level.label();
      ui->LockedOverlay = lock.object();
      ui->Tutorial = MakePointer(card, {1, 1}, {-8, -8});
      return card.object();
    };
    if (popup->TitleText = title.label(); popup->TitleText) Loc::Set(*popup->TitleText, "Popups.WeaponUpgrade.Title");
    return root;
  };
}

// BuildGrid must come before RefreshChainArrows, which walks the cards. RefreshCards is not needed
// here, because Bind already refreshes each new card.
void WeaponUpgradePopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnCloseClicked(); });
  if (SummonButton) {
    kit::Rebind(SummonButton->onClick, this, [this] { OnSummonClicked(); });
    // A tap on the disabled button takes its own path, so that a shortage of points can be
    // reported.
    kit::Rebind(SummonButton->onDisabledTap, this, [this] { OnSummonShortTap(); });
  }
  Listen(PlayerData::WeaponUpgradesChanged, [this] { OnUpgradesChanged(); });
  // The amount sent with the event is ignored; RefreshSummon reads the current points from
  // PlayerData.
  Listen(PlayerData::PrestigeChanged, [this](std::int64_t) { OnPrestigeChanged(); });
  BuildGrid();
  RefreshSummon();
  RefreshChainArrows();
}

void WeaponUpgradePopup::Update() {
  // The cards' names at one size, the smallest any of them fits at, so a long name does not
  // stand smaller than its neighbours.
  std::size_t key = cards_.size();
  // Folds the card count, the name texts and the label widths into one key. A new language or a
  // new card width changes the key, and the costlier measuring below runs only then. Multiplying
  // before each step makes the order of the names count too.
  for (const auto& c : cards_) {
    const ui::Label* l = c ? c->NameText.get() : nullptr;
    if (!l) continue;
    key = key * 1000003u ^ std::hash<std::string>{}(l->text());
    const ui::RectTransform* r = l->rectTransform();
    key = key * 1000003u ^ std::hash<float>{}(r ? r->rect().width : 0);
  }
  if (key != names_key_) {
    names_key_ = key;
    const kit::Theme& th = kit::Theme::Current();
    const float lo = th.type.minimum, hi = th.FontSize(kit::TextStyle::Body);
    float shared = hi;
    // The first pass gives every label the full range again and takes the smallest size chosen.
    // Without that reset, the cap from an earlier run would keep the names small for good.
    for (const auto& c : cards_)
      if (ui::Label* l = c ? c->NameText.get() : nullptr) {
        l->setAutoSizeRange(lo, hi);
        shared = std::min(shared, l->activeFontSize());
      }
    // The second pass caps all names at that size: with fitted sizes of 30, 26 and 30, none may
    // exceed 26.
    for (const auto& c : cards_)
      if (ui::Label* l = c ? c->NameText.get() : nullptr) l->setAutoSizeRange(lo, shared);
  }
  auto* own = ui::RectTransform::On(gameObject());
  auto* fit = GetComponent<gameui::PopupPanelFit>();
  Transform* grid_t = GridParent.get();
  auto* grid = grid_t ? grid_t->gameObject()->GetComponent<ui::GridLayoutGroup>() : nullptr;
  auto* cell = grid_t ? grid_t->gameObject()->GetComponent<ui::LayoutElement>() : nullptr;
  if (!own || !fit || !grid || !cell) return;
  const Rect r = own->rect();
  // A root that has no real size yet says nothing about the screen, so the choice waits for a
  // later frame.
  if (r.width <= 1 || r.height <= 1) return;
  static constexpr float kColumnsTall = 2;
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  // Counting at least one card keeps the height positive: with none, the formula below would give
  // zero rows and a height of -16.
  const int cards = std::max<int>(1, static_cast<int>(cards_.size()));
  auto grid_height = [&](float columns) {
    // Rounds the rows up. Ten cards in two columns give (10 + 2 - 1) / 2 = 5 rows and a height of
    // 744; in five columns they give 14 / 5 = 2 rows and 288.
    const int rows = (cards + static_cast<int>(columns) - 1) / static_cast<int>(columns);
    return rows * kCardH + (rows - 1) * kGap;
  };
  // The same result comes out in either layout, because a switch below sets the authored height to
  // rest plus the new grid height. Changing one of the two without the other would break this.
  const float rest = fit->Authored.y - cell->preferredHeight;  // title, points, foot
  const float tall_h = rest + grid_height(kColumnsTall);
  // The cards and gaps take 5 * 216 + 4 * 16 = 1144, and the side margins come on top.
  const float wide_w = kWideColumns * kWideCardW + (kWideColumns - 1) * kGap + 2 * sp.m;
  // The wide layout needs both enough width for five columns and too little height for the tall
  // panel. The test uses the root's size and the tall height, not the panel's present size, so a
  // switch does not undo itself on the next frame.
  const int wide = r.width - 2 * fit->Margin >= wide_w && r.height - 2 * fit->Margin < tall_h ? 1 : 0;
  // wide_ starts at -1, which matches neither layout, so the first valid measurement always
  // applies one.
  if (wide == wide_) return;
  wide_ = wide;
  // Narrower cells change the label widths too, so the name key above changes and the shared name
  // size is taken again once the labels have their new widths.
  grid->cellSize = {wide ? kWideCardW : kCardW, kCardH};
  grid->SetDirty();
  cell->preferredHeight = grid_height(wide ? kWideColumns : kColumnsTall);
  cell->Changed();
  fit->Authored = {wide ? wide_w : 2 * kCardW + kGap + 2 * sp.m, rest + cell->preferredHeight};
  fit->Apply();
}

void WeaponUpgradePopup::BuildGrid() {
  // Old cards are hidden before they are destroyed, and the list is emptied before the early
  // return, so it never keeps cards of an earlier build.
  for (auto& c : cards_)
    if (c) {
      c->gameObject()->SetActive(false);
      Destroy(c->gameObject());
    }
  cards_.clear();
  if (!ElementPrefab || !GridParent) return;
  // The card callbacks hold this reference and test it, so a click that comes after the popup is
  // gone does nothing.
  Ref<WeaponUpgradePopup> self(this);
  for (std::int32_t p = 0; p < PrestigeSystem::WeaponCount(); ++p) {
    auto* card = InstantiateAs<WeaponUpgradeElementUI>(ElementPrefab, GridParent.get());
    // A card that could not be made is skipped, so a position in cards_ need not equal the order
    // index. Identify a card by its kind().
    if (!card) continue;
    card->Bind(PrestigeSystem::WeaponOrder[static_cast<std::size_t>(p)], p, [self](AttackKind kind) {
      if (self) self->OnCardClicked(kind);
    });
    cards_.emplace_back(card);
  }
}

void WeaponUpgradePopup::RefreshSummon() {
  if (PointsText) Loc::SetText(*PointsText, kit::SpriteTag(kIconPrestige) + " " + std::to_string(PlayerData::Prestige()));
  const bool can = PrestigeSystem::CanSummonWeapon();
  ui::Label* cost = SummonCostText.get();
  // A free reveal needs no points, so the price is not looked at, but there must still be a weapon
  // left to reveal.
  if (can && FreeWeaponSummonOffered()) {
    if (SummonButton) SummonButton->setInteractable(true);
    if (cost) {
      gameui::CostTextTint::Apply(cost, true);
      Loc::Set(*cost, "UI.Prestige.UnlockFree");
    }
    return;
  }
  const std::int64_t price = PrestigeSystem::SummonWeaponCost();
  const bool affordable = PlayerData::Prestige() >= price;
  if (SummonButton) SummonButton->setInteractable(can && affordable);
  if (!cost) return;
  // The label is marked as too expensive only when a price is shown and the points fall short.
  // With 150 points, a price of 150 is still affordable; with nothing left to reveal, "Max" keeps
  // the affordable look.
  gameui::CostTextTint::Apply(cost, !can || affordable);
  if (!can) Loc::Set(*cost, "Common.Max");
  else Loc::Set(*cost, "UI.Prestige.UnlockWithCost", PrestigeCostText(price));
}

void WeaponUpgradePopup::RefreshCards() {
  for (auto& c : cards_)
    if (c) c->Refresh();
}

// While the info popup is open, all pointers of the grid are stopped; OnInfoPopupClosed brings
// back those the hooks still ask for.
void WeaponUpgradePopup::RefreshChainArrows() {
  SetPointer(SummonTutorial.get(), !info_open_ && FreeWeaponSummonOffered());
  for (auto& c : cards_) {
    if (!c) continue;
    const bool point = !info_open_ && WeaponUpgradeHooks.point_weapon_card && WeaponUpgradeHooks.point_weapon_card(c->kind());
    c->SetTutorial(point);
  }
}

void WeaponUpgradePopup::OnCardClicked(AttackKind kind) {
  auto* popups = gameui::GamePopupController::Instance();
  if (!popups) return;
  // Set only after the controller is known to exist: the flag is cleared by the close callback, so
  // setting it without opening anything would leave the pointers off.
  info_open_ = true;
  RefreshChainArrows();
  Ref<WeaponUpgradePopup> self(this);
  popups->Open(WeaponUpgradeInfoPopup::Kind, [self] {
    if (self) self->OnInfoPopupClosed();
  }, false, gameui::HandOver(kind));
}

void WeaponUpgradePopup::OnInfoPopupClosed() {
  info_open_ = false;
  RefreshChainArrows();
}

void WeaponUpgradePopup::OnSummonClicked() {
  if (!PrestigeSystem::CanSummonWeapon()) return;
  // The free offer is passed on as it stands at the tap. Since a weapon is known to be left, a
  // refusal is reported as a lack of points.
  if (!PrestigeSystem::TrySummonWeapon(FreeWeaponSummonOffered())) ShowNotEnoughPrestige();
}

void WeaponUpgradePopup::OnSummonShortTap() {
  // Reports a tap only when points are what is missing, not when all weapons are revealed or the
  // reveal is free.
  if (!PrestigeSystem::CanSummonWeapon() || FreeWeaponSummonOffered()) return;
  if (WeaponUpgradeHooks.currency_short)
    WeaponUpgradeHooks.currency_short("weapon_meta_summon", PrestigeSystem::SummonWeaponCost(), PlayerData::Prestige());
}

void WeaponUpgradePopup::OnCloseClicked() { PopupFactory::CloseActivePopup(true, Callback()); }

// A reveal or purchase can change locks, levels, the next price and the onboarding target, so all
// three refreshes run.
void WeaponUpgradePopup::OnUpgradesChanged() {
  RefreshCards();
  RefreshSummon();
  RefreshChainArrows();
}

// The cards show no points or prices, so a change of points concerns the foot button and the
// points line alone.
void WeaponUpgradePopup::OnPrestigeChanged() { RefreshSummon(); }

void InstallWeaponUpgradePopups(gameui::GamePopupController* popups) {
  if (!popups) return;
  popups->InstallKept(WeaponUpgradePopup::Kind, WeaponUpgradePopup::MakeTemplate());
  popups->InstallKept(WeaponUpgradeInfoPopup::Kind, WeaponUpgradeInfoPopup::MakeTemplate());
}

HookHandles InstallWeaponUpgradeScreens(gameui::GamePopupController* popups) {
  // Runs before the null test, so the weapon effects are installed even without a popup
  // controller; the returned handles are then empty.
  InstallWeaponMeta(Loc::AssetDir());
  HookHandles held;
  if (!popups) return held;
  held += popups->Install(WeaponUpgradePopup::Kind, WeaponUpgradePopup::MakeTemplate());
  held += popups->Install(WeaponUpgradeInfoPopup::Kind, WeaponUpgradeInfoPopup::MakeTemplate());
  return held;
}

const gameui::PopupKind WeaponUpgradePopup::Kind{"WeaponUpgradePopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::progression
