#include "game/skills/views/skills_page.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/localization/localization.h"
#include "game/seams/loadout_hooks.h"
#include "game/skills/skill.h"
#include "game/skills/active_skills.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_icons.h"
#include "game/skills/views/skill_popup.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/ui/cost_text_tint.h"
#include "game/hud/hud_view.h"
#include "game/ui/scroll_cue.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/page_insets.h"

namespace orv::skills {
namespace {

namespace kit = ui::kit;

constexpr float kPageTop = 132 + 96;
constexpr float kPageBottom = 148;  // the tab bar (the skill bar hides under pages)
constexpr float kSlot = 92;
constexpr float kSlotGap = 10;
constexpr float kTitleHeight = 64;
// Over the slots, for the replace mode's arrows.
constexpr float kArrowRoom = 26;
// Landscape: the arrows sit lower over their slots and the slot rows stand this far apart, so a
// bobbing arrow keeps clear of the title and at most grazes the row above.
constexpr float kWideArrowHome = 2;
constexpr float kWideSlotGap = 36;
constexpr float kMinWideSlotGap = 16;
// A landscape card's least width: a skill's longest name in one line.
constexpr float kMinWideCardW = 180;
constexpr float kCardW = 192;
constexpr float kCardH = 156;
constexpr float kCardGap = 12;
// The least height of a card with its lines drawn closer (two landscape rows).
constexpr float kCompactCardH = 124;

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

float EaseOutQuad(float t) { return 1 - (1 - t) * (1 - t); }
float EaseInQuad(float t) { return t * t; }

}  // namespace

GameObject* SkillsPage::Build(Transform* parent) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  const kit::Palette& pal = th.palette;
  kit::ImageElement page = kit::Box(kit::Parent(parent), pal.backdrop.WithAlpha(0.97f), "SkillsPage");
  page.Fill(ui::Padding{0, 0, kPageTop, kPageBottom});
  // Under the top bar only, in landscape.
  page.object()->AddComponent<gameui::PageInsetFit>();
  GameObject* go = page.object();
  go->SetActive(false);
  auto* p = go->AddComponent<SkillsPage>();
  kit::ImageElement body = kit::Panel(page, "Body").Fill(ui::Padding{sp.m, sp.m, sp.m, sp.m});

  kit::LabelElement title = kit::Label(body, "", kit::TextStyle::Title).Name("Title");
  title.Anchor({0, 1}).Size(360, kTitleHeight).Pos(sp.l, -sp.s).Align(ui::HAlign::Left);
  if (ui::Label* l = title.label()) Loc::Set(*l, "UI.Skills.Title");
  kit::ImageElement pill = kit::Image(body, th.PillSprite(), pal.raised, "Gems").Anchor({1, 1}).Size(200, 60).Pos(-sp.m, -sp.s - 2);
  p->GemsText = kit::Label(pill, "", kit::TextStyle::Number).Fill(ui::Padding{sp.s, sp.s, 0, 0}).Align(ui::HAlign::Center).Color(pal.gems).label();

  // Slots and cards scroll between the title and the actions where the screen is short.
  kit::ScrollListElement scroll = kit::ScrollList(body);
  // A short cue: in landscape a card row fills nearly the whole list.
  gameui::AddScrollCue(scroll.object(), 24);
  scroll.Name("Skills").Fill(ui::Padding{sp.s, sp.s, 92, sp.m + sp.button_height + sp.s});
  kit::GroupElement list = scroll.content();
  // Room over the slots for the replace arrows.
  list.Padding(ui::Padding{0, 0, kArrowRoom, 0}).Spacing(sp.m).ControlSize(true, false).Align(ui::Alignment::UpperCenter);
  // The six equip slots: one row of six over the cards, or three by two beside them (landscape).
  auto slots = kit::Grid(list, {kSlot, kSlot}, {kSlotGap, kSlotGap}).Name("Slots").Preferred(-1, kSlot).Size(0, kSlot);
  p->SlotGrid = slots.object()->GetComponent<ui::GridLayoutGroup>();
  p->SlotGrid->constraint = ui::GridConstraint::FixedColumnCount;
  p->SlotGrid->constraintCount = PlayerData::kMaxEquippedSkills;
  p->SlotGrid->childAlignment = ui::Alignment::MiddleCenter;
  p->SlotsRect = slots.rect();
  p->SlotRow = scroll.rect();
  for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i) {
    Slot s;
    auto plate = kit::Image(slots, th.ButtonSprite(), pal.raised, "Slot." + std::to_string(i));
    plate.image()->setType(ui::ImageType::Sliced);
    plate.Raycast(true);
    s.Plate = plate.image();
    s.Button = plate.object()->AddComponent<ui::Button>();
    auto icon = kit::Image(plate, nullptr, Color::white(), "Icon").Fill(16).Raycast(false).PreserveAspect(true);
    s.Icon = icon.image();
    s.Empty = kit::Icon(plate, kIconPlus, 36).Color(pal.text_muted).object();
    // The replace highlight: a ring round the slot and an arrow bobbing over it.
    auto hl = kit::Image(plate, th.ButtonRimSprite(), pal.warning, "Replace").Fill(-5).Raycast(false);
    hl.image()->setType(ui::ImageType::Sliced);
    auto arrows = kit::Icon(hl, kIconPlay, 40).Name("Arrow").Anchor({0.5f, 1}).Pos(0, 18).Color(pal.warning).Raycast(false);
    arrows.object()->transform()->setLocalRotationZ(-90);
    s.Highlight = hl.object();
    s.Arrows = arrows.object();
    s.arrow_home = 18;
    hl.Active(false);
    p->Slots.push_back(s);
  }

  // A card per kind, three to a row.
  auto grid = kit::Grid(list, {kCardW, kCardH}, {kCardGap, kCardGap}).Preferred(-1, 3 * kCardH + 2 * kCardGap).Size(0, 3 * kCardH + 2 * kCardGap);
  grid.Align(ui::Alignment::UpperCenter);
  p->CardGrid = grid.object()->GetComponent<ui::GridLayoutGroup>();
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) {
    Card c;
    auto card = kit::Image(grid, th.ButtonSprite(), pal.raised, "Card." + std::to_string(k));
    card.image()->setType(ui::ImageType::Sliced);
    card.Raycast(true);
    c.Plate = card.image();
    c.Button = card.object()->AddComponent<ui::Button>();
    // From the top: icon, name and rarity lines, then the copies bar at the foot, each clear of the next.
    c.Icon = kit::Image(card, nullptr, Color::white(), "Icon").Anchor({0.5f, 1}).Size(52, 52).Pos(0, -8).Raycast(false).PreserveAspect(true).image();
    // The name may take the card's whole width: one long compound word has no break to wrap at.
    c.Name = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-4, 30).Pos(0, -60).Align(ui::HAlign::Center).Wrap(false).AutoSize().label();
    c.Rarity = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-12, 28).Pos(0, -90).Align(ui::HAlign::Center).AutoSize().label();
    auto track = kit::Image(card, th.PillSprite(), pal.backdrop, "Copies").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-24, 26).Pos(0, 8).Raycast(false);
    auto fill = kit::Box(track, pal.success.WithAlpha(0.8f), "Fill").Fill(ui::Padding{10, 10, 5, 5}).Raycast(false);
    fill.image()->setType(ui::ImageType::Filled);
    fill.image()->setFillMethod(ui::FillMethod::Horizontal);
    c.CopiesFill = fill.image();
    c.Copies = kit::Label(track, "", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.text).label();
    auto eq = kit::Icon(card, kIconCheck, 30).Anchor({1, 1}).Pos(-20, -20).Color(pal.success);
    c.Equipped = eq.object();
    c.Fade = card.object()->AddComponent<ui::CanvasGroup>();
    p->Cards.push_back(c);
  }

  // The three actions along the bottom.
  auto actions = kit::Row(body, sp.s).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-2 * sp.m, sp.button_height).Pos(0, sp.m);
  p->ActionsRect = actions.rect();
  p->ScrollRect = scroll.rect();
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
  // On the buttons' corners, clear of a caption that fills its button (a long or right-to-left one).
  p->UpgradeBadge = kit::Image(upgrade, SpriteFactory::Circle(32), pal.warning, "Badge").Anchor({1, 1}).Size(22, 22).Pos(2, 2).Raycast(false).object();
  p->EquipBestBadge = kit::Image(best, SpriteFactory::Circle(32), pal.warning, "Badge").Anchor({1, 1}).Size(22, 22).Pos(2, 2).Raycast(false).object();
  p->RollTutorial = MakeSkillPointer(roll.object()->transform(), {0.5f, 1}, {0, 52}, -90);
  p->EquipBestTutorial = MakeSkillPointer(best.object()->transform(), {0.5f, 1}, {0, 52}, -90);

  // The slot-pick and replace modes' bar over the actions: what to tap next, and a way out.
  auto mode = kit::Image(body, th.ButtonSprite(), pal.warning, "Mode").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0})
                  .Size(-2 * sp.m, sp.button_height).Pos(0, sp.m).Raycast(true);
  mode.image()->setType(ui::ImageType::Sliced);
  mode.object()->AddComponent<ui::Button>();
  p->ModeHint = kit::Label(mode, "", kit::TextStyle::Body).Fill(ui::Padding{sp.m, 200, 0, 0}).Align(ui::HAlign::Left)
                    .Color(pal.backdrop).Wrap().AutoSize().label();
  auto cancel = kit::Button(mode, "", kit::Accent::Action, kit::ButtonKind::Secondary).Name("Cancel").Anchor({1, 0.5f})
                    .Pivot({1, 0.5f}).Size(180, sp.button_height - 16).Pos(-8, 0);
  if (ui::Label* l = cancel.caption()) Loc::Set(*l, "Common.Cancel");
  p->ModeCancelButton = cancel.button();
  p->ModeRoot = mode.object();
  p->ModeRect = mode.rect();
  mode.Active(false);
  go->SetActive(true);
  p->Refresh();
  return go;
}

void SkillsPage::OnEnable() {
  for (std::size_t i = 0; i < Cards.size(); ++i)
    if (ui::Button* b = Cards[i].Button.get()) Listen(b->onClick, [this, i] { OnCardClicked(i); });
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (ui::Button* b = Slots[i].Button.get()) Listen(b->onClick, [this, i] { OnSlotClicked(i); });
  if (ui::Button* b = RollButton.get()) {
    Listen(b->onClick, [this] { OnBuyClicked(); });
    Listen(b->onDisabledTap, [this] { OnBuyShortTap(); });
  }
  if (ui::Button* b = UpgradeButton.get()) Listen(b->onClick, [this] { OnUpgradeAllClicked(); });
  if (ui::Button* b = EquipBestButton.get()) Listen(b->onClick, [this] { OnEquipBestClicked(); });
  auto leave = [this] {
    ExitReplaceMode();
    ExitSlotPickMode();
  };
  if (ui::Button* b = ModeCancelButton.get()) Listen(b->onClick, leave);
  if (auto* b = ModeRoot ? ModeRoot->GetComponent<ui::Button>() : nullptr) Listen(b->onClick, leave);
  Listen(PlayerData::GemsChanged, [this](std::int64_t) { RefreshRoll(); });
  Listen(PlayerData::SkillObtained, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillCountChanged, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillRarityChanged, [this](SkillKind) { Refresh(); });
  Listen(PlayerData::SkillEquipChanged, [this] { Refresh(); });
  Listen(SkillsViewHooks::OnboardingChanged, [this] {
    RefreshRoll();
    RefreshPointers();
  });
  Refresh();
}

void SkillsPage::OnPageShown() {
  page_active_ = true;
  poll_ = 0;
  RefreshAll(true);
}

void SkillsPage::OnPageHidden() {
  page_active_ = false;
  ExitReplaceMode();
  ExitSlotPickMode();
  if (SkillsViewHooks::PageClosed) SkillsViewHooks::PageClosed();
}

bool SkillsPage::HasNotification() const {
  return PlayerData::HasAnyPendingSkillUpgrade() || !PlayerData::IsCurrentEquipBest();
}

void SkillsPage::Update() { Advance(Time::unscaledDeltaTime()); }

float SkillsPage::LandscapeColumn() {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  return sp.l + 3 * kSlot + 2 * kSlotGap + sp.m;
}

void SkillsPage::ApplyOrientation(bool landscape) {
  const kit::Spacing& sp = kit::Theme::Current().spacing;
  // Landscape has little height: the slots stand three by two under the title, the actions move
  // up beside the title and the cards take the rest of the width, so a whole row of them shows.
  const float column = LandscapeColumn();
  for (ui::RectTransform* r : {ActionsRect.get(), ModeRect.get()}) {
    if (!r) continue;
    if (landscape) {
      r->setAnchors({0, 1}, {1, 1});
      r->setPivot({0.5f, 1});
      r->setOffsetMin({column, -sp.s - sp.button_height});
      r->setOffsetMax({-(200 + 2 * sp.m), -sp.s});
    } else {
      r->setAnchors({0, 0}, {1, 0});
      r->setPivot({0.5f, 0});
      r->setOffsetMin({sp.m, sp.m});
      r->setOffsetMax({-sp.m, sp.m + sp.button_height});
    }
  }
  if (auto* r = ScrollRect.get()) {
    r->setOffsetMin({landscape ? column : sp.s, landscape ? sp.s : sp.m + sp.button_height + sp.s});
    r->setOffsetMax({-sp.s, landscape ? -(2 * sp.s + sp.button_height) : -92.0f});
  }
  ui::RectTransform* slots = SlotsRect.get();
  ui::GridLayoutGroup* grid = SlotGrid.get();
  auto* scroll = ScrollRect ? ScrollRect->GetComponent<ui::ScrollView>() : nullptr;
  ui::RectTransform* content = scroll ? scroll->content() : nullptr;
  if (!slots || !grid || !content) return;
  if (auto* group = content->GetComponent<ui::LayoutGroup>()) {
    group->padding.top = landscape ? 0 : kArrowRoom;
    group->SetDirty();
  }
  auto* element = slots->GetComponent<ui::LayoutElement>();
  if (landscape) {
    Transform* body = transform()->Find("Body");
    if (!body) return;
    slots->transform()->SetParent(body, false);
    if (element) element->ignoreLayout = true;
    slots->setAnchors({0, 1}, {0, 1});
    slots->setPivot({0, 1});
    slots->setAnchoredPosition({sp.l, -(sp.s + kTitleHeight + kWideSlotGap)});
    grid->constraintCount = 3;
    grid->spacing = {kSlotGap, kWideSlotGap};
  } else {
    slots->transform()->SetParent(content->transform(), false);
    slots->transform()->SetSiblingIndex(0);
    if (element) element->ignoreLayout = false;
    slots->setAnchors({0, 1}, {1, 1});
    slots->setPivot({0.5f, 1});
    grid->constraintCount = PlayerData::kMaxEquippedSkills;
    grid->spacing = {kSlotGap, kSlotGap};
  }
  for (Slot& s : Slots) {
    s.arrow_home = landscape ? kWideArrowHome : 18;
    if (auto* rt = ui::RectTransform::On(s.Arrows.get())) rt->setAnchoredPosition({0, s.arrow_home});
  }
  if (element) element->Changed();
  grid->SetDirty();
  fitted_width_ = 0;  // the slots' size follows the new room
}

void SkillsPage::FitToWidth() {
  auto* row = SlotRow.get();
  if (!row) return;
  if (auto* page = ui::RectTransform::On(gameObject())) {
    const Rect r = page->rect();
    // The tall layout while the page holds its slots and a whole row of cards: a 3:4 screen's
    // page is wider than tall, yet its cards would be cut in the wide layout's narrow column.
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    const float tall_least = 2 * sp.m + 92 + kArrowRoom + kSlot + sp.m + kCardH + sp.m + sp.button_height + sp.s;
    const bool landscape = r.width > r.height * 1.2f && r.height < tall_least;
    if (r.width > 1 && landscape != landscape_) {
      landscape_ = landscape;
      ApplyOrientation(landscape);
    }
  }
  const float w = row->rect().width - 16;
  const float h = row->rect().height;
  if (w <= 1 || (std::abs(w - fitted_width_) < 0.5f && std::abs(h - fitted_height_) < 0.5f)) return;
  fitted_width_ = w;
  fitted_height_ = h;
  // Six square slots in a row and three cards to a row, shrunk where the screen is narrow; in
  // landscape the slots' two rows shrink where the page is short.
  float slot = std::clamp((w - 5 * kSlotGap) / 6, 56.0f, kSlot);
  if (landscape_) {
    const kit::Spacing& sp = kit::Theme::Current().spacing;
    Transform* b = transform()->Find("Body");
    const auto* body = b ? ui::RectTransform::On(b->gameObject()) : nullptr;
    // Under the title: a gap, a row, the gap again, a row. A short page (the Items tab's sub-tab)
    // closes the gaps before the slots shrink; the arrows then graze the row above a little more.
    const float room = body ? body->rect().height - (sp.s + kTitleHeight) - sp.xs : 2 * kSlot + 2 * kWideSlotGap;
    slot_gap_ = std::clamp((room - 2 * kSlot) / 2, kMinWideSlotGap, kWideSlotGap);
    slot = std::clamp((room - 2 * slot_gap_) / 2, 56.0f, kSlot);
    if (auto* r = SlotsRect.get()) r->setAnchoredPosition({sp.l, -(sp.s + kTitleHeight + slot_gap_)});
  }
  if (auto* g = SlotGrid.get()) {
    g->cellSize = {slot, slot};
    if (landscape_) g->spacing = {kSlotGap, slot_gap_};
    g->SetDirty();
  }
  if (auto* r = SlotsRect.get(); r && landscape_) r->setSizeDelta({3 * slot + 2 * kSlotGap, 2 * slot + slot_gap_});
  if (auto* g = CardGrid.get()) {
    // Three cards to a row; in landscape as many as keep a card wide enough for its name (four or
    // five), in rows as short as the list needs, the card's lines drawn closer where it is short.
    const int cols = landscape_ ? std::clamp(static_cast<int>((w + kCardGap) / (kMinWideCardW + kCardGap)), 3, 5) : 3;
    const float card_w = std::clamp((w - static_cast<float>(cols - 1) * kCardGap) / static_cast<float>(cols),
                                    landscape_ ? 120.0f : 150.0f, kCardW);
    const int rows = (kSkillKindCount + cols - 1) / cols;
    const float card_h = landscape_ ? std::clamp((row->rect().height - kCardGap - 4) / 2, kCompactCardH, kCardH) : kCardH;
    g->constraint = ui::GridConstraint::FixedColumnCount;
    g->constraintCount = cols;
    g->cellSize = {card_w, card_h};
    const float grid_h = static_cast<float>(rows) * card_h + static_cast<float>(rows - 1) * kCardGap;
    kit::Element(g->gameObject()).Preferred(-1, grid_h).Size(0, grid_h);
    g->SetDirty();
    const bool compact = card_h < kCardH;
    for (Card& c : Cards) {
      // Compact, top down: icon 2..34, name 35..63, rarity 64..90, the bar's top 30 over the foot.
      if (auto* r = c.Icon ? ui::RectTransform::On(c.Icon->gameObject()) : nullptr) {
        r->setSizeDelta({compact ? 32.0f : 52.0f, compact ? 32.0f : 52.0f});
        r->setAnchoredPosition({0, compact ? -2.0f : -8.0f});
      }
      if (auto* r = c.Name ? ui::RectTransform::On(c.Name->gameObject()) : nullptr) {
        r->setSizeDelta({r->sizeDelta().x, compact ? 28.0f : 30.0f});
        r->setAnchoredPosition({0, compact ? -35.0f : -60.0f});
      }
      if (auto* r = c.Rarity ? ui::RectTransform::On(c.Rarity->gameObject()) : nullptr) {
        r->setSizeDelta({r->sizeDelta().x, compact ? 26.0f : 28.0f});
        r->setAnchoredPosition({0, compact ? -64.0f : -90.0f});
      }
      Transform* bar = c.CopiesFill ? c.CopiesFill->transform()->parent() : nullptr;
      if (auto* r = bar ? ui::RectTransform::On(bar->gameObject()) : nullptr) r->setAnchoredPosition({0, compact ? 4.0f : 8.0f});
    }
  }
}

void SkillsPage::Advance(float dt) {
  if (!(dt > 0)) dt = 0;
  time_ += dt;
  FitToWidth();
  if (page_active_ && (poll_ += dt) >= 1) {
    poll_ = 0;
    RefreshBadges();
  }
  // Card reveals: alpha 0 and 92 % size, then both to full over 0.25 s once the card's turn comes.
  for (Card& c : Cards) {
    if (c.reveal_at < 0) continue;
    const float u = std::clamp((time_ - c.reveal_at) / 0.25f, 0.0f, 1.0f);
    if (c.Fade) c.Fade->setAlpha(u);
    const float k = 0.92f + 0.08f * EaseOutQuad(u);
    if (c.Button) c.Button->transform()->setLocalScale({k, k, 1});
    if (u >= 1) c.reveal_at = -1;
  }
  // Slot bumps to 106 % and back over 0.18 s; the replace arrows bob between +-ReplaceArrowBob.
  const float period = std::max(0.01f, ReplaceArrowBobDuration);
  for (Slot& s : Slots) {
    if (s.bump_at >= 0 && s.Plate) {
      const float t = time_ - s.bump_at;
      const float k = t < 0.09f ? 1 + 0.06f * EaseOutQuad(t / 0.09f) : (t < 0.18f ? 1.06f - 0.06f * EaseInQuad((t - 0.09f) / 0.09f) : 1);
      s.Plate->transform()->setLocalScale({k, k, 1});
      if (t >= 0.18f) s.bump_at = -1;
    }
    if (s.Arrows && s.Highlight && s.Highlight->activeSelf()) {
      // A sine in-out sweep from the top to the bottom and back is a cosine over the period.
      const float y = s.arrow_home + ReplaceArrowBob * std::cos(3.14159265f * time_ / period);
      if (auto* rt = ui::RectTransform::On(s.Arrows.get())) rt->setAnchoredPosition({0, y});
    }
  }
}

std::optional<SkillKind> SkillsPage::CardKind(std::size_t index) const {
  if (index >= order_.size()) return std::nullopt;
  return order_[index];
}

float SkillsPage::CardAlpha(std::size_t index) const {
  return index < Cards.size() && Cards[index].Fade ? Cards[index].Fade->alpha() : 1.0f;
}

float SkillsPage::SlotScale(std::size_t index) const {
  return index < Slots.size() && Slots[index].Plate ? Slots[index].Plate->transform()->localScale().x : 1.0f;
}

void SkillsPage::RefreshAll(bool reveal) {
  RefreshCards(reveal);
  RefreshSlots();
  RefreshRoll();
  RefreshBadges();
  RefreshPointers();
  RefreshMode();
}

void SkillsPage::RefreshCards(bool reveal) {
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
  const float stagger = std::max(0.0f, InventoryStaggerSeconds);
  for (std::size_t i = 0; i < Cards.size(); ++i) {
    Card& c = Cards[i];
    if (reveal) {
      c.reveal_at = time_ + stagger * static_cast<float>(i);
      if (c.Fade) c.Fade->setAlpha(0);
      if (c.Button) c.Button->transform()->setLocalScale({0.92f, 0.92f, 1});
    }
    const bool has = i < owned.size();
    if (c.Icon) c.Icon->gameObject()->SetActive(has);
    if (c.CopiesFill) c.CopiesFill->transform()->parent()->gameObject()->SetActive(has);
    if (!has) {
      if (c.Button) c.Button->setInteractable(false);
      if (c.Plate) c.Plate->setColor(pal.raised.WithAlpha(0.45f));
      if (c.Name) Loc::Set(*c.Name, "UI.Skills.Unknown");
      if (c.Rarity) c.Rarity->setText("");
      if (c.Equipped) c.Equipped->SetActive(false);
      continue;
    }
    const SkillState& s = owned[i];
    order_.push_back(s.Kind);
    const bool equipped = PlayerData::IsSkillEquipped(s.Kind);
    // In slot-pick mode an equipped card cannot be picked.
    if (c.Button) c.Button->setInteractable(!(slot_pick_mode_ && equipped));
    const Color rc = RarityLook::ColorOf(s.Rarity);
    if (c.Plate) c.Plate->setColor(Mix(pal.raised, rc, 0.28f));
    ShowIcon(c.Icon.get(), s.Kind);
    if (c.Name) Loc::SetText(*c.Name, Loc::SkillName(s.Kind));
    if (c.Rarity) {
      Loc::SetText(*c.Rarity, Loc::RarityName(s.Rarity));
      c.Rarity->setColor(rc);
    }
    const std::int32_t need = RarityRules::RequiredCount(static_cast<std::int32_t>(s.Rarity));
    const bool top = RarityRules::IsMax(static_cast<std::int32_t>(s.Rarity)) || need < 1;
    if (c.CopiesFill) c.CopiesFill->setFillAmount(top ? 1.0f : std::clamp(static_cast<float>(s.Count) / static_cast<float>(need), 0.0f, 1.0f));
    if (c.Copies) Loc::SetText(*c.Copies, top ? Loc::Get("Common.Max") : std::to_string(s.Count) + "/" + std::to_string(need));
    if (c.Equipped) c.Equipped->SetActive(equipped);
  }
}

void SkillsPage::RefreshSlots() {
  const kit::Palette& pal = kit::Theme::Current().palette;
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    Slot& sl = Slots[i];
    const auto kind = PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(i));
    if (sl.Empty) sl.Empty->SetActive(!kind);
    if (sl.Icon) sl.Icon->gameObject()->SetActive(kind.has_value());
    if (kind) ShowIcon(sl.Icon.get(), *kind);
    if (sl.Plate)
      sl.Plate->setColor(kind ? Mix(pal.raised, RarityLook::ColorOf(PlayerData::GetSkillState(*kind).Rarity), 0.35f)
                              : pal.raised.WithAlpha(0.6f));
    const bool lit = replace_mode_ && kind.has_value();
    if (sl.Highlight && sl.Highlight->activeSelf() != lit) {
      sl.Highlight->SetActive(lit);
      if (!lit && sl.Arrows)
        if (auto* rt = ui::RectTransform::On(sl.Arrows.get())) rt->setAnchoredPosition({0, sl.arrow_home});
    }
  }
}

void SkillsPage::RefreshRoll() {
  if (GemsText) GemsText->setText(kit::SpriteTag(kIconGem) + " " + std::to_string(PlayerData::Gems()));
  if (SkillsViewHooks::Ask(SkillsViewHooks::IsFreeRollAvailable)) {
    if (RollText) {
      Loc::Set(*RollText, "UI.Skills.BuySkillFree");
      gameui::CostTextTint::Apply(RollText.get(), true);
    }
    if (RollButton) RollButton->setInteractable(true);
    return;
  }
  const std::int64_t price = PlayerData::SkillBuyGemCost;
  const bool affordable = PlayerData::Gems() >= price;
  if (RollText) {
    Loc::Set(*RollText, "UI.Skills.BuySkill", std::to_string(price) + kit::SpriteTag(kIconGem));
    gameui::CostTextTint::Apply(RollText.get(), affordable);
  }
  if (RollButton) RollButton->setInteractable(affordable);
}

void SkillsPage::RefreshBadges() {
  if (UpgradeBadge) UpgradeBadge->SetActive(PlayerData::HasAnyPendingSkillUpgrade());
  if (EquipBestBadge) EquipBestBadge->SetActive(!PlayerData::IsCurrentEquipBest());
}

void SkillsPage::RefreshPointers() {
  SetSkillPointer(RollTutorial.get(), SkillsViewHooks::Ask(SkillsViewHooks::ShouldPointRoll));
  SetSkillPointer(EquipBestTutorial.get(), SkillsViewHooks::Ask(SkillsViewHooks::ShouldPointEquipBest));
}

void SkillsPage::RefreshMode() {
  const bool on = replace_mode_ || slot_pick_mode_;
  if (ModeRoot) ModeRoot->SetActive(on);
  if (!on || !ModeHint) return;
  if (replace_mode_) Loc::Set(*ModeHint, "UI.Skills.ReplaceHint", Loc::SkillName(pending_kind_));
  else Loc::Set(*ModeHint, "UI.Skills.SlotPickHint");
}

void SkillsPage::OnBuyClicked() {
  SkillKind kind = FirstSummonSkill;
  bool is_new = false;
  if (SkillsViewHooks::Ask(SkillsViewHooks::IsFreeRollAvailable)) {
    if (!PlayerData::TryGrantSkill(FirstSummonSkill, kind, is_new)) return;
    if (SkillsViewHooks::FreeRollUsed) SkillsViewHooks::FreeRollUsed();
  } else {
    if (PlayerData::Gems() < PlayerData::SkillBuyGemCost) return SkillsViewHooks::Warn("Messages.NotEnoughGems");
    // Checks, pays and grants in one player-data batch: never a copy without the gems, nor gems
    // without the copy.
    if (!PlayerData::TryRollSkillBuy(kind, is_new)) return;
  }
  if (SkillsViewHooks::SkillBought) SkillsViewHooks::SkillBought();
  RefreshAll(false);
  if (SkillsViewHooks::ShowClaim) SkillsViewHooks::ShowClaim(kind);
}

void SkillsPage::OnBuyShortTap() {
  if (SkillsViewHooks::Ask(SkillsViewHooks::IsFreeRollAvailable)) return;
  const std::int64_t price = PlayerData::SkillBuyGemCost;
  const std::int64_t balance = PlayerData::Gems();
  if (balance < price && SkillsViewHooks::CurrencyShort)
    SkillsViewHooks::CurrencyShort("gem", "skill_roll", price, balance);
}

void SkillsPage::OnUpgradeAllClicked() {
  const std::int32_t steps = PlayerData::UpgradeAllSkills();
  RefreshAll(false);
  if (steps <= 0) SkillsViewHooks::Warn("Messages.NothingToUpgrade");
}

void SkillsPage::OnEquipBestClicked() {
  if (PlayerData::IsCurrentEquipBest()) return RefreshBadges();
  const std::vector<SkillKind> best = PlayerData::GetBestSkills(PlayerData::kMaxEquippedSkills);
  // A running skill is never taken off the ship by the best set.
  for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i) {
    const auto kind = PlayerData::GetEquippedSkillAt(i);
    if (kind && IsSkillActiveInRun(*kind) && std::find(best.begin(), best.end(), *kind) == best.end())
      return SkillsViewHooks::Warn("Messages.SkillActive");
  }
  PlayerData::EquipBest();
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(i))) Bump(i);
}

void SkillsPage::OnCardClicked(std::size_t index) {
  const auto kind = CardKind(index);
  if (!kind) return;
  if (slot_pick_mode_) {
    ExitSlotPickMode();
    const std::int32_t at = PlayerData::EquippedSkillCount();
    if (PlayerData::TryEquipSkill(*kind, -1)) Bump(static_cast<std::size_t>(at));
    return;
  }
  OpenPopup(*kind);
}

void SkillsPage::OnSlotClicked(std::size_t index) {
  const auto kind = PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(index));
  if (replace_mode_) {
    if (!kind) return ExitReplaceMode();
    if (IsSkillActiveInRun(*kind)) return SkillsViewHooks::Warn("Messages.SkillActive");
    if (PlayerData::TryEquipSkill(pending_kind_, static_cast<std::int32_t>(index))) Bump(index);
    return ExitReplaceMode();
  }
  if (slot_pick_mode_) return;
  if (kind) return OpenPopup(*kind);
  bool any = false;
  for (const SkillState& s : PlayerData::AllSkillStates()) any = any || s.Owned;
  if (any) EnterSlotPickMode();
  else SkillsViewHooks::Warn("Messages.NoSkills");
}

void SkillsPage::OpenPopup(SkillKind kind) {
  Ref<SkillsPage> self(this);
  // Without a popup service the popup covers the page's whole canvas.
  ui::Canvas* canvas = GetComponentInParent<ui::Canvas>();
  SkillPopup::Open(
      kind, canvas ? canvas->transform() : transform(),
      [self] {
        if (self) self->Refresh();
      },
      [self](SkillKind k) {
        if (self) self->EnterReplaceMode(k);
      });
}

void SkillsPage::EnterReplaceMode(SkillKind kind) {
  replace_mode_ = true;
  pending_kind_ = kind;
  RefreshSlots();
  RefreshMode();
}

void SkillsPage::ExitReplaceMode() {
  if (!replace_mode_) return;
  replace_mode_ = false;
  pending_kind_ = SkillKind::BaseDamage;
  RefreshSlots();
  RefreshMode();
}

void SkillsPage::EnterSlotPickMode() {
  ExitReplaceMode();
  slot_pick_mode_ = true;
  RefreshCards(false);
  RefreshMode();
}

void SkillsPage::ExitSlotPickMode() {
  if (!slot_pick_mode_) return;
  slot_pick_mode_ = false;
  RefreshCards(false);
  RefreshMode();
}

void SkillsPage::Bump(std::size_t slot) {
  if (slot < Slots.size()) Slots[slot].bump_at = time_;
}

void InstallSkillsScreens(std::vector<gameui::TabData>& tabs) {
  for (const gameui::TabData& t : tabs)
    if (t.TabId == gameui::TabIds::Inventory && t.Page) return;  // another page holds the tab
  gameui::SetTabPage(tabs, gameui::TabIds::Inventory, [] { return SkillsPage::Build(); });
}

}  // namespace orv::skills
