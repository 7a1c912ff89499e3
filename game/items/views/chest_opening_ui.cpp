/*
 * Plays the opening of chests as a series of steps decided by flow_ and drawn here. Begin loads
 * the flow and shows the closed chest; after that each tap goes through OnTap, which tells the
 * flow whether something still moves, and Apply turns the step it returns into visible changes.
 * The open-all button feeds the same Apply. Running animations are kept in tweens_ and the small
 * cards in grid_cards_, both shared by the chest grid and the summary. Positions are set apart
 * from the steps, in LateUpdate, from the canvas's shape.
 */
#include "game/items/views/chest_opening_ui.h"

#include <algorithm>

#include "engine/anim/ease.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "game/items/blueprint_system.h"
#include "game/items/views/item_art.h"
#include "game/items/views/items_view_hooks.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"

namespace orv::items {
namespace kit = ui::kit;

namespace {
// PlaceChestOpening and the builder write half of this card as a plain 150, so a new size must be
// carried over there by hand.
constexpr float kCenterCard = 300;
constexpr float kGridCard = 150;
// Card and gap make a pitch of 150 + 18 = 168 units, used for columns and rows alike.
constexpr float kGridGap = 18;
constexpr float kNameWidth = 480, kNameHeight = 72;
constexpr float kHintWidth = 480, kHintHeight = 48;

// Both overloads ignore an empty reference and leave an object alone that is already in the wanted
// state.
void SetActive(const Ref<GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
template <class T>
void SetActive(const Ref<T>& c, bool on) {
  if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

// Binds a card to a reward as every screen of gear shows it.
void BindReward(GameObject* parent, const ChestRewardEntry& r, float size, Ref<GameObject>& made) {
  const ItemCatalog* catalog = ItemCatalog::Active();
  // A reward with neither a blueprint nor a model leaves `made` empty, and the caller must check
  // for that.
  if (r.IsBlueprint && r.Blueprint) {
    BlueprintCardUI* card = BuildBlueprintCard(parent, size);
    card->SetBlueprint(*r.Blueprint, r.Data, BlueprintSystem::CountSatisfiedSlots(catalog, &*r.Blueprint),
                       BlueprintSystem::RequiredCount(catalog, &*r.Blueprint));
    card->SetNew(r.Data && PlayerData::IsBlueprintNew(r.Data->Id));
    // The cards are for show here, so their own buttons are switched off.
    if (card->Button) card->Button->setInteractable(false);
    made = card->gameObject();
  } else if (r.Model) {
    ItemCardUI* card = BuildItemCard(parent, size);
    card->SetData(r.Data, &*r.Model);
    card->SetNew(r.Data && PlayerData::IsItemNew(r.Data->Id));
    if (card->Button) card->Button->setInteractable(false);
    made = card->gameObject();
  }
}
}  // namespace

// A click that ends a drag is swallowed. The flag is cleared with it, and again on the next press,
// so a later plain tap counts.
void ScrollTapClose::OnPointerClick(ui::PointerEventData& e) {
  if (dragged_ || e.dragging) {
    dragged_ = false;
    return;
  }
  Tapped.Emit();
}

void ChestOpeningUI::Begin(ChestType type, std::vector<ChestRewardEntry> rewards, ChestBatchProvider next) {
  // The flow must be loaded first: StartChest reads the chest's type and the remaining count from
  // it. Beginning again while the panel is open is fine for the view, as StartChest resets it.
  flow_.Begin(type, std::move(rewards), std::move(next));
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  StartChest();
}

// Finished tweens stay in the list until the next clear, so each is asked whether it still runs; a
// list that isn't empty doesn't mean movement.
bool ChestOpeningUI::Animating() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const anim::Tween& t) { return t.IsActive(); });
}

// Brings the view back to one closed chest, whatever was on screen before: the first chest from
// Begin, or a further one after a grid.
void ChestOpeningUI::StartChest() {
  // Stopped before ClearGrid, because these tweens may still be scaling the cards it destroys.
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  ClearGrid();
  SetActive(SummaryRoot, false);
  SetActive(RewardsContainer, true);
  SetActive(ChestRoot, true);
  SetActive(ChestClosed, true);
  SetActive(ChestOpen, false);
  // A punch killed halfway would leave the chest at an odd scale.
  if (ChestRoot) ChestRoot->transform()->setLocalScale({1, 1, 1});
  // Each kind of chest has its own colours.
  if (drawn_ != static_cast<int>(flow_.Type())) {
    drawn_ = static_cast<int>(flow_.Type());
    for (auto* part : {ChestClosed.get(), ChestOpen.get()}) {
      if (!part) continue;
      // Counted down from the last child, so the indexes still to come hold even if a destroyed
      // child leaves the list at once.
      for (int i = part->transform()->childCount(); i-- > 0;) Destroy(part->transform()->GetChild(i)->gameObject());
      ItemArt::DrawChest(part, flow_.Type(), part == ChestOpen.get());
    }
  }
  SetActive(CenterCard, false);
  SetActive(CenterBlueprintCard, false);
  SetActive(RewardNameText, false);
  SetActive(RemainingCountRoot, true);
  if (auto* t = RemainingCountText.get()) Loc::SetText(*t, std::to_string(flow_.Remaining()));
  if (auto* t = TitleText.get()) Loc::SetText(*t, Loc::ChestName(flow_.Type()));
  ShowTapHint("UI.ChestOpening.TapToOpen");
  // Opening all is offered only while further chests are queued behind this one.
  const bool more = PlayerData::PendingChestCount() > 0;
  SetActive(OpenAllButton, more);
  SetActive(OrText, more);
}

void ChestOpeningUI::ShowTapHint(const char* key, bool under_grid) {
  if (ui::Label* l = TapHintText.get()) Loc::Set(*l, key);
  SetActive(TapHintText, true);
  if (under_grid != hint_under_grid_) {
    hint_under_grid_ = under_grid;
    // No canvas has a negative size, so the next LateUpdate finds a difference and moves the hint.
    // Without this it would stay put until the canvas changed shape.
    placed_for_ = {-1, -1};  // placed again for its state
  }
}

// Shows one reward on the large card for its kind. The two cards are reused from tap to tap, so
// both are hidden first and the fitting one is filled before it is turned on. A reward that fits
// neither still plays the reveal hook, then leaves the centre empty.
void ChestOpeningUI::ShowCenter(const ChestRewardEntry& r) {
  SetActive(CenterCard, false);
  SetActive(CenterBlueprintCard, false);
  SetActive(RewardNameText, false);
  const ItemCatalog* catalog = ItemCatalog::Active();
  GameObject* shown = nullptr;
  if (r.IsBlueprint && r.Blueprint && CenterBlueprintCard) {
    CenterBlueprintCard->SetBlueprint(*r.Blueprint, r.Data, BlueprintSystem::CountSatisfiedSlots(catalog, &*r.Blueprint),
                                      BlueprintSystem::RequiredCount(catalog, &*r.Blueprint));
    CenterBlueprintCard->SetNew(r.Data && PlayerData::IsBlueprintNew(r.Data->Id));
    shown = CenterBlueprintCard->gameObject();
  } else if (r.Model && CenterCard) {
    CenterCard->SetData(r.Data, &*r.Model);
    // These marks belong to cards in other screens; a fresh reward shows neither.
    CenterCard->SetEquipped(false);
    CenterCard->SetChecked(false);
    CenterCard->SetNew(r.Data && PlayerData::IsItemNew(r.Data->Id));
    shown = CenterCard->gameObject();
  }
  if (ItemsViewHooks::PlayItemReveal) ItemsViewHooks::PlayItemReveal();
  if (!shown) return;
  if (auto* t = RewardNameText.get(); t && r.Data) {
    const std::string hex = ItemArt::RarityHex(r.Data->Rarity);
    // Markup is wanted here, for the rarity's colour: the name stands on the first line, the
    // rarity in brackets on the second.
    Loc::SetText(*t, "<color=#" + hex + ">" + Loc::ItemName(r.Data->Id) + "\n[" + Loc::RarityName(r.Data->Rarity) + "]</color>");
  }
  SetActive(RewardNameText, r.Data != nullptr);
  shown->SetActive(true);
  shown->transform()->setLocalScale({0, 0, 1});
  // Kept in tweens_ so that Animating reports the pop and the flow hears of it on the next tap.
  tweens_.push_back(anim::Scale(shown->transform(), 1.0f, kCardPopDuration).SetEase(anim::Ease::OutBack).SetUpdate(true));
}

void ChestOpeningUI::ClearGrid() {
  for (auto& g : grid_cards_)
    if (g) Destroy(g.get());
  grid_cards_.clear();
}

// Replaces the small cards with one per reward, laid out in centred rows. The summary counts its
// rows down from the top of the scrolled content; a chest's grid is centred on its parent. Without
// a parent the old cards are still removed and nothing new is made.
void ChestOpeningUI::ShowGrid(const std::vector<ChestRewardEntry>& rewards, GameObject* parent, int columns, bool summary) {
  ClearGrid();
  if (!parent) return;
  const int n = static_cast<int>(rewards.size());
  // Fewer rewards than columns narrow the grid to their number, and the floor of 1 keeps the
  // divisions valid for none. Five rewards in three columns give (5 + 3 - 1) / 3 = 2 rows; no
  // rewards give 0.
  const int cols = std::max(1, std::min(columns, n));
  const int rows = (n + cols - 1) / std::max(1, cols);
  const float pitch = kGridCard + kGridGap;
  if (summary) {
    // The content gets its height by hand, since its size fitter is switched off in the builder:
    // two rows need 2 * 168 + 18 = 354 units.
    if (auto* r = ui::RectTransform::On(parent)) r->setSizeDelta({r->sizeDelta().x, rows * pitch + kGridGap});
  }
  for (int i = 0; i < n; ++i) {
    Ref<GameObject> made;
    BindReward(parent, rewards[static_cast<std::size_t>(i)], kGridCard, made);
    // A skipped reward leaves its place empty, because positions follow i and not the cards made.
    if (!made) continue;
    const int row = i / cols, col = i % cols;
    // A short last row is centred by its own count. With five cards in three columns it holds two,
    // at x = -84 and 84.
    const int in_row = std::min(cols, n - row * cols);
    auto* rt = ui::RectTransform::On(made.get());
    if (summary) {
      rt->setAnchors({0.5f, 1}, {0.5f, 1});
      // The first row's centre lies a gap and half a card down, at -18 - 75 = -93, and the second
      // at -93 - 168 = -261.
      rt->setAnchoredPosition({(col - (in_row - 1) * 0.5f) * pitch, -kGridGap - kGridCard / 2 - row * pitch});
    } else {
      rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
      // Two rows stand at y = 84 and -84, evenly about the middle.
      rt->setAnchoredPosition({(col - (in_row - 1) * 0.5f) * pitch, ((rows - 1) * 0.5f - row) * pitch});
    }
    made->transform()->setLocalScale({0, 0, 1});
    // Each card starts 0.08 s after the one before, so the fourth begins at 0.24 s and is full
    // size at 0.49 s.
    tweens_.push_back(anim::Scale(made->transform(), 1.0f, kCardPopDuration)
                          .SetEase(anim::Ease::OutBack)
                          .SetDelay(kGridStagger * static_cast<float>(i))
                          .SetUpdate(true));
    grid_cards_.push_back(made);
  }
}

// Clears away all that belongs to the single-card reveal except the title. The tap hint goes too,
// so a step that still wants it must show it again afterwards.
void ChestOpeningUI::HideRevealParts() {
  SetActive(TapHintText, false);
  SetActive(OpenAllButton, false);
  SetActive(OrText, false);
  SetActive(RemainingCountRoot, false);
  SetActive(CenterCard, false);
  SetActive(CenterBlueprintCard, false);
  SetActive(RewardNameText, false);
  SetActive(ChestRoot, false);
}

// Shows the rewards of the chests so far in one scrolling grid. ShowGrid has to run before the
// scroll is planned, because the plan reads the content height it sets and the number of cards it
// made.
void ChestOpeningUI::ShowSummary() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  HideRevealParts();
  SetActive(RewardsContainer, false);
  SetActive(SummaryRoot, true);
  ui::ScrollView* sv = RewardsScroll.get();
  constexpr int kSummaryColumns = 4;
  // Without a scroll view's content the cards go straight onto the summary, which then doesn't
  // scroll.
  ShowGrid(flow_.Shown(), sv && sv->content() ? sv->content()->gameObject() : SummaryRoot.get(), kSummaryColumns, true);
  ui::RectTransform* content = sv ? sv->content() : nullptr;
  ui::RectTransform* view = sv ? sv->ViewRect() : nullptr;
  if (!content || !view) {
    if (sv) sv->setEnabled(false);
    return;
  }
  // Scrollable only when the cards overflow; from the top, then down as the last rows pop in.
  const int n = static_cast<int>(grid_cards_.size());
  const SummaryScroll plan = SummaryScroll::Plan(n, std::min(kSummaryColumns, std::max(1, n)), kGridCard + kGridGap,
                                                 content->sizeDelta().y, view->rect().height, kGridStagger, kCardPopDuration);
  sv->setEnabled(plan.scrollable);
  // Any leftover glide is stopped before the content goes back to the top, or it would carry it
  // off again.
  sv->StopMovement();
  content->setAnchoredPosition({content->anchoredPosition().x, 0});
  if (!plan.animate) return;
  // The tween's callbacks hold a checked reference instead of the raw pointer, so content that
  // goes away in the meantime is skipped.
  Ref<ui::RectTransform> c(content);
  tweens_.push_back(anim::To([c] { return c ? c->anchoredPosition().y : 0.0f; },
                             [c](float y) {
                               if (c) c->setAnchoredPosition({c->anchoredPosition().x, y});
                             },
                             plan.bottom, plan.duration)
                        .SetDelay(plan.delay)
                        .SetEase(anim::Ease::Linear)
                        .SetUpdate(true));
}

// The panel is emptied and hidden before Closed and the hook are raised, so a listener that begins
// another opening at once meets a clean view.
void ChestOpeningUI::Close() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  ClearGrid();
  gameObject()->SetActive(false);
  Closed.Emit();
  if (ItemsViewHooks::ChestOpeningClosed) ItemsViewHooks::ChestOpeningClosed();
}

// Carries out one step of the flow. Opening the chest falls through to the card's case, so the tap
// that opens it also shows the first reward and the new remaining count.
void ChestOpeningUI::Apply(ChestOpeningFlow::Step step) {
  using S = ChestOpeningFlow::Step;
  switch (step) {
    case S::None: return;
    case S::OpenedChest:
      if (ItemsViewHooks::PlayChestOpen) ItemsViewHooks::PlayChestOpen();
      SetActive(ChestClosed, false);
      SetActive(ChestOpen, true);
      if (ChestRoot) {
        // Set back to full size first, so the punch swings around 1 and not around a leftover
        // scale.
        ChestRoot->transform()->setLocalScale({1, 1, 1});
        tweens_.push_back(anim::PunchScale(ChestRoot->transform(), {0.2f, 0.2f, 0}, 0.3f, 6, 0.6f).SetUpdate(true));
      }
      [[fallthrough]];
    case S::RevealedCard:
      if (const auto* r = flow_.Current()) ShowCenter(*r);
      if (auto* t = RemainingCountText.get()) Loc::SetText(*t, std::to_string(flow_.Remaining()));
      // The chest's prompt gives way to the one that says a tap goes on.
      ShowTapHint("UI.ChestOpening.TapToContinue");
      return;
    case S::Gridded:
      // HideRevealParts also hides the tap hint, so ShowTapHint has to come after it. Nine cards
      // in three columns take 3 * 168 - 18 = 486 units each way, within the container's 640 by
      // 500.
      HideRevealParts();
      ShowGrid(flow_.Rewards(), RewardsContainer.get(), 3, false);
      ShowTapHint("UI.ChestOpening.TapToContinue", true);
      return;
    case S::NextChest: StartChest(); return;
    case S::Summary: ShowSummary(); return;
    case S::SkippedAnimation:
      // Killing a tween leaves its card at the scale reached, which is 0 for those still waiting
      // their turn; hence the full scale set below. The summary's own scroll stops here as well.
      for (auto& t : tweens_) t.Kill();
      tweens_.clear();
      for (auto& g : grid_cards_)
        if (g) g->transform()->setLocalScale({1, 1, 1});
      // A skipped summary stands at its top.
      if (ui::ScrollView* sv = RewardsScroll.get(); sv && sv->content())
        sv->content()->setAnchoredPosition({sv->content()->anchoredPosition().x, 0});
      return;
    case S::Closed: Close(); return;
  }
}

// Both the background and the summary's scroll area lead here. Animating is read before the step
// is applied, so it describes what the player saw when tapping.
void ChestOpeningUI::OnTap() { Apply(flow_.Tap(Animating())); }

void ChestOpeningUI::OnOpenAll() {
  // A second press after everything was opened does nothing, not even play the sound.
  if (flow_.OpenedAll()) return;
  if (ItemsViewHooks::PlayChestOpen) ItemsViewHooks::PlayChestOpen();
  Apply(flow_.OpenAll());
}

// A square canvas counts as portrait. There the name's centre is -240 + 150 + 36 + 2 = -52: the
// card's upper edge, half the name's height and a gap of 2.
ChestOpeningPlacement PlaceChestOpening(Vec2 canvas) {
  // The tap hint shows beside the card from the first reveal on: under it in portrait, under
  // the chest in landscape.
  if (!(canvas.x > canvas.y))
    return {{0, -170}, {0, 120}, {150, 250}, {0, -240}, {0, 196}, {0, 150}, {0, 50}, {0, -240 + 150 + kNameHeight / 2 + 2},
            {0, 196}};
  // The two columns' centres, a quarter of the way in from each side (at most 300 from the middle).
  const float side = std::min(300.f, canvas.x / 4);
  // On a canvas 800 wide the columns stand at -200 and 200; from 1200 on they stay at -300 and
  // 300. The counter keeps its portrait offset from the chest, 150 right and 130 up. The name's
  // centre is 50 - 150 - 36 - 2 = -138, just under the card's lower edge at -100.
  return {{0, -40}, {-side, -30}, {-side + 150, 100}, {side, 50}, {-side, 120}, {side, 128}, {side, 32},
          {side, 50 - 150 - kNameHeight / 2 - 2}, {0, 120}};
}

// Checks each frame but moves things only after a change of size or when ShowTapHint has reset
// placed_for_. An empty size is not remembered, so placing is tried again once the canvas has one.
void ChestOpeningUI::LateUpdate() {
  auto* root = ui::RectTransform::On(gameObject());
  if (!root) return;
  const Rect r = root->rect();
  const Vec2 size{r.width, r.height};
  if (size == placed_for_ || size.x <= 0 || size.y <= 0) return;
  placed_for_ = size;
  const ChestOpeningPlacement at = PlaceChestOpening(size);
  auto place = [](const Component* c, Vec2 pos) {
    if (auto* rt = c ? ui::RectTransform::On(c->gameObject()) : nullptr) rt->setAnchoredPosition(pos);
  };
  auto place_object = [](GameObject* go, Vec2 pos) {
    if (auto* rt = go ? ui::RectTransform::On(go) : nullptr) rt->setAnchoredPosition(pos);
  };
  place(TitleText.get(), at.title);
  place_object(ChestRoot.get(), at.chest);
  place_object(RemainingCountRoot.get(), at.count);
  place(CenterCard.get(), at.card);
  // Both large cards share one place, as ShowCenter turns on at most one of them.
  place(CenterBlueprintCard.get(), at.card);
  place(RewardNameText.get(), at.name);
  place(TapHintText.get(), hint_under_grid_ ? at.grid_hint : at.hint);
  place(OrText.get(), at.or_text);
  if (ui::Button* b = OpenAllButton.get()) place(b, at.open_all);
}

void ChestOpeningUI::OnDestroy() {
  // A tween left running would go on working on parts of a destroyed panel.
  for (auto& t : tweens_) t.Kill();
}

// Builds the parts in drawing order, background first, and connects the taps. The positions given
// here are the portrait ones; LateUpdate sets them anew once the panel is shown.
ChestOpeningUI* BuildChestOpeningUI() {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup, "ChestOpeningCanvas");
  // One step below the converted blueprint's canvas, which uses - 9.
  canvas->setSortingOrder(kit::kPopupSortingOrder - 10);
  auto root = kit::Rect(canvas, "ChestOpening").Fill();
  auto* ui_ = root.object()->AddComponent<ChestOpeningUI>();

  ui::Button* bg = MakeTapArea(root, pal.backdrop.WithAlpha(0.96f), "Background");
  ui_->BackgroundButton = bg;
  bg->onClick.Connect(ui_, [ui_] { ui_->OnTap(); });

  auto title = kit::Label(root, "", kit::TextStyle::Title).Anchor({0.5f, 1}).Size(640, 80).Pos(0, -170)
                   .Align(ui::HAlign::Center).Color(pal.text);
  ui_->TitleText = title.label();

  // The chest, with its remaining-rewards counter on its corner.
  auto chest = kit::Rect(root, "Chest").Anchor({0.5f, 0.5f}).Size(300, 260).Pos(0, 120);
  auto closed = kit::Rect(chest, "Closed").Fill();
  auto open = kit::Rect(chest, "Open").Fill();
  ui_->ChestRoot = chest.object();
  ui_->ChestClosed = closed.object();
  ui_->ChestOpen = open.object();
  // The counter hangs on the root and not on the chest, so the chest's punch doesn't shake it, and
  // it needs a position of its own in each layout.
  auto count = kit::Image(root, th.KnobSprite(), pal.gems, "Remaining").Anchor({0.5f, 0.5f}).Size(72, 72).Pos(150, 250);
  auto count_text = kit::Label(count, "", kit::TextStyle::Number).Fill().Align(ui::HAlign::Center).FontSize(34)
                        .Color(pal.text);
  ui_->RemainingCountRoot = count.object();
  ui_->RemainingCountText = count_text.label();

  ItemCardUI* center = BuildItemCard(root.object(), kCenterCard);
  ui::RectTransform::On(center->gameObject())->setAnchoredPosition({0, -240});
  if (center->Button) center->Button->setInteractable(false);
  ui_->CenterCard = center;
  BlueprintCardUI* center_bp = BuildBlueprintCard(root.object(), kCenterCard);
  ui::RectTransform::On(center_bp->gameObject())->setAnchoredPosition({0, -240});
  if (center_bp->Button) center_bp->Button->setInteractable(false);
  ui_->CenterBlueprintCard = center_bp;

  auto name = kit::Label(root, "", kit::TextStyle::Body).Anchor({0.5f, 0.5f}).Size(kNameWidth, kNameHeight)
                  .Pos(0, -240 + 150 + kNameHeight / 2 + 2).Align(ui::HAlign::Center).Wrap(false).AutoSize().Color(pal.text);
  // The label lets taps through, so one on the name still reaches the background.
  if (auto* l = name.label()) l->raycastTarget = false;
  name.Active(false);
  ui_->RewardNameText = name.label();

  auto rewards = kit::Rect(root, "Rewards").Anchor({0.5f, 0.5f}).Size(640, 500).Pos(0, 0);
  ui_->RewardsContainer = rewards.object();

  auto summary = kit::Rect(root, "Summary").Fill(ui::Padding{24, 24, 260, 200});
  auto scroll = kit::ScrollList(summary).Name("SummaryScroll").Fill();
  // The list lies over the background and would keep its taps, so it passes them to OnTap itself,
  // drags left out.
  auto* tap = scroll.object()->AddComponent<ScrollTapClose>();
  tap->Tapped.Connect(ui_, [ui_] { ui_->OnTap(); });
  ui_->RewardsScroll = scroll.scroll();
  ui_->SummaryRoot = summary.object();
  if (auto* content = scroll.scroll() ? scroll.scroll()->content() : nullptr) {
    // ShowGrid positions the cards and sizes the content itself; an active layout group or fitter
    // would overwrite both.
    for (auto* g : content->gameObject()->GetComponents<ui::LayoutGroup>()) g->setEnabled(false);
    if (auto* f = content->gameObject()->GetComponent<ui::ContentSizeFitter>()) f->setEnabled(false);
  }

  auto hint = kit::Label(root, "", kit::TextStyle::Body).Anchor({0.5f, 0}).Size(kHintWidth, kHintHeight).Pos(0, 196)
                  .Align(ui::HAlign::Center).AutoSize().Color(pal.text);
  Loc::Set(*hint.label(), "UI.ChestOpening.TapToOpen");
  if (auto* l = hint.label()) l->raycastTarget = false;
  ui_->TapHintText = hint.label();
  auto orl = kit::Label(root, "", kit::TextStyle::Small).Anchor({0.5f, 0}).Size(200, 40).Pos(0, 150)
                 .Align(ui::HAlign::Center).Color(pal.text_muted);
  Loc::SetText(*orl.label(), Loc::Get("UI.ChestOpening.Or"));
  ui_->OrText = orl.label();
  auto all = kit::Button(root, "", kit::Accent::Success).Anchor({0.5f, 0}).Size(320, 88).Pos(0, 50);
  if (auto* c = all.caption()) Loc::Set(*c, "UI.ChestOpening.OpenAll");
  all.button()->onClick.Connect(ui_, [ui_] { ui_->OnOpenAll(); });
  ui_->OpenAllButton = all.button();

  // Hidden until Begin, which turns the panel on after loading the flow.
  root.object()->SetActive(false);
  return ui_;
}

}  // namespace orv::items
