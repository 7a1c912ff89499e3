#pragma once
// An idle mode's generators on the weapon page while its event is on: one row per built generator
// in index order (name, level, milestone stars, cycle bar, payout, the next level's price on a buy
// button that repeats while held, the info button), then the row that builds the next generator
// or, while it cannot be built yet, leads to the upgrades. A row redraws at most every 0.2 s of
// unscaled time after a change; its cycle bar follows every frame. The strip adds a row when a
// generator is built and rebuilds itself when fewer are built than it shows (a prestige).
// `M` names the mode: its Event, its screen Models (GeneratorName, GeneratorRow, Unlock,
// BuiltCount), its Buyer, kName, and the opens OpenGeneratorInfo(index) and OpenUpgrades();
// IdleStripMode makes one from the mode's popup set. A mode whose economy is not the idle modes'
// one also names its Strip (the changes the rows follow, the build).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/events/framework/views/idle_screen_models.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/ui/scroll_cue.h"

namespace orv::events {

// What the strip follows of an idle mode's economy and how its unlock row builds the next generator.
template <class Event>
struct IdleStripEconomy {
  // A tap on a row's button while it is off tells the row's disabled reason.
  static constexpr bool kTellsWhyOff = false;
  static std::vector<Signal<>*> RowChanges(Event& event) {
    auto& e = event.economy();
    return {&e.CreditsChanged, &e.GeneratorsChanged, &e.UpgradesChanged, &e.BoostsChanged};
  }
  static std::vector<Signal<>*> UnlockChanges(Event& event) {
    auto& e = event.economy();
    return {&e.CreditsChanged, &e.GeneratorsChanged, &e.UpgradesChanged};
  }
  // Changes after which the built generators may be fewer or others (the strip syncs).
  static std::vector<Signal<>*> BuiltChanges(Event& event) {
    auto& e = event.economy();
    return {&e.GeneratorsChanged, &e.PrestigePerformed};
  }
  static bool Build(Event& event, std::int32_t index) { return event.economy().TryBuy(index, 1); }
};

template <class M>
struct IdleStripOf {
  using type = IdleStripEconomy<typename M::Event>;
};
template <class M>
  requires requires { typename M::Strip; }
struct IdleStripOf<M> {
  using type = typename M::Strip;
};

// The strip's mode of a mode whose rows open its popup set `Popups` (an IdlePopupSet: the
// generator's figures and the upgrades), with its screen `Models` and its `Buyer`.
template <class Popups, class ModelsT, class BuyerT>
struct IdleStripMode {
  using Event = typename Popups::EventType;
  using Models = ModelsT;
  using Buyer = BuyerT;
  static constexpr const char* kName = Popups::PopupMode::kName;
  static bool OpenGeneratorInfo(std::int32_t generator) { return Popups::OpenGeneratorInfo(generator); }
  static bool OpenUpgrades() { return Popups::OpenUpgrades(); }
};

struct IdleStripLayout {
  static constexpr float kStarSize = 20, kStarPitch = 22, kBuyWidth = 220, kInfoWidth = 56;
};

// Drives a row's buyer from the buy button's pointer: press, the frames of the hold, release.
template <class Buyer>
class IdleHoldButton final : public Component, public ui::PointerDownHandler, public ui::PointerUpHandler {
 public:
  Buyer* buyer = nullptr;
  // A purchase happened (levels bought and their milestone toasts).
  Signal<const IdleBought&> Bought;

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  // The button's click (a release over it): one level, unless it ended a hold that repeated.
  void OnClicked();
  void Update() override;
  void OnDisable() override;

 private:
  bool click_armed_ = false;
};

template <class M>
class IdleGeneratorRowUI final : public Component {
 public:
  using Event = typename M::Event;
  using BuyerType = typename M::Buyer;
  using Models = typename M::Models;
  static constexpr float kRefreshSeconds = 0.2f;
  static constexpr int kStarImages = 5;
  ui::kit::LabelElement NameText, LevelText, PayoutText, BuyButtonText;
  ui::kit::ImageElement CycleBar;
  std::vector<ui::kit::ImageElement> Stars;
  ui::kit::ButtonElement BuyButton, InfoButton;

  void Bind(Event& event, std::int32_t index);
  std::int32_t Index() const { return index_; }
  void MarkDirty() { dirty_ = true; }
  void Refresh();
  void Update() override;
  void OnDestroy() override;
  // What the row shows now (for its tests and scenarios).
  const IdleGeneratorRowView& Shown() const { return shown_; }
  BuyerType* Buyer() { return buyer_.get(); }
  // The milestone toast of a buy (the HUD's own while the mode is on).
  static void ShowToasts(const IdleBought& bought);

 private:
  Event* event_ = nullptr;
  std::int32_t index_ = -1;
  std::int32_t level_shown_ = -1;
  bool dirty_ = true;
  float next_refresh_ = 0;
  IdleGeneratorRowView shown_;
  std::unique_ptr<BuyerType> buyer_;
  std::vector<Connection> links_;
};

template <class M>
class IdleGeneratorUnlockUI final : public Component {
 public:
  using Event = typename M::Event;
  using Models = typename M::Models;
  ui::kit::ButtonElement UnlockButton;
  ui::kit::LabelElement CostText;

  void Bind(Event& event);
  void Refresh();
  void OnButtonClicked();
  void OnDestroy() override;
  const IdleUnlockView& Shown() const { return shown_; }

 private:
  Event* event_ = nullptr;
  IdleUnlockView shown_;
  std::vector<Connection> links_;
};

template <class M>
class IdleGeneratorStripUI final : public Component {
 public:
  using Event = typename M::Event;
  using Models = typename M::Models;
  static constexpr float kRowHeight = 92, kRowGap = 6;
  void Bind(Event& event);
  // Adds the rows of newly built generators; rebuilds when fewer are built than shown.
  void Sync();
  void Update() override;
  void OnDestroy() override;
  float Height() const;
  const std::vector<Ref<IdleGeneratorRowUI<M>>>& Rows() const { return rows_; }
  IdleGeneratorUnlockUI<M>* Unlock() const { return unlock_.get(); }
  // The strip on the weapon page: a scrolling list filling `parent`.
  static IdleGeneratorStripUI* Build(Transform* parent, Event& event);

 private:
  void Rebuild();
  void AddRow(std::int32_t index);
  void Place();

  Event* event_ = nullptr;
  std::vector<Ref<IdleGeneratorRowUI<M>>> rows_;
  Ref<IdleGeneratorUnlockUI<M>> unlock_;
  std::vector<Connection> links_;
  bool sync_due_ = true;
};

// ---- hold button ---------------------------------------------------------------------------------

template <class Buyer>
void IdleHoldButton<Buyer>::OnPointerDown(ui::PointerEventData&) {
  auto* b = GetComponent<ui::Button>();
  click_armed_ = false;
  if (!buyer || (b && !b->IsInteractable())) return;
  buyer->Press();
}

template <class Buyer>
void IdleHoldButton<Buyer>::OnPointerUp(ui::PointerEventData&) {
  // The tap itself buys through the button's click, which comes only for a release over it.
  click_armed_ = buyer && buyer->EndHold();
}

template <class Buyer>
void IdleHoldButton<Buyer>::OnClicked() {
  if (!click_armed_ || !buyer) return;
  click_armed_ = false;
  IdleBought out;
  if (buyer->Buy(out)) Bought.Emit(out);
}

template <class Buyer>
void IdleHoldButton<Buyer>::Update() {
  if (!buyer || !buyer->Held()) return;
  // A refresh that turned the button off (the next level no longer affordable) ends the hold.
  if (auto* b = GetComponent<ui::Button>(); b && !b->IsInteractable()) {
    buyer->Cancel();
    return;
  }
  const IdleBought out = buyer->Tick(Time::unscaledDeltaTime());
  if (out.levels > 0) Bought.Emit(out);
}

template <class Buyer>
void IdleHoldButton<Buyer>::OnDisable() {
  click_armed_ = false;
  if (buyer) buyer->Cancel();
}

// ---- generator row -------------------------------------------------------------------------------

template <class M>
void IdleGeneratorRowUI<M>::ShowToasts(const IdleBought& bought) {
  gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
  if (!hud) return;
  for (const std::string& t : bought.toasts) hud->ShowMilestoneToast(t);
}

template <class M>
void IdleGeneratorRowUI<M>::Bind(Event& event, std::int32_t index) {
  event_ = &event;
  index_ = index;
  level_shown_ = -1;
  buyer_ = std::make_unique<BuyerType>(event, index);
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  auto mark = [this] { MarkDirty(); };
  for (Signal<>* s : IdleStripOf<M>::type::RowChanges(event)) links_.push_back(s->Connect(static_cast<const Object*>(this), mark));
  if (GameObject* go = BuyButton.object()) {
    auto* hold = go->GetComponent<IdleHoldButton<BuyerType>>();
    if (!hold) hold = go->AddComponent<IdleHoldButton<BuyerType>>();
    hold->buyer = buyer_.get();
    if (ui::Button* b = BuyButton.button())
      ui::kit::Rebind(b->onClick, this, [hold = Ref<IdleHoldButton<BuyerType>>(hold)] {
        if (hold) hold->OnClicked();
      });
    links_.push_back(hold->Bought.Connect(static_cast<const Object*>(this), [this](const IdleBought& b) {
      ShowToasts(b);
      Refresh();
    }));
  }
  if constexpr (IdleStripOf<M>::type::kTellsWhyOff)
    if (gameui::DisabledButtonTap* tap = gameui::DisabledButtonTap::On(BuyButton.button()))
      links_.push_back(tap->Tapped.Connect(static_cast<const Object*>(this), [this] {
        gameui::GamePopupController* p = gameui::GamePopupController::Instance();
        if (p && !shown_.disabled_reason.empty()) p->ShowWarning(shown_.disabled_reason);
      }));
  if (ui::Button* b = InfoButton.button()) ui::kit::Rebind(b->onClick, this, [this] { M::OpenGeneratorInfo(index_); });
  NameText.Text(Models::GeneratorName(event, index));
  Refresh();
}

template <class M>
void IdleGeneratorRowUI<M>::Refresh() {
  if (!event_ || index_ < 0) return;
  dirty_ = false;
  next_refresh_ = Time::unscaledTime() + kRefreshSeconds;
  shown_ = Models::GeneratorRow(*event_, index_);
  const std::int32_t level = event_->economy().Level(index_);
  if (level != level_shown_) {
    // The level, its text and the stars change only with the level.
    level_shown_ = level;
    LevelText.Text(shown_.level);
    const ui::kit::Theme& th = ui::kit::Theme::Current();
    for (int i = 0; i < static_cast<int>(Stars.size()); ++i)
      Stars[static_cast<std::size_t>(i)].Color(i < shown_.doublings ? th.palette.credits : th.palette.raised);
  }
  PayoutText.Text(shown_.payout);
  BuyButtonText.Text(shown_.cost);
  BuyButton.Interactable(shown_.affordable && !shown_.maxed);
  gameui::CostTextTint::Apply(BuyButtonText.label(), shown_.affordable || shown_.maxed);
}

template <class M>
void IdleGeneratorRowUI<M>::Update() {
  if (!event_ || index_ < 0) return;
  auto& e = event_->economy();
  CycleBar.FillAmount(e.IsFast(index_) ? 1.0f : std::clamp(e.Progress01(index_), 0.0f, 1.0f));
  if (dirty_ && Time::unscaledTime() >= next_refresh_) Refresh();
}

template <class M>
void IdleGeneratorRowUI<M>::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  if (GameObject* go = BuyButton.object())
    if (auto* hold = go->GetComponent<IdleHoldButton<BuyerType>>()) hold->buyer = nullptr;
}

// ---- unlock row ----------------------------------------------------------------------------------

template <class M>
void IdleGeneratorUnlockUI<M>::Bind(Event& event) {
  event_ = &event;
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  auto refresh = [this] { Refresh(); };
  for (Signal<>* s : IdleStripOf<M>::type::UnlockChanges(event))
    links_.push_back(s->Connect(static_cast<const Object*>(this), refresh));
  if (ui::Button* b = UnlockButton.button()) ui::kit::Rebind(b->onClick, this, [this] { OnButtonClicked(); });
  Refresh();
}

template <class M>
void IdleGeneratorUnlockUI<M>::Refresh() {
  if (!event_) return;
  shown_ = Models::Unlock(*event_);
  gameObject()->SetActive(shown_.next >= 0);
  if (shown_.next < 0) return;
  CostText.Text(shown_.text);
  UnlockButton.Interactable(shown_.interactable);
  gameui::CostTextTint::Apply(CostText.label(), shown_.interactable);
}

template <class M>
void IdleGeneratorUnlockUI<M>::OnButtonClicked() {
  if (!event_) return;
  const IdleUnlockView v = Models::Unlock(*event_);
  if (v.next < 0) return;
  // Built here, the strip adds its row on the change; cells missing lead to the expand upgrade.
  if (!v.locked) IdleStripOf<M>::type::Build(*event_, v.next);
  else M::OpenUpgrades();
}

template <class M>
void IdleGeneratorUnlockUI<M>::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

// ---- strip ---------------------------------------------------------------------------------------

template <class M>
IdleGeneratorStripUI<M>* IdleGeneratorStripUI<M>::Build(Transform* parent, Event& event) {
  if (!parent) return nullptr;
  ui::kit::ScrollListElement list = ui::kit::ScrollList(ui::kit::Parent(parent->gameObject()));
  list.Name(std::string(M::kName) + "Generators").Fill(0);
  gameui::AddScrollCue(list.object());
  ui::kit::GroupElement content = list.content();
  ui::kit::Element holder = ui::kit::Rect(content, "Strip").Preferred(-1, kRowHeight);
  auto* strip = holder.object()->AddComponent<IdleGeneratorStripUI<M>>();
  strip->Bind(event);
  return strip;
}

template <class M>
void IdleGeneratorStripUI<M>::Bind(Event& event) {
  event_ = &event;
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  auto due = [this] { sync_due_ = true; };
  for (Signal<>* s : IdleStripOf<M>::type::BuiltChanges(event)) links_.push_back(s->Connect(static_cast<const Object*>(this), due));
  Rebuild();
}

template <class M>
float IdleGeneratorStripUI<M>::Height() const {
  const bool unlock = unlock_ && unlock_->gameObject()->activeSelf();
  const auto n = static_cast<float>(rows_.size() + (unlock ? 1 : 0));
  return n * kRowHeight + std::max(0.0f, n - 1) * kRowGap;
}

template <class M>
void IdleGeneratorStripUI<M>::Rebuild() {
  std::vector<GameObject*> old;
  for (int i = 0; i < transform()->childCount(); ++i)
    if (Transform* child = transform()->GetChild(i)) old.push_back(child->gameObject());
  for (GameObject* go : old) Destroy(go);
  rows_.clear();
  unlock_ = {};
  if (!event_) return;
  const std::int32_t built = Models::BuiltCount(*event_);
  for (std::int32_t i = 0; i < built; ++i) AddRow(i);
  const ui::kit::Theme& th = ui::kit::Theme::Current();
  auto card = ui::kit::Card(ui::kit::Parent(gameObject()), "UnlockRow").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kRowHeight);
  auto* unlock = card.object()->AddComponent<IdleGeneratorUnlockUI<M>>();
  unlock->UnlockButton = ui::kit::Button(card, "", ui::kit::Accent::Action, ui::kit::ButtonKind::Secondary).Fill(6);
  if (ui::Label* cap = unlock->UnlockButton.caption()) {
    unlock->CostText = ui::kit::LabelElement(cap->gameObject());
    // A long hint takes the button's second line rather than shrinking out of reach or being cut.
    unlock->CostText.Wrap().AutoSize().Color(th.palette.text);
  }
  unlock_ = unlock;
  unlock->Bind(*event_);
  sync_due_ = false;
  Place();
}

template <class M>
void IdleGeneratorStripUI<M>::AddRow(std::int32_t index) {
  const ui::kit::Theme& th = ui::kit::Theme::Current();
  const ui::kit::Spacing& sp = th.spacing;
  auto card = ui::kit::Card(ui::kit::Parent(gameObject()), "GeneratorRow").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kRowHeight);
  auto* row = card.object()->AddComponent<IdleGeneratorRowUI<M>>();
  constexpr float kStarSize = IdleStripLayout::kStarSize, kStarPitch = IdleStripLayout::kStarPitch,
                  kBuyWidth = IdleStripLayout::kBuyWidth, kInfoWidth = IdleStripLayout::kInfoWidth;
  const float right = kBuyWidth + kInfoWidth + 3 * sp.xs;
  // A name that fills its room still ends a small gap before the first star.
  row->NameText = ui::kit::Label(card, "", ui::kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Pos(sp.s, -6)
                      .Size(-(sp.s + right + 5 * kStarPitch + sp.s), 34).Align(ui::HAlign::Left).AutoSize();
  row->LevelText = ui::kit::Label(card, "", ui::kit::TextStyle::Small).Anchors({0, 0}, {0, 0}).Pivot({0, 0}).Pos(sp.s, 22)
                       .Size(130, 28).Align(ui::HAlign::Left).Wrap(false).AutoSize().Color(th.palette.text_muted);
  row->PayoutText = ui::kit::Label(card, "", ui::kit::TextStyle::Small).Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Pos(sp.s + 130, 22)
                        .Size(-(sp.s + 130 + right), 28).Align(ui::HAlign::Left).Color(th.palette.credits).AutoSize();
  for (int i = 0; i < IdleGeneratorRowUI<M>::kStarImages; ++i)
    row->Stars.push_back(ui::kit::Icon(card, kIconPrestige, kStarSize).Anchors({1, 1}, {1, 1}).Pivot({1, 1})
                             .Pos(-(right + kStarPitch * static_cast<float>(IdleGeneratorRowUI<M>::kStarImages - 1 - i)), -12)
                             .Raycast(false));
  // The cycle bar across the row's foot up to the buttons.
  auto track = ui::kit::Box(card, th.palette.backdrop, "Cycle").Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Pos(sp.s, 8)
                   .Size(-(sp.s + right), 8);
  row->CycleBar = ui::kit::Box(track, th.palette.action, "CycleFill").Fill(1);
  row->CycleBar.FillAmount(0);
  row->BuyButton = ui::kit::Button(card, "", ui::kit::Accent::Credits).Anchor({1, 0.5f}).Pos(-sp.xs, 0).Size(kBuyWidth, kRowHeight - 16);
  if (ui::Label* cap = row->BuyButton.caption()) {
    row->BuyButtonText = ui::kit::LabelElement(cap->gameObject());
    row->BuyButtonText.Wrap(false).AutoSize();
  }
  row->InfoButton = ui::kit::Button(card, "i", ui::kit::Accent::Action, ui::kit::ButtonKind::Secondary).Anchor({1, 0.5f})
                        .Pos(-(2 * sp.xs + kBuyWidth), 0).Size(kInfoWidth, kRowHeight - 24);
  row->Bind(*event_, index);
  rows_.push_back(row);
}

template <class M>
void IdleGeneratorStripUI<M>::Sync() {
  sync_due_ = false;
  if (!event_) return;
  const auto built = static_cast<std::size_t>(Models::BuiltCount(*event_));
  if (built < rows_.size()) return Rebuild();
  if (built == rows_.size()) return Place();
  for (std::size_t i = rows_.size(); i < built; ++i) AddRow(static_cast<std::int32_t>(i));
  // The unlock row stays last.
  if (IdleGeneratorUnlockUI<M>* u = unlock_.get()) {
    u->transform()->SetAsLastSibling();
    u->Refresh();
  }
  Place();
}

template <class M>
void IdleGeneratorStripUI<M>::Place() {
  float top = 0;
  auto put = [&](GameObject* go) {
    if (!go || !go->activeSelf()) return;
    if (auto* r = go->GetComponent<ui::RectTransform>()) r->setAnchoredPosition({0, -top});
    top += kRowHeight + kRowGap;
  };
  for (const Ref<IdleGeneratorRowUI<M>>& r : rows_)
    if (r) put(r->gameObject());
  if (unlock_) put(unlock_->gameObject());
  const float h = Height();
  if (auto* le = gameObject()->GetComponent<ui::LayoutElement>()) {
    le->preferredHeight = h;
    le->Changed();
  }
  if (auto* r = GetComponent<ui::RectTransform>()) r->setSizeDelta({r->sizeDelta().x, h});
}

template <class M>
void IdleGeneratorStripUI<M>::Update() {
  if (sync_due_) Sync();
}

template <class M>
void IdleGeneratorStripUI<M>::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

}  // namespace orv::events
