/*
 * Draws the battle pass as a scrolling ladder of tiers, with a free and a premium reward on either
 * side of a level marker, and supplies the HUD button that opens it. Init copies the tiers and
 * sizes the content for all of them, but Solve creates only enough rows to cover the view, and
 * Relayout moves and rebinds those rows as the player scrolls. Claim state lives in
 * BattlePassSystem: clicks go there, and its Changed signal makes the popup refresh the bar, the
 * buy button and the visible rows. Prices and purchases go through StoreFront.
 */
#include "game/progression/battle_pass/battle_pass_popup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/format.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/widgets/decorations.h"

namespace orv::progression {

namespace kit = ui::kit;
using E = ui::RectTransform::Edge;

namespace {

// The cell colours of the game's look: claimable in a deep cyan that keeps white text readable,
// claimed and unreached in two muted panel tones.
BattlePassCellColors ThemedCellColors() {
  BattlePassCellColors c;
  c.Claimable = Color{0.10f, 0.40f, 0.60f, 1};
  c.Claimed = Color{0.17f, 0.21f, 0.30f, 1};
  c.NotReached = Color{0.10f, 0.12f, 0.20f, 1};
  return c;
}

// Also the most rewards a cell can show, since ShowRewards walks the slots and not the rewards.
constexpr int kSlotsPerCell = 2;
constexpr float kRowWidth = 600;
// The scroll view is 600 wide (a 660 panel less 30 on both sides). Two reward cells take 452 and
// the level cell 120, which leaves a gap of 14 on each side of the level.
constexpr float kRewardCellWidth = 226;
constexpr float kLevelCellWidth = 120;

enum class IconArt { None, Glyph, Chest };

// glyph counts only for Glyph art and chest_scale only for Chest art; the defaults mean no
// picture.
struct IconChoice {
  IconArt art = IconArt::None;
  int glyph = -1;
  float chest_scale = 1;
};

// An unlisted name gives no art, so the slot shows its amount alone.
IconChoice IconFor(const std::string& name) {
  if (name == "gem") return {IconArt::Glyph, kIconGem};
  if (name == "laser") return {IconArt::Glyph, kIconEnergy};
  if (name == "missile") return {IconArt::Glyph, kIconUpgrade};
  if (name == "nova") return {IconArt::Glyph, kIconPrestige};
  if (name == "chest") return {IconArt::Chest, -1, 0.8f};
  if (name == "large_chest") return {IconArt::Chest, -1, 1.0f};
  if (name == "tournament_chest") return {IconArt::Chest, -1, 1.0f};
  return {};
}

std::string FormatAmount(const std::string& format, std::int32_t amount) {
  // A format that can't be applied falls back to the bare number, so a bad config entry still
  // shows an amount.
  if (auto out = fmt::TryComposite(format, {fmt::Arg(static_cast<int>(amount))})) return *out;
  return std::to_string(amount);
}

// A notification badge in the HUD's look: a warm dot with a mark.
widgets::NotificationUI* MakeBadge(kit::Parent parent, Vec2 anchor, Vec2 pos, float size) {
  const kit::Theme& th = kit::Theme::Current();
  auto badge = kit::Image(parent, th.KnobSprite(), th.palette.warning, "Notification").Anchor(anchor).Size(size, size).Pos(pos.x, pos.y);
  // The badge overlaps a button, so it must not take the taps meant for it.
  badge.Raycast(false);
  kit::Label(badge, "!", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(th.palette.text);
  auto* n = badge.object()->AddComponent<widgets::NotificationUI>();
  n->image = badge.image();
  n->notificationSprite = th.KnobSprite();
  n->adSprite = th.KnobSprite();
  return n;
}

}  // namespace

// Takes the first colour available: the store's chest colour, the tint from the config, the
// theme's colour for the glyph, then white. In the first two an alpha of 0 counts as not set: a
// tint of {1, 0.5, 0} is used with alpha 1, while {1, 0.5, 0, 0} is passed over.
Color IconTintOf(BattlePassRewardType type, const BattlePassRewardVisual* visual) {
  if (auto chest = BattlePassSystem::ChestTypeOf(type); chest && BattlePassStore::ChestColor) {
    if (auto c = BattlePassStore::ChestColor(*chest); c && c->a > 0) return *c;
  }
  // Three numbers are enough, the fourth being an optional alpha; shorter lists are ignored so
  // that the indexing below stays in range.
  if (visual && visual->Tint.size() >= 3) {
    const float a = visual->Tint.size() >= 4 ? visual->Tint[3] : 1.0f;
    if (a > 0) return Color{visual->Tint[0], visual->Tint[1], visual->Tint[2], a};
  }
  if (visual) {
    const IconChoice icon = IconFor(visual->Icon);
    if (icon.art == IconArt::Glyph) return kit::Theme::Current().IconColor(icon.glyph);
  }
  return Color::white();
}

// ---- the level cell -----------------------------------------------------------------------------

void BattlePassLevelUI::Bind(const BattlePassTier& tier, const std::string& label) {
  if (LabelText) Loc::SetText(*LabelText, label);
  const bool reached = BattlePassSystem::IsReached(tier);
  if (!Background) return;
  // A missing sprite keeps the one already shown; the colour still changes.
  if (SpritePtr s = reached ? ClaimableSprite : NotReachedSprite) Background->setSprite(s);
  if (!reached) Background->setColor(NotReachedColor);
  else if (BattlePassSystem::IsClaimable(tier, false) || BattlePassSystem::IsClaimable(tier, true))
    Background->setColor(ClaimableColor);
  else Background->setColor(ClaimedColor);
}

// ---- a reward cell --------------------------------------------------------------------------------

void BattlePassRewardUI::Wire() {
  // The fields are assigned after the component is added, so the wiring waits for the first bind.
  if (wired_) return;
  wired_ = true;
  // The handler reads the tier index at the time of the click, so a recycled cell claims the tier
  // it shows now and needs no new wiring.
  if (Button) kit::Rebind(Button->onClick, this, [this] { OnClicked(); });
  if (Notification) Notification->SetType(widgets::NotificationType::Notification);
}

// Runs on every scroll reuse and on every state change. The state is repainted each time, the
// reward pictures only when the tier differs.
void BattlePassRewardUI::Bind(int tier_index, const BattlePassTier& tier, bool premium) {
  Wire();
  tier_index_ = tier_index;
  premium_ = premium;
  const BattlePassRewards& rewards = BattlePassSystem::RewardsOf(tier, premium);
  // A side without rewards hides its whole cell. The cell may be reused for another tier later,
  // which is why the other path switches it on again.
  if (rewards.empty()) {
    gameObject()->SetActive(false);
    return;
  }
  gameObject()->SetActive(true);
  // The key names the tier but not the side. That is enough because a row always binds its Free
  // cell as free and its Premium cell as premium.
  if (shown_tier_ != tier.Key()) {
    ShowRewards(rewards);
    shown_tier_ = tier.Key();
  }
  const bool reached = BattlePassSystem::IsReached(tier);
  const bool claimed = BattlePassSystem::IsClaimed(tier, premium);
  const bool locked = premium && !BattlePassSystem::HasPremium();
  if (Background) {
    SpritePtr s = reached ? (premium ? ClaimablePremiumSprite : ClaimableFreeSprite) : NotReachedSprite;
    if (s) Background->setSprite(s);
    // Claimed is tested first, since a claimed tier is normally reached as well.
    Background->setColor(claimed ? ClaimedColor : reached ? ClaimableColor : NotReachedColor);
  }
  if (ClaimedBadge) ClaimedBadge->SetActive(claimed);
  if (LockedBadge) LockedBadge->SetActive(locked);
  // A reached premium reward without the pass keeps the claimable colour but carries the lock; its
  // button and its badge stay off.
  const bool active = reached && !locked && !claimed;
  if (Button) widgets::UiUtilities::SetInteractableInstant(Button.get(), active);
  if (Notification) Notification->EnableNotification(active);
}

void BattlePassRewardUI::ShowRewards(const BattlePassRewards& rewards) {
  // Counts how often the pictures were refilled, as opposed to how often the cell was bound.
  ++slot_fills_;
  const BattlePassConfig* config = BattlePassSystem::Config();
  // Walks all slots so that leftovers from the previous tier are hidden: with one reward and two
  // slots, the second slot is switched off.
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    RewardSlot& slot = Slots[i];
    const bool shown = i < rewards.size();
    if (slot.Root) slot.Root->SetActive(shown);
    if (!shown) continue;
    const BattlePassReward& r = rewards[i];
    // Without a config or a visual for the type, the slot shows no picture and formats the amount
    // with "{0}".
    const BattlePassRewardVisual* visual = config ? config->GetVisual(r.Type) : nullptr;
    const IconChoice icon = visual ? IconFor(visual->Icon) : IconChoice{};
    const Color tint = IconTintOf(r.Type, visual);
    if (slot.Icon) {
      // Glyph and chest share the slot, so both are set each time; a reused slot would otherwise
      // keep the old picture next to the new one.
      slot.Icon->gameObject()->SetActive(icon.art == IconArt::Glyph);
      if (icon.art == IconArt::Glyph) {
        slot.Icon->setSprite(kit::Theme::Current().IconSprite(icon.glyph));
        slot.Icon->setColor(tint);
      }
    }
    if (slot.ChestRoot) {
      slot.ChestRoot->SetActive(icon.art == IconArt::Chest);
      slot.ChestRoot->transform()->setLocalScale({icon.chest_scale, icon.chest_scale, 1});
      if (slot.ChestBody) slot.ChestBody->setColor(tint);
      // The lid is the body's tint moved 35% towards black, so a channel of 1.0 becomes 0.65.
      // Alpha is put back to 1 to keep the lid opaque.
      if (slot.ChestLid) slot.ChestLid->setColor(Color::Lerp(tint, Color::black(), 0.35f).WithAlpha(1));
    }
    if (slot.AmountText) Loc::SetText(*slot.AmountText, FormatAmount(visual ? visual->AmountFormat : "{0}", r.Amount));
  }
}

void BattlePassRewardUI::OnClicked() {
  kit::Punch(transform());
  // Nothing is repainted here; the cell changes when the popup rebinds its rows on the system's
  // Changed signal.
  BattlePassSystem::TryClaim(tier_index_, premium_);
}

// ---- a row ----------------------------------------------------------------------------------------

void BattlePassRowUI::Bind(int tier_index, const BattlePassTier& tier, const std::string& label) {
  if (Free) Free->Bind(tier_index, tier, false);
  if (Level) Level->Bind(tier, label);
  if (Premium) Premium->Bind(tier_index, tier, true);
}

// ---- the templates --------------------------------------------------------------------------------

namespace {

// Builds one side of a row with its slots, badges and button. All state-dependent parts start in a
// neutral form, because Bind sets them before the row is used.
BattlePassRewardUI* BuildRewardCell(kit::Parent row, bool premium, float height, const BattlePassCellColors& colors) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  auto cell = kit::Image(row, th.ButtonSprite(), colors.NotReached, premium ? "Premium" : "Free");
  cell.Sprite(th.ButtonSprite(), true).Raycast(true);
  // The free cell sits at the row's left edge, the premium cell at its right.
  cell.Anchor({premium ? 1.f : 0.f, 0.5f}).Size(kRewardCellWidth, height);
  // The rim names the side: cyan for the free pass, violet for the premium one.
  kit::Image(cell, th.ButtonRimSprite(), (premium ? pal.gems : pal.action).WithAlpha(0.7f), "Rim")
      .Sprite(th.ButtonRimSprite(), true)
      .Fill()
      .Raycast(false);
  auto* button = cell.object()->AddComponent<ui::Button>();
  auto* ui = cell.object()->AddComponent<BattlePassRewardUI>();
  ui->Button = button;
  ui->Background = cell.image();
  ui->ClaimableColor = colors.Claimable;
  ui->ClaimedColor = colors.Claimed;
  ui->NotReachedColor = colors.NotReached;
  // One sprite serves all states, so with this template the colours alone tell them apart.
  ui->ClaimableFreeSprite = ui->ClaimablePremiumSprite = ui->NotReachedSprite = th.ButtonSprite();
  auto slots = kit::Row(cell, th.spacing.xs).Name("Slots");
  slots.Fill(ui::Padding{10, 10, 10, 10}).ControlSize(false, false).Expand(false, false).Align(ui::Alignment::MiddleCenter);
  for (int i = 0; i < kSlotsPerCell; ++i) {
    BattlePassRewardUI::RewardSlot slot;
    // With a row height of 150 the slot is 126 high. Two slots of 96 fit into the 206 left between
    // the cell's side paddings, with 14 to spare for the gap.
    auto root = kit::Rect(slots, "Slot").Size(96, height - 24);
    root.Preferred(96, height - 24);
    auto icon = kit::Icon(root, kIconGem, 60).Anchor({0.5f, 1}).Pos(0, -12);
    icon.Raycast(false);
    auto chest = kit::Rect(root, "Chest").Anchor({0.5f, 1}).Size(64, 56).Pos(0, -14);
    auto body = kit::Image(chest, th.ButtonSprite(), Color::white(), "Body").Sprite(th.ButtonSprite(), true);
    body.Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(0, 40).Pos(0, 0).Raycast(false);
    auto lid = kit::Image(chest, th.ButtonSprite(), Color::white(), "Lid").Sprite(th.ButtonSprite(), true);
    // The body fills the lower 40 of the chest's 56 and the lid the upper 22, so they overlap by
    // 6; the lid is also 6 wider than the body.
    lid.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(6, 22).Pos(0, 0).Raycast(false);
    kit::Image(chest, th.KnobSprite(), pal.credits, "Latch").Anchor({0.5f, 0.5f}).Size(16, 16).Pos(0, 4).Raycast(false);
    // Hidden until ShowRewards decides between chest and glyph.
    chest.Active(false);
    auto amount = kit::Label(root, "", kit::TextStyle::Number).Dock(E::Bottom, 40, 4).Align(ui::HAlign::Center);
    amount.AutoSize();
    slot.Root = root.object();
    slot.Icon = icon.image();
    slot.AmountText = amount.label();
    slot.ChestRoot = chest.object();
    slot.ChestBody = body.image();
    slot.ChestLid = lid.image();
    ui->Slots.push_back(slot);
  }
  // Claimed: a green check in the corner; locked: the lock in the warning colour.
  auto claimed = kit::Icon(cell, kIconCheck, 40).Anchor({1, 1}).Pos(-8, -8).Color(pal.success);
  claimed.Raycast(false).Active(false);
  auto locked = kit::Icon(cell, kIconLock, 36).Anchor({1, 1}).Pos(-10, -10).Color(pal.warning);
  locked.Raycast(false).Active(false);
  ui->ClaimedBadge = claimed.object();
  ui->LockedBadge = locked.object();
  ui->Notification = MakeBadge(cell, {0, 1}, {-6, 6}, 34);
  return ui;
}

}  // namespace

// The returned function builds a fresh, unbound row on each call. The height is captured by value,
// so it must match the popup's RowHeight, which the ladder's layout uses.
Template BattlePassPopup::MakeRowTemplate(float row_height) {
  return [row_height] {
    const kit::Theme& th = kit::Theme::Current();
    const BattlePassCellColors colors = ThemedCellColors();
    GameObject* root = ui::CreateUiObject("BattlePassRow");
    // Anchored to the content's top edge and stretched across its width, so a row is placed by a
    // negative y alone.
    kit::Element(root).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, row_height);
    auto* row = root->AddComponent<BattlePassRowUI>();
    row->Free = BuildRewardCell(root, false, row_height, colors);
    auto level = kit::Image(root, th.KnobSprite(), colors.NotReached, "Level").Anchor({0.5f, 0.5f});
    level.Size(kLevelCellWidth, kLevelCellWidth).Raycast(false);
    auto label = kit::Label(level, "", kit::TextStyle::Small).Fill(ui::Padding{6, 6, 6, 6}).Align(ui::HAlign::Center);
    label.Wrap().AutoSize().Color(th.palette.text);
    auto* lv = level.object()->AddComponent<BattlePassLevelUI>();
    lv->LabelText = label.label();
    lv->Background = level.image();
    lv->ClaimableColor = colors.Claimable;
    lv->ClaimedColor = colors.Claimed;
    lv->NotReachedColor = colors.NotReached;
    lv->ClaimableSprite = lv->NotReachedSprite = th.KnobSprite();
    row->Level = lv;
    row->Premium = BuildRewardCell(root, true, row_height, colors);
    return root;
  };
}

// Builds the whole popup in code and fills in the fields the methods below rely on. Rows are not
// created here; the popup only gets the function that makes them.
Template BattlePassPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("BattlePassPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<BattlePassPopup>();
    // Set before the row template is made further down, which takes its height from here. These
    // four measures drive the content height, the row positions and the progress bar.
    popup->RowHeight = 150;
    popup->Spacing = 40;
    popup->TopPadding = 40;
    popup->BottomPadding = 40;
    const float title_h = kit::TitleBandHeight();
    const float header_h = 48;
    auto panel = kit::Panel(root, "Panel").Size(660, 1180);
    gameui::FitPanelToRoom(root, panel.rect(), {660, 1180});
    kit::PopupHead head = kit::PopupTitle(panel);
    kit::LabelElement title = head.title;
    kit::ButtonElement close = head.close;
    // The two pass names over their columns.
    const float header_y = -(sp.m + title_h + sp.xs);
    auto free_name = kit::Label(panel, "", kit::TextStyle::Small).Anchor({0, 1}).Size(kRewardCellWidth, header_h);
    free_name.Pos(30, header_y).Align(ui::HAlign::Center).Color(pal.action).AutoSize();
    auto premium_name = kit::Label(panel, "", kit::TextStyle::Small).Anchor({1, 1}).Size(kRewardCellWidth, header_h);
    premium_name.Pos(-30, header_y).Align(ui::HAlign::Center).Color(pal.gems).AutoSize();
    // The ladder: a clipped view whose content the popup lays out itself.
    const float top = sp.m + title_h + sp.xs + header_h + sp.xs;
    // Keeps the ladder clear of the buy button in the footer, as the top padding does for the
    // title and the pass names.
    const float bottom = sp.l + sp.button_height + sp.m;
    auto view = kit::Box(panel, Color::clear(), "Scroll").Fill(ui::Padding{30, 30, top, bottom}).Raycast(true);
    // Rows reach past the view's edges while scrolling and would otherwise be drawn over the
    // header and the footer.
    view.object()->AddComponent<ui::RectMask>();
    auto* scroll = view.object()->AddComponent<ui::ScrollView>();
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->movementType = ui::ScrollView::Movement::Clamped;
    // With the top edge as anchor and pivot, a y of 0 shows the first tier and a larger y scrolls
    // further down. The height is filled in by Init.
    auto content = kit::Rect(view, "Content").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 0).Pos(0, 0);
    scroll->setContent(content.rect());
    scroll->setViewport(view.rect());
    // The progress bar behind the level cells: the track along every row, the fill up to the
    // last reached tier.
    auto track = kit::Image(content, th.PillSprite(), pal.raised, "FillTrack").Sprite(th.PillSprite(), true);
    track.Anchor({0.5f, 1}).Size(18, 0).Pos(0, 0).Raycast(false);
    auto fill = kit::Image(content, th.PillSprite(), pal.action, "FillBar").Sprite(th.PillSprite(), true);
    fill.Anchor({0.5f, 1}).Size(18, 0).Pos(0, 0).Raycast(false);
    auto buy = kit::FooterButton(panel, kit::Accent::Gems, "Buy", 380);
    buy.Icon(kIconPrestige);
    popup->CloseButton = close.button();
    popup->BuyButton = buy.button();
    popup->PriceText = buy.caption();
    popup->ScrollRect = scroll;
    popup->RowPrefab = MakeRowTemplate(popup->RowHeight);
    popup->FillTrack = track.rect();
    popup->FillBar = fill.rect();
    popup->TitleText = title.label();
    popup->FreePassText = free_name.label();
    popup->PremiumPassText = premium_name.label();
    return root;
  };
}

// ---- the popup ------------------------------------------------------------------------------------

void BattlePassPopup::LabelTexts() {
  if (TitleText) Loc::Set(*TitleText, "Events.BattlePass.Title");
  if (FreePassText) Loc::Set(*FreePassText, "Events.BattlePass.FreePass");
  if (PremiumPassText) Loc::Set(*PremiumPassText, "Events.BattlePass.PremiumPass");
}

void BattlePassPopup::Start() { LabelTexts(); }

float BattlePassPopup::contentY() const { return content_ ? content_->anchoredPosition().y : 0; }

// Repositions the rows directly instead of relying on the scroll view to report the move.
void BattlePassPopup::SetContentY(float y) {
  if (!content_) return;
  content_->setAnchoredPosition({content_->anchoredPosition().x, y});
  Relayout(false);
}

// The order matters: tiers and labels come first, because the content height, the bar and Solve
// all read them, and the content and viewport must be known before Solve measures.
void BattlePassPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  LabelTexts();
  if (BattlePassSystem::Installed.feature_used) BattlePassSystem::Installed.feature_used("battle_pass_open");
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { Close(); });
  if (BuyButton) kit::Rebind(BuyButton->onClick, this, [this] { OnBuyClicked(); });
  tiers_ = BattlePassSystem::Tiers();
  labels_.clear();
  labels_.reserve(tiers_.size());
  // Labels are kept parallel to tiers_, so index i means the same tier in both, and scrolling
  // needs no localisation lookups.
  for (const BattlePassTier& t : tiers_) labels_.push_back(Loc::Galaxy(t.Galaxy) + "\n" + Loc::Planet(t.Planet));
  if (ScrollRect) {
    content_ = ScrollRect->content();
    // A scroll view without its own viewport is measured by its own rectangle.
    viewport_ = ScrollRect->viewport() ? ScrollRect->viewport() : ScrollRect->GetComponent<ui::RectTransform>();
  }
  const float n = static_cast<float>(tiers_.size());
  if (content_) {
    content_->setAnchors({0, 1}, {1, 1});
    content_->setPivot({0.5f, 1});
    // Ten tiers with rows of 150 and gaps and paddings of 40 give 40 + 40 + 1500 + 360 = 1940. The
    // empty case is separate because the formula would still give 40 for no tiers.
    const float h = tiers_.empty() ? 0 : TopPadding + BottomPadding + RowHeight * n + Spacing * (n - 1);
    content_->setSizeDelta({0, h});
    content_->setAnchoredPosition({0, 0});
  }
  if (ScrollRect) Listen(ScrollRect->onValueChanged, [this](Vec2) { Relayout(false); });
  // Init may run again on the same popup; a second subscription would make each change refresh
  // everything twice.
  if (!subscribed_) {
    // Listen ends both subscriptions with the popup.
    Listen(BattlePassSystem::Changed(), [this] { OnChanged(); });
    Listen(StoreFront::ProductsReady, [this] { RefreshPrice(); });
    subscribed_ = true;
  }
  RefreshFill();
  RefreshPremium();
  RefreshPrice();
  // The view may have no size yet. Solve then returns without doing anything, and LateUpdate calls
  // it again once there is a height.
  Solve();
}

// Makes enough rows for the current view height and lays them out. It is run again when the height
// changes.
void BattlePassPopup::Solve() {
  if (!viewport_) return;
  const float h = viewport_->rect().height;
  if (h <= 1) return;
  solved_view_h_ = h;
  const int n = static_cast<int>(tiers_.size());
  // A view of 800 with a pitch of 190 touches up to ceil(4.21) + 1 = 6 rows, as a partly scrolled
  // view cuts one at both ends; BufferRows are added above and below. There are never more rows
  // wanted than tiers.
  const int want = std::min(n, static_cast<int>(std::ceil(h / pitch())) + 1 + 2 * BufferRows);
  // The pool only grows: after the view shrinks, the extra rows stay in use.
  while (static_cast<int>(pool_.size()) < want && RowPrefab && content_) {
    GameObject* go = RowPrefab();
    if (!go) break;
    go->transform()->SetParent(content_->transform(), false);
    auto* r = go->GetComponent<ui::RectTransform>();
    if (r) {
      r->setAnchors({0, 1}, {1, 1});
      r->setPivot({0.5f, 1});
      r->setSizeDelta({0, RowHeight});
    }
    pool_.push_back(go->GetComponent<BattlePassRowUI>());
    // slot_tier_ runs parallel to pool_; -1 matches no tier, so a new row is sure to be bound.
    slot_tier_.push_back(-1);
  }
  // Done once per popup, so a later change of size does not pull the player away from where they
  // scrolled.
  if (!scrolled_to_focus_) {
    scrolled_to_focus_ = true;
    ScrollToFocus();
  }
  // Forced because a larger pool changes which slot a tier falls into.
  Relayout(true);
}

void BattlePassPopup::LateUpdate() {
  if (!viewport_) return;
  const float h = viewport_->rect().height;
  // Half a unit of tolerance keeps rounding noise in the layout from triggering a full rebind each
  // frame.
  if (h > 1 && std::abs(h - solved_view_h_) > 0.5f) Solve();
}

// Shows a window of tiers with a fixed set of rows. Tier i always uses slot i % size, so scrolling
// by one row rebinds just the row that left the window: with 8 rows, going from tiers 0-7 to 1-8
// puts tier 8 into slot 0. With force, all rows in the window are rebound, which is needed when
// claim state changed but the position did not.
void BattlePassPopup::Relayout(bool force) {
  if (pool_.empty()) return;
  const int n = static_cast<int>(tiers_.size());
  const int size = static_cast<int>(pool_.size());
  // With a content y of 570, a top padding of 40 and a pitch of 190, 530 / 190 rounds down to tier
  // 2; BufferRows then moves the start further up.
  int first = static_cast<int>(std::floor((contentY() - TopPadding) / pitch())) - BufferRows;
  // Near the end the window stops at n - size, so it stays full; the inner max covers a ladder
  // shorter than the pool.
  first = std::clamp(first, 0, std::max(0, n - size));
  if (!force && first == first_row_) return;
  first_row_ = first;
  for (int i = first; i < first + size && i < n; ++i) {
    const int slot = i % size;
    BattlePassRowUI* row = pool_[static_cast<std::size_t>(slot)].get();
    if (!row) continue;
    if (!force && slot_tier_[static_cast<std::size_t>(slot)] == i) continue;
    slot_tier_[static_cast<std::size_t>(slot)] = i;
    // y is negative because rows hang from the content's top: tier 3 sits at -(40 + 3 * 190) =
    // -610.
    if (auto* r = row->GetComponent<ui::RectTransform>()) r->setAnchoredPosition({0, -(TopPadding + pitch() * i)});
    row->Bind(i, tiers_[static_cast<std::size_t>(i)], labels_[static_cast<std::size_t>(i)]);
    ++binds_;
  }
}

void BattlePassPopup::ScrollToFocus() {
  if (tiers_.empty() || !content_) return;
  int index = BattlePassSystem::FirstClaimableIndex();
  // With nothing to claim, the view goes to the next goal instead. The clamp below turns any index
  // outside the ladder into its first or last tier.
  if (index < 0) index = BattlePassSystem::NextGoalIndex();
  index = std::clamp(index, 0, static_cast<int>(tiers_.size()) - 1);
  const float content_h = content_->sizeDelta().y;
  // Centres the row in the view: for tier 5 in a view of 800, 40 + 950 - 325 = 665. Tier 0 would
  // give -285, which the next line clamps to the top.
  float y = TopPadding + pitch() * index - (solved_view_h_ - RowHeight) / 2;
  y = std::clamp(y, 0.0f, std::max(0.0f, content_h - solved_view_h_));
  content_->setAnchoredPosition({content_->anchoredPosition().x, y});
  // Movement left over in the scroll view would otherwise carry the content away from the focus.
  if (ScrollRect) ScrollRect->StopMovement();
}

void BattlePassPopup::RefreshFill() {
  const float n = static_cast<float>(tiers_.size());
  // The track ends at the lower edge of the last row, so it leaves out the bottom padding: 1900
  // for the ten tiers that make the content 1940 high.
  const float track = tiers_.empty() ? 0 : TopPadding + RowHeight * n + Spacing * (n - 1);
  SetBarLength(FillTrack.get(), track);
  const int r = BattlePassSystem::LastReachedIndex();
  float fill = 0;
  if (r < 0) fill = track < 0 ? track : 0;
  else fill = std::clamp(TopPadding + RowHeight / 2 + pitch() * static_cast<float>(r), 0.0f, std::max(0.0f, track));
  SetBarLength(FillBar.get(), fill);
}

// Sets the side of the bar that runs along the ladder. A bar turned by 90 degrees against the
// content has its length in x, an unturned one in y; the sine threshold of 0.5 puts the switch at
// 30 degrees. The bars built by MakeTemplate are unturned.
void BattlePassPopup::SetBarLength(ui::RectTransform* bar, float length) {
  if (!bar) return;
  const float content_angle = content_ ? content_->transform()->rotationZ() : 0;
  const float relative = bar->transform()->rotationZ() - content_angle;
  const float s = std::sin(relative * 3.14159265f / 180.0f);
  Vec2 size = bar->sizeDelta();
  if (std::abs(s) > 0.5f) size.x = length;
  else size.y = length;
  bar->setSizeDelta(size);
}

void BattlePassPopup::RefreshPremium() {
  if (BuyButton) BuyButton->gameObject()->SetActive(!BattlePassSystem::HasPremium());
}

void BattlePassPopup::RefreshPrice() {
  if (!PriceText) return;
  // A known price is not enough: without a purchase hook the button would do nothing, so that case
  // is shown as unavailable too.
  if (auto price = StoreFront::Price(BattlePassSystem::kPremiumProduct); price && StoreFront::Purchase) {
    Loc::SetPrice(*PriceText, price->price, price->currency);
    if (BuyButton) BuyButton->setInteractable(true);
    return;
  }
  Loc::Set(*PriceText, "Common.NotAvailable");
  // Nothing can be bought without a price: the button shows it is disabled.
  if (BuyButton) BuyButton->setInteractable(false);
}

void BattlePassPopup::OnBuyClicked() {
  // Asked again at the click, since the store's state may have changed after the price was shown.
  // The bought pass becomes visible through OnChanged.
  if (StoreFront::CanBuy(BattlePassSystem::kPremiumProduct)) StoreFront::Purchase(BattlePassSystem::kPremiumProduct);
}

void BattlePassPopup::OnChanged() {
  RefreshFill();
  RefreshPremium();
  // Forced, because the same tiers stay in view while their reached, claimed or locked state may
  // differ.
  Relayout(true);
}

void BattlePassPopup::Close() { PopupFactory::CloseActivePopup(true, Callback()); }

// ---- the HUD button -------------------------------------------------------------------------------

void BattlePassButtonUI::Start() {
  // Lets OnEnable refresh the badge from now on; before this point the badge has not been given
  // its type.
  started_ = true;
  if (Button) kit::Rebind(Button->onClick, this, [this] { Open(); });
  if (Notification) Notification->SetType(widgets::NotificationType::Notification);
  RefreshNotification();
}

void BattlePassButtonUI::OnEnable() {
  Listen(BattlePassSystem::Changed(), [this] { RefreshNotification(); });
  // On the first enable Start has not run yet and will do this refresh itself; on later ones the
  // state may have moved on while the button was off.
  if (started_) RefreshNotification();
}

void BattlePassButtonUI::RefreshNotification() {
  if (Notification) Notification->EnableNotification(BattlePassSystem::AnyClaimable());
}

void BattlePassButtonUI::Open() {
  // Without a popup controller the tap does nothing.
  if (auto* popups = gameui::GamePopupController::Instance()) popups->Open(BattlePassPopup::Kind, {}, false);
}

// Returns the button unplaced in any HUD slot; the caller registers it and decides when it is
// visible.
BattlePassButtonUI* BuildBattlePassButton(kit::Parent parent) {
  const kit::Theme& th = kit::Theme::Current();
  auto button = kit::Button(parent, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("BattlePassButton");
  button.Size(112, 112).Preferred(112, 112);
  kit::Icon(button, kIconPrestige, 64).Anchor({0.5f, 0.5f}).Pos(0, 0).Color(th.palette.gems).Raycast(false);
  auto* ui = button.object()->AddComponent<BattlePassButtonUI>();
  ui->Button = button.button();
  ui->Notification = MakeBadge(button, {1, 1}, {8, 8}, 36);
  return ui;
}

void InstallBattlePassScreens(gameui::GamePopupController* popups, const std::string& assets_dir) {
  // The system is installed even when there is no popup controller, so the pass itself does not
  // depend on the popup.
  BattlePassSystem::Install(assets_dir);
  if (popups) popups->InstallKept(BattlePassPopup::Kind, BattlePassPopup::MakeTemplate());
}

// The caller holds the returned handles for as long as the template is needed; the gameplay
// feature clears them at teardown.
HookHandles InstallBattlePassPopups(gameui::GamePopupController& popups) {
  HookHandles held;
  held += popups.Install(BattlePassPopup::Kind, BattlePassPopup::MakeTemplate());
  return held;
}

const gameui::PopupKind BattlePassPopup::Kind{"BattlePassPopup", {.order = gameui::InitOrder::ShowFirst}};

}  // namespace orv::progression
