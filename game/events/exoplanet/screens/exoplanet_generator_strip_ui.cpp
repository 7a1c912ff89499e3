#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/label.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/hud/gameplay_ui.h"
#include "game/ui/scroll_cue.h"

namespace orv::events {

namespace kit = ui::kit;

namespace {
constexpr float kStarSize = 20, kStarPitch = 22, kBuyWidth = 220, kInfoWidth = 56;
}  // namespace

// ---- hold button ---------------------------------------------------------------------------------

void ExoplanetHoldButton::OnPointerDown(ui::PointerEventData&) {
  auto* b = GetComponent<ui::Button>();
  click_armed_ = false;
  if (!buyer || (b && !b->IsInteractable())) return;
  buyer->Press();
}

void ExoplanetHoldButton::OnPointerUp(ui::PointerEventData&) {
  // The tap itself buys through the button's click, which comes only for a release over it.
  click_armed_ = buyer && buyer->EndHold();
}

void ExoplanetHoldButton::OnClicked() {
  if (!click_armed_ || !buyer) return;
  click_armed_ = false;
  ExoplanetGeneratorBuyer::Bought out;
  if (buyer->Buy(out)) Bought.Emit(out);
}

void ExoplanetHoldButton::Update() {
  if (!buyer || !buyer->Held()) return;
  // A refresh that turned the button off (the next level no longer affordable) ends the hold.
  if (auto* b = GetComponent<ui::Button>(); b && !b->IsInteractable()) {
    buyer->Cancel();
    return;
  }
  const ExoplanetGeneratorBuyer::Bought out = buyer->Tick(Time::unscaledDeltaTime());
  if (out.levels > 0) Bought.Emit(out);
}

void ExoplanetHoldButton::OnDisable() {
  click_armed_ = false;
  if (buyer) buyer->Cancel();
}

// ---- generator row -------------------------------------------------------------------------------

void ExoplanetGeneratorRowUI::ShowToasts(const ExoplanetGeneratorBuyer::Bought& bought) {
  gameui::GameplayUI* hud = gameui::GameplayUI::Instance;
  if (!hud) return;
  for (const std::string& t : bought.toasts) hud->ShowMilestoneToast(t);
}

void ExoplanetGeneratorRowUI::Bind(ExoplanetEvent& event, std::int32_t index) {
  event_ = &event;
  index_ = index;
  level_shown_ = -1;
  buyer_ = std::make_unique<ExoplanetGeneratorBuyer>(event, index);
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  auto mark = [this] { MarkDirty(); };
  ExoplanetEconomy& e = event.economy();
  links_.push_back(e.CreditsChanged.Connect(static_cast<const Object*>(this), mark));
  links_.push_back(e.GeneratorsChanged.Connect(static_cast<const Object*>(this), mark));
  links_.push_back(e.UpgradesChanged.Connect(static_cast<const Object*>(this), mark));
  links_.push_back(e.BoostsChanged.Connect(static_cast<const Object*>(this), mark));
  if (GameObject* go = BuyButton.object()) {
    auto* hold = go->GetComponent<ExoplanetHoldButton>();
    if (!hold) hold = go->AddComponent<ExoplanetHoldButton>();
    hold->buyer = buyer_.get();
    if (ui::Button* b = BuyButton.button())
      kit::Rebind(b->onClick, this, [hold = Ref<ExoplanetHoldButton>(hold)] {
        if (hold) hold->OnClicked();
      });
    links_.push_back(hold->Bought.Connect(static_cast<const Object*>(this), [this](const ExoplanetGeneratorBuyer::Bought& b) {
      ShowToasts(b);
      Refresh();
    }));
  }
  if (ui::Button* b = InfoButton.button()) kit::Rebind(b->onClick, this, [this] { ExoplanetPopups::OpenGeneratorInfo(index_); });
  NameText.Text(ExoplanetScreenModels::GeneratorName(event, index));
  Refresh();
}

void ExoplanetGeneratorRowUI::Refresh() {
  if (!event_ || index_ < 0) return;
  dirty_ = false;
  next_refresh_ = Time::unscaledTime() + kRefreshSeconds;
  shown_ = ExoplanetScreenModels::GeneratorRow(*event_, index_);
  const std::int32_t level = event_->economy().Level(index_);
  if (level != level_shown_) {
    // The level, its text and the stars change only with the level.
    level_shown_ = level;
    LevelText.Text(shown_.level);
    const kit::Theme& th = kit::Theme::Current();
    for (int i = 0; i < static_cast<int>(Stars.size()); ++i)
      Stars[static_cast<std::size_t>(i)].Color(i < shown_.doublings ? th.palette.credits : th.palette.raised);
  }
  PayoutText.Text(shown_.payout);
  BuyButtonText.Text(shown_.cost);
  BuyButton.Interactable(shown_.affordable);
  gameui::CostTextTint::Apply(BuyButtonText.label(), shown_.affordable);
}

void ExoplanetGeneratorRowUI::Update() {
  if (!event_ || index_ < 0) return;
  ExoplanetEconomy& e = event_->economy();
  CycleBar.FillAmount(e.IsFast(index_) ? 1.0f : std::clamp(e.Progress01(index_), 0.0f, 1.0f));
  if (dirty_ && Time::unscaledTime() >= next_refresh_) Refresh();
}

void ExoplanetGeneratorRowUI::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  if (GameObject* go = BuyButton.object())
    if (auto* hold = go->GetComponent<ExoplanetHoldButton>()) hold->buyer = nullptr;
}

// ---- unlock row ----------------------------------------------------------------------------------

void ExoplanetGeneratorUnlockUI::Bind(ExoplanetEvent& event) {
  event_ = &event;
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  ExoplanetEconomy& e = event.economy();
  auto refresh = [this] { Refresh(); };
  links_.push_back(e.CreditsChanged.Connect(static_cast<const Object*>(this), refresh));
  links_.push_back(e.GeneratorsChanged.Connect(static_cast<const Object*>(this), refresh));
  links_.push_back(e.UpgradesChanged.Connect(static_cast<const Object*>(this), refresh));
  if (ui::Button* b = UnlockButton.button()) kit::Rebind(b->onClick, this, [this] { OnButtonClicked(); });
  Refresh();
}

void ExoplanetGeneratorUnlockUI::Refresh() {
  if (!event_) return;
  shown_ = ExoplanetScreenModels::Unlock(*event_);
  gameObject()->SetActive(shown_.next >= 0);
  if (shown_.next < 0) return;
  CostText.Text(shown_.text);
  UnlockButton.Interactable(shown_.interactable);
  gameui::CostTextTint::Apply(CostText.label(), shown_.interactable);
}

void ExoplanetGeneratorUnlockUI::OnButtonClicked() {
  if (!event_) return;
  const ExoplanetUnlockView v = ExoplanetScreenModels::Unlock(*event_);
  if (v.next < 0) return;
  // Built here, the strip adds its row on the change; a closed orbit leads to the New Orbit upgrade.
  if (!v.locked) event_->economy().TryBuy(v.next, 1);
  else ExoplanetPopups::OpenUpgrades();
}

void ExoplanetGeneratorUnlockUI::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

// ---- strip ---------------------------------------------------------------------------------------

ExoplanetGeneratorStripUI* ExoplanetGeneratorStripUI::Build(Transform* parent, ExoplanetEvent& event) {
  if (!parent) return nullptr;
  kit::ScrollListElement list = kit::ScrollList(kit::Parent(parent->gameObject()));
  list.Name("ExoplanetGenerators").Fill(0);
  gameui::AddScrollCue(list.object());
  kit::GroupElement content = list.content();
  kit::Element holder = kit::Rect(content, "Strip").Preferred(-1, kRowHeight);
  auto* strip = holder.object()->AddComponent<ExoplanetGeneratorStripUI>();
  strip->Bind(event);
  return strip;
}

void ExoplanetGeneratorStripUI::Bind(ExoplanetEvent& event) {
  event_ = &event;
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
  auto due = [this] { sync_due_ = true; };
  links_.push_back(event.economy().GeneratorsChanged.Connect(static_cast<const Object*>(this), due));
  links_.push_back(event.economy().PrestigePerformed.Connect(static_cast<const Object*>(this), due));
  Rebuild();
}

float ExoplanetGeneratorStripUI::Height() const {
  const bool unlock = unlock_ && unlock_->gameObject()->activeSelf();
  const auto n = static_cast<float>(rows_.size() + (unlock ? 1 : 0));
  return n * kRowHeight + std::max(0.0f, n - 1) * kRowGap;
}

void ExoplanetGeneratorStripUI::Rebuild() {
  std::vector<GameObject*> old;
  for (int i = 0; i < transform()->childCount(); ++i)
    if (Transform* child = transform()->GetChild(i)) old.push_back(child->gameObject());
  for (GameObject* go : old) Destroy(go);
  rows_.clear();
  unlock_ = {};
  if (!event_) return;
  const std::int32_t built = ExoplanetScreenModels::BuiltCount(*event_);
  for (std::int32_t i = 0; i < built; ++i) AddRow(i);
  const kit::Theme& th = kit::Theme::Current();
  auto card = kit::Card(kit::Parent(gameObject()), "UnlockRow").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kRowHeight);
  auto* unlock = card.object()->AddComponent<ExoplanetGeneratorUnlockUI>();
  unlock->UnlockButton = kit::Button(card, "", kit::Accent::Action, kit::ButtonKind::Secondary).Fill(6);
  if (ui::Label* cap = unlock->UnlockButton.caption()) {
    unlock->CostText = kit::LabelElement(cap->gameObject());
    unlock->CostText.Wrap(false).AutoSize().Color(th.palette.text);
  }
  unlock_ = unlock;
  unlock->Bind(*event_);
  sync_due_ = false;
  Place();
}

void ExoplanetGeneratorStripUI::AddRow(std::int32_t index) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Spacing& sp = th.spacing;
  auto card = kit::Card(kit::Parent(gameObject()), "GeneratorRow").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, kRowHeight);
  auto* row = card.object()->AddComponent<ExoplanetGeneratorRowUI>();
  const float right = kBuyWidth + kInfoWidth + 3 * sp.xs;
  row->NameText = kit::Label(card, "", kit::TextStyle::Body).Anchors({0, 1}, {1, 1}).Pivot({0, 1}).Pos(sp.s, -6)
                      .Size(-(sp.s + right + 5 * kStarPitch), 34).Align(ui::HAlign::Left).AutoSize();
  row->LevelText = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 0}, {0, 0}).Pivot({0, 0}).Pos(sp.s, 22)
                       .Size(130, 28).Align(ui::HAlign::Left).Color(th.palette.text_muted);
  row->PayoutText = kit::Label(card, "", kit::TextStyle::Small).Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Pos(sp.s + 130, 22)
                        .Size(-(sp.s + 130 + right), 28).Align(ui::HAlign::Left).Color(th.palette.credits).AutoSize();
  for (int i = 0; i < ExoplanetGeneratorRowUI::kStarImages; ++i)
    row->Stars.push_back(kit::Icon(card, kIconPrestige, kStarSize).Anchors({1, 1}, {1, 1}).Pivot({1, 1})
                             .Pos(-(right + kStarPitch * static_cast<float>(ExoplanetGeneratorRowUI::kStarImages - 1 - i)), -12)
                             .Raycast(false));
  // The cycle bar across the row's foot up to the buttons.
  auto track = kit::Box(card, th.palette.backdrop, "Cycle").Anchors({0, 0}, {1, 0}).Pivot({0, 0}).Pos(sp.s, 8)
                   .Size(-(sp.s + right), 8);
  row->CycleBar = kit::Box(track, th.palette.action, "CycleFill").Fill(1);
  row->CycleBar.FillAmount(0);
  row->BuyButton = kit::Button(card, "", kit::Accent::Credits).Anchor({1, 0.5f}).Pos(-sp.xs, 0).Size(kBuyWidth, kRowHeight - 16);
  if (ui::Label* cap = row->BuyButton.caption()) {
    row->BuyButtonText = kit::LabelElement(cap->gameObject());
    row->BuyButtonText.Wrap(false).AutoSize();
  }
  row->InfoButton = kit::Button(card, "i", kit::Accent::Action, kit::ButtonKind::Secondary).Anchor({1, 0.5f})
                        .Pos(-(2 * sp.xs + kBuyWidth), 0).Size(kInfoWidth, kRowHeight - 24);
  row->Bind(*event_, index);
  rows_.push_back(row);
}

void ExoplanetGeneratorStripUI::Sync() {
  sync_due_ = false;
  if (!event_) return;
  const auto built = static_cast<std::size_t>(ExoplanetScreenModels::BuiltCount(*event_));
  if (built < rows_.size()) return Rebuild();
  if (built == rows_.size()) return Place();
  for (std::size_t i = rows_.size(); i < built; ++i) AddRow(static_cast<std::int32_t>(i));
  // The unlock row stays last.
  if (ExoplanetGeneratorUnlockUI* u = unlock_.get()) {
    u->transform()->SetAsLastSibling();
    u->Refresh();
  }
  Place();
}

void ExoplanetGeneratorStripUI::Place() {
  float top = 0;
  auto put = [&](GameObject* go) {
    if (!go || !go->activeSelf()) return;
    if (auto* r = go->GetComponent<ui::RectTransform>()) r->setAnchoredPosition({0, -top});
    top += kRowHeight + kRowGap;
  };
  for (const Ref<ExoplanetGeneratorRowUI>& r : rows_)
    if (r) put(r->gameObject());
  if (unlock_) put(unlock_->gameObject());
  const float h = Height();
  if (auto* le = gameObject()->GetComponent<ui::LayoutElement>()) {
    le->preferredHeight = h;
    le->Changed();
  }
  if (auto* r = GetComponent<ui::RectTransform>()) r->setSizeDelta({r->sizeDelta().x, h});
}

void ExoplanetGeneratorStripUI::Update() {
  if (sync_due_) Sync();
}

void ExoplanetGeneratorStripUI::OnDestroy() {
  for (Connection& c : links_) c.Disconnect();
  links_.clear();
}

}  // namespace orv::events
